// The framework's first steps of a run, for both builds.
#include "platform/screensaver/api/start.h"
#include "platform/screensaver/seeding.h"

namespace platform
{

bool ReadPointer(long* x, long* y)
{
    POINT now{0, 0};
    bool read = GetCursorPos(&now) != FALSE;
    *x = now.x, *y = now.y;
    return read;
}

void StartSaverRun(SaverMode mode, const SCREENSAVERFILES* files)
{
    StartCloseOnInput(mode, ReadPointer);
    if (!SeedsInMode(mode) || !files || !files->folder)
        return;
    std::vector<SeedingFile> list;
    for (int i = 0; i < files->count; ++i)
        list.push_back({files->files[i].source, files->files[i].target, files->files[i].fillFolders != FALSE});
    SeedingReport report =
        SeedApplicationData(PlatformSeedingFiles(), DefaultSeedingFolders(files->folder), list);
    PrintSeedingNotes(report);
}

} // namespace platform

// The close rule reads the window messages by their numbers.
static_assert(platform::saver_message::kActivateApp == WM_ACTIVATEAPP, "message numbers");
static_assert(platform::saver_message::kKeyDown == WM_KEYDOWN && platform::saver_message::kSysKeyDown == WM_SYSKEYDOWN,
              "message numbers");
static_assert(platform::saver_message::kMouseMove == WM_MOUSEMOVE, "message numbers");
static_assert(platform::saver_message::kLeftButtonDown == WM_LBUTTONDOWN &&
                  platform::saver_message::kRightButtonDown == WM_RBUTTONDOWN &&
                  platform::saver_message::kMiddleButtonDown == WM_MBUTTONDOWN,
              "message numbers");
