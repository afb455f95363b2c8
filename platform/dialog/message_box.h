// Internal to the platform layer: when MessageBoxA may show a window.
#pragma once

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

} // namespace platform
