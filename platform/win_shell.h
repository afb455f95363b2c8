// Shell: special folders and opening documents. Special folders follow the XDG base
// directories: CSIDL_APPDATA is $XDG_DATA_HOME, else $HOME/.local/share.
#pragma once

#include "platform/win_com.h"

#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c

// An item identifier list, opaque to callers; freed with the shell allocator.
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

// Hands out the shell allocator with one reference. Any thread.
HRESULT SHGetMalloc(IMalloc** allocator);

// Resolves a special folder to an item list (to be freed with the shell allocator).
// E_INVALIDARG for a folder this platform does not know; HRESULT_FROM_WIN32 of
// ERROR_PATH_NOT_FOUND when no folder can be found, of ERROR_NO_UNICODE_TRANSLATION when its
// path is not valid UTF-8. The owner is ignored. Any thread.
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);

// Writes the folder's path (at most MAX_PATH characters with the terminator) into path.
// FALSE, with path set to the empty string, when the path does not fit. Any thread.
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);

// Not of the Windows API: ApplicationDataFolderFailure.
#include "platform/extensions.h"

// Opens a web address or document with the user's preferred application by running
// xdg-open with the file as its one argument, without a shell, and without waiting for it
// (a thread of ours reaps it). Only the verb null or "open" is supported; parameters and
// folder must be null. Returns a value above 32 when the program was started, as on
// Windows; otherwise 2 (no file, or no xdg-open) or 31 (another verb), with the last error
// set. Any thread.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);
