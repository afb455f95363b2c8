// A temporary folder for a test's files, removed with everything in it at the end.
#pragma once

#include "tests/support/Files.h"

#include <string>

class CTempDir : public support::CTempFolder
{
public:
    CTempDir(); // fails the test when the folder cannot be made
};

inline std::string ReadWholeFile(const std::string& path)
{
    return support::ReadFile(path);
}
