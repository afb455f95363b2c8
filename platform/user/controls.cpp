// Common controls: the dialog's controls are drawn by the dialog itself; nothing to load.
#include "platform/win_user.h"

void InitCommonControls()
{
}
