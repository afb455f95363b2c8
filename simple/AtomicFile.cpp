/*
 * Passes the length explicitly, so zero bytes inside the string do not end the data.
 */
#include "simple/AtomicFile.h"

#include "platform/win32.h"

namespace Simple
{

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    return ::WriteFileAtomically(path.c_str(), bytes.data(), bytes.size(), WRITE_REPLACE_EXISTING, error) != FALSE;
}

} // namespace Simple
