// The framework as a process (with a stand-in system, saver_probe) on a private Xvfb: the
// saver window of each mode, closing on input by mode, stopping on SIGTERM and SIGINT, and
// what the command line refuses.
#include "Xvfb.h"
#include "tests/support/Files.h"
#include "votescape/version.h"
#include "tests/support/Process.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "XWindows.h" // after gtest: Xlib defines None and Bool
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace
{

// The longest a test waits for a probe line or the probe's end. It guards against hangs and is no
// measure of speed; the stop test checks speed against the 500 ms in the saver's own report.
const std::chrono::milliseconds kLimit = 20s;

// The probe's command line and environment: a folder of its own for its application data and
// the report of each stop, and no media to seed from (seeding only reports).
std::vector<std::string> ProbeCommand(const std::vector<std::string>& arguments)
{
    // The program comes first and the arguments follow in the order given, as in argv.
    std::vector<std::string> command = {SAVER_PROBE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}
std::map<std::string, std::string> ProbeEnvironment(const support::CTempFolder& folder,
                                                    const std::map<std::string, std::string>& environment)
{
    // Defaults for every probe. The folder is the caller's, so runs with separate folders cannot
    // read each other's data or stop report.
    std::map<std::string, std::string> all = {
        {"XDG_DATA_HOME", folder.File("xdg")},
        {"VOTESCAPE_MEDIA_DIR", folder.Path()},
        {"VOTESCAPE_NO_DIALOGS", "1"},
        {"VOTESCAPE_STOP_REPORT", folder.File("report")},
    };
    // Assignment, not insert: a test's value must replace a default of the same name, as the
    // message box tests do with VOTESCAPE_NO_DIALOGS.
    for (const auto& [name, value] : environment)
        all[name] = value;
    return all;
}

// Holds the test's own connection to the display the probes draw on. Tests see the saver from
// outside through it: they send input, look at windows and lend windows of their own. The server
// is shared, so the pointer position carries over from one probe to the next.
class Framework : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here leaves SetUp and skips the test body, but TearDown still runs,
        // which is why that checks m_x for null.
        ASSERT_NE(support::SharedXvfb(), nullptr) << "Xvfb did not start";
        m_x = XOpenDisplay(support::SharedXvfb()->Name().c_str());
        ASSERT_NE(m_x, nullptr);
        // Puts the pointer at a known place, because the full screen saver judges movement by
        // distance.
        Warp(DefaultRootWindow(m_x), 100, 100);
    }
    void TearDown() override
    {
        // Closing the connection also destroys the windows this test created and left behind.
        if (m_x)
            XCloseDisplay(m_x);
    }

    // The probe's saver window id and client size from its create line.
    bool Created(support::CChildProcess& probe, unsigned long* window, std::string* size = nullptr)
    {
        // An empty line means the probe never reported its window; callers then print its standard
        // error.
        std::string line = probe.WaitForStderrLine("probe: create ", kLimit);
        if (line.empty())
            return false;
        // "create " has 7 characters, so the words start at the window id. From "probe: create
        // 4194305 1024x768 preview=0" the stream reads 4194305, in decimal, and then "1024x768".
        std::istringstream words(line.substr(line.find("create ") + 7));
        std::string sizeWord;
        words >> *window >> sizeWord;
        if (size)
            *size = sizeWord;
        // Input goes nowhere before the window is on the screen.
        return support::WaitUntil(
            [&] {
                // IsViewable needs the window and all its ancestors mapped, so it is stricter than
                // the window merely existing.
                XWindowAttributes attributes;
                return XGetWindowAttributes(m_x, *window, &attributes) && attributes.map_state == IsViewable;
            },
            10s, 5ms);
    }

    void Warp(Window window, int x, int y)
    {
        // With None as the source the move is unconditional, and x and y count from the
        // destination window's origin. XSync returns once the server has carried it out, so later
        // requests come after the move.
        XWarpPointer(m_x, None, window, 0, 0, 0, 0, x, y);
        XSync(m_x, False);
    }

    void Key(Window window, KeySym key)
    {
        // The zeroed event gets only the fields set below; position and modifiers stay 0. A key
        // event carries a keycode, not a keysym, hence the translation through the server's
        // keyboard map.
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(m_x);
        event.xkey.keycode = XKeysymToKeycode(m_x, key);
        event.xkey.same_screen = True;
        // The event is addressed to the window itself, so it does not depend on which window has
        // the keyboard focus.
        XSendEvent(m_x, window, True, KeyPressMask, &event);
        XSync(m_x, False);
    }

    void Click(Window window)
    {
        // A press of the left button without a release. The pointer itself stays where it is, so a
        // click cannot be mistaken for a movement.
        XEvent event{};
        event.xbutton.type = ButtonPress;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(m_x);
        event.xbutton.button = 1;
        event.xbutton.same_screen = True;
        XSendEvent(m_x, window, True, ButtonPressMask, &event);
        XSync(m_x, False);
    }

    Window ForeignWindow()
    {
        // Belongs to the test's connection, not the probe's, so the end of a probe does not remove
        // it. The 320x200 is the size the borrowed window test expects the saver to report.
        Window window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 10, 20, 320, 200, 0, 0, 0);
        XMapWindow(m_x, window);
        XSync(m_x, False);
        return window;
    }

    bool Exists(Window window) { return support::WindowExists(m_x, window); }

    // Null until SetUp has opened the display, and still null if that failed.
    Display* m_x = nullptr;
};

// Covers the plain case for both signals: the process must end with the signal's status and must
// also have gone through its teardown.
TEST_F(Framework, WindowOfItsOwnStopsOnSigtermAndSigintThroughWmDestroy)
{
    for (int signal : {SIGTERM, SIGINT})
    {
        // Declared before the probe, so it is destroyed after it and the folder outlives the
        // process object using it.
        support::CTempFolder folder{"probe"};
        support::CChildProcess probe(ProbeCommand({"-window"}), ProbeEnvironment(folder, {}));
        unsigned long window = 0;
        std::string size;
        ASSERT_TRUE(Created(probe, &window, &size)) << probe.Stderr();
        EXPECT_EQ(size, "1024x768");
        EXPECT_EQ(probe.Stop(signal, kLimit), support::DiedOf(signal)) << probe.Stderr();
        // The exit status alone does not show that the teardown ran; this line does.
        EXPECT_NE(probe.Stderr().find("probe: destroy"), std::string::npos);
        EXPECT_EQ(probe.Stdout(), ""); // nothing of ours on standard output
    }
}

// A stop ends within its limit whatever the window thread is doing: by the teardown when the
// thread is free ("orderly"), by the stop watcher when it is stuck in set-up or in the
// teardown ("cut short"). The saver's own report says which and how long it took; the time
// seen from here is stretched by a loaded machine and is only printed.
TEST_F(Framework, StopsEndWithinTheLimitOrderlyOrCutShort)
{
    // Signals end with the signal's status, the other two with 0. The report calls a stop by q
    // "window-closed".
    enum class EStop { Signal, DestroyWindow, PressQ };
    struct SCase
    {
        const char* name;
        EStop stop;
        int signal;      // for EStop::Signal
        bool borrowed;   // a window of the test's, else one of the saver's own
        // Passed on as PROBE_STUCK; the part before the colon names the stage, set-up or teardown,
        // that hangs.
        const char* stuck;
        int status;
        // The expected report line, with * in place of the milliseconds, which differ from run to
        // run.
        const char* report;
    };
    const SCase cases[] = {
        {"SIGTERM, idle", EStop::Signal, SIGTERM, false, "", support::DiedOf(SIGTERM), "stop SIGTERM * orderly"},
        {"SIGTERM, stuck in set-up", EStop::Signal, SIGTERM, true, "create:4000", support::DiedOf(SIGTERM),
         "stop SIGTERM * cut short"},
        {"SIGINT, stuck in the teardown", EStop::Signal, SIGINT, false, "destroy:4000", support::DiedOf(SIGINT),
         "stop SIGINT * cut short"},
        {"window destroyed, idle", EStop::DestroyWindow, 0, true, "", 0, "stop window-destroyed * orderly"},
        {"window destroyed, stuck in set-up", EStop::DestroyWindow, 0, true, "create:4000", 0,
         "stop window-destroyed * cut short"},
        {"q, stuck in the teardown", EStop::PressQ, 0, false, "destroy:4000", 0, "stop window-closed * cut short"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Zero when the saver makes its own window; such cases never use it.
        Window foreign = c.borrowed ? ForeignWindow() : 0;
        std::vector<std::string> arguments = {"-window"};
        if (c.borrowed)
            arguments = {"-window-id", std::to_string(foreign)};
        // A new folder for each case, so the report read below can only come from this run.
        support::CTempFolder folder{"probe"};
        support::CChildProcess probe(ProbeCommand(arguments), ProbeEnvironment(folder, {{"PROBE_STUCK", c.stuck}}));
        // Wait for the create line first: a stop sent earlier would hit the probe before it
        // reached the stage under test.
        ASSERT_FALSE(probe.WaitForStderrLine("probe: create ", kLimit).empty()) << probe.Stderr();
        unsigned long window = 0;
        // Skipped when a borrowed window is combined with a stuck set-up: the stop has to arrive
        // while set-up hangs, and the id is already in foreign. A window of the saver's own needs
        // Created, since q must be sent to its id.
        if (!c.borrowed || !*c.stuck)
        {
            ASSERT_TRUE(Created(probe, &window)) << probe.Stderr();
        }
        auto start = std::chrono::steady_clock::now();
        if (c.stop == EStop::Signal)
            kill(probe.Pid(), c.signal);
        else if (c.stop == EStop::DestroyWindow)
        {
            // Without the XSync the request could stay in Xlib's buffer, and the probe would never
            // see its window go.
            XDestroyWindow(m_x, foreign);
            XSync(m_x, False);
        }
        else
            Key(window, XK_q);
        EXPECT_EQ(probe.Wait(kLimit), c.status) << probe.Stderr();
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

        // Read only after the process has ended, when nothing more can be written to it.
        std::string line = support::ReadFile(folder.File("report"));
        std::string pattern = c.report;
        // Splits the pattern at the star: "stop SIGTERM * orderly" gives "stop SIGTERM " and "
        // orderly". The number is then read from where the first part ends.
        std::string before = pattern.substr(0, pattern.find('*')), after = pattern.substr(pattern.find('*') + 1);
        long ms = -1;
        // rfind from position 0 can only match at the start, so this is a prefix test. It has to
        // be an ASSERT because the next line skips before.size() characters of line.
        ASSERT_EQ(line.rfind(before, 0), 0u) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + before.size(), "%ld ms", &ms), 1) << line;
        EXPECT_NE(line.find(after + "\n"), std::string::npos) << line;
        // The limit holds for orderly and cut short stops alike, also where the probe hangs in
        // set-up or teardown.
        EXPECT_LE(ms, 500) << line;
        std::cout << c.name << ": " << line.substr(0, line.size() - 1) << ", seen from here after " << took.count()
                  << " ms" << std::endl;
        // After a signal the lent window must still be there, and the test removes it. In the
        // window destroyed cases it is already gone, and a second XDestroyWindow would raise a
        // BadWindow error.
        if (c.borrowed && c.stop == EStop::Signal)
        {
            EXPECT_TRUE(Exists(foreign));
            XDestroyWindow(m_x, foreign);
            XSync(m_x, False);
        }
    }
}

// A message box keeps set-up waiting. The signal must first close the box, then let the normal
// teardown run.
TEST_F(Framework, StopSignalDuringAMessageBoxInSetUpClosesTheBoxAndEndsNormally)
{
    support::CTempFolder folder{"probe"};
    support::CChildProcess probe(ProbeCommand({"-window"}), ProbeEnvironment(folder, {{"PROBE_MESSAGE_BOX", "1"}, {"VOTESCAPE_NO_DIALOGS", ""}}));
    // The box's text on standard error shows that set-up has reached the box; only then is the
    // signal sent.
    ASSERT_FALSE(probe.WaitForStderrLine("Probe box: set-up failed", kLimit).empty()) << probe.Stderr();
    EXPECT_EQ(probe.Stop(SIGTERM, kLimit), support::DiedOf(SIGTERM)) << probe.Stderr();
    std::string errors = probe.Stderr();
    size_t closed = errors.find("probe: box closed"), destroyed = errors.find("probe: destroy");
    // Both lines must be present before their order is compared: npos is the largest size_t, so a
    // missing destroy line would otherwise count as coming last.
    ASSERT_NE(closed, std::string::npos) << errors;
    ASSERT_NE(destroyed, std::string::npos) << errors;
    EXPECT_LT(closed, destroyed);
}

TEST_F(Framework, WindowOfItsOwnClosesOnQEscapeAndTheCloseButtonOnly)
{
    enum class EHow { Q, Escape, CloseButton };
    // Each way of closing ends the process, so each needs a probe of its own.
    for (EHow how : {EHow::Q, EHow::Escape, EHow::CloseButton})
    {
        support::CTempFolder folder{"probe"};
        support::CChildProcess probe(ProbeCommand({}), ProbeEnvironment(folder, {}));
        unsigned long window = 0;
        ASSERT_TRUE(Created(probe, &window)) << probe.Stderr();
        // Keys other than q and Escape, clicks and moves leave it open.
        Key(window, XK_space);
        Click(window);
        Warp(window, 300, 300);
        // The three waits follow the inputs in the order sent: key, click, move. Waiting for each
        // handled line proves that the input arrived and left the window alive; a look at the
        // process right after sending could come too early.
        EXPECT_NE(probe.WaitForStderrLine("probe: handled 100 ", kLimit).find("alive=1"), std::string::npos) << probe.Stderr();
        EXPECT_NE(probe.WaitForStderrLine("probe: handled 201 ", kLimit).find("alive=1"), std::string::npos) << probe.Stderr();
        EXPECT_NE(probe.WaitForStderrLine("probe: handled 200 ", kLimit).find("alive=1"), std::string::npos) << probe.Stderr();

        if (how == EHow::CloseButton)
        {
            // The message a window manager sends for its close button: type WM_PROTOCOLS with the
            // WM_DELETE_WINDOW atom as first datum. Format 32 makes the data a list of longs, as
            // atoms need.
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = window;
            close.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = long(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
            // An empty event mask sends the message to the client that created the window,
            // whatever events it has selected.
            XSendEvent(m_x, window, False, NoEventMask, &close);
            XSync(m_x, False);
        }
        else
            Key(window, how == EHow::Q ? XK_q : XK_Escape);
        // Closing by the user is a normal end with status 0, unlike a stop by signal.
        EXPECT_EQ(probe.Wait(kLimit), 0) << probe.Stderr();
        EXPECT_NE(probe.Stderr().find("probe: destroy"), std::string::npos);
    }
}

TEST_F(Framework, FullScreenClosesOnKeyClickAMoveBeyondTenPixelsOrAnotherProgramInFront)
{
    // Foreground comes last because its extra window stays on the screen until TearDown.
    enum class EInput { Key, Click, Move, Foreground };
    for (EInput input : {EInput::Key, EInput::Click, EInput::Move, EInput::Foreground})
    {
        // The move case leaves the pointer at 100,115, so each pass goes back to 100,100 before
        // its probe starts.
        Warp(DefaultRootWindow(m_x), 100, 100);
        support::CTempFolder folder{"probe"};
        support::CChildProcess probe(ProbeCommand({"/s"}), ProbeEnvironment(folder, {}));
        unsigned long window = 0;
        std::string size;
        ASSERT_TRUE(Created(probe, &window, &size)) << probe.Stderr();
        EXPECT_EQ(size, "1024x768");

        // A small movement does not close it.
        Warp(DefaultRootWindow(m_x), 106, 107);
        // From 100,100 to 106,107 is 6 across and 7 down, within ten pixels. Waiting for the
        // handled line makes sure this move has been judged before the next input.
        EXPECT_NE(probe.WaitForStderrLine("probe: handled 200 ", kLimit).find("alive=1"), std::string::npos) << probe.Stderr();

        // The closing move goes to 100,115. That is 15 down from the start but only 8 from the
        // last position, so it passes ten pixels only when measured from where the pointer began.
        if (input == EInput::Key)
            Key(window, XK_a);
        else if (input == EInput::Click)
            Click(window);
        else if (input == EInput::Move)
            Warp(DefaultRootWindow(m_x), 100, 115);
        else
        {
            // ForeignWindow has already mapped and synced it; X refuses the focus to a window that
            // is not viewable.
            Window other = ForeignWindow(); // another program's window takes the keyboard
            XSetInputFocus(m_x, other, RevertToParent, CurrentTime);
            XSync(m_x, False);
        }
        EXPECT_EQ(probe.Wait(kLimit), 0) << probe.Stderr();
        EXPECT_NE(probe.Stderr().find("probe: destroy"), std::string::npos);
    }
}

// An error box during set-up sits over the black saver window that covers the screen, and the
// first key, which the box would not take, ends the saver.
TEST_F(Framework, FullScreenErrorBoxIsOverTheCoveredScreenAndTheFirstKeyEndsTheSaver)
{
    support::CTempFolder folder{"probe"};
    support::CChildProcess probe(ProbeCommand({"/s"}),
                                 ProbeEnvironment(folder, {{"PROBE_MESSAGE_BOX", "1"}, {"VOTESCAPE_NO_DIALOGS", ""}}));
    ASSERT_FALSE(probe.WaitForStderrLine("Probe box: set-up failed", kLimit).empty()) << probe.Stderr();
    // The box and the saver window are all there is on the screen.
    Window box = 0, saver = 0;
    // The box's text may be printed before its window is mapped, hence the polling. Both ids are
    // set only once two windows are viewable, so box staying 0 below means that never happened.
    support::WaitUntil(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            // XQueryTree lists the children from the bottom of the stack to the top, which is what
            // lets the last two be told apart as saver and box.
            XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count);
            std::vector<Window> viewable;
            for (unsigned k = 0; k < count; ++k)
            {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_x, children[k], &attributes) && attributes.map_state == IsViewable)
                    viewable.push_back(children[k]);
            }
            // Xlib allocates the list, and it is null when the root has no children.
            if (children)
                XFree(children);
            if (viewable.size() < 2)
                return false;
            saver = viewable[viewable.size() - 2];
            box = viewable.back(); // the top of the stack
            return true;
        },
        10s, 5ms);
    ASSERT_NE(box, 0u) << probe.Stderr();
    XWindowAttributes covering, shown;
    ASSERT_TRUE(XGetWindowAttributes(m_x, saver, &covering));
    ASSERT_TRUE(XGetWindowAttributes(m_x, box, &shown));
    // The saver window is a child of the root, so its position is in screen coordinates and 0,0 is
    // the top left corner.
    EXPECT_EQ(covering.x, 0);
    EXPECT_EQ(covering.y, 0);
    EXPECT_EQ(covering.width, DisplayWidth(m_x, DefaultScreen(m_x)));
    EXPECT_EQ(covering.height, DisplayHeight(m_x, DefaultScreen(m_x)));
    // A narrower box leaves part of the covering window visible behind it.
    EXPECT_LT(shown.width, covering.width);

    Key(box, XK_a);
    EXPECT_EQ(probe.Wait(kLimit), 0) << probe.Stderr();
    std::string errors = probe.Stderr();
    EXPECT_LT(errors.find("probe: box closed"), errors.find("probe: destroy")) << errors;
}

// One lent window serves all the passes, so each saver must leave it intact for the next.
TEST_F(Framework, BorrowedWindowsAreDrawnIntoAtTheirSizeAndSurviveTheSaver)
{
    Window foreign = ForeignWindow();
    char hex[32];
    // The same id is passed in hexadecimal and in decimal, so both spellings are tried on a real
    // window.
    std::snprintf(hex, sizeof hex, "0x%lx", foreign);
    struct SCase
    {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        // A piece of the probe's output to look for; the last case checks fps instead of preview.
        const char* preview;
    };
    const SCase cases[] = {
        {{"-window-id", hex}, {}, "preview=0"},
        {{"--window-id", std::to_string(foreign)}, {}, "preview=0"},
        {{"/p", std::to_string(foreign)}, {}, "preview=1"},
        {{"-root", "-fps"}, {{"XSCREENSAVER_WINDOW", hex}}, "fps=1"},
    };
    for (const SCase& c : cases)
    {
        support::CTempFolder folder{"probe"};
        support::CChildProcess probe(ProbeCommand(c.arguments), ProbeEnvironment(folder, c.environment));
        unsigned long window = 0;
        std::string size;
        ASSERT_TRUE(Created(probe, &window, &size)) << c.arguments[0] << probe.Stderr();
        // The saver must draw into the lent window itself, not into one of its own, and take over
        // its 320x200.
        EXPECT_EQ(window, foreign);
        EXPECT_EQ(size, "320x200");
        EXPECT_NE(probe.Stderr().find(c.preview), std::string::npos) << probe.Stderr();
        Key(foreign, XK_q); // its owner's business: not ours
        EXPECT_EQ(probe.Stop(SIGTERM, kLimit), support::DiedOf(SIGTERM)) << probe.Stderr();
        // That something was not handled can only be judged once the process has ended and its
        // output is complete.
        EXPECT_EQ(probe.Stderr().find("probe: handled"), std::string::npos);
        EXPECT_TRUE(Exists(foreign));
    }

    // Without XSCREENSAVER_WINDOW, -root is the root window.
    support::CTempFolder folder{"probe"};
    support::CChildProcess probe(ProbeCommand({"-root"}), ProbeEnvironment(folder, {{"XSCREENSAVER_WINDOW", ""}}));
    unsigned long window = 0;
    ASSERT_TRUE(Created(probe, &window)) << probe.Stderr();
    EXPECT_EQ(window, DefaultRootWindow(m_x));
    EXPECT_EQ(probe.Stop(SIGTERM, kLimit), support::DiedOf(SIGTERM));

    // Its owner destroys the window: the saver ends too.
    support::CTempFolder endedFolder{"probe"};
    // A second lender scenario with a folder of its own; this time the window goes first and the
    // saver must follow with status 0.
    support::CChildProcess ended(ProbeCommand({"-window-id", hex}), ProbeEnvironment(endedFolder, {}));
    ASSERT_TRUE(Created(ended, &window)) << ended.Stderr();
    XDestroyWindow(m_x, foreign);
    XSync(m_x, False);
    EXPECT_EQ(ended.Wait(kLimit), 0) << ended.Stderr();
}

// -delay sets the frame timer's interval (in milliseconds, 10 to 1000), -geometry
// the window's size and place, -display the display whatever $DISPLAY says, -server the data
// server over the environment's; XScreenSaver's other options change nothing.
TEST_F(Framework, XScreenSaverOptionsReachTheSaver)
{
    struct SCase
    {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        const char* expected; // in the probe's create line
    };
    const std::string display = support::SharedXvfb()->Name();
    // -delay counts microseconds: 30000 becomes 30 ms, and 0 is raised to 10. Negative offsets in
    // -geometry count from the right and bottom edges: on the 1024x768 screen, 320x200-0-0 lands
    // at 1024-320=704 and 768-200=568.
    const SCase cases[] = {
        {{"-window"}, {}, "1024x768 preview=0 fps=0 interval=16 at=0,0"},
        {{"-window", "-delay", "30000"}, {}, "interval=30"},
        {{"-window", "-delay", "0"}, {}, "interval=10"}, // no faster than the timer's 10 ms
        {{"-window", "-geometry", "320x200+40+50"}, {}, "320x200 preview=0 fps=0 interval=16 at=40,50"},
        {{"-window", "-geometry", "320x200-0-0"}, {}, "320x200 preview=0 fps=0 interval=16 at=704,568"},
        {{"-window", "-display", display}, {{"DISPLAY", ":99999"}}, "1024x768"},
        {{"-window", "-server", "127.0.0.1:8080"}, {{"VOTESCAPE_DATA_SERVER", "127.0.0.1:9"}}, "server=127.0.0.1:8080"},
        {{"-window", "-mono", "-install", "-noinstall", "-pair", "-sync", "-visual", "default", "-xrm", "a: b", "-fps",
          "-no-fps"},
         {},
         "1024x768 preview=0 fps=0 interval=16"},
    };
    for (const SCase& c : cases)
    {
        std::string joined;
        for (const std::string& a : c.arguments)
            joined += a + " ";
        support::CTempFolder folder{"probe"};
        support::CChildProcess probe(ProbeCommand(c.arguments), ProbeEnvironment(folder, c.environment));
        unsigned long window = 0;
        ASSERT_TRUE(Created(probe, &window)) << joined << probe.Stderr();
        // Created hands back only the id and the size, so the create line is fetched again to
        // check the rest. The expected text must appear in one piece, so the order of its words
        // counts too.
        EXPECT_NE(probe.WaitForStderrLine("probe: create", kLimit).find(c.expected), std::string::npos) << joined << probe.Stderr();
        EXPECT_EQ(probe.Stop(SIGTERM, kLimit), support::DiedOf(SIGTERM)) << probe.Stderr();
    }
}

// These runs end by themselves, without a stop from the test: either the request is answered at
// once or the saver cannot start.
TEST_F(Framework, ExitCodesOfTheCommandLineAndOfMissingWindowsOrDisplay)
{
    struct SCase
    {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int status;
        const char* output; // expected on standard output, or on standard error when status != 0
    };
    // The failing cases must also say what was wrong: the window id, the variable or the display
    // is part of the expected text.
    const SCase cases[] = {
        {{"--version"}, {}, 0, "votescape " VOTESCAPE_VERSION "\n"},
        {{"--help"}, {}, 0, "Usage: votescape"},
        {{"-bogus"}, {}, 1, "Usage: votescape"},
        {{"-window-id", "0x3fffff1"}, {}, 1, "0x3fffff1"},
        {{"-root"}, {{"XSCREENSAVER_WINDOW", "junk"}}, 1, "XSCREENSAVER_WINDOW"},
        {{"-window"}, {{"DISPLAY", ""}}, 1, "cannot open display"},
        {{"-window", "-display", ":99999"}, {}, 1, "cannot open display \":99999\""},
        {{"-delay", "soon"}, {}, 1, "Usage: votescape"},
        {{"/a"}, {}, 0, ""}, // the password switch of old Windows versions: nothing to do
        {{"/c"}, {}, 0, ""}, // the probe's RegisterDialogClasses declines: no dialog, as on Windows
    };
    for (const SCase& c : cases)
    {
        support::CTempFolder folder{"probe"};
        support::CChildProcess probe(ProbeCommand(c.arguments), ProbeEnvironment(folder, c.environment));
        EXPECT_EQ(probe.Wait(kLimit), c.status) << c.arguments[0] << probe.Stderr();
        // Answers to a request belong on standard output, complaints on standard error.
        std::string text = c.status == 0 ? probe.Stdout() : probe.Stderr();
        EXPECT_NE(text.find(c.output), std::string::npos) << c.arguments[0] << ": " << text;
        if (c.status != 0)
        {
            // A failed run must not leave part of its message on standard output.
            EXPECT_EQ(probe.Stdout(), "") << c.arguments[0];
        }
    }
}

} // namespace
