/*
 * Reports a test failure when the temporary folder's path is empty.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>

CTempDir::CTempDir() : CTempFolder("data")
{
    if (Path().empty())
        ADD_FAILURE() << "mkdtemp failed";
}
