// Completes a component class with its reference count. Objects start at 0; the factory
// adds the caller's reference. QueryInterface is not used by the system and answers
// E_NOTIMPL; a class reaches its second interface with a checked dynamic_cast.
#pragma once

#include "platform/win32.h"

template <class T>
class CUnknownImplT : public T
{
public:
    template <class... Args>
    explicit CUnknownImplT(Args&&... args) : T(static_cast<Args&&>(args)...)
    {
    }
    virtual ~CUnknownImplT() = default;

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    }
    ULONG AddRef() override { return (ULONG)InterlockedIncrement(&m_refCount); }
    ULONG Release() override
    {
        LONG count = InterlockedDecrement(&m_refCount);
        if (count == 0)
            delete this;
        return (ULONG)count;
    }

private:
    LONG volatile m_refCount = 0;
};
