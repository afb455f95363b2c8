// Writing a whole file so that no reader ever sees half of it: the bytes go to a temporary file
// beside the target, which is flushed to disk and then renamed over the target.
#pragma once

#include <string>

namespace Simple
{

// Any thread. False (the target untouched, no temporary left) when the file could not be
// written; error, when given, then says why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr);

} // namespace Simple
