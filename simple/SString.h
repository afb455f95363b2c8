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

// printf-style formatting into a new string: measured once, allocated once, in a block whose
// capacity is one more than the text. A format that cannot be formatted gives the empty text
// in a block of capacity 0. When memory runs out the result is the empty string, whose
// pointer is null: hand c_str() to anything that cannot take null. Any thread.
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

    // Assignment from text (length < 0: up to the terminator); a null text empties the string.
    // False (string left empty) when memory runs out. The text may be this string's own.
    bool Assign(const WCHAR* text, int length = -1);
    SWString& operator=(const WCHAR* text)
    {
        Assign(text);
        return *this;
    }

    // Length in characters, counted again after a write through GetBuffer.
    int GetLength() const;
    bool IsEmpty() const { return GetLength() == 0; }
    // A writable block of at least n characters, not shared (a shared block is copied
    // first); the text is kept. Null, with the string unchanged, when memory runs out.
    WCHAR* GetBuffer(int n);
    // Appends count characters of text (count < 0: the whole text). A too-small unshared
    // block grows to the larger of the new length and twice its capacity. False, with the
    // string unchanged, when memory runs out. The text may be part of this string.
    bool Append(const WCHAR* text, int count = -1);
    bool Append(WCHAR character);
    void Release();

    operator const WCHAR*() const { return m_text; }

private:
    WCHAR* m_text = nullptr;
};

// Path operations; '/' and '\' are both separators, '/' is the one written on this platform.
// A root is its own parent: the drive root "C:\" and the leading separator of "/a".
bool IsPathSeparator(WCHAR c);
// Cuts one trailing separator in place.
void RemoveTrailingSeparator(WCHAR* path);
// Cuts the path back to its parent in place ("/a/b" -> "/a", "/a" -> "/", "abc" -> "") and
// returns the cut point; null for a null path.
WCHAR* RemoveLastComponent(WCHAR* path);
// base + '/' + relative, removing at most one separator on each side of the join. An empty
// base gives relative, an empty relative gives base unchanged.
SWString JoinPath(const WCHAR* base, const WCHAR* relative);
// The shell folder (CSIDL_APPDATA) joined with relative (null: the folder itself) into out;
// with create, the joined path is made into folders. When the folder cannot be resolved (none
// found, not valid UTF-8, a path of MAX_PATH or more characters) out is empty, nothing is
// created and the result is the failure: HRESULT_FROM_WIN32 of ERROR_PATH_NOT_FOUND,
// ERROR_NO_UNICODE_TRANSLATION or ERROR_FILENAME_EXCED_RANGE, or E_INVALIDARG for a folder
// kind this platform does not know.
HRESULT GetSpecialFolderPath(int folder, const WCHAR* relative, bool create, SWString& out);
// Creates the folder and its missing parents, outermost first. S_OK when it exists already;
// 0x80070003 when the walk runs out of parents (a single name, or a missing root);
// 0x800700B7 when the path names a file; else HRESULT_FROM_WIN32 of the system error.
HRESULT CreateDirectoryTree(const WCHAR* path);

} // namespace Simple
