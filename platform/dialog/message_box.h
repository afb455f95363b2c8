// Internal to the platform layer: when MessageBoxA may show a window.
#pragma once

#include "platform/win_user.h"

namespace platform
{

// The framework says whether the saver has a window of its own on a display; only then do
// message boxes appear on the screen (and not with VOTESCAPE_NO_DIALOGS set). Any thread.
void SetMessageBoxWindowsAllowed(bool allowed);

// Once the saver is told to stop, a message box has no reader: what set-up reports then (an
// engine that lost the window XScreenSaver took away) is in the engine log. From then on
// MessageBoxA shows nothing and writes nothing to standard error; the same once the window
// the saver borrowed is gone. Any thread.
void SilenceMessageBoxes();

} // namespace platform

namespace platform
{

// Closes the message boxes the calling thread shows, innermost first, as if OK was pressed
// (the framework does so when it is told to stop).
void CloseMessageBoxes();

// Reads each message of a box's loop before the box does; when it returns true the box
// closes at once, as if OK was pressed, and the message goes no further (the framework ends
// a full-screen saver on input in its boxes). Null for none. Main thread, before any box.
typedef bool (*MessageBoxInputFilter)(const MSG& message);
void SetMessageBoxInputFilter(MessageBoxInputFilter filter);

// The window a box shows above: when it is not yet visible (a box while it is being created)
// it is shown first, so that a box in a full-screen saver's set-up sits over the window that
// covers the screen. Null (or a function giving null) for none. Main thread, before any box.
void SetMessageBoxBackdrop(HWND (*backdrop)());

} // namespace platform
