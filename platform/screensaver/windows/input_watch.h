// Internal to the Windows side of the framework: input that ends a full-screen saver outside
// the saver window's own messages. Input that came while the saver was starting, before its
// window was there to receive it (the pointer moved, a key or a button was pressed), and
// input in a box the system shows (a box takes the keys and clicks, and would otherwise leave
// a saver that only its OK button ends).
#pragma once

#include "platform/win32.h"

namespace platform
{

// Notes where the pointer is and when the system last saw input, as the reference for the
// rest. First thing of the process. Main thread.
void StartWatchingInput();

// Whether input came since StartWatchingInput: the pointer went farther than the close
// rule's threshold, or the system saw input (a key, a button) while the pointer stayed
// exactly where it was. Only while no window of the saver is on the screen: a window
// appearing under the pointer counts as input to some systems. Main thread.
bool InputSinceStart();

// From now on input that the close rule reads in a box of this thread (a message box, a
// dialog) closes the box and asks for the saver to end (BoxAskedToEnd). Main thread.
void EndOnInputInBoxes();

// From now on a box of this thread that appears while the saver window (hMainWindow) is
// still hidden shows that window first, black: a box during set-up is above a saver window
// that covers the screen. Main thread.
void CoverScreenUnderBoxes();

} // namespace platform
