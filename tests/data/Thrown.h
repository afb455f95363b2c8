// The XMLException a call throws; fails the test when it throws nothing.
#pragma once

#include "data/format/XMLDocument.h"

#include <gtest/gtest.h>

template <class Call>
XMLException Thrown(Call call)
{
    try
    {
        call();
    }
    catch (const XMLException& e)
    {
        return e;
    }
    ADD_FAILURE() << "no XMLException";
    return XMLException(0, -1, "none");
}
