// Element policies of the support containers: what the element type is and what happens to
// an element when the container lets go of it.
#pragma once

namespace Simple
{

// Plain values: nothing to do when an element goes.
template <class T>
struct SValue
{
    typedef T Type;
    static void Destroy(Type&) {}
};

// Owned heap objects: the container deletes the object when the element is removed and
// when the container itself is destroyed.
template <class T>
struct SOwnedPtr
{
    typedef T* Type;
    static void Destroy(Type& element)
    {
        delete element;
        element = nullptr;
    }
};

} // namespace Simple
