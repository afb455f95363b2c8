// Internal to the Windows side of the framework: input that ends a full-screen saver outside
// the saver window's own messages. Input that came while the saver was starting, before its
// window was there to receive it (the pointer moved, a key or a button was pressed), and
// input in a box the system shows (a box takes the keys and clicks, and would otherwise leave
// a saver that only its OK button ends).
#pragma once

#include <windows.h>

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

// From now on a key, a button or a pointer movement beyond the threshold in a box of this
// thread (a message box, a dialog) closes the box and asks for the saver to end. Main thread.
void EndOnInputInBoxes();

// Whether input in a box asked for the saver to end. Main thread.
bool EndRequested();

} // namespace platform
