// What the programs carry, read from the built files as the dynamic loader and the symbol
// table show them. The feed program, a publisher's tool that runs on a headless server, is the
// poll document's format and the support library under it: no engine, no X11, and nothing of
// the platform's window, dialog, network or screen-saver parts.
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(Links, TheFeedCarriesTheFormatAloneWithoutEngineXOrWindowLayer)
{
    if (!*VOTESCAPE_FEED)
        GTEST_SKIP() << "built without the feed program (VOTESCAPE_FEED=OFF)";
    const std::string libraries = support::RunAndCapture("ldd '" VOTESCAPE_FEED "' 2>&1");
    ASSERT_NE(libraries.find("libexpat"), std::string::npos) << libraries;
    for (const char* library : {"libX11", "libXft", "libxcb", "libfontconfig", "libfreetype", "libOgre", "libGL"})
        EXPECT_EQ(libraries.find(library), std::string::npos) << library << " in\n" << libraries;

    const std::string symbols = support::RunAndCapture("nm -C '" VOTESCAPE_FEED "' 2>&1");
    ASSERT_NE(symbols.find("ReadPollDocument("), std::string::npos) << "no symbol table to read";
    // One entry point of each part above the kernel, shell and registry.
    for (const char* call : {"CreateWindowExW(", "DialogBoxParamW(", "MessageBoxW(", "InternetOpenA(",
                             "DefScreenSaverProc(", "Simple::CPostableObject::Post("})
        EXPECT_EQ(symbols.find(call), std::string::npos) << call;
}

} // namespace
