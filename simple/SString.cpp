// The string block shared by SString and SWString: a header {reference count, capacity,
// length} followed by capacity characters and four more bytes that hold the terminator.
// Counts are plain integers: a string and its copies stay on one thread.
#include "simple/SString.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Simple
{
namespace
{

struct SBlockHeader
{
    int32_t refCount;
    int32_t capacity;
    int32_t length; // -1 until counted after a write through GetBuffer
};

template <class T>
SBlockHeader* HeaderOf(T* text)
{
    return reinterpret_cast<SBlockHeader*>(text) - 1;
}

template <class T>
T* TextOf(SBlockHeader* header)
{
    return reinterpret_cast<T*>(header + 1);
}

template <class T>
size_t BlockSize(int capacity)
{
    return sizeof(SBlockHeader) + size_t(capacity) * sizeof(T) + 4;
}

template <class T>
int TextLength(const T* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

template <class T>
T* NewBlock(int capacity)
{
    auto* header = static_cast<SBlockHeader*>(std::malloc(BlockSize<T>(capacity)));
    if (!header)
        return nullptr;
    header->refCount = 1;
    header->capacity = capacity;
    header->length = -1;
    T* text = TextOf<T>(header);
    text[0] = 0; // so a caller that writes nothing still has a terminated text
    text[capacity] = 0;
    return text;
}

template <class T>
void ReleaseBlock(T*& text)
{
    if (!text)
        return;
    SBlockHeader* header = HeaderOf(text);
    if (header->refCount < 2)
        std::free(header);
    else
        --header->refCount;
    text = nullptr;
}

// Makes the block unshared with room for n characters; the text up to min(capacity, n) is
// kept. On failure returns null and leaves the string exactly as it was.
template <class T>
T* GetBufferOf(T*& text, int n)
{
    if (n < 0)
        return nullptr;
    if (!text)
    {
        text = NewBlock<T>(n);
        return text;
    }
    SBlockHeader* header = HeaderOf(text);
    if (header->refCount > 1)
    {
        T* copy = NewBlock<T>(n);
        if (!copy)
            return nullptr;
        int keep = header->capacity < n ? header->capacity : n;
        std::memcpy(copy, text, size_t(keep) * sizeof(T));
        // A grown copy keeps the old terminator too, as a grown block does through realloc.
        if (keep < n)
            copy[keep] = 0;
        --header->refCount;
        text = copy;
        return text;
    }
    if (header->capacity >= n)
    {
        header->length = -1;
        return text;
    }
    auto* grown = static_cast<SBlockHeader*>(std::realloc(header, BlockSize<T>(n)));
    if (!grown)
        return nullptr;
    grown->capacity = n;
    grown->length = -1;
    text = TextOf<T>(grown);
    text[n] = 0;
    return text;
}

template <class T>
void ShareBlock(T*& target, T* source)
{
    if (source)
        ++HeaderOf(source)->refCount; // first, so self-assignment cannot free the block
    ReleaseBlock(target);
    target = source;
}

} // namespace

// --- SString --------------------------------------------------------------------------------

SString::SString(const SString& other) : m_text(nullptr)
{
    ShareBlock(m_text, other.m_text);
}

SString& SString::operator=(const SString& other)
{
    ShareBlock(m_text, other.m_text);
    return *this;
}

SString::~SString()
{
    ReleaseBlock(m_text);
}

char* SString::GetBuffer(int n)
{
    return GetBufferOf(m_text, n);
}

void SString::Release()
{
    ReleaseBlock(m_text);
}

SString FormatString(const char* format, ...)
{
    SString result;
    int count = -1;
    if (format)
    {
        va_list args;
        va_start(args, format);
        count = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
    }
    if (count < 0 || count == INT_MAX)
    {
        // Unformattable: the empty text in a block of capacity 0.
        result.GetBuffer(0);
        return result;
    }
    char* text = result.GetBuffer(count + 1);
    if (!text)
        return result; // out of memory: the empty (null) string
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, size_t(count) + 1, format, args);
    va_end(args);
    return result;
}

// --- SWString -------------------------------------------------------------------------------

SWString::SWString(const WCHAR* text, int length)
{
    Assign(text, length);
}

SWString::SWString(const SWString& other)
{
    ShareBlock(m_text, other.m_text);
}

SWString& SWString::operator=(const SWString& other)
{
    ShareBlock(m_text, other.m_text);
    return *this;
}

SWString::~SWString()
{
    ReleaseBlock(m_text);
}

void SWString::Release()
{
    ReleaseBlock(m_text);
}

bool SWString::Assign(const WCHAR* text, int length)
{
    if (!text)
    {
        ReleaseBlock(m_text);
        return true;
    }
    if (length < 0)
        length = TextLength(text);
    // The new block is filled before the old one is released, so assigning a string's own
    // characters (or part of them) to it is safe.
    WCHAR* fresh = nullptr;
    if (!GetBufferOf(fresh, length))
    {
        ReleaseBlock(m_text);
        return false;
    }
    std::memcpy(fresh, text, size_t(length) * sizeof(WCHAR));
    fresh[length] = 0;
    HeaderOf(fresh)->length = length;
    ReleaseBlock(m_text);
    m_text = fresh;
    return true;
}

int SWString::GetLength() const
{
    if (!m_text)
        return 0;
    SBlockHeader* header = HeaderOf(m_text);
    if (header->length < 0)
        header->length = TextLength(m_text);
    return header->length;
}

WCHAR* SWString::GetBuffer(int n)
{
    return GetBufferOf(m_text, n);
}

bool SWString::Append(const WCHAR* text, int count)
{
    if (!text)
        return true;
    if (count < 0)
        count = TextLength(text);
    if (count == 0)
        return true;

    int length = GetLength();
    if (count > INT_MAX - length)
        return false;
    int newLength = length + count;

    // Appending a part of this string to itself: growing may move the block, so the source
    // is found again by its offset afterwards.
    ptrdiff_t selfOffset = -1;
    if (m_text && text >= m_text && text <= m_text + HeaderOf(m_text)->capacity)
        selfOffset = text - m_text;

    SBlockHeader* header = m_text ? HeaderOf(m_text) : nullptr;
    if (!header || header->refCount > 1)
    {
        if (!GetBufferOf(m_text, newLength))
            return false;
    }
    else if (header->capacity < newLength)
    {
        int doubled = header->capacity > INT_MAX / 2 ? INT_MAX : header->capacity * 2;
        if (!GetBufferOf(m_text, newLength > doubled ? newLength : doubled))
            return false;
    }
    if (selfOffset >= 0)
        text = m_text + selfOffset;

    std::memmove(m_text + length, text, size_t(count) * sizeof(WCHAR));
    m_text[newLength] = 0;
    HeaderOf(m_text)->length = newLength;
    return true;
}

bool SWString::Append(WCHAR character)
{
    return Append(&character, 1);
}

// --- Paths ----------------------------------------------------------------------------------

namespace
{
const WCHAR kSeparator = PATH_SEPARATOR; // the platform's own: what a user reads in a message
}

bool IsPathSeparator(WCHAR c)
{
    return c == u'/' || c == u'\\';
}

void RemoveTrailingSeparator(WCHAR* path)
{
    if (!path || !path[0])
        return;
    int length = TextLength(path);
    if (IsPathSeparator(path[length - 1]))
        path[length - 1] = 0;
}

WCHAR* RemoveLastComponent(WCHAR* path)
{
    if (!path)
        return nullptr;
    WCHAR* cut = path;
    for (WCHAR* p = path; *p; ++p)
        if (IsPathSeparator(*p))
            cut = p;
    WCHAR separator = *cut;
    *cut = 0;
    // A root keeps its separator and is its own parent: the drive root "C:\" and, on this
    // platform, the leading separator of an absolute path ("/a" -> "/").
    bool driveRoot = cut != path && cut[-1] == u':';
    bool posixRoot = cut == path && IsPathSeparator(separator);
    if (driveRoot || posixRoot)
    {
        cut[0] = separator;
        cut[1] = 0;
    }
    return cut;
}

SWString JoinPath(const WCHAR* base, const WCHAR* relative)
{
    SWString result;
    if (!base || !base[0])
    {
        result.Assign(relative);
        return result;
    }
    if (!relative || !relative[0])
    {
        result.Assign(base);
        return result;
    }
    int baseLength = TextLength(base);
    if (IsPathSeparator(base[baseLength - 1]))
        --baseLength;
    if (IsPathSeparator(relative[0]))
        ++relative;
    int relativeLength = TextLength(relative);

    WCHAR* text = result.GetBuffer(baseLength + 1 + relativeLength);
    if (!text)
        return result;
    std::memcpy(text, base, size_t(baseLength) * sizeof(WCHAR));
    text[baseLength] = kSeparator;
    std::memcpy(text + baseLength + 1, relative, size_t(relativeLength) * sizeof(WCHAR));
    text[baseLength + 1 + relativeLength] = 0;
    return result;
}

HRESULT CreateDirectoryTree(const WCHAR* path)
{
    if (!path || !path[0])
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return S_OK;

    SWString parent(path);
    int length = parent.GetLength();
    WCHAR* text = parent.GetBuffer(length);
    if (!text)
        return E_OUTOFMEMORY;
    RemoveLastComponent(text);
    int parentLength = parent.GetLength();
    if (parentLength == 0)
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    // A root that does not exist is its own parent: descending again would never end.
    if (parentLength == length)
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

    HRESULT hr = CreateDirectoryTree(parent);
    if (FAILED(hr))
        return hr;

    if (CreateDirectoryW(path, nullptr))
        return S_OK;
    DWORD error = GetLastError();
    // The folder may have appeared since the check above (another process, or the same
    // folder named again with a trailing separator): that is success, a file is not.
    if (error == ERROR_ALREADY_EXISTS)
    {
        attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return S_OK;
    }
    return HRESULT_FROM_WIN32(error);
}

HRESULT GetSpecialFolderPath(int folder, const WCHAR* relative, bool create, SWString& out)
{
    WCHAR folderPath[MAX_PATH];
    folderPath[0] = 0;

    // A folder that cannot be resolved is a failure, never a path relative to the working
    // folder: files there are not the user's, and an engine plug-in list there would be loaded.
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    LPITEMIDLIST list = nullptr;
    HRESULT result = SHGetSpecialFolderLocation(nullptr, folder, &list);
    if (SUCCEEDED(result) && !list)
        result = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    if (SUCCEEDED(result) && !SHGetPathFromIDListW(list, folderPath))
        result = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);

    if (FAILED(result))
    {
        out.Assign(TEXT(""));
    }
    else if (!relative)
    {
        out.Assign(folderPath);
    }
    else
    {
        out = JoinPath(folderPath, relative);
        if (create)
            CreateDirectoryTree(out);
    }

    if (list && allocator)
        allocator->Free(list);
    if (allocator)
        allocator->Release();
    return result;
}

} // namespace Simple
