// MessageBoxA: the caption and text on standard error, always; a small modal box with an OK
// button when the saver has a window of its own, drawn on the X11 backend's canvas in the
// dialogs' font. The box runs a nested message loop, as on Windows, and the thread's other
// windows get no input while it is up (task-modal).
#include "platform/dialog/message_box.h"

#include "platform/dialog/font.h"
#include "platform/kernel/utf.h"
#include "platform/user/thread_queue.h"
#include "platform/x11/backend.h"
#include "platform/x11/canvas.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform
{

namespace
{

std::atomic<bool> g_allowed{false};
std::atomic<bool> g_silenced{false};
MessageBoxInputFilter g_inputFilter = nullptr;
HWND (*g_backdrop)() = nullptr;

const int kMargin = 16;
const int kButtonWidth = 80;
const int kButtonHeight = 26;
const int kMaxTextWidth = 560;
const WCHAR* const kBoxClass = u"VotescapeMessageBox";
// The text's size: Windows's message font is 9 points.
const int kFontPoints = 9;
const uint32_t kWhite = 0xFFFFFF;
const uint32_t kBlack = 0x000000;

struct Box
{
    HWND window = nullptr;
    std::vector<std::string> lines;
    const x11::CFont* font = nullptr;
    RECT button{};
};
thread_local std::vector<Box*> t_boxes; // nested boxes, innermost last

Box* FindBox(HWND window)
{
    for (Box* box : t_boxes)
        if (box->window == window)
            return box;
    return nullptr;
}

// Where Windows puts a box that has no window under it.
RECT PrimaryMonitorArea()
{
    for (const x11::Monitor& monitor : x11::Monitors())
        if (monitor.primary)
            return monitor.area;
    return RECT{0, 0, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

int TextWidth(const x11::CFont* font, const std::string& text)
{
    return font->TextWidth(text);
}

// Greedy word wrap of each paragraph to the widest line the box allows.
std::vector<std::string> Wrap(const x11::CFont* font, const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t at = 0;
        while (at < paragraph.size())
        {
            size_t space = paragraph.find(' ', at);
            std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && TextWidth(font, candidate) > kMaxTextWidth)
            {
                lines.push_back(line);
                line = word;
            }
            else
                line = candidate;
            at = space == std::string::npos ? paragraph.size() : space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void Paint(Box& box)
{
    RECT client;
    GetClientRect(box.window, &client);
    std::unique_ptr<x11::CCanvas> canvas =
        x11::CCanvas::Begin(GetNativeWindowHandle(box.window), client.right, client.bottom, *box.font);
    if (!canvas)
        return;
    canvas->Fill(client, kWhite);
    int y = kMargin;
    for (const std::string& line : box.lines)
    {
        canvas->Text(line, kMargin, y, client, kBlack);
        y += box.font->Height();
    }
    const RECT& b = box.button;
    canvas->Outline(b, kBlack);
    int labelX = (b.left + b.right - TextWidth(box.font, "OK")) / 2;
    int labelY = (b.top + b.bottom - box.font->Height()) / 2;
    canvas->Text("OK", labelX, labelY, b, kBlack);
    canvas->Show();
}

LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Box* box = FindBox(window);
    switch (message)
    {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        if (box)
            Paint(*box);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_SPACE)
            DestroyWindow(window);
        return 0;
    case WM_LBUTTONUP: {
        int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        if (box && x >= box->button.left && x < box->button.right && y >= box->button.top && y < box->button.bottom)
            DestroyWindow(window);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Shows the box and runs a nested loop until it is closed.
void RunBox(const char* text, const char* caption)
{
    std::unique_ptr<x11::CFont> owned =
        x11::CFont::Open(dialog::kStandInFamily, dialog::kStandInFamily,
                         dialog::MulDiv(kFontPoints, dialog::kDotsPerInch, 72));
    if (!owned)
        return;
    const x11::CFont* font = owned.get();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = BoxProc;
    windowClass.lpszClassName = kBoxClass;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&windowClass); // once per process; later calls find it registered

    Box box;
    box.font = font;
    box.lines = Wrap(font, text ? text : "");
    int textWidth = 0;
    for (const std::string& line : box.lines)
        textWidth = std::max(textWidth, TextWidth(font, line));
    int width = std::max(textWidth, 2 * kButtonWidth) + 2 * kMargin;
    int textHeight = int(box.lines.size()) * font->Height();
    int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    box.button = RECT{(width - kButtonWidth) / 2, height - kMargin - kButtonHeight, (width + kButtonWidth) / 2,
                      height - kMargin};
    HWND backdrop = g_backdrop ? g_backdrop() : nullptr;
    if (backdrop && !IsWindowVisible(backdrop))
        ShowWindow(backdrop, SW_SHOW);
    // In the middle of what it sits above, else of the primary monitor: never on a bezel.
    RECT around;
    if (!backdrop || !GetWindowRect(backdrop, &around))
        around = PrimaryMonitorArea();
    int x = (around.left + around.right - width) / 2, y = (around.top + around.bottom - height) / 2;

    t_boxes.push_back(&box);
    std::u16string title = WideFromUtf8(caption ? caption : "Error");
    box.window = CreateWindowExW(WS_EX_TOPMOST, kBoxClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y,
                                 width, height, nullptr, nullptr, nullptr, nullptr);
    if (box.window)
    {
        ThreadQueue& queue = *CurrentQueue();
        HWND outer = queue.Modal();
        queue.SetModal(box.window);
        MSG message;
        while (IsWindow(box.window))
        {
            BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0)
            {
                PostQuitMessage(int(message.wParam)); // for the loop outside, as on Windows
                break;
            }
            if (got < 0)
                break;
            if (g_inputFilter && g_inputFilter(message))
                break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (IsWindow(box.window))
            DestroyWindow(box.window);
        queue.SetModal(outer);
    }
    t_boxes.pop_back();
}

} // namespace

void SetMessageBoxWindowsAllowed(bool allowed)
{
    g_allowed.store(allowed);
}

void SetMessageBoxInputFilter(MessageBoxInputFilter filter)
{
    g_inputFilter = filter;
}

void SetMessageBoxBackdrop(HWND (*backdrop)())
{
    g_backdrop = backdrop;
}

void SilenceMessageBoxes()
{
    g_silenced.store(true);
}

void CloseMessageBoxes()
{
    std::vector<Box*> boxes = t_boxes;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if ((*it)->window && IsWindow((*it)->window))
            DestroyWindow((*it)->window);
}

} // namespace platform

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    // After a stop, or once the borrowed window is gone (which ends the saver; a stop signal
    // may be on its way), the engine's complaint about that window has no reader.
    if (platform::g_silenced.load() || platform::x11::BorrowedWindowGone())
        return IDOK;
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    std::fflush(stderr);
    if (platform::g_allowed.load() && !std::getenv("VOTESCAPE_NO_DIALOGS") && platform::x11::Available())
        platform::RunBox(text, caption);
    return IDOK;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    std::string narrowText = Utf8FromWide(text), narrowCaption = Utf8FromWide(caption);
    return MessageBoxA(owner, text ? narrowText.c_str() : nullptr, caption ? narrowCaption.c_str() : nullptr, type);
}
