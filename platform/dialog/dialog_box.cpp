// Modal dialog boxes from the executable's templates: DialogBoxParamW and its modal loop,
// the dialog manager's keyboard and mouse handling, EndDialog, GetDlgItem, SetDlgItemTextA.
#include "platform/dialog/dialog_state.h"
#include "platform/dialog/font.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_table.h"
#include "platform/win32.h"

#include <map>
#include <mutex>

namespace platform
{
namespace dialog
{
namespace
{

const WCHAR kDialogClass[] = u"#32770";
const WCHAR kButtonClass[] = u"Button";
const WCHAR kStaticClass[] = u"Static";
const WCHAR kEditClass[] = u"Edit";
const WORD kButtonClicked = 0; // BN_CLICKED
const DWORD kErrorControlIdNotFound = 1421; // ERROR_CONTROL_ID_NOT_FOUND
const DWORD kStaticTypeMask = 0x1F;
const DWORD kButtonTypeMask = 0x0F;
// Own caption: the font's height and this much room above and below it.
const int kCaptionPadding = 8;

// The running dialogs. Reached by GetDlgItem from any thread, so behind a lock; the
// procedures run on the owner thread only.
std::mutex g_dialogsLock;
std::map<HWND, DialogState*> g_dialogs;

void Register(DialogState* state)
{
    std::lock_guard<std::mutex> guard(g_dialogsLock);
    g_dialogs[state->window] = state;
}

void Unregister(HWND window)
{
    std::lock_guard<std::mutex> guard(g_dialogsLock);
    g_dialogs.erase(window);
}

LPARAM PointParam(int x, int y)
{
    return LPARAM(DWORD(WORD(short(x))) | (DWORD(WORD(short(y))) << 16));
}

int ParamX(LPARAM lParam)
{
    return short(LOWORD(lParam));
}

int ParamY(LPARAM lParam)
{
    return short(HIWORD(lParam));
}

bool Inside(const RECT& rect, int x, int y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

// The button under the point (window coordinates), or -1: only buttons take the mouse.
int ButtonAt(const DialogState& state, int x, int y)
{
    for (size_t i = 0; i < state.controls.size(); ++i)
        if (state.IsButton(int(i)) && Inside(state.controls[i].rect, x, y))
            return int(i);
    return -1;
}

void Repaint(const DialogState& state)
{
    InvalidateRect(state.window, nullptr, FALSE);
}

void Click(DialogState& state, int index)
{
    const Control& button = state.controls[size_t(index)];
    SendMessageW(state.window, WM_COMMAND, WPARAM(DWORD(WORD(button.id)) | (DWORD(kButtonClicked) << 16)),
                 reinterpret_cast<LPARAM>(button.window));
}

// Enter and Escape as the dialog manager sends them: the command of the focused push
// button, else of the default push button (IDOK when there is none); Escape is IDCANCEL.
void SendKeyCommand(DialogState& state, int id)
{
    int index = state.IndexOfId(id);
    HWND control = index >= 0 ? state.controls[size_t(index)].window : nullptr;
    SendMessageW(state.window, WM_COMMAND, WPARAM(DWORD(WORD(id)) | (DWORD(kButtonClicked) << 16)),
                 reinterpret_cast<LPARAM>(control));
}

int DefaultCommand(const DialogState& state)
{
    if (state.IsButton(state.focus))
        return state.controls[size_t(state.focus)].id;
    for (const Control& control : state.controls)
        if (control.kind == ControlKind::DefaultPushButton)
            return control.id;
    return IDOK;
}

// Moves the focus to the next (or previous) control with WS_TABSTOP, wrapping around.
void MoveFocus(DialogState& state, bool forward)
{
    int count = int(state.controls.size());
    for (int step = 1; step <= count; ++step)
    {
        int start = state.focus < 0 ? (forward ? -1 : 0) : state.focus;
        int index = ((start + (forward ? step : -step)) % count + count) % count;
        if (state.controls[size_t(index)].style & WS_TABSTOP)
        {
            state.focus = index;
            Repaint(state);
            return;
        }
    }
}

// The dialog manager's part of the modal loop (IsDialogMessage): keys meant for the dialog
// or its controls never reach a window procedure.
bool HandleDialogKey(DialogState& state, const MSG& message)
{
    switch (message.message)
    {
    case WM_KEYDOWN:
        switch (message.wParam)
        {
        case VK_SHIFT:
            state.shift = true;
            break;
        case VK_TAB:
            MoveFocus(state, !state.shift);
            break;
        case VK_LEFT:
        case VK_UP:
            MoveFocus(state, false);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            MoveFocus(state, true);
            break;
        case VK_RETURN:
            SendKeyCommand(state, DefaultCommand(state));
            break;
        case VK_ESCAPE:
            SendKeyCommand(state, IDCANCEL);
            break;
        case VK_SPACE:
            if (state.IsButton(state.focus))
            {
                state.keyPressed = state.focus;
                Repaint(state);
            }
            break;
        case VK_F1:
            // No HELPINFO record: lParam is 0.
            SendMessageW(state.window, WM_HELP, 0, 0);
            break;
        default:
            break;
        }
        return true;
    case WM_KEYUP:
        if (message.wParam == VK_SHIFT)
            state.shift = false;
        if (message.wParam == VK_SPACE && state.keyPressed >= 0)
        {
            int pressed = state.keyPressed;
            state.keyPressed = -1;
            Repaint(state);
            if (pressed == state.focus)
                Click(state, pressed);
        }
        return true;
    case WM_CHAR:
    case WM_SYSKEYDOWN:
        return true;
    default:
        return false;
    }
}

// The mouse as the controls would see it: a button under the pointer takes the message;
// anywhere else (statics included) it goes to the dialog procedure in client coordinates.
// Returns true when a button took it.
bool HandleButtonMouse(DialogState& state, UINT message, int x, int y)
{
    int under = ButtonAt(state, x, y);
    switch (message)
    {
    case WM_LBUTTONDOWN:
        if (under < 0)
            return false;
        state.mousePressed = under;
        state.mouseInside = true;
        state.focus = under;
        Repaint(state);
        return true;
    case WM_MOUSEMOVE:
        if (state.mousePressed >= 0)
        {
            bool inside = under == state.mousePressed;
            if (inside != state.mouseInside)
            {
                state.mouseInside = inside;
                Repaint(state);
            }
            return true;
        }
        return under >= 0;
    case WM_LBUTTONUP:
        if (state.mousePressed >= 0)
        {
            int pressed = state.mousePressed;
            bool inside = under == pressed;
            state.mousePressed = -1;
            state.mouseInside = false;
            Repaint(state);
            if (inside)
                Click(state, pressed);
            return true;
        }
        return under >= 0;
    default:
        return under >= 0 || state.mousePressed >= 0;
    }
}

bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
}

// The procedure of every dialog window: the dialog manager around the dialog procedure.
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        DialogState* state = static_cast<DialogState*>(create->lpCreateParams);
        state->window = window;
        Register(state);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    DialogState* state = FindDialog(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);

    switch (message)
    {
    case WM_PAINT: {
        // The controls are part of the dialog's picture, whatever the dialog procedure does.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        PaintDialog(*state);
        EndPaint(window, &paint);
        if (!state->focusGiven)
        {
            // Painted means mapped: only now can the window take the keyboard.
            state->focusGiven = true;
            FocusDialog(*state);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        if (state->captionHeight > 0)
            Repaint(*state);
        return result;
    }
    case WM_CLOSE:
        // The window manager's close button is Cancel, as on Windows.
        SendKeyCommand(*state, IDCANCEL);
        return 0;
    case WM_DESTROY:
        // Destroyed by someone else: the modal loop must not wait for ever.
        state->ended = true;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
        Unregister(window);
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        break;
    }

    if (IsMouseMessage(message))
    {
        int x = ParamX(lParam);
        int y = ParamY(lParam);
        if (message == WM_MOUSEMOVE)
            SetCursor(LoadCursorW(nullptr, IDC_ARROW)); // WM_SETCURSOR's default, before the move
        if (HandleButtonMouse(*state, message, x, y))
            return 0;
        if (y < state->captionHeight && state->mousePressed < 0)
            return 0; // the caption is not client area
        lParam = PointParam(x, y - state->captionHeight);
    }

    if (state->proc(window, message, wParam, lParam))
        return TRUE;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Buttons and statics: their texts are part of the dialog's picture.
LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_SETTEXT)
    {
        PublishControlText(window);
        std::shared_ptr<platform::Window> control = FindWindow(window);
        if (control && control->parent)
            InvalidateRect(control->parent, nullptr, FALSE);
    }
    return result;
}

bool RegisterClasses()
{
    static const bool registered = [] {
        for (const WCHAR* name : {kDialogClass, kButtonClass, kStaticClass, kEditClass})
        {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = name == kDialogClass ? DialogWindowProc : ControlWindowProc;
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = name;
            if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
                return false;
        }
        return true;
    }();
    return registered;
}

ControlKind KindOf(const DLGITEMRESOURCE& item)
{
    std::u16string name;
    for (const char* c = item.className; c && *c; ++c)
        name += char16_t(*c);
    if (SameClassName(name, kButtonClass))
    {
        switch (item.style & kButtonTypeMask)
        {
        case BS_DEFPUSHBUTTON:
            return ControlKind::DefaultPushButton;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        case BS_AUTOCHECKBOX:
            return ControlKind::CheckBox;
        default:
            return ControlKind::PushButton;
        }
    }
    if (SameClassName(name, kEditClass))
        return ControlKind::Edit;
    return (item.style & kStaticTypeMask) == SS_BITMAP ? ControlKind::Picture : ControlKind::Text;
}

std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); c && *c; ++c)
        wide += char16_t(*c); // the templates are ASCII
    return wide;
}

// The window's rectangle on the screen, or its owner's top-left corner for template positions.
POINT OwnerOrigin(HWND owner)
{
    RECT rect{};
    if (owner && GetWindowRect(owner, &rect))
        return POINT{rect.left, rect.top};
    return POINT{0, 0};
}

bool CreateControls(DialogState& state, const DLGRESOURCE& resource, HINSTANCE instance)
{
    const DialogFont& font = *state.font;
    int unitX = font.AverageCharWidth();
    int unitY = font.Height();
    for (int i = 0; i < resource.itemCount; ++i)
    {
        const DLGITEMRESOURCE& item = resource.items[i];
        Control control;
        control.id = item.id;
        control.kind = KindOf(item);
        control.style = item.style;
        int left = MulDiv(item.x, unitX, 4);
        int top = MulDiv(item.y, unitY, 8) + state.captionHeight;
        int width = MulDiv(item.cx, unitX, 4);
        int height = MulDiv(item.cy, unitY, 8);
        if (control.kind == ControlKind::Picture)
        {
            // A bitmap static takes the size of its bitmap, as on Windows.
            const BITMAPRESOURCE* bitmap = FindBitmapResource(item.imageId);
            if (bitmap && DecodeBitmap(bitmap->bytes, bitmap->size, &control.bitmap))
            {
                width = control.bitmap.width;
                height = control.bitmap.height;
            }
        }
        control.rect = RECT{left, top, left + width, top + height};
        bool button = control.kind == ControlKind::PushButton || control.kind == ControlKind::DefaultPushButton ||
                      control.kind == ControlKind::GroupBox || control.kind == ControlKind::CheckBox;
        const WCHAR* className = button ? kButtonClass : control.kind == ControlKind::Edit ? kEditClass : kStaticClass;
        std::u16string text = Widen(item.text);
        // Never mapped (no WS_VISIBLE): the dialog paints them.
        control.window = CreateWindowExW(0, className, text.c_str(),
                                         item.style & ~DWORD(WS_VISIBLE), left, top, width, height, state.window,
                                         reinterpret_cast<HMENU>(intptr_t(item.id)), instance, nullptr);
        if (!control.window)
            return false;
        PublishControlText(control.window);
        std::lock_guard<std::mutex> guard(g_dialogsLock); // GetDlgItem may look from another thread
        state.controls.push_back(std::move(control));
    }
    return true;
}

} // namespace

int DialogState::IndexOf(HWND control) const
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].window == control)
            return int(i);
    return -1;
}

int DialogState::IndexOfId(int id) const
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].id == id)
            return int(i);
    return -1;
}

bool DialogState::IsButton(int index) const
{
    if (index < 0 || size_t(index) >= controls.size())
        return false;
    ControlKind kind = controls[size_t(index)].kind;
    return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton;
}

DialogState* FindDialog(HWND window)
{
    std::lock_guard<std::mutex> guard(g_dialogsLock);
    auto found = g_dialogs.find(window);
    return found == g_dialogs.end() ? nullptr : found->second;
}

} // namespace dialog
} // namespace platform

using namespace platform;
using namespace platform::dialog;

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dialogProc,
                        LPARAM initParam)
{
    const DLGRESOURCE* resource = IS_INTRESOURCE(templateName) ? FindDialogResource(LOWORD(templateName)) : nullptr;
    if (!resource || !dialogProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!RegisterClasses())
        return -1;

    auto state = std::make_unique<DialogState>();
    state->proc = dialogProc;
    state->font = OpenDialogFont(resource->fontName, resource->pointSize);
    if (!state->font)
    {
        SetLastError(ERROR_INVALID_PARAMETER); // no display, or no font at all
        return -1;
    }
    if (!WindowManagerRunning())
        state->captionHeight = state->font->Height() + kCaptionPadding;
    state->width = MulDiv(resource->cx, state->font->AverageCharWidth(), 4);
    state->height = MulDiv(resource->cy, state->font->Height(), 8) + state->captionHeight;

    // The owner is the parent's top-level window; the template position is relative to it.
    HWND owner = parent;
    while (owner)
    {
        std::shared_ptr<platform::Window> window = FindWindow(owner);
        if (!window || !window->parent || !(window->style & WS_CHILD))
            break;
        owner = window->parent;
    }
    if (owner && !IsWindow(owner))
        owner = nullptr;
    POINT origin = OwnerOrigin(owner);
    int x = origin.x + MulDiv(resource->x, state->font->AverageCharWidth(), 4);
    int y = origin.y + MulDiv(resource->y, state->font->Height(), 8);

    std::u16string caption = Widen(resource->caption);
    DWORD style = resource->style & ~DWORD(WS_VISIBLE | WS_CHILD);
    HWND dialog = CreateWindowExW(0, kDialogClass, caption.c_str(), style, x, y, state->width, state->height,
                                  nullptr, nullptr, instance, state.get());
    if (!dialog)
        return -1;
    if (!CreateControls(*state, *resource, instance))
    {
        DestroyWindow(dialog);
        return -1;
    }
    ApplyDialogHints(*state, owner);

    // The first control with a tab stop has the focus; WM_INITDIALOG names it.
    for (size_t i = 0; i < state->controls.size() && state->focus < 0; ++i)
        if (state->controls[i].style & WS_TABSTOP)
            state->focus = int(i);
    HWND focusControl = state->focus >= 0 ? state->controls[size_t(state->focus)].window : nullptr;
    dialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focusControl), initParam);

    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    HWND previousModal = queue->Modal();
    if (!state->ended)
    {
        // A modal dialog is shown whatever its template says.
        ShowWindow(dialog, SW_SHOW);
        queue->SetModal(dialog);
    }
    MSG message;
    while (!state->ended)
    {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
        {
            // WM_QUIT ends the dialog and goes on to the loop outside.
            PostQuitMessage(int(message.wParam));
            break;
        }
        if (got < 0)
            break;
        if (message.hwnd && (message.hwnd == dialog || state->IndexOf(message.hwnd) >= 0) &&
            HandleDialogKey(*state, message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    queue->SetModal(previousModal);

    INT_PTR result = state->result;
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    Unregister(dialog);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = FindDialog(dialog);
    if (!state)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->ended = true;
    state->result = result;
    // The modal loop looks at the flag after each message; make sure one comes.
    PostMessageW(dialog, WM_NULL, 0, 0);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard<std::mutex> guard(g_dialogsLock);
    auto found = g_dialogs.find(dialog);
    if (found == g_dialogs.end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (const Control& control : found->second->controls)
        if (control.id == id)
            return control.window;
    SetLastError(kErrorControlIdNotFound);
    return nullptr;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}
