// What a test of the real saver starts from: a private Xvfb with GLX and a fresh folder for
// its application data, the environment that points the saver at them (message boxes on
// standard error only), and where its log is.
#pragma once

#include "tests/support/Files.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace support
{

class SaverFixture : public ::testing::Test
{
protected:
    explicit SaverFixture(const std::string& screen = "1024x576x24");
    void SetUp() override; // fails the test when either is missing

    // DISPLAY, XDG_DATA_HOME and VOTESCAPE_NO_DIALOGS, extra on top (an empty value removes
    // the variable).
    std::map<std::string, std::string> Environment(const std::map<std::string, std::string>& extra = {}) const;
    std::string LogPath() const;

    CVirtualDisplay display;
    CTempFolder appData{"e2e"};
};

} // namespace support
