// A stand-in system for the framework tests: the saver window's procedure reports on
// standard error what it was given and what the framework did with the input.
#include "platform/screensaver/posix/framework.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{

// PROBE_STUCK=create:MS or destroy:MS keeps the window thread busy there, as a long engine
// call would.
void StuckIn(const char* message)
{
    const char* stuck = std::getenv("PROBE_STUCK");
    size_t length = std::strlen(message);
    if (stuck && std::strncmp(stuck, message, length) == 0 && stuck[length] == ':')
        usleep(useconds_t(std::atoi(stuck + length + 1)) * 1000);
}

LRESULT WINAPI ProbeSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE: {
        RECT rect;
        GetClientRect(window, &rect);
        RECT place;
        GetWindowRect(window, &place);
        std::fprintf(stderr, "probe: create %lu %ldx%ld preview=%d fps=%d interval=%u at=%ld,%ld server=%s\n",
                     GetNativeWindowHandle(window), long(rect.right), long(rect.bottom), fChildPreview,
                     platform::FrameworkShowsFrameRate(), ScreenSaverFrameInterval(16), long(place.left),
                     long(place.top), std::getenv("VOTESCAPE_DATA_SERVER") ? std::getenv("VOTESCAPE_DATA_SERVER") : "");
        if (std::getenv("PROBE_MESSAGE_BOX")) // as scene set-up does after an engine exception
        {
            MessageBoxA(nullptr, "set-up failed", "Probe box", MB_OK | MB_ICONERROR | MB_TASKMODAL);
            std::fprintf(stderr, "probe: box closed\n");
        }
        StuckIn("create");
        return 1;
    }
    case WM_DESTROY:
        std::fprintf(stderr, "probe: destroy\n");
        StuckIn("destroy");
        return 1;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
        LRESULT result = DefScreenSaverProc(window, message, wParam, lParam);
        // Written after the framework decided: a close would have destroyed the window already.
        std::fprintf(stderr, "probe: handled %x %lx alive=%d\n", message, (unsigned long)lParam, IsWindow(window));
        return result;
    }
    default:
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
}

BOOL WINAPI ProbeConfigureDialog(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

BOOL WINAPI ProbeRegisterDialogClasses(HANDLE)
{
    return FALSE;
}

} // namespace

int main(int argc, char** argv)
{
    return platform::RunScreenSaver(argc, argv, {ProbeSaverProc, ProbeConfigureDialog, ProbeRegisterDialogClasses, nullptr});
}
