// What the user reads when a local document cannot be read: which file, what is wrong with
// it, and what to do. The log keeps the exception's code.
#pragma once

#include "data/format/XMLDocument.h"

#include <string>

// path is the UTF-8 path of the document that was being read. Any thread.
std::string DescribeReadFailure(const XMLException& error, const std::string& path);
