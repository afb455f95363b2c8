#include "simple/ErrorBox.h"

#include "platform/win32.h"
#include "simple/Files.h"

namespace Simple
{

void ShowErrorBox(const char* text, const char* caption)
{
    if (fChildPreview)
        return;
    std::basic_string<WCHAR> wideText = WideFromUtf8(text);
    std::basic_string<WCHAR> wideCaption = WideFromUtf8(caption);
    MessageBoxW(hMainWindow, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

} // namespace Simple
