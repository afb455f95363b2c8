/*
 * Publishes files in two rounds: PublishAll first builds a CStagedFile for each, which writes and
 * syncs a temporary file, and starts renaming only when the last one is built. The renames follow
 * the order of the list, so the file that should change last belongs at its end.
 */
#include "tools/feed/Publish.h"

#include "tools/feed/PollTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace feed
{
namespace
{

// The temporary file of a target, written and flushed; removed on failure and when
// forgotten.
class CStagedFile
{
public:
    explicit CStagedFile(const SPublishedFile& file) : m_target(file.path)
    {
        std::filesystem::path folder = std::filesystem::path(m_target).parent_path();
        std::error_code error;
        if (!folder.empty())
            std::filesystem::create_directories(folder, error);
        if (error)
            throw CInputError(m_target + ": cannot make its folder: " + error.message());
        // Beside the target, because rename cannot cross file systems. Process 4242 stages
        // "out/a.json" as "out/a.json.tmp-4242".
        m_temporary = m_target + ".tmp-" + std::to_string(getpid());
        // The permissions an ordinary new file gets (the umask's), so that a web server can read it.
        int descriptor = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (descriptor < 0)
            throw CInputError(m_target + ": cannot be written: " + std::strerror(errno));
        m_made = true;
        const char* bytes = file.bytes.data();
        size_t left = file.bytes.size();
        while (left > 0)
        {
            // write may take only part of the bytes, so the loop goes on from where it stopped; a
            // call interrupted by a signal is simply repeated.
            ssize_t written = write(descriptor, bytes, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            bytes += written;
            left -= (size_t)written;
        }
        // errno is saved before close can change it. After a complete write, the line after next
        // takes the value fsync left instead.
        int writeError = errno;
        bool flushed = left == 0 && fsync(descriptor) == 0;
        writeError = left == 0 ? errno : writeError;
        // A failing close counts only when nothing failed before it, so that the message gives the
        // first error.
        if (close(descriptor) != 0 && flushed)
        {
            flushed = false;
            writeError = errno;
        }
        if (!flushed)
            throw CInputError(m_target + ": cannot be written: " + std::strerror(writeError));
    }
    ~CStagedFile()
    {
        if (m_made)
            std::remove(m_temporary.c_str());
    }
    // A copy would be a second owner, removing or renaming the same temporary file.
    CStagedFile(const CStagedFile&) = delete;
    CStagedFile& operator=(const CStagedFile&) = delete;

    void Replace()
    {
        if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            throw CInputError(m_target + ": cannot be replaced: " + std::strerror(errno));
        m_made = false;
    }

private:
    std::string m_target;
    std::string m_temporary;
    // True from the temporary file's creation until its rename; the destructor removes the file
    // only while this is set.
    bool m_made = false;
};

} // namespace

void PublishAll(const std::vector<SPublishedFile>& files)
{
    std::vector<std::unique_ptr<CStagedFile>> staged;
    for (const SPublishedFile& file : files)
        staged.push_back(std::make_unique<CStagedFile>(file));
    for (auto& file : staged)
        file->Replace();
}

} // namespace feed
