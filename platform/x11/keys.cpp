// X key symbols to Windows virtual-key codes.
#include "platform/x11/keys.h"
#include "platform/win_user.h"

#include <X11/keysym.h>

namespace platform
{
namespace x11
{

// Maps an X key symbol to a virtual-key code, by arithmetic for letters, digits and F1 to F12,
// whose codes run consecutively on both sides, and by a table for the rest. Left and right
// modifiers share one code, and an unlisted symbol gives VK_UNKNOWN.
WPARAM VirtualKeyFromKeysym(unsigned long keysym)
{
    // Both cases give the capital's code: XK_c and XK_C become 'A' + 2, which is 'C'.
    if (keysym >= XK_a && keysym <= XK_z)
        return 'A' + (keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z)
        return 'A' + (keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9)
        return '0' + (keysym - XK_0);
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return VK_F1 + (keysym - XK_F1);
    switch (keysym)
    {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Delete: return VK_DELETE;
    default: return VK_UNKNOWN;
    }
}

} // namespace x11
} // namespace platform
