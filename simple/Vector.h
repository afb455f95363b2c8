// A growable array with an element policy (SValue or SOwnedPtr). When an element is added
// to a full array the capacity becomes twice the needed count, at least 16. Removing
// elements hands them to the policy (SOwnedPtr deletes them). Not thread-safe.
#pragma once

#include "simple/Policies.h"

#include <climits>
#include <new>
#include <utility>

namespace Simple
{

template <class Policy>
class CVector
{
public:
    typedef typename Policy::Type Type;

    CVector() = default;
    CVector(const CVector&) = delete;
    CVector& operator=(const CVector&) = delete;
    virtual ~CVector() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }

    Type& operator[](int index) { return m_items[index]; }
    const Type& operator[](int index) const { return m_items[index]; }

    // Appends a copy of the element. False when memory runs out; nothing is added then, and
    // an owned element stays the caller's.
    bool Add(const Type& element)
    {
        if (m_count == m_capacity && !Grow(m_count + 1))
            return false;
        new (&m_items[m_count]) Type(element);
        ++m_count;
        return true;
    }

    // Removes count elements from index on (clipped to the array), hands each to the policy
    // and moves the following elements down.
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count <= 0 || index >= m_count)
            return;
        if (count > m_count - index)
            count = m_count - index;
        for (int i = index; i < index + count; ++i)
            Policy::Destroy(m_items[i]);
        for (int i = index + count; i < m_count; ++i)
            m_items[i - count] = std::move(m_items[i]);
        for (int i = m_count - count; i < m_count; ++i)
            m_items[i].~Type();
        m_count -= count;
    }

    // Hands every element to the policy and frees the storage.
    void RemoveAll()
    {
        for (int i = 0; i < m_count; ++i)
        {
            Policy::Destroy(m_items[i]);
            m_items[i].~Type();
        }
        ::operator delete(m_items);
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

private:
    bool Grow(int needed)
    {
        if (needed > INT_MAX / 2)
            return false;
        int capacity = needed * 2 < 16 ? 16 : needed * 2;
        auto* items = static_cast<Type*>(::operator new(sizeof(Type) * size_t(capacity), std::nothrow));
        if (!items)
            return false;
        for (int i = 0; i < m_count; ++i)
        {
            new (&items[i]) Type(std::move(m_items[i]));
            m_items[i].~Type();
        }
        ::operator delete(m_items);
        m_items = items;
        m_capacity = capacity;
        return true;
    }

    Type* m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

} // namespace Simple
