// Start-up: the six application-data paths, then the map at the window's size.
#include "host/ApplicationFiles.h"
#include "host/HostState.h"
#include "host/LogClaim.h"
#include "host/StartupReport.h"
#include "simple/Files.h"
#include "simple/Log.h"
#include "simple/Random.h"
#include "simple/SString.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>

namespace
{

// In the application-data folder's product folder, in the order CreateMap takes them.
const char* const kAppDataFiles[] = {
    "plugins.cfg", "ogre.cfg", "Votescape.log", "resources.cfg", "Votescape.xml", "VotescapePoint.xml",
};
const int kFileCount = sizeof(kAppDataFiles) / sizeof(kAppDataFiles[0]);
const int kLogFileIndex = 2;

} // namespace

void StartMap(HWND window)
{
    if (g_map)
        return;

    Simple::SeedRandom();

    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;

    Simple::SWString paths[kFileCount];
    for (int i = 0; i < kFileCount; ++i)
    {
        HRESULT result = Simple::GetSpecialFolderPath(CSIDL_APPDATA, ApplicationFilePath(kAppDataFiles[i]).c_str(),
                                                      false, paths[i]);
        if (FAILED(result))
        {
            // No log file without the folder: the report goes to standard error only.
            ReportStartupFailure(std::string(), ApplicationDataFolderFailure(result));
            return; // the paths built so far are released with the array
        }
    }

    // UTF-8, as every narrow string of the system: a name outside the system code page (a
    // user Łukasz, a folder in Cyrillic) keeps its characters.
    std::string narrow[kFileCount];
    for (int i = 0; i < kFileCount; ++i)
        narrow[i] = Utf8FromWide(paths[i]);
    // Savers running side by side (one per monitor) each keep a whole log of their own.
    narrow[kLogFileIndex] = ClaimLogFile(narrow[kLogFileIndex]);

    // Seeding ran before there was a log: its notes go first into the log that set-up opens.
    // A file it could not put in place means there is no map to make, and the note says why.
    std::string missing;
    BOOL isMissing = FALSE;
    for (int i = 0; const char* note = ScreenSaverSeedingNote(i, &isMissing); ++i)
    {
        Simple::HoldLine(("Votescape::Seeding " + std::string(note)).c_str());
        if (isMissing && missing.empty())
            missing = note;
    }
    if (!missing.empty())
    {
        ReportStartupFailure(narrow[kLogFileIndex], missing.c_str());
        return;
    }

    HRESULT result = E_FAIL;
    try
    {
        result = CreateMap(width, height, narrow[0].c_str(), narrow[1].c_str(), narrow[2].c_str(),
                           narrow[3].c_str(), narrow[4].c_str(), narrow[5].c_str(), window, g_map.Receive());
    }
    catch (const std::exception& error)
    {
        // The engine failed while its root was being built; nothing of it is left to log with.
        ReportStartupFailure(narrow[kLogFileIndex], error.what());
        return;
    }
    if (FAILED(result))
        ReportStartupFailure(narrow[kLogFileIndex], nullptr);
}
