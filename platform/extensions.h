// The functions of ours that the system code calls beside the Windows API: one set of
// declarations for both builds. On POSIX and X11 they are defined with the rest of the
// platform (user/, shell/, screensaver/posix/); on Windows in platform/windows/.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/win_types.h"
#endif

#include <string>

// UTF-16 and UTF-8, the forms of every wide and narrow string of the system, in both
// directions. Ill-formed UTF-8 gives the empty text: as a path it would name another file.
// An unpaired surrogate becomes U+FFFD. Any thread.
std::basic_string<WCHAR> WideFromUtf8(const char* text);
std::string Utf8FromWide(const WCHAR* text);

// Writes a whole file so that no reader ever sees half of it: the bytes go to a new file
// beside it, under a name no other process or call uses, are flushed to the disk, and that
// file is then renamed to path. With WRITE_REPLACE_EXISTING it takes the place of a file
// that is there; without, the call fails (ERROR_ALREADY_EXISTS) when path exists, so that a
// file that appeared meanwhile is never overwritten. path is UTF-8. On failure: FALSE, no
// file of the call left behind, the last error set, and why in words in *why when given.
// Any thread.
#define WRITE_REPLACE_EXISTING 0x1
BOOL WriteFileAtomically(const char* path, const void* bytes, size_t size, DWORD flags, std::string* why);

// The value scene set-up hands the engine as "externalWindowHandle": the native window the
// engine renders into. On Windows the HWND itself (window handles keep their value in 32
// bits, shared with 32-bit processes); on X11 the X window id. 0 for a window that does not
// exist, or a hidden window that has no native one. Any thread.
unsigned long GetNativeWindowHandle(HWND window);

// Whether the command line asked for the frame rate in a corner (XScreenSaver's -fps; the
// Windows switches have none: FALSE). Fixed before the saver window exists. Any thread.
BOOL WINAPI ScreenSaverShowsFrameRate();

// The frame timer's interval in milliseconds that the command line asks for (XScreenSaver's
// -delay, microseconds between frames), else defaultMs. Fixed before the saver window
// exists. Any thread.
UINT WINAPI ScreenSaverFrameInterval(UINT defaultMs);

// Why the application-data folder could not be used, for the start-up failure report, from
// the failure SHGetSpecialFolderLocation or SHGetPathFromIDListW led to; names where this
// platform looks for it. Any thread.
const char* ApplicationDataFolderFailure(HRESULT result);

// The form of a path (UTF-8, as every narrow string of the system) under which the engine
// finds the file. The engine opens files, plug-ins and folders through the narrow calls of
// the C run-time and of the system. On POSIX they take UTF-8: the path as it stands. On
// Windows they read the system code page, which may not spell a name (Łukasz under code page
// 1252, Cyrillic or Chinese under any Western one: question marks or look-alikes that name
// another file), so there: the path in the code page when it spells it exactly; else the
// short (8.3) names of the part that exists, which are ASCII, with the rest in the code page;
// else (no short names on that volume) the path as it stands, so that the engine's complaint
// names the real file. Any thread.
std::string EngineFilePath(const char* path);

// The separator of the paths this platform writes: '\' on Windows, '/' on POSIX. Paths are
// read with either.
#if defined(_WIN32)
const WCHAR PATH_SEPARATOR = L'\\';
#else
const WCHAR PATH_SEPARATOR = u'/';
#endif

// Supplied by the system: the files the framework puts in the user's application-data folder
// before the saver window exists (what an installer does on Windows), from the defaults in
// the program's media folder. Called once, on the main thread.
struct SCREENSAVERFILE
{
    const char* source; // below the media folder, parts joined by '/': "config/plugins.cfg"
    const char* target; // its name in the application-data folder: "plugins.cfg"
    BOOL fillFolders;   // a template: @PLUGIN_DIR@ and @MEDIA_DIR@ become those folders
    // Whether a file of that name (its bytes) can be used; null when any can. One that cannot
    // is moved aside (kept as "<target>.damaged") and the default put in its place, provided
    // the default itself can be used. Called on the main thread, before the saver window.
    BOOL(CALLBACK* isUsable)(const char* bytes, size_t size);
};
struct SCREENSAVERFILES
{
    const char* folder; // the maker's and the product's folder there, parts joined by '/'
    const SCREENSAVERFILE* files;
    int count;
};
const SCREENSAVERFILES* WINAPI ScreenSaverApplicationFiles();

// What the framework's seeding had to say in this run, a line each in the order it happened
// (a file renewed, kept, moved aside, or one it could not put in place), for the system's log,
// which does not exist yet when seeding runs. Null past the last line. *missing (when given)
// says whether the line is about a file that is not in place now, so that the map cannot
// start. Main thread.
const char* WINAPI ScreenSaverSeedingNote(int index, BOOL* missing);
