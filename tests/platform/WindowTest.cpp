// Window life cycle: the messages of creation and destruction in Windows' order, failures
// with Windows' error codes, the class register, geometry and painting.
#include "Support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace support;

namespace
{

class Windows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_recorder.Clear();
        ClearAnswers();
    }
    // The answers are global and often capture locals of the test by reference, so they must not
    // outlive it.
    void TearDown() override { ClearAnswers(); }
};

TEST_F(Windows, CreationSendsNcCreateThenCreateWithTheCreateStruct)
{
    int marker = 0;
    CREATESTRUCTW seen{};
    SetAnswer(WM_CREATE, [&](HWND window, WPARAM, LPARAM lParam) {
        // Copied out so that the fields can be compared after creation has returned.
        seen = *reinterpret_cast<CREATESTRUCTW*>(lParam);
        EXPECT_TRUE(IsWindow(window));
        return LRESULT(0);
    });
    DestroyWindow(CreateHiddenWindow()); // registers the class
    // The helper window left its own creation and destruction messages, and Codes() below looks at
    // all windows without a filter.
    g_recorder.Clear();
    HWND window = CreateWindowExW(0, u"platformtestrecorder" /* any case */, u"Named", WS_CHILD, 3, 4, 50, 60,
                                  GetDesktopWindow(), nullptr, nullptr, &marker);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_recorder.Codes(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(seen.lpCreateParams, &marker);
    EXPECT_EQ(seen.x, 3);
    EXPECT_EQ(seen.y, 4);
    EXPECT_EQ(seen.cx, 50);
    EXPECT_EQ(seen.cy, 60);
    EXPECT_EQ(seen.hwndParent, GetDesktopWindow());
    EXPECT_EQ(std::u16string(seen.lpszName), u"Named");
    EXPECT_EQ(seen.style, LONG(WS_CHILD));

    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(window, &process), GetCurrentThreadId());
    EXPECT_NE(process, 0u);
    EXPECT_EQ(GetNativeWindowHandle(window), 0ul); // hidden: no X window
    DestroyWindow(window);
}

TEST_F(Windows, DestroyingSendsDestroyParentsFirstAndNcDestroyChildrenFirst)
{
    // The tree is parent with the children first and second, and grandchild under first. Queued
    // messages and a timer are spread over it so that destruction has something to discard.
    HWND parent = CreateHiddenWindow();
    HWND first = CreateHiddenWindow(parent);
    HWND grandchild = CreateHiddenWindow(first);
    HWND second = CreateHiddenWindow(parent);
    PostMessageW(grandchild, WM_USER + 1, 0, 0);
    PostMessageW(parent, WM_USER + 1, 0, 0);
    SetTimer(second, 1, 10, nullptr);
    std::vector<bool> aliveDuringDestroy;
    SetAnswer(WM_DESTROY, [&](HWND window, WPARAM, LPARAM) {
        // The handle must still be valid while WM_DESTROY is handled; it is checked here because
        // afterwards all four are gone.
        aliveDuringDestroy.push_back(IsWindow(window) != FALSE);
        return LRESULT(0);
    });
    g_recorder.Clear();

    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const SSeen& seen : g_recorder.All())
        order.push_back({seen.window, seen.message});
    // WM_DESTROY walks down from the parent, each child with its own subtree before the next
    // sibling. WM_NCDESTROY runs in exactly the reverse order, so a parent still exists while its
    // children finish.
    std::vector<std::pair<HWND, UINT>> expected = {
        {parent, WM_DESTROY},       {first, WM_DESTROY},     {grandchild, WM_DESTROY}, {second, WM_DESTROY},
        {second, WM_NCDESTROY},     {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY},  {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(aliveDuringDestroy, std::vector<bool>(4, true));
    for (HWND window : {parent, first, grandchild, second})
        EXPECT_FALSE(IsWindow(window));
    // Their queued messages and timers went with them.
    Sleep(20);
    MSG message;
    // The sleep took twice the 10 ms interval, so a timer that had outlived its window would be
    // delivered here, as would the two posted messages.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, FailedCreationReturnsNullAfterTheRightMessages)
{
    // Each case gives one message a refusing answer and lists everything the window should then
    // see. Refusing WM_CREATE still brings WM_DESTROY, while refusing WM_NCCREATE goes straight to
    // WM_NCDESTROY.
    struct SCase
    {
        UINT refused;
        LRESULT answer;
        std::vector<UINT> messages;
    };
    const SCase cases[] = {
        {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
    };
    for (const SCase& c : cases)
    {
        ClearAnswers();
        SetAnswer(c.refused, [&](HWND, WPARAM, LPARAM) { return c.answer; });
        g_recorder.Clear();
        EXPECT_EQ(CreateHiddenWindow(), nullptr) << c.refused;
        // Creation returned null, so there is no handle to filter by and the codes of all windows
        // are compared.
        EXPECT_EQ(g_recorder.Codes(), c.messages) << c.refused;
    }
}

TEST_F(Windows, DestroyFailsFromAnotherThreadAndForDeadOrSpecialHandles)
{
    HWND window = CreateHiddenWindow();
    // Both start at values the test does not expect, so a thread that stored nothing could not
    // pass.
    std::atomic<BOOL> destroyed{TRUE};
    std::atomic<DWORD> error{0};
    std::thread other([&] {
        destroyed = DestroyWindow(window);
        // Read in the thread that made the call, because the last error is kept per thread.
        error = GetLastError();
    });
    other.join();
    EXPECT_FALSE(destroyed.load());
    EXPECT_EQ(error.load(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(window));

    ASSERT_TRUE(DestroyWindow(window));
    struct SCase
    {
        HWND handle;
        DWORD error;
    };
    // The destroyed handle and null count as invalid. The desktop is a real window that does not
    // belong to the caller, so it is refused with access denied instead.
    for (SCase c : {SCase{window, ERROR_INVALID_WINDOW_HANDLE}, SCase{nullptr, ERROR_INVALID_WINDOW_HANDLE},
                    SCase{GetDesktopWindow(), ERROR_ACCESS_DENIED}})
    {
        // The first two cases expect the same code, so without the reset the second could pass on
        // the error left by the first.
        SetLastError(0);
        EXPECT_FALSE(DestroyWindow(c.handle));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST_F(Windows, ClassRegisterIsCaseInsensitiveAndRefusesWhatWindowsRefuses)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = u"PlatformTestClass";
    ATOM atom = RegisterClassW(&windowClass);
    ASSERT_NE(atom, 0);
    // Only the case differs from the registered name, so this must collide with it.
    windowClass.lpszClassName = u"PLATFORMTESTCLASS";
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));

    HWND window = CreateWindowExW(0, u"platformTestClass", nullptr, WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // A live window keeps its class registered; the same call succeeds below once the window is
    // destroyed.
    EXPECT_FALSE(UnregisterClassW(u"PlatformTestClass", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassW(u"PlatformTestClass", nullptr));

    // Clears the error left by the refused UnregisterClassW above, so that the code checked below
    // comes from this creation.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"PlatformTestClass", nullptr, WS_CHILD, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(Windows, DefaultProcedureClosesOnWmCloseAndKeepsTheText)
{
    HWND window = CreateHiddenWindow();
    // The A form takes the u with diaeresis as the two UTF-8 bytes C3 BC, the W form as a single
    // UTF-16 unit.
    EXPECT_TRUE(SetWindowTextA(window, "Z\xC3\xBCrich"));
    EXPECT_TRUE(SetWindowTextW(window, u"Z\u00FCrich"));
    // No answer is set for WM_CLOSE, so it reaches DefWindowProcW, which destroys the window
    // before SendMessageW returns. No message loop is needed before the next check.
    EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(SetWindowTextA(window, "gone"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, RectanglesAreInScreenTermsAndMovingSendsSizeOnlyWhenItChanges)
{
    HWND parent = CreateHiddenWindow();
    MoveWindow(parent, 100, 50, 400, 300, FALSE);
    HWND child = CreateWindowExW(0, kRecordingClass, nullptr, WS_CHILD, 10, 20, 30, 40, parent, nullptr, nullptr,
                                 nullptr);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // The child sits at 10,20 inside a parent at 100,50, which gives 110,70 on the screen; adding
    // its size of 30 by 40 gives 140,110.
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 70);
    EXPECT_EQ(rect.right, 140);
    EXPECT_EQ(rect.bottom, 110);
    // A client rectangle starts at 0,0, so right and bottom are simply width and height.
    ASSERT_TRUE(GetClientRect(child, &rect));
    EXPECT_EQ(rect.right, 30);
    EXPECT_EQ(rect.bottom, 40);

    g_recorder.Clear();
    // The position changes from 10,20 to 0,0 and the size stays, so only WM_MOVE is sent. The
    // second move keeps the position and widens 30 to 31, so only WM_SIZE is.
    MoveWindow(child, 0, 0, 30, 40, FALSE);
    EXPECT_EQ(g_recorder.Codes(child), std::vector<UINT>{WM_MOVE});
    g_recorder.Clear();
    MoveWindow(child, 0, 0, 31, 40, FALSE);
    ASSERT_EQ(g_recorder.Codes(child), std::vector<UINT>{WM_SIZE});
    // WM_SIZE packs the width into the low word and the height into the high word.
    EXPECT_EQ(g_recorder.All()[0].lParam, LPARAM(31 | (40 << 16)));

    // ShowWindow returns whether the window was visible before the call: the child was created
    // without WS_VISIBLE, so first FALSE, then TRUE.
    EXPECT_FALSE(ShowWindow(child, SW_SHOW));
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    DestroyWindow(parent);
    EXPECT_FALSE(GetWindowRect(child, &rect));
}

TEST_F(Windows, PaintIsRequestedOnceAndAProcedureThatDoesNotValidateIsNotRepainted)
{
    HWND window = CreateHiddenWindow();
    SetAnswer(WM_PAINT, [](HWND, WPARAM, LPARAM) { return LRESULT(0); }); // no BeginPaint
    InvalidateRect(window, nullptr, TRUE);
    // The second request comes before the first is fetched, so both merge into one WM_PAINT.
    InvalidateRect(window, nullptr, TRUE);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_PAINT));
    DispatchMessageW(&message);
    // The paint request is used up by delivery, even though the answer above never called
    // BeginPaint; otherwise a loop that peeks until the queue is empty would not end.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

    PAINTSTRUCT paint;
    InvalidateRect(window, nullptr, TRUE);
    // Called outside any WM_PAINT: it clears the pending request itself, so the peek below finds
    // nothing.
    EXPECT_NE(BeginPaint(window, &paint), nullptr); // validates
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(window);
}

} // namespace
