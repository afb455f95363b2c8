// Reference-counted strings whose object is the character pointer itself, with a header of
// reference count, capacity and length in front of the characters. SString is narrow and
// carries formatted text; SWString is UTF-16 with copy-on-write and carries paths.
// Reference counts are not atomic: a string and its copies stay on one thread.
#pragma once

#include "platform/win32.h"

namespace Simple
{

class SString
{
public:
    SString() = default;
    SString(const SString& other);
    SString& operator=(const SString& other);
    ~SString();

    // Read-only characters; null for the empty string.
    operator const char*() const { return m_text; }
    const char* c_str() const { return m_text ? m_text : ""; }

    // A writable block of at least n characters, not shared; null when memory runs out.
    char* GetBuffer(int n);
    void Release();

private:
    friend SString FormatString(const char* format, ...);
    char* m_text = nullptr;
};

// printf-style formatting into a new string: measured once, allocated once.
SString FormatString(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

class SWString
{
public:
    SWString() = default;
    SWString(const WCHAR* text, int length = -1);
    SWString(const SWString& other);
    SWString& operator=(const SWString& other);
    ~SWString();

    // Assignment from text; false (string left empty) when memory runs out.
    bool Assign(const WCHAR* text, int length = -1);
    SWString& operator=(const WCHAR* text)
    {
        Assign(text);
        return *this;
    }

    int GetLength() const;
    bool IsEmpty() const { return GetLength() == 0; }
    WCHAR* GetBuffer(int n);
    bool Append(const WCHAR* text, int count = -1);
    bool Append(WCHAR character);
    void Release();

    operator const WCHAR*() const { return m_text; }

private:
    WCHAR* m_text = nullptr;
};

// Path operations; '/' and '\' are both separators, '/' is the one written on this platform.
bool IsPathSeparator(WCHAR c);
void RemoveTrailingSeparator(WCHAR* path);
WCHAR* RemoveLastComponent(WCHAR* path);
SWString JoinPath(const WCHAR* base, const WCHAR* relative);
HRESULT GetSpecialFolderPath(int folder, const WCHAR* relative, bool create, SWString& out);
HRESULT CreateDirectoryTree(const WCHAR* path);

} // namespace Simple
