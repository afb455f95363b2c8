// The framework's first steps of a run, for both builds.
#include "platform/screensaver/api/start.h"
#include "platform/screensaver/seeding.h"

namespace platform
{

namespace
{
// The last run's seeding notes. Main thread.
SeedingReport g_seeding;
} // namespace

// When the position cannot be read, x and y are set to 0 and the result is false, so callers must
// test the result before they use the point.
bool ReadPointer(long* x, long* y)
{
    POINT now{0, 0};
    bool read = GetCursorPos(&now) != FALSE;
    *x = now.x, *y = now.y;
    return read;
}

void StartSaverRun(SaverMode mode, const SCREENSAVERFILES* files)
{
    // This comes before the early return, because the close rule is needed in modes that seed
    // nothing as well.
    StartCloseOnInput(mode, ReadPointer);
    if (!SeedsInMode(mode) || !files || !files->folder)
        return;
    std::vector<SeedingFile> list;
    for (int i = 0; i < files->count; ++i)
    {
        const SCREENSAVERFILE& file = files->files[i];
        std::function<bool(const std::string&)> usable;
        // Without a check of its own, the file's usable stays an empty function. Otherwise the
        // lambda copies the function pointer and turns its BOOL into a bool.
        if (file.isUsable)
            usable = [check = file.isUsable](const std::string& bytes) {
                return check(bytes.data(), bytes.size()) != FALSE;
            };
        list.push_back({file.source, file.target, file.fillFolders != FALSE, usable});
    }
    g_seeding = SeedApplicationData(PlatformSeedingFiles(), DefaultSeedingFolders(files->folder), list);
    PrintSeedingNotes(g_seeding);
}

} // namespace platform

// A caller can count index up from 0 until it gets null. For an index out of range missing is not
// written. The text belongs to g_seeding, so the pointer holds only until a later StartSaverRun
// replaces the report.
const char* WINAPI ScreenSaverSeedingNote(int index, BOOL* missing)
{
    const std::vector<platform::SeedingNote>& notes = platform::g_seeding.notes;
    if (index < 0 || size_t(index) >= notes.size())
        return nullptr;
    if (missing)
        *missing = notes[size_t(index)].missing ? TRUE : FALSE;
    return notes[size_t(index)].text.c_str();
}

// The close rule reads the window messages by their numbers.
static_assert(platform::saver_message::kActivateApp == WM_ACTIVATEAPP, "message numbers");
static_assert(platform::saver_message::kKeyDown == WM_KEYDOWN && platform::saver_message::kSysKeyDown == WM_SYSKEYDOWN,
              "message numbers");
static_assert(platform::saver_message::kMouseMove == WM_MOUSEMOVE, "message numbers");
static_assert(platform::saver_message::kLeftButtonDown == WM_LBUTTONDOWN &&
                  platform::saver_message::kRightButtonDown == WM_RBUTTONDOWN &&
                  platform::saver_message::kMiddleButtonDown == WM_MBUTTONDOWN,
              "message numbers");
