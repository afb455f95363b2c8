// The last download that passed every rule, kept beside the local copy of the poll document,
// which stays the user's: newer than the local copy, it is drawn when a later download fails.
#pragma once

#include <string>

// The kept download's path for the local copy at dataPath (UTF-8). Any thread.
std::string KeptDownloadPath(const std::string& dataPath);

// Whether path (UTF-8) names a file, asked through the wide calls so that every name reaches
// the file system as it is. Any thread.
bool IsFile(const std::string& path);
