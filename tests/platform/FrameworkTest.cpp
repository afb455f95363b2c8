// The framework as a process (with a stand-in system, saver_probe) on a private Xvfb: the
// saver window of each mode, closing on input by mode, stopping on SIGTERM and SIGINT, and
// what the command line refuses.
#include "Xvfb.h"
#include "tests/support/Files.h"
#include "votescape/version.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "XWindows.h" // after gtest: Xlib defines None and Bool
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

// The probe as a child process with its output in files; killed if a test leaves it running.
class CProbe
{
public:
    CProbe(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment)
    {
        m_folder = m_temp.Path();
        std::map<std::string, std::string> overrides = {
            {"XDG_DATA_HOME", m_folder + "/xdg"},
            {"VOTESCAPE_MEDIA_DIR", m_folder}, // no defaults: seeding only reports
            {"VOTESCAPE_NO_DIALOGS", "1"},
            {"VOTESCAPE_STOP_REPORT", m_folder + "/report"}, // how each stop went
        };
        for (auto& entry : environment)
            overrides[entry.first] = entry.second;
        std::vector<std::string> env = support::MergeEnvironment(overrides);

        std::vector<std::string> argv = {SAVER_PROBE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args, envp;
        for (std::string& a : argv)
            args.push_back(&a[0]);
        args.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (m_folder + "/stdout").c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (m_folder + "/stderr").c_str(), O_WRONLY | O_CREAT, 0600);
        if (posix_spawn(&m_pid, SAVER_PROBE, &actions, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~CProbe()
    {
        if (m_pid > 0 && !m_reaped)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    std::string Stderr() const { return support::ReadFile(m_folder + "/stderr"); }
    std::string Stdout() const { return support::ReadFile(m_folder + "/stdout"); }
    const std::string& Folder() const { return m_folder; }
    pid_t Pid() const { return m_pid; }

    // Waits until standard error holds the text; returns the line that has it, else "".
    std::string WaitForLine(const std::string& text, std::chrono::milliseconds limit = 20s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            std::istringstream lines(Stderr());
            for (std::string line; std::getline(lines, line);)
                if (line.find(text) != std::string::npos)
                    return line;
            if (!Running())
                return "";
            std::this_thread::sleep_for(5ms);
        }
        return "";
    }

    bool Running()
    {
        if (m_reaped)
            return false;
        int status;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_reaped = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : support::DiedOf(WTERMSIG(status));
        }
        return !m_reaped;
    }

    // The exit status, support::DiedOf(n) for death by signal n, -1 when it did not end within
    // the limit.
    int Wait(std::chrono::milliseconds limit = 20s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (Running())
        {
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(5ms);
        }
        return m_status;
    }

    int Stop(int signal)
    {
        kill(m_pid, signal);
        return Wait();
    }

private:
    support::CTempFolder m_temp{"probe"};
    std::string m_folder;
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = -1;
};

class Framework : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(test::SharedXvfb(), nullptr) << "Xvfb did not start";
        m_x = XOpenDisplay(test::SharedXvfb()->Name().c_str());
        ASSERT_NE(m_x, nullptr);
        Warp(DefaultRootWindow(m_x), 100, 100);
    }
    void TearDown() override
    {
        if (m_x)
            XCloseDisplay(m_x);
    }

    // The probe's saver window id and client size from its create line.
    bool Created(CProbe& probe, unsigned long* window, std::string* size = nullptr)
    {
        std::string line = probe.WaitForLine("probe: create ");
        if (line.empty())
            return false;
        std::istringstream words(line.substr(line.find("create ") + 7));
        std::string sizeWord;
        words >> *window >> sizeWord;
        if (size)
            *size = sizeWord;
        // Input goes nowhere before the window is on the screen.
        for (int i = 0; i < 2000; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_x, *window, &attributes) && attributes.map_state == IsViewable)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    void Warp(Window window, int x, int y)
    {
        XWarpPointer(m_x, None, window, 0, 0, 0, 0, x, y);
        XSync(m_x, False);
    }

    void Key(Window window, KeySym key)
    {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(m_x);
        event.xkey.keycode = XKeysymToKeycode(m_x, key);
        event.xkey.same_screen = True;
        XSendEvent(m_x, window, True, KeyPressMask, &event);
        XSync(m_x, False);
    }

    void Click(Window window)
    {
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
        Window window = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 10, 20, 320, 200, 0, 0, 0);
        XMapWindow(m_x, window);
        XSync(m_x, False);
        return window;
    }

    bool Exists(Window window) { return test::WindowExists(m_x, window); }

    Display* m_x = nullptr;
};

TEST_F(Framework, WindowOfItsOwnStopsOnSigtermAndSigintThroughWmDestroy)
{
    for (int signal : {SIGTERM, SIGINT})
    {
        CProbe probe({"-window"}, {});
        unsigned long window = 0;
        std::string size;
        ASSERT_TRUE(Created(probe, &window, &size)) << probe.Stderr();
        EXPECT_EQ(size, "1024x768");
        EXPECT_EQ(probe.Stop(signal), support::DiedOf(signal)) << probe.Stderr();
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
    enum class EStop { Signal, DestroyWindow, PressQ };
    struct SCase
    {
        const char* name;
        EStop stop;
        int signal;      // for EStop::Signal
        bool borrowed;   // a window of the test's, else one of the saver's own
        const char* stuck;
        int status;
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
        Window foreign = c.borrowed ? ForeignWindow() : 0;
        std::vector<std::string> arguments = {"-window"};
        if (c.borrowed)
            arguments = {"-window-id", std::to_string(foreign)};
        CProbe probe(arguments, {{"PROBE_STUCK", c.stuck}});
        ASSERT_FALSE(probe.WaitForLine("probe: create ").empty()) << probe.Stderr();
        unsigned long window = 0;
        if (!c.borrowed || !*c.stuck)
        {
            ASSERT_TRUE(Created(probe, &window)) << probe.Stderr();
        }
        auto start = std::chrono::steady_clock::now();
        if (c.stop == EStop::Signal)
            kill(probe.Pid(), c.signal);
        else if (c.stop == EStop::DestroyWindow)
        {
            XDestroyWindow(m_x, foreign);
            XSync(m_x, False);
        }
        else
            Key(window, XK_q);
        EXPECT_EQ(probe.Wait(), c.status) << probe.Stderr();
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

        std::string line = support::ReadFile(probe.Folder() + "/report");
        std::string pattern = c.report;
        std::string before = pattern.substr(0, pattern.find('*')), after = pattern.substr(pattern.find('*') + 1);
        long ms = -1;
        ASSERT_EQ(line.rfind(before, 0), 0u) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + before.size(), "%ld ms", &ms), 1) << line;
        EXPECT_NE(line.find(after + "\n"), std::string::npos) << line;
        EXPECT_LE(ms, 500) << line;
        std::cout << c.name << ": " << line.substr(0, line.size() - 1) << ", seen from here after " << took.count()
                  << " ms" << std::endl;
        if (c.borrowed && c.stop == EStop::Signal)
        {
            EXPECT_TRUE(Exists(foreign));
            XDestroyWindow(m_x, foreign);
            XSync(m_x, False);
        }
    }
}

TEST_F(Framework, StopSignalDuringAMessageBoxInSetUpClosesTheBoxAndEndsNormally)
{
    CProbe probe({"-window"}, {{"PROBE_MESSAGE_BOX", "1"}, {"VOTESCAPE_NO_DIALOGS", ""}});
    ASSERT_FALSE(probe.WaitForLine("Probe box: set-up failed").empty()) << probe.Stderr();
    EXPECT_EQ(probe.Stop(SIGTERM), support::DiedOf(SIGTERM)) << probe.Stderr();
    std::string errors = probe.Stderr();
    size_t closed = errors.find("probe: box closed"), destroyed = errors.find("probe: destroy");
    ASSERT_NE(closed, std::string::npos) << errors;
    ASSERT_NE(destroyed, std::string::npos) << errors;
    EXPECT_LT(closed, destroyed);
}

TEST_F(Framework, WindowOfItsOwnClosesOnQEscapeAndTheCloseButtonOnly)
{
    enum class EHow { Q, Escape, CloseButton };
    for (EHow how : {EHow::Q, EHow::Escape, EHow::CloseButton})
    {
        CProbe probe({}, {});
        unsigned long window = 0;
        ASSERT_TRUE(Created(probe, &window)) << probe.Stderr();
        // Keys other than q and Escape, clicks and moves leave it open.
        Key(window, XK_space);
        Click(window);
        Warp(window, 300, 300);
        EXPECT_NE(probe.WaitForLine("probe: handled 100 ").find("alive=1"), std::string::npos) << probe.Stderr();
        EXPECT_NE(probe.WaitForLine("probe: handled 201 ").find("alive=1"), std::string::npos) << probe.Stderr();
        EXPECT_NE(probe.WaitForLine("probe: handled 200 ").find("alive=1"), std::string::npos) << probe.Stderr();

        if (how == EHow::CloseButton)
        {
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = window;
            close.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = long(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
            XSendEvent(m_x, window, False, NoEventMask, &close);
            XSync(m_x, False);
        }
        else
            Key(window, how == EHow::Q ? XK_q : XK_Escape);
        EXPECT_EQ(probe.Wait(), 0) << probe.Stderr();
        EXPECT_NE(probe.Stderr().find("probe: destroy"), std::string::npos);
    }
}

TEST_F(Framework, FullScreenClosesOnKeyClickAMoveBeyondTenPixelsOrAnotherProgramInFront)
{
    enum class EInput { Key, Click, Move, Foreground };
    for (EInput input : {EInput::Key, EInput::Click, EInput::Move, EInput::Foreground})
    {
        Warp(DefaultRootWindow(m_x), 100, 100);
        CProbe probe({"/s"}, {});
        unsigned long window = 0;
        std::string size;
        ASSERT_TRUE(Created(probe, &window, &size)) << probe.Stderr();
        EXPECT_EQ(size, "1024x768");

        // A small movement does not close it.
        Warp(DefaultRootWindow(m_x), 106, 107);
        EXPECT_NE(probe.WaitForLine("probe: handled 200 ").find("alive=1"), std::string::npos) << probe.Stderr();

        if (input == EInput::Key)
            Key(window, XK_a);
        else if (input == EInput::Click)
            Click(window);
        else if (input == EInput::Move)
            Warp(DefaultRootWindow(m_x), 100, 115);
        else
        {
            Window other = ForeignWindow(); // another program's window takes the keyboard
            XSetInputFocus(m_x, other, RevertToParent, CurrentTime);
            XSync(m_x, False);
        }
        EXPECT_EQ(probe.Wait(), 0) << probe.Stderr();
        EXPECT_NE(probe.Stderr().find("probe: destroy"), std::string::npos);
    }
}

// An error box during set-up sits over the black saver window that covers the screen, and the
// first key, which the box would not take, ends the saver.
TEST_F(Framework, FullScreenErrorBoxIsOverTheCoveredScreenAndTheFirstKeyEndsTheSaver)
{
    CProbe probe({"/s"}, {{"PROBE_MESSAGE_BOX", "1"}, {"VOTESCAPE_NO_DIALOGS", ""}});
    ASSERT_FALSE(probe.WaitForLine("Probe box: set-up failed").empty()) << probe.Stderr();
    // The box and the saver window are all there is on the screen.
    Window box = 0, saver = 0;
    for (int i = 0; i < 2000 && !box; ++i)
    {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count);
        std::vector<Window> viewable;
        for (unsigned k = 0; k < count; ++k)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_x, children[k], &attributes) && attributes.map_state == IsViewable)
                viewable.push_back(children[k]);
        }
        if (children)
            XFree(children);
        if (viewable.size() >= 2)
        {
            saver = viewable[viewable.size() - 2];
            box = viewable.back(); // the top of the stack
        }
        else
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_NE(box, 0u) << probe.Stderr();
    XWindowAttributes covering, shown;
    ASSERT_TRUE(XGetWindowAttributes(m_x, saver, &covering));
    ASSERT_TRUE(XGetWindowAttributes(m_x, box, &shown));
    EXPECT_EQ(covering.x, 0);
    EXPECT_EQ(covering.y, 0);
    EXPECT_EQ(covering.width, DisplayWidth(m_x, DefaultScreen(m_x)));
    EXPECT_EQ(covering.height, DisplayHeight(m_x, DefaultScreen(m_x)));
    EXPECT_LT(shown.width, covering.width);

    Key(box, XK_a);
    EXPECT_EQ(probe.Wait(), 0) << probe.Stderr();
    std::string errors = probe.Stderr();
    EXPECT_LT(errors.find("probe: box closed"), errors.find("probe: destroy")) << errors;
}

TEST_F(Framework, BorrowedWindowsAreDrawnIntoAtTheirSizeAndSurviveTheSaver)
{
    Window foreign = ForeignWindow();
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", foreign);
    struct SCase
    {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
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
        CProbe probe(c.arguments, c.environment);
        unsigned long window = 0;
        std::string size;
        ASSERT_TRUE(Created(probe, &window, &size)) << c.arguments[0] << probe.Stderr();
        EXPECT_EQ(window, foreign);
        EXPECT_EQ(size, "320x200");
        EXPECT_NE(probe.Stderr().find(c.preview), std::string::npos) << probe.Stderr();
        Key(foreign, XK_q); // its owner's business: not ours
        EXPECT_EQ(probe.Stop(SIGTERM), support::DiedOf(SIGTERM)) << probe.Stderr();
        EXPECT_EQ(probe.Stderr().find("probe: handled"), std::string::npos);
        EXPECT_TRUE(Exists(foreign));
    }

    // Without XSCREENSAVER_WINDOW, -root is the root window.
    CProbe probe({"-root"}, {{"XSCREENSAVER_WINDOW", ""}});
    unsigned long window = 0;
    ASSERT_TRUE(Created(probe, &window)) << probe.Stderr();
    EXPECT_EQ(window, DefaultRootWindow(m_x));
    EXPECT_EQ(probe.Stop(SIGTERM), support::DiedOf(SIGTERM));

    // Its owner destroys the window: the saver ends too.
    CProbe ended({"-window-id", hex}, {});
    ASSERT_TRUE(Created(ended, &window)) << ended.Stderr();
    XDestroyWindow(m_x, foreign);
    XSync(m_x, False);
    EXPECT_EQ(ended.Wait(), 0) << ended.Stderr();
}

// -delay sets the frame timer's interval (in milliseconds, not under the timer's 10), -geometry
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
    const std::string display = test::SharedXvfb()->Name();
    const SCase cases[] = {
        {{"-window"}, {}, "1024x768 preview=0 fps=0 interval=16 at=0,0"},
        {{"-window", "-delay", "30000"}, {}, "interval=30"},
        {{"-window", "-delay", "0"}, {}, "interval=0"}, // SetTimer raises it to 10 ms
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
        CProbe probe(c.arguments, c.environment);
        unsigned long window = 0;
        ASSERT_TRUE(Created(probe, &window)) << joined << probe.Stderr();
        EXPECT_NE(probe.WaitForLine("probe: create").find(c.expected), std::string::npos) << joined << probe.Stderr();
        EXPECT_EQ(probe.Stop(SIGTERM), support::DiedOf(SIGTERM)) << probe.Stderr();
    }
}

TEST_F(Framework, ExitCodesOfTheCommandLineAndOfMissingWindowsOrDisplay)
{
    struct SCase
    {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int status;
        const char* output; // expected on standard output, or on standard error when status != 0
    };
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
        CProbe probe(c.arguments, c.environment);
        EXPECT_EQ(probe.Wait(), c.status) << c.arguments[0] << probe.Stderr();
        std::string text = c.status == 0 ? probe.Stdout() : probe.Stderr();
        EXPECT_NE(text.find(c.output), std::string::npos) << c.arguments[0] << ": " << text;
        if (c.status != 0)
        {
            EXPECT_EQ(probe.Stdout(), "") << c.arguments[0];
        }
    }
}

} // namespace
