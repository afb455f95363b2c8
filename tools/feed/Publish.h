// The files a run publishes (the document, its JSON, its copy in the history) are all written
// or none: each goes to a temporary file beside its target, flushed to disk; only when every
// one is ready are they renamed over their targets, the document last. A reader never sees
// half a file.
#pragma once

#include <string>
#include <vector>

namespace feed
{

struct SPublishedFile
{
    std::string path;
    std::string bytes;
};

// Throws CInputError naming the file when one cannot be written; the temporary files are then
// removed and no target is touched. A folder in a path that does not exist is made.
void PublishAll(const std::vector<SPublishedFile>& files);

} // namespace feed
