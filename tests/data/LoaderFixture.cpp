#include "LoaderFixture.h"

#include "tests/support/HttpServer.h"

#include <cstdlib>

unsigned short g_port = 0;

namespace
{

class CEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_port = support::RefusingPort();
        std::string server = "127.0.0.1:" + std::to_string(g_port);
        setenv("VOTESCAPE_DATA_SERVER", server.c_str(), 1);
        setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
        // The whole-download deadline, short so that the trickling servers end quickly; still
        // longer than the 2000 ms time-outs of each step.
        setenv("VOTESCAPE_DOWNLOAD_DEADLINE_MS", "3000", 1);
#if defined(VOTESCAPE_TEST_REFRESH_SECONDS)
        // The checks while running, a second apart.
        setenv("VOTESCAPE_REFRESH_SECONDS", VOTESCAPE_TEST_REFRESH_SECONDS, 1);
#else
        // The first download alone: the checks after it have tests of their own.
        setenv("VOTESCAPE_REFRESH_MINUTES", "0", 1);
#endif
    }
};
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new CEnvironment);

} // namespace

void PumpUntil(const std::function<bool()>& done)
{
    MSG message;
    while (!done() && GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PumpPending()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
