// What both builds' seeding file systems share: writes through the platform's atomic write,
// and the words of the last failure.
#pragma once

#include "platform/screensaver/seeding.h"
#include "platform/win32.h"

namespace platform
{

class CSeedingFilesBase : public ISeedingFiles
{
public:
    EWrite WriteNew(const std::string& path, const std::string& contents) override
    {
        if (WriteFileAtomically(path.c_str(), contents.data(), contents.size(), 0, &LastErrorText()))
            return EWrite::Written;
        return GetLastError() == ERROR_ALREADY_EXISTS ? EWrite::Taken : EWrite::Failed;
    }

    bool Replace(const std::string& path, const std::string& contents) override
    {
        return WriteFileAtomically(path.c_str(), contents.data(), contents.size(), WRITE_REPLACE_EXISTING,
                                   &LastErrorText()) != FALSE;
    }

    std::string LastError() override { return LastErrorText(); }

protected:
    // The calling thread's words for its last failure.
    static std::string& LastErrorText()
    {
        thread_local std::string text;
        return text;
    }
};

} // namespace platform
