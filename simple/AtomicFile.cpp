#include "simple/AtomicFile.h"
#include "simple/Files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Simple
{
namespace
{

// A name no other writer of the same target uses at the same time (savers side by side write
// the same kept download).
std::string TemporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    size_t thread = std::hash<std::thread::id>()(std::this_thread::get_id());
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return path + ".tmp-" + std::to_string(thread % 1000000007u) + "-" + std::to_string(now % 1000000007) + "-" +
           std::to_string(counter++);
}

bool Replace(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    // The paths are UTF-8, as every narrow string of the system: the wide call keeps every name.
    return MoveFileExW(WideFromUtf8(from.c_str()).c_str(), WideFromUtf8(to.c_str()).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool Flush(FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    std::string temporary = TemporaryName(path);
    FILE* file = OpenFile(temporary.c_str(), "wb"); // a UTF-8 path
    if (!file)
    {
        if (error)
            *error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && Flush(file);
    int writeErrno = errno;
    written = std::fclose(file) == 0 && written;
    if (written && Replace(temporary, path))
        return true;
    if (error)
        *error = (written ? "cannot rename " + temporary + " to " + path : "cannot write " + temporary) + ": " +
                 std::strerror(written ? errno : writeErrno);
#ifdef _WIN32
    DeleteFileW(WideFromUtf8(temporary.c_str()).c_str());
#else
    std::remove(temporary.c_str());
#endif
    return false;
}

} // namespace Simple
