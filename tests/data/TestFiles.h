// A temporary folder for a test's files, removed with everything in it at the end.
#pragma once

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <string>

class CTempDir : public support::CTempFolder
{
public:
    // Fails the test when the folder cannot be made.
    CTempDir() : CTempFolder("data")
    {
        if (Path().empty())
            ADD_FAILURE() << "the temporary folder could not be made";
    }
};

inline std::string ReadWholeFile(const std::string& path)
{
    return support::ReadFile(path);
}
