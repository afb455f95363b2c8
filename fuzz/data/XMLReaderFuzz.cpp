// Arbitrary bytes through the XML reader and both format readers, as the loader runs them:
// the bytes before the first NUL are parsed as the downloaded text (ParseString), the bytes
// after it (or all of them when there is none) are written to a file and parsed into the same
// document (ParseFile, 256 bytes at a time); then the poll and geometry readers run.
#include "data/DataFormats.h"
#include "data/XMLDocument.h"
#include "tests/data/KeepingTarget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const std::string& FilePath()
{
    static const std::string path = [] {
        // Memory-backed when there is such a folder: a file is written for every input.
        const char* folder = std::getenv("TMPDIR");
        if (!folder || !*folder)
            folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(folder) + "/votescape-fuzz-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        return pattern;
    }();
    static const bool removedAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(bytes, 0, size));
    std::string text(bytes, nul ? (size_t)(nul - bytes) : size);
    std::string fileBytes = nul ? std::string(nul + 1, bytes + size) : std::string(bytes, size);

    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(fileBytes.data(), 1, fileBytes.size(), file);
    std::fclose(file);

    XMLDocument document;
    CKeepingTarget target;
    try
    {
        document.ParseString(text.c_str());
    }
    catch (const XMLException&)
    {
    }
    try
    {
        document.ParseFile(FilePath().c_str());
    }
    catch (const XMLException&)
    {
    }
    try
    {
        ReadPollDocument(document, target);
    }
    catch (const XMLException&)
    {
    }
    try
    {
        ReadGeometryDocument(document, target);
    }
    catch (const XMLException&)
    {
    }
    document.Close();
    return 0;
}
