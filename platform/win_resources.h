// Resources of the executable: the dialog templates and bitmaps that a resource script links
// into a Windows module. Here the executable's resource table (resources/) registers itself
// while the program starts, and DialogBoxParamW and bitmap statics look them up by number.
#pragma once

#include "platform/win_types.h"

// One control of a dialog template. Position and size are in dialog units.
struct DLGITEMRESOURCE
{
    const char* className; // "Button" or "Static"
    DWORD style;           // WS_*, BS_* or SS_* bits
    int id;                // -1 for none
    const char* text;      // caption; ignored by a bitmap static
    WORD imageId;          // the bitmap an SS_BITMAP static shows, else 0
    short x, y, cx, cy;
};

// A dialog template: a pop-up whose client area is cx x cy dialog units, measured with the
// template's font.
struct DLGRESOURCE
{
    WORD id;
    DWORD style; // WS_* and DS_* bits
    short x, y, cx, cy;
    const char* caption;
    const char* fontName;
    WORD pointSize;
    const DLGITEMRESOURCE* items;
    int itemCount;
};

// A bitmap resource: the bytes of a .bmp file.
struct BITMAPRESOURCE
{
    WORD id;
    const BYTE* bytes;
    size_t size;
};

struct RESOURCETABLE
{
    const DLGRESOURCE* dialogs;
    int dialogCount;
    const BITMAPRESOURCE* bitmaps;
    int bitmapCount;
};

// Makes table the process's resources (a later call replaces it; null removes it). The
// executable's table registers itself from a static initialiser; tests register their own.
// Not thread-safe against lookups: call before the dialogs start.
void RegisterModuleResources(const RESOURCETABLE* table);

// The resource with that number, or null. Any thread.
const DLGRESOURCE* FindDialogResource(int id);
const BITMAPRESOURCE* FindBitmapResource(int id);
