// The configuration dialog (/c) of the real saver, driven with xdotool as a person would:
// what it shows and where, the hand over the picture, the pages it opens, and how it closes.
// An xdg-open stand-in first on PATH records the addresses instead of opening a browser.
#include "Harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "votescape/version.h"

using namespace std::chrono_literals;

namespace
{

const char kTitle[] = "Statepulse (Press F1 for help)";
// The dialog shows the major and minor version.
const std::string kVersion = "Statepulse Screensaver " + std::to_string(VOTESCAPE_VERSION_MAJOR) + "." +
                             std::to_string(VOTESCAPE_VERSION_MINOR);
const char kWebSite[] = "votescape.test";
const std::vector<std::string> kHandShapes = {"hand2", "hand1", "hand", "pointer", "pointing_hand"};
const std::vector<std::string> kArrowShapes = {"left_ptr", "default", "arrow"};

class Dialog : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
        ASSERT_TRUE(x.Ok());
        std::filesystem::create_directories(temp.Path() + "/bin");
        std::string script = temp.Path() + "/bin/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << OpenedPath() << "'\n";
        chmod(script.c_str(), 0755);
    }

    std::string OpenedPath() const { return temp.Path() + "/opened.txt"; }

    // Starts the saver with /c and waits until its dialog is up and has the keyboard.
    void Open(const std::vector<std::string>& arguments = {"/c"},
              const std::map<std::string, std::string>& settings = {})
    {
        const char* path = std::getenv("PATH");
        std::map<std::string, std::string> environment{{"DISPLAY", display.Name()},
                                                       {"XDG_DATA_HOME", temp.Path() + "/data"},
                                                       {"PATH", temp.Path() + "/bin:" + (path ? path : "/usr/bin:/bin")},
                                                       {"VOTESCAPE_WEB_SITE", kWebSite},
                                                       {"VOTESCAPE_NO_DIALOGS", "1"}};
        environment.insert(settings.begin(), settings.end());
        saver = std::make_unique<support::CChildProcess>(support::SaverCommand(arguments), environment);
        dialog = x.WaitForWindow(kTitle, 20s);
        ASSERT_NE(dialog, 0u) << "no dialog titled \"" << kTitle << "\"\n" << saver->Stderr();
        ASSERT_TRUE(x.WaitForFocus(dialog, 10s)) << "the dialog never took the keyboard";
        ASSERT_TRUE(x.Rect(dialog, &dialogRect));
        for (const support::ChildWindow& child : x.Children(dialog))
        {
            // The picture static takes the size of its 200 x 100 bitmap.
            if (child.rect.width == 200 && child.rect.height == 100)
                picture = child.rect;
            else if (!child.name.empty())
                controls[child.name] = child.rect;
        }
        ASSERT_EQ(picture.width, 200) << "no picture control";
        ASSERT_TRUE(controls.count("OK") && controls.count("Cancel"));
    }

    bool Do(const std::string& arguments) { return support::Xdotool(display.Name(), arguments); }
    bool MoveTo(int px, int py) { return Do("mousemove --sync " + std::to_string(px) + " " + std::to_string(py)); }
    bool ClickAt(int px, int py) { return MoveTo(px, py) && Do("click 1"); }
    bool ClickControl(const std::string& name)
    {
        const support::ScreenRect& r = controls[name];
        return ClickAt(r.x + r.width / 2, r.y + r.height / 2);
    }
    // A point of the dialog's face outside every control: left of the OK button.
    int EmptyX() const { return dialogRect.x + 12; }
    int EmptyY() { return controls["OK"].y + controls["OK"].height / 2; }

    std::vector<std::string> Opened() const
    {
        std::vector<std::string> lines;
        std::istringstream in(support::ReadFile(OpenedPath()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool WaitForOpened(size_t count, std::chrono::milliseconds limit) const
    {
        return support::WaitUntil([&] { return Opened().size() >= count; }, limit);
    }

    support::CVirtualDisplay display{{"1024x768x24", true}};
    support::XClient x{display.Name()};
    support::CTempFolder temp{"e2e"};
    std::unique_ptr<support::CChildProcess> saver;
    unsigned long dialog = 0;
    support::ScreenRect dialogRect;
    support::ScreenRect picture;
    std::map<std::string, support::ScreenRect> controls;
};

TEST_F(Dialog, ShowsTitleVersionAndPictureCentred)
{
    Open();
    EXPECT_EQ(x.Title(dialog), kTitle);
    EXPECT_TRUE(controls.count(kVersion)) << "no version line \"" << kVersion << "\"";

    support::ScreenRect screen = x.Screen();
    EXPECT_EQ(dialogRect.x, screen.width / 2 - dialogRect.width / 2);
    EXPECT_EQ(dialogRect.y, screen.height / 2 - dialogRect.height / 2);
    // Template layout: the picture inside the frame at the top left, OK left of Cancel below it.
    EXPECT_LT(picture.Bottom(), controls[kVersion].y);
    EXPECT_LT(controls["OK"].Right(), controls["Cancel"].x);
    EXPECT_GT(controls["OK"].y, controls[kVersion].Bottom());

    std::string shot = support::ScreenshotPath("configuration-dialog");
    ASSERT_TRUE(support::Screenshot(display.Name(), shot));
    std::cout << "Screenshot of the dialog: " << shot << std::endl;
    // The bitmap is drawn: its area has the picture's colours, not the dialog's face alone.
    std::string crop = "convert '" + shot + "' -crop " + std::to_string(picture.width) + "x" +
                       std::to_string(picture.height) + "+" + std::to_string(picture.x) + "+" +
                       std::to_string(picture.y) + " -format %k info:";
    std::FILE* pipe = popen(crop.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int colours = 0;
    EXPECT_EQ(std::fscanf(pipe, "%d", &colours), 1);
    pclose(pipe);
    EXPECT_GE(colours, 5) << shot;
    EXPECT_TRUE(Opened().empty());
}

TEST_F(Dialog, PointerTurnsIntoTheHandOverThePictureOnly)
{
    Open();
    ASSERT_TRUE(MoveTo(EmptyX(), EmptyY()));
    EXPECT_TRUE(x.WaitForCursor(kArrowShapes, 5s)) << x.CursorName();
    ASSERT_TRUE(MoveTo(picture.x + picture.width / 2, picture.y + picture.height / 2));
    EXPECT_TRUE(x.WaitForCursor(kHandShapes, 5s)) << x.CursorName();
    ASSERT_TRUE(MoveTo(EmptyX(), EmptyY()));
    EXPECT_TRUE(x.WaitForCursor(kArrowShapes, 5s)) << x.CursorName();
    ASSERT_TRUE(MoveTo(picture.x + 3, picture.y + 3));
    EXPECT_TRUE(x.WaitForCursor(kHandShapes, 5s)) << x.CursorName();
    ASSERT_TRUE(ClickControl("Cancel"));
    EXPECT_EQ(saver->Wait(10s), 1);
}

// The picture's rectangle counts its right and bottom edges (one past the bitmap) as inside;
// only the release is tested, wherever the button went down. The input is handled in order,
// so the pages recorded show which clicks opened nothing.
TEST_F(Dialog, ReleaseOverThePictureOpensTheHomePageAndF1TheHelpPage)
{
    Open();
    const std::string home = std::string("https://") + kWebSite + "/";
    const std::string help = std::string("https://") + kWebSite + "/Votescape.html";

    ASSERT_TRUE(ClickAt(EmptyX(), EmptyY()));                                      // not the picture
    ASSERT_TRUE(ClickAt(picture.Right() + 1, picture.y + picture.height / 2));     // one right of the edge
    ASSERT_TRUE(ClickAt(picture.x + picture.width / 2, picture.Bottom() + 1));     // one below the edge
    ASSERT_TRUE(Do("key F1"));
    ASSERT_TRUE(ClickAt(picture.Right(), picture.Bottom()));                       // the corner itself
    ASSERT_TRUE(MoveTo(EmptyX(), EmptyY()) && Do("mousedown 1"));                  // down outside,
    ASSERT_TRUE(MoveTo(picture.x + 10, picture.y + 10) && Do("mouseup 1"));        // up over it
    ASSERT_TRUE(WaitForOpened(3, 10s)) << "opened: " << support::ReadFile(OpenedPath());

    EXPECT_EQ(Opened(), (std::vector<std::string>{help, home, home}));
    EXPECT_TRUE(saver->Running()) << "opening a page must leave the dialog open";
    ASSERT_TRUE(Do("key Escape"));
    EXPECT_EQ(saver->Wait(10s), 1);
    EXPECT_EQ(Opened().size(), 3u);
}

TEST_F(Dialog, EveryWayToCloseItEndsWithStatusOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        std::function<bool(Dialog&)> close;
    };
    const std::vector<Case> cases = {
        {"OK clicked", {"/c"}, [](Dialog& d) { return d.ClickControl("OK"); }},
        {"Cancel clicked", {"/c"}, [](Dialog& d) { return d.ClickControl("Cancel"); }},
        {"Enter, the default button", {"-c"}, [](Dialog& d) { return d.Do("key Return"); }},
        {"Escape", {"/C"}, [](Dialog& d) { return d.Do("key Escape"); }},
        {"Tab to Cancel and space", {"/c:1234"}, [](Dialog& d) { return d.Do("key Tab space"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        controls.clear();
        Open(c.arguments);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(c.close(*this));
        EXPECT_EQ(saver->Wait(10s), 1) << saver->Stderr();
        // Gone from the screen with the process.
        EXPECT_FALSE(x.Exists(dialog));
    }
    EXPECT_TRUE(Opened().empty());
}

// The settings the saver would use, from the environment or built in, shown read-only: on
// Linux XScreenSaver's settings change them. Typing changes nothing, and OK stores nothing.
TEST_F(Dialog, ShowsTheSettingsTheSaverWouldUseReadOnly)
{
    const struct
    {
        const char* name;
        std::map<std::string, std::string> environment;
        std::vector<std::string> shown;
    } cases[] = {
        {"built in", {}, {"10", "16"}},
        {"from the environment",
         {{"VOTESCAPE_DATA_SERVER", "https://polls.example.org/latest.xml"},
          {"VOTESCAPE_REFRESH_MINUTES", "5"},
          {"VOTESCAPE_FRAME_INTERVAL_MS", "33"}},
         {"https://polls.example.org/latest.xml", "5", "33"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        controls.clear();
        Open({"/c"}, c.environment);
        if (HasFatalFailure())
            return;
        std::vector<std::string> shown = c.shown;
        shown.push_back("Show the frame rate");
        shown.push_back("To change them, use XScreenSaver's settings of Votescape.");
        for (const std::string& text : shown)
            EXPECT_TRUE(controls.count(text)) << "nothing shows \"" << text << "\"";

        const support::ScreenRect& field = controls[c.shown.back()];
        ASSERT_TRUE(MoveTo(EmptyX(), EmptyY())); // a move --sync waits for: the pointer may be there
        ASSERT_TRUE(ClickAt(field.x + field.width / 2, field.y + field.height / 2));
        ASSERT_TRUE(Do("key 4 2 BackSpace"));
        std::this_thread::sleep_for(300ms);
        int unchanged = 0;
        for (const support::ChildWindow& child : x.Children(dialog))
        {
            EXPECT_EQ(child.name.find("42"), std::string::npos) << child.name;
            unchanged += child.name == c.shown.back() ? 1 : 0;
        }
        EXPECT_EQ(unchanged, 1);
        ASSERT_TRUE(Do("key Return")); // OK, the default button: the focus never left it
        EXPECT_EQ(saver->Wait(10s), 1) << saver->Stderr();
    }
}

} // namespace
