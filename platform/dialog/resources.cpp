// Lookup of the executable's resources by number.
#include "platform/win_resources.h"

namespace
{
// Keeps a pointer to one registered resource table and searches it from the start by id, so the
// first match wins; both lookups return null until a table is registered.
const RESOURCETABLE* g_table = nullptr;
} // namespace

void RegisterModuleResources(const RESOURCETABLE* table)
{
    g_table = table;
}

const DLGRESOURCE* FindDialogResource(int id)
{
    for (int i = 0; g_table && i < g_table->dialogCount; ++i)
        if (g_table->dialogs[i].id == id)
            return &g_table->dialogs[i];
    return nullptr;
}

const BITMAPRESOURCE* FindBitmapResource(int id)
{
    for (int i = 0; g_table && i < g_table->bitmapCount; ++i)
        if (g_table->bitmaps[i].id == id)
            return &g_table->bitmaps[i];
    return nullptr;
}
