// Internal to the dialog boxes: what a running dialog knows about itself.
//
// A dialog is one X window. Its controls are windows of their own (GetDlgItem hands out
// their handles, GetWindowRect gives their rectangles, SetWindowTextA their texts) but
// they are never mapped: the dialog paints them and hit-tests the pointer itself. So the
// statics are transparent to the mouse, as statics without SS_NOTIFY are on Windows, and
// the group box does not cover the controls inside it.
#pragma once

#include "platform/dialog/bitmap.h"
#include "platform/win_user.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{
namespace dialog
{

class DialogFont;

enum class ControlKind
{
    PushButton,
    DefaultPushButton,
    GroupBox,
    Text,
    Picture,
    Edit,     // read-only: shows its text in a box
    CheckBox, // shows its state
};

struct Control
{
    HWND window = nullptr;
    int id = -1;
    ControlKind kind = ControlKind::Text;
    DWORD style = 0;
    RECT rect{}; // in the dialog's window coordinates (its X window), caption included
    DecodedBitmap bitmap; // pictures only
    bool checked = false;  // check boxes only; changed on the owner thread
};

struct DialogState
{
    HWND window = nullptr;
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    std::vector<Control> controls;

    // Keyboard and mouse state of the buttons (indices into controls, -1 for none).
    int focus = -1;
    int mousePressed = -1; // the button the left button went down on
    bool mouseInside = false; // the pointer is still over mousePressed
    int keyPressed = -1;   // the button the space bar went down on
    bool shift = false;
    bool focusGiven = false; // the X input focus was set after the first paint

    // Pixels: the caption this dialog draws itself when no window manager does.
    int captionHeight = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<DialogFont> font;

    int IndexOf(HWND control) const;
    int IndexOfId(int id) const;
    bool IsButton(int index) const;
};

// The dialog running in window, or null. Owner thread.
DialogState* FindDialog(HWND window);

// Paints the whole dialog (caption, controls, focus) into its X window. Owner thread.
void PaintDialog(DialogState& state);

// Gives the dialog's X window the input focus and the hints a modal dialog carries (type,
// fixed size, position, owner). Owner thread.
void ApplyDialogHints(const DialogState& state, HWND owner);
void FocusDialog(const DialogState& state);

// Names the control's X window after its text, so that other programs can read the texts
// of a dialog as they read window texts on Windows. Owner thread.
void PublishControlText(HWND control);

// True when a window manager runs on the display: it then draws the caption.
bool WindowManagerRunning();

// Opens the dialog font of the template; null without a display or a font.
std::unique_ptr<DialogFont> OpenDialogFont(const char* family, int pointSize);

} // namespace dialog
} // namespace platform
