// Reporting a map that could not be created. By then the engine, and its log manager, are
// gone, so the line is appended to the end of the log file itself and written to stderr.
#pragma once

#include <string>

// detail: an exception's description, or null. Window thread.
void ReportStartupFailure(const std::string& logFile, const char* detail);
