// When input closes the saver: one table of modes and inputs, the same rule on both builds.
#include "platform/screensaver/close_on_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using platform::CCloseOnInput;
using platform::SaverInput;
using platform::SaverMode;

namespace
{

// Checks which input ends the saver in each mode: nearly anything in full screen, only q or Escape
// in a window of its own, nothing in the other modes. The first test feeds sequences of inputs to
// CCloseOnInput::Closes, the second passes raw window messages to ClosesOn with a function that
// reads the pointer. The third uses the free functions for boxes, which keep their state between
// calls, so StartCloseOnInput has to come first.
const unsigned kKeyA = 'A';

// The key matters only for Key, and the position only for PointerMove; other inputs carry zeros.
struct SInput
{
    SaverInput input;
    unsigned key;
    long x, y;
};

struct SCase
{
    const char* what;
    SaverMode mode;
    bool startKnown; // the pointer at the window's start was read (at 100, 100)
    std::vector<SInput> inputs;
    // Inputs after this one are still fed to the rule, which must not close a second time.
    int closesAt; // the index of the input that closes, -1 for none
};

TEST(CloseOnInput, ByModeAndInput)
{
    const SInput key = {SaverInput::Key, kKeyA, 0, 0};
    const SInput q = {SaverInput::Key, platform::kKeyQ, 0, 0};
    const SInput escape = {SaverInput::Key, platform::kKeyEscape, 0, 0};
    const SInput button = {SaverInput::Button, 0, 0, 0};
    const SInput deactivated = {SaverInput::Deactivated, 0, 0, 0};
    // Positions are absolute, not steps from the last one.
    auto move = [](long x, long y) { return SInput{SaverInput::PointerMove, 0, x, y}; };
    // The distance is the straight line from the start and must exceed 10 pixels. (106, 108) is 6
    // and 8 away, exactly 10, and stays; (108, 108) is about 11.3 away and closes. Small steps are
    // measured from the start too: 4, 8, then 12 closes at index 2. Without a known start, (400,
    // 300) becomes it: (405, 305) is about 7 away, (411, 300) is 11 and closes.
    const SCase cases[] = {
        {"full screen: any key", SaverMode::FullScreen, true, {key}, 0},
        {"full screen: a click", SaverMode::FullScreen, true, {button}, 0},
        {"full screen: another program in front", SaverMode::FullScreen, true, {deactivated}, 0},
        {"full screen: a window appearing under the pointer", SaverMode::FullScreen, true, {move(100, 100)}, -1},
        {"full screen: 10 pixels is not enough", SaverMode::FullScreen, true,
         {move(110, 100), move(100, 90), move(106, 108)}, -1},
        {"full screen: 11 pixels along an axis", SaverMode::FullScreen, true, {move(100, 100), move(89, 100)}, 1},
        {"full screen: 8 and 8 pixels, 11.3 in all", SaverMode::FullScreen, true, {move(108, 108)}, 0},
        {"full screen: one quick first movement", SaverMode::FullScreen, true, {move(400, 300)}, 0},
        {"full screen: small steps that add up", SaverMode::FullScreen, true,
         {move(104, 100), move(108, 100), move(112, 100)}, 2},
        {"full screen: without a start, the first movement stands in", SaverMode::FullScreen, false,
         {move(400, 300), move(405, 305), move(411, 300)}, 2},
        {"full screen: closes once", SaverMode::FullScreen, true, {key, button, move(0, 0)}, 0},
        {"own window: q", SaverMode::Window, true, {key, button, move(500, 500), q}, 3},
        {"own window: Escape", SaverMode::Window, true, {deactivated, escape}, 1},
        {"-root: nothing", SaverMode::Root, true, {key, q, escape, button, deactivated, move(500, 500)}, -1},
        {"-window-id: nothing", SaverMode::WindowId, true, {key, escape, button, move(500, 500)}, -1},
        {"/p: nothing", SaverMode::Preview, true, {key, escape, button, deactivated, move(500, 500)}, -1},
    };
    for (const SCase& c : cases)
    {
        // A new rule for each case, because it remembers the start and whether it has already
        // closed.
        CCloseOnInput rule(c.mode);
        if (c.startKnown)
            rule.PointerAtStart(100, 100);
        int closedAt = -1;
        // Runs on after a close on purpose, to catch a rule that closes twice.
        for (size_t i = 0; i < c.inputs.size(); ++i)
        {
            const SInput& in = c.inputs[i];
            if (rule.Closes(in.input, in.key, in.x, in.y))
            {
                EXPECT_EQ(closedAt, -1) << c.what << ": closed twice";
                closedAt = int(i);
            }
        }
        EXPECT_EQ(closedAt, c.closesAt) << c.what;
    }
}

// The saver window's messages, as both builds' DefScreenSaverProc hand them over: which
// input each is, and what closes a full-screen saver and a window of its own. The pointer is
// read only for a movement, and where it is, not where the message says.
TEST(CloseOnInput, ByMessage)
{
    namespace m = platform::saver_message;
    struct SMessage
    {
        const char* what;
        unsigned message;
        uint64_t wParam;
        bool fullScreenCloses;
        bool windowCloses;
    };
    // For kActivateApp a wParam of 0 means that this program lost the foreground and 1 that it
    // gained it; only the loss closes. Escape is sent here as a system key and must count as much
    // as a plain one.
    const SMessage cases[] = {
        {"a key", m::kKeyDown, kKeyA, true, false},
        {"Alt with a key", m::kSysKeyDown, kKeyA, true, false},
        {"q", m::kKeyDown, platform::kKeyQ, true, true},
        {"Escape", m::kSysKeyDown, platform::kKeyEscape, true, true},
        {"a key going up", 0x0101, platform::kKeyEscape, false, false},
        {"left button", m::kLeftButtonDown, 0, true, false},
        {"right button", m::kRightButtonDown, 0, true, false},
        {"middle button", m::kMiddleButtonDown, 0, true, false},
        {"a button going up", 0x0202, 0, false, false},
        {"another program took the foreground", m::kActivateApp, 0, true, false},
        {"this program came to the foreground", m::kActivateApp, 1, false, false},
        {"the pointer 20 pixels away", m::kMouseMove, 0, true, false},
        {"a timer", 0x0113, 0, false, false},
    };
    for (const SMessage& c : cases)
    {
        for (SaverMode mode : {SaverMode::FullScreen, SaverMode::Window, SaverMode::Preview})
        {
            int reads = 0;
            // Reports a point 20 pixels from the start at (100, 100), so in full screen a single
            // movement is enough to close.
            auto pointer = [&reads](long* x, long* y) {
                ++reads;
                *x = 120, *y = 100;
                return true;
            };
            CCloseOnInput rule(mode);
            rule.PointerAtStart(100, 100);
            // Preview falls through to false for each message, so the table needs no column for
            // it.
            bool expected = mode == SaverMode::FullScreen ? c.fullScreenCloses
                                                          : mode == SaverMode::Window && c.windowCloses;
            EXPECT_EQ(rule.ClosesOn(c.message, c.wParam, pointer), expected) << c.what << ", mode " << int(mode);
            // The condition is the whole && expression: one read for a movement in full screen,
            // none otherwise, not even for a movement in the window mode that ignores it.
            EXPECT_EQ(reads, c.message == m::kMouseMove && mode == SaverMode::FullScreen ? 1 : 0) << c.what;
        }
    }
}

// Input in a box over the saver ends a full-screen saver only, and it stays asked for.
TEST(CloseOnInput, InBoxesOnlyFullScreenEnds)
{
    namespace m = platform::saver_message;
    // Window mode: even Escape, which would close the saver's own window, belongs to the box here
    // and leaves no request to end.
    platform::StartCloseOnInput(SaverMode::Window, nullptr);
    EXPECT_FALSE(platform::CloseOnBoxInput(m::kKeyDown, platform::kKeyEscape, nullptr)) << "the box's own key";
    EXPECT_FALSE(platform::BoxAskedToEnd());
    // Starts afresh in full screen with the pointer at (5, 5). The movement below reaches (12,
    // 12), 7 pixels each way or about 9.9 in all, just short of closing.
    platform::StartCloseOnInput(SaverMode::FullScreen, [](long* x, long* y) {
        *x = 5, *y = 5;
        return true;
    });
    EXPECT_FALSE(platform::CloseOnBoxInput(m::kMouseMove, 0, [](long* x, long* y) {
        *x = 12, *y = 12;
        return true;
    }));
    // A key press needs no pointer position, so no reader is passed.
    EXPECT_TRUE(platform::CloseOnBoxInput(m::kKeyDown, kKeyA, nullptr));
    // The request outlasts the call that made it, so code that runs after the box can still ask
    // for it.
    EXPECT_TRUE(platform::BoxAskedToEnd());
}

} // namespace
