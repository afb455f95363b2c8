// Adds the resources of a compiled resource file (.res, as windres writes it) to a module that
// was linked without them, through Windows' own resource updating (BeginUpdateResourceW,
// UpdateResourceW, EndUpdateResourceW). scripts/windows.sh runs it under Wine to give the
// engine's DLLs, which OGRE's build makes without a resource script, a version resource.
//
//   add_resources MODULE RES
//
// A .res file is a run of entries, each a header (data size, header size, type, name, data
// version, memory flags, language, version, characteristics) and its data, both aligned to
// four bytes; type and name are an ordinal (0xFFFF and a WORD) or a NUL-terminated UTF-16
// string. The first entry is an empty one that marks the format.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

bool ReadFileBytes(const wchar_t* path, std::vector<BYTE>& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    bool ok = size != INVALID_FILE_SIZE && ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
    CloseHandle(file);
    return ok;
}

// An ordinal or a string: what UpdateResourceW takes for a type or a name.
struct ResourceId
{
    WORD ordinal = 0;
    std::wstring name;
    LPCWSTR Get() const { return name.empty() ? MAKEINTRESOURCEW(ordinal) : name.c_str(); }
};

// Reads an id at offset within [0, end); false when it runs past end.
bool ReadId(const std::vector<BYTE>& bytes, size_t& offset, size_t end, ResourceId& id)
{
    if (offset + 2 > end)
        return false;
    WORD first = WORD(bytes[offset] | bytes[offset + 1] << 8);
    if (first == 0xFFFF)
    {
        if (offset + 4 > end)
            return false;
        id.ordinal = WORD(bytes[offset + 2] | bytes[offset + 3] << 8);
        offset += 4;
        return true;
    }
    for (;;)
    {
        if (offset + 2 > end)
            return false;
        wchar_t c = wchar_t(bytes[offset] | bytes[offset + 1] << 8);
        offset += 2;
        if (c == 0)
            return true;
        id.name += c;
    }
}

DWORD ReadDword(const std::vector<BYTE>& bytes, size_t offset)
{
    return DWORD(bytes[offset]) | DWORD(bytes[offset + 1]) << 8 | DWORD(bytes[offset + 2]) << 16 |
           DWORD(bytes[offset + 3]) << 24;
}

size_t AlignFour(size_t offset)
{
    return (offset + 3) & ~size_t(3);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: add_resources MODULE RES\n");
        return 2;
    }
    std::vector<BYTE> res;
    if (!ReadFileBytes(argv[2], res))
    {
        std::fprintf(stderr, "add_resources: cannot read %ls (%lu)\n", argv[2], GetLastError());
        return 1;
    }
    HANDLE update = BeginUpdateResourceW(argv[1], FALSE);
    if (!update)
    {
        std::fprintf(stderr, "add_resources: cannot open %ls (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    int added = 0;
    for (size_t offset = 0; offset + 8 <= res.size();)
    {
        DWORD dataSize = ReadDword(res, offset);
        DWORD headerSize = ReadDword(res, offset + 4);
        size_t headerEnd = offset + headerSize;
        size_t dataEnd = headerEnd + dataSize;
        if (headerSize < 16 || dataEnd > res.size())
        {
            std::fprintf(stderr, "add_resources: %ls is damaged at byte %zu\n", argv[2], offset);
            EndUpdateResourceW(update, TRUE);
            return 1;
        }
        size_t at = offset + 8;
        ResourceId type, name;
        // Language: after the data version (DWORD) and the memory flags (WORD).
        bool ok = ReadId(res, at, headerEnd, type) && ReadId(res, at, headerEnd, name);
        at = AlignFour(at);
        if (!ok || at + 16 > headerEnd)
        {
            std::fprintf(stderr, "add_resources: %ls is damaged at byte %zu\n", argv[2], offset);
            EndUpdateResourceW(update, TRUE);
            return 1;
        }
        WORD language = WORD(res[at + 6] | res[at + 7] << 8);
        if (dataSize > 0) // the empty first entry
        {
            if (!UpdateResourceW(update, type.Get(), name.Get(), language, &res[headerEnd], dataSize))
            {
                std::fprintf(stderr, "add_resources: cannot add a resource to %ls (%lu)\n", argv[1], GetLastError());
                EndUpdateResourceW(update, TRUE);
                return 1;
            }
            ++added;
        }
        offset = AlignFour(dataEnd);
    }
    if (!EndUpdateResourceW(update, FALSE))
    {
        std::fprintf(stderr, "add_resources: cannot write %ls (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::printf("added %d resource(s) to %ls\n", added, argv[1]);
    return 0;
}
