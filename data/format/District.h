// A congressional district that gives an electoral vote of its own (Maine's and Nebraska's), as
// the poll document gives it inside its state's record: the state's votes include the
// districts', and the rest (the at-large votes) go to the state's leader.
#pragma once

#include <string>

struct SDistrict
{
    std::string name; // "ME-2"
    std::string source;
    int democratPercent = 0;
    int republicanPercent = 0;
    int votes = 0;
};
