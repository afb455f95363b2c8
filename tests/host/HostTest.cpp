// The host's window procedure with a stand-in map: when the map is created, that the timer
// drives it, that it is released with the window, and how a failed start-up is reported.
#include "host/HostState.h"
#include "platform/test_hooks.h"
#include "platform/win32.h"
#include "simple/UnknownImpl.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Sends window messages to ScreenSaverProc and watches what it does with its map. CreateMap, which
// the procedure calls, is defined here: it records its arguments in g_calls and then succeeds,
// fails or throws as g_outcome says, while the map it hands out counts its frames and its end in
// g_counters. The fixture resets these globals before each test, points the data folder at a
// temporary one and replaces the clock, so time passes only in AdvanceAndPump.
struct SFakeMapCounters
{
    int created = 0;
    int frames = 0;
    int destroyed = 0;
    int width = 0, height = 0; // the last size handed to Resize
};
SFakeMapCounters g_counters;

// Fail returns an error code and leaves the map pointer untouched; Throw leaves CreateMap by an
// exception. The host has to survive both.
enum class EOutcome
{
    Succeed,
    Fail,
    Throw
};
EOutcome g_outcome = EOutcome::Succeed;
// The paths are copied into strings because the caller's pointers need not outlive the call. All
// six must be non-null, or building the strings is undefined.
struct SCall
{
    int width, height;
    std::vector<std::string> paths;
    HWND window;
};
std::vector<SCall> g_calls;

// Leaves the reference counting to CUnknownImplT, which CreateMap wraps around it. The destructor
// runs when the last reference is released, so the destroyed count shows whether the host let go.
class CFakeMap : public IMap
{
public:
    ~CFakeMap() override { ++g_counters.destroyed; }
    bool HandleMessage(UINT, UINT, UINT) override { return false; }
    void RenderFrame() override { ++g_counters.frames; }
    HRESULT GetData(IData**) override { return E_NOTIMPL; }
    void Resize(int width, int height) override
    {
        g_counters.width = width;
        g_counters.height = height;
    }
};

DWORD g_now = 1000;
DWORD FakeTicks()
{
    return g_now;
}

} // namespace

// Stands outside the unnamed namespace because the host's code must be able to link to it. The
// call is recorded before the outcome is chosen, so failed attempts are counted in g_calls but not
// in g_counters.created.
HRESULT CreateMap(int width, int height, const char* pluginFile, const char* configFile, const char* logFile,
                  const char* resourcesFile, const char* dataFile, const char* geometryFile, HWND window, IMap** map)
{
    g_calls.push_back({width, height, {pluginFile, configFile, logFile, resourcesFile, dataFile, geometryFile}, window});
    if (g_outcome == EOutcome::Throw)
        throw std::runtime_error("plug-in could not be loaded");
    if (g_outcome == EOutcome::Fail)
        return E_FAIL;
    IMap* created = new CUnknownImplT<CFakeMap>();
    // This reference belongs to the caller, which has to release it.
    created->AddRef();
    ++g_counters.created;
    *map = created;
    return S_OK;
}

namespace
{

class HostProc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        m_appData = m_temp.Path();
        // Has to be set before a window is created, since the host works out its file paths from
        // it during WM_CREATE.
        setenv("XDG_DATA_HOME", m_appData.c_str(), 1);
        std::filesystem::create_directories(m_appData + "/Quillmere/Votescape");
        g_counters = {};
        g_calls.clear();
        g_outcome = EOutcome::Succeed;
        g_now = 1000;
        // Installed before any window exists, so that the saver's timer runs on the fake clock
        // from its start.
        SetTickSourceForTesting(FakeTicks);

        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = ScreenSaverProc;
        windowClass.lpszClassName = u"HostTestSaver";
        RegisterClassW(&windowClass);
    }

    void TearDown() override
    {
        // Tests that destroy the window themselves leave a stale handle in m_window, hence the
        // IsWindow check.
        if (m_window && IsWindow(m_window))
            DestroyWindow(m_window);
        SetTickSourceForTesting(nullptr);
    }

    HWND CreateSaverWindow()
    {
        // WM_CREATE is sent inside this call, so CreateMap has already run when it returns. Only
        // the newest handle is kept: destroy the old window before creating another.
        m_window = CreateWindowExW(0, u"HostTestSaver", u"", WS_CHILD, 0, 0, 320, 200, GetDesktopWindow(), nullptr,
                                   nullptr, nullptr);
        return m_window;
    }

    // Lets time pass and delivers what became due; WM_TIMER is dispatched to its procedure.
    void AdvanceAndPump(DWORD milliseconds)
    {
        // The clock moves once and then stands still while the queue is emptied, so the loop ends
        // when everything due has been delivered.
        g_now += milliseconds;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    std::string LogText() const
    {
        return support::ReadFile(support::AppDataDir(m_appData) + "/Votescape.log");
    }

    support::CTempFolder m_temp{"host"};
    std::string m_appData;
    HWND m_window = nullptr;
};

TEST_F(HostProc, CreatesOneMapWithTheSixPathsAndDrivesItUntilDestroyed)
{
    ASSERT_TRUE(CreateSaverWindow());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].width, 320);
    EXPECT_EQ(g_calls[0].height, 200);
    EXPECT_EQ(g_calls[0].window, m_window);
    // In the order of CreateMap's parameters: plug-ins, configuration, log, resources, data,
    // geometry.
    const char* names[] = {"plugins.cfg", "ogre.cfg", "Votescape.log", "resources.cfg", "Votescape.xml", "VotescapePoint.xml"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g_calls[0].paths[i], m_appData + "/Quillmere/Votescape/" + names[i]);

    // A second WM_CREATE leaves the map in place.
    EXPECT_EQ(SendMessageW(m_window, WM_CREATE, 0, 0), 1);
    EXPECT_EQ(g_counters.created, 1);

    // Two short steps instead of one of 32 ms, because a timer that is overdue several times still
    // yields a single WM_TIMER.
    AdvanceAndPump(16);
    AdvanceAndPump(16);
    EXPECT_GE(g_counters.frames, 2);

    // WM_SIZE carries the width in the low 16 bits of LPARAM and the height in the high 16.
    EXPECT_EQ(SendMessageW(m_window, WM_SIZE, SIZE_RESTORED, LPARAM(505 | (283 << 16))), 1);
    EXPECT_EQ(g_counters.width, 505);
    EXPECT_EQ(g_counters.height, 283);
    EXPECT_EQ(SendMessageW(m_window, WM_ERASEBKGND, 0, 0), 1);

    ASSERT_TRUE(DestroyWindow(m_window));
    EXPECT_EQ(g_counters.destroyed, 1);
    int frames = g_counters.frames;
    // Long enough for several ticks. A timer still running after the window is gone would draw
    // with a released map.
    AdvanceAndPump(100);
    EXPECT_EQ(g_counters.frames, frames);
}

TEST_F(HostProc, FailedOrThrowingCreationIsReportedAndTheSaverStillTicks)
{
    for (EOutcome outcome : {EOutcome::Fail, EOutcome::Throw})
    {
        g_outcome = outcome;
        // The second pass must not find the line that the first one logged.
        std::filesystem::remove(m_appData + "/Quillmere/Votescape/Votescape.log");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(CreateSaverWindow());
        std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_NE(errors.find("Failed to create IMap instance"), std::string::npos);
        std::string log = LogText();
        // The message is 31 characters long with its newline. On a shorter log the subtraction
        // below would wrap round and substr would throw.
        ASSERT_GE(log.size(), 31u);
        EXPECT_EQ(log.substr(log.size() - 31), "Failed to create IMap instance\n");
        if (outcome == EOutcome::Throw)
        {
            EXPECT_NE(log.find("plug-in could not be loaded"), std::string::npos);
        }

        AdvanceAndPump(50); // ticks find no map and do nothing
        EXPECT_EQ(g_counters.frames, 0);
        // The window was created although the map was not, so it has to go before the next pass
        // makes its own.
        EXPECT_TRUE(DestroyWindow(m_window));
    }
}

} // namespace

TEST_F(HostProc, ASecondSaverRunningBesideTheFirstWritesALogOfItsOwn)
{
    // Another saver holds Votescape.log (its claim, as ClaimLogFile makes it).
    const std::string folder = m_appData + "/Quillmere/Votescape/";
    std::u16string first;
    for (char c : folder + "Votescape.log")
        first.push_back(char16_t(c));
    // Shares everything, so the host can still open the file: what marks it as taken is the lock
    // below, not the open handle.
    HANDLE other = CreateFileW(first.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED beyondEnd = {};
    // Puts the locked byte far past any text in the log. A lock may lie beyond the end of a file,
    // and there it does not block reading or writing the log itself.
    beyondEnd.OffsetHigh = 0x7FFFFFFF;
    ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyondEnd));

    ASSERT_TRUE(CreateSaverWindow());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].paths[2], folder + "Votescape-2.log");
    ASSERT_TRUE(DestroyWindow(m_window));

    // Once the other saver has ended, the next one writes Votescape.log again.
    CloseHandle(other);
    ASSERT_TRUE(CreateSaverWindow());
    // The list still holds the first window's call, so the new one is at index 1.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].paths[2], folder + "Votescape.log");
}
