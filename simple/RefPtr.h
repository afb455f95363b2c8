// An owning reference to a component: AddRef on copy, Release when it lets go.
#pragma once

#include <utility>

namespace Simple
{

template <class T>
class CRefPtr
{
public:
    CRefPtr() = default;
    CRefPtr(std::nullptr_t) {}
    // Takes over a reference the caller already holds (factories hand one out).
    static CRefPtr Adopt(T* object)
    {
        CRefPtr result;
        result.m_object = object;
        return result;
    }
    CRefPtr(const CRefPtr& other) : m_object(other.m_object)
    {
        if (m_object)
            m_object->AddRef();
    }
    CRefPtr(CRefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    CRefPtr& operator=(CRefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CRefPtr() { Reset(); }

    void Reset()
    {
        T* object = m_object;
        m_object = nullptr;
        if (object)
            object->Release();
    }
    // For factory out-parameters: releases what is held and hands out the slot.
    T** Receive()
    {
        Reset();
        return &m_object;
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const T* other) const { return m_object == other; }
    bool operator!=(const T* other) const { return m_object != other; }

private:
    T* m_object = nullptr;
};

} // namespace Simple
