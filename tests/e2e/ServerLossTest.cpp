// The X server going away under the saver (a logout, a killed Xvfb): whatever the saver is
// doing, it ends promptly with status 1, as a display mode whose display died, and without a
// crash (Xlib's own handler called exit() inside a frame, and the engine was torn down under
// it: SIGSEGV).
#include "Harness.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace
{

// What the saver writes on standard error just before it ends, when its display has gone.
const char kLost[] = "votescape: the connection to the X server was lost";

struct SLossCase
{
    const char* what;
    std::vector<std::string> arguments;
    const char* waitFor; // log line to wait for before the server goes; null: 300 ms
};

TEST(ServerLoss, EndsPromptlyWithStatusOneWhateverTheSaverIsDoing)
{
    const SLossCase cases[] = {
        {"-root, the show running", {"-root"}, "OnMessage : STATES_COMPLETE"},
        {"-window, during set-up", {"-window"}, "Votescape::Created Root"},
        {"-window, the states being built", {"-window"}, "Votescape::Created Lights"},
        {"the configuration dialog", {"/c"}, nullptr},
    };
    for (const SLossCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        support::CVirtualDisplay display{{"1024x768x24", true}};
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        support::CTempFolder appData{"e2e"};
        std::string log = support::AppDataDir(appData.Path()) + "/Votescape.log";
        support::CChildProcess saver(support::SaverCommand(c.arguments), {{"DISPLAY", display.Name()},
                                       {"XDG_DATA_HOME", appData.Path()},
                                       {"VOTESCAPE_NO_DIALOGS", "1"},
                                       {"VOTESCAPE_DATA_SERVER", "127.0.0.1:9"}});
        if (c.waitFor)
            ASSERT_TRUE(support::WaitForLogLine(log, c.waitFor, 60s)) << support::ReadFile(log) << saver.Stderr();
        else
            std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(saver.Running()) << saver.Stderr();

        display.Stop();
        // Promptly: the saver says so and calls _exit within 5 s. The kernel then frees its
        // memory before the parent can reap it, which on a loaded machine took the last
        // thread 18 to 21 s of exit_mmap (load 17, two cores): the reaping is given longer.
        auto said = [&] { return saver.Stderr().find(kLost) != std::string::npos || !saver.Running(); };
        EXPECT_TRUE(support::WaitUntil(said, 5s)) << "not ended within 5 s\n"
                                                  << saver.Stderr() << "threads:\n"
                                                  << saver.Threads();
        int status = saver.Wait(120s);
        EXPECT_EQ(status, 1) << "-1: still running, -2: died of a signal\n"
                             << saver.Stderr() << (status == -1 ? "threads:\n" + saver.Threads() : "");
        std::string errors = saver.Stderr();
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }
}

} // namespace
