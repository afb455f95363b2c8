#include "simple/ErrorBox.h"

#include "platform/win32.h"
#include "simple/Log.h"

#include <string>

namespace Simple
{

namespace
{
HWND g_boxed = nullptr; // the saver window a box was shown above
} // namespace

void ShowErrorBox(const char* text, const char* caption)
{
    // The log has every error, in a preview and after the first box too.
    LogLine((std::string("Votescape: ") + (text ? text : "")).c_str());
    if (fChildPreview || (hMainWindow && hMainWindow == g_boxed))
        return;
    g_boxed = hMainWindow;
    std::basic_string<WCHAR> wideText = WideFromUtf8(text);
    std::basic_string<WCHAR> wideCaption = WideFromUtf8(caption);
    MessageBoxW(hMainWindow, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

} // namespace Simple
