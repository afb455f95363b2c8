// Internal to the platform layer: when MessageBoxA may show a window.
#pragma once

namespace platform
{

// The framework says whether the saver has a window of its own on a display; only then do
// message boxes appear on the screen (and not with VOTESCAPE_NO_DIALOGS set). Any thread.
void SetMessageBoxWindowsAllowed(bool allowed);

} // namespace platform

namespace platform
{

// Closes the message boxes the calling thread shows, innermost first, as if OK was pressed
// (the framework does so when it is told to stop).
void CloseMessageBoxes();

} // namespace platform
