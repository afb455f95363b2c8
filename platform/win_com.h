// The component base the system's objects derive from: IUnknown with its three operations.
// Only what the system uses is here; there is no class factory, registry or apartment.
#pragma once

#include "platform/win_types.h"

typedef struct _GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID, IID;
typedef const IID& REFIID;

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Shell task allocator (SHGetMalloc hands one out).
struct IMalloc : IUnknown
{
    virtual void* Alloc(size_t size) = 0;
    virtual void* Realloc(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IMalloc() = default;
};
