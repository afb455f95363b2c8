// The dialog functions that read and set the controls' state: texts and check boxes.
#include "platform/dialog/dialog_state.h"
#include "platform/user/window_table.h"
#include "platform/win32.h"

#include <algorithm>

using namespace platform;
using namespace platform::dialog;

namespace
{

// The pointer leads into the dialog's own controls vector, so it must not be kept once that vector
// may change. An unknown id also gives null, but without setting the last error here.
Control* FindControl(HWND dialog, int id)
{
    DialogState* state = FindDialog(dialog);
    if (!state)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    int index = state->IndexOfId(id);
    return index >= 0 ? &state->controls[size_t(index)] : nullptr;
}

} // namespace

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size)
{
    if (!text || size <= 0)
        return 0;
    // Terminated first, so that the failures below leave an empty string.
    text[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    // Taken after GetDlgItem has returned, so its dialog lock is no longer held; this lock covers
    // the lookup and the copy.
    std::lock_guard<std::mutex> guard(WindowLock());
    Window* window = LookupLocked(control);
    if (!window)
        return 0;
    // One place is kept for the terminator: "Hello" with size 4 gives "Hel" and returns 3.
    size_t copied = std::min(window->text.size(), size_t(size - 1));
    std::copy(window->text.begin(), window->text.begin() + copied, text);
    text[copied] = 0;
    return UINT(copied);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    Control* control = FindControl(dialog, id);
    if (!control || control->kind != ControlKind::CheckBox)
        return FALSE;
    control->checked = check == BST_CHECKED;
    // The dialog paints its controls, so it is the dialog that must be redrawn.
    InvalidateRect(dialog, nullptr, FALSE);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    Control* control = FindControl(dialog, id);
    return control && control->checked ? BST_CHECKED : BST_UNCHECKED;
}
