// What the user is told about a local document that cannot be read: the file, what is wrong
// with it and what to do, in plain words.
#include "data/loader/ReadFailure.h"

#include <gtest/gtest.h>

namespace
{

TEST(ReadFailure, NamesTheFileTheFaultAndTheRemedy)
{
    const std::string path = "C:\\Users\\Łukasz\\AppData\\Roaming\\Quillmere\\Votescape\\Votescape.xml";
    const struct
    {
        XMLException error;
        const char* says;
        bool remedy; // says how to get a fresh copy
    } cases[] = {
        {XMLException(PARSE_ERROR, 3, ""), ": it is damaged near line 3.", true},
        {XMLException(PARSE_ERROR, 0, ""), ": it is damaged.", true},
        {XMLException(FILE_ERROR, 0, ""), "could not open its data file", true},
        {XMLException(ELEMENT_NOT_FOUND, 7, "Votescape"), "it is not a Votescape document (no \"Votescape\")", true},
    };
    for (const auto& c : cases)
    {
        std::string text = DescribeReadFailure(c.error, path);
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("fresh copy") != std::string::npos, c.remedy) << text;
    }
}

} // namespace
