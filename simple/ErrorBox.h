// The few errors the user is shown in a box (an engine failure during set-up, a local document
// that cannot be read). Full screen, the box belongs to the saver window: it shows above that
// window, which is above everything, and any key, click or movement in it ends the saver as
// it would without the box (the framework sees to that). A preview shows none: it runs inside
// the settings page at every visit, where a box would be in the way; the log has the error.
#pragma once

namespace Simple
{

// text and caption are UTF-8. One box a saver window: a failure that follows the first (set-up
// failed, so the data cannot be drawn either) only goes to the log, as every error does.
// Returns when the box is closed (at once without one). Window thread.
void ShowErrorBox(const char* text, const char* caption);

} // namespace Simple
