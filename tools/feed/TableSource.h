// Where a poll table comes from: a file, standard input ("-"), or an https:// URL fetched with
// libcurl (the server's certificate and name checked, redirects to https:// only). The bytes
// are handed over as they arrive, so a table of any size is never held whole.
#pragma once

#include <functional>
#include <string>

namespace feed
{

struct SFetchOptions
{
    std::string caFile;      // PEM file of the trusted authorities; empty: the system's
    long timeoutSeconds = 300; // the whole transfer
};

using ChunkSink = std::function<void(const char* bytes, size_t length)>;

bool IsUrl(const std::string& input);
// What messages call the input: the path, the URL, or "standard input".
std::string InputName(const std::string& input);

// Reads input to its end, handing each piece to sink. Throws CInputError when the input
// cannot be read (no file, a failed or refused transfer, an HTTP error status, a transfer cut
// short) and passes on what sink throws.
void ReadInput(const std::string& input, const SFetchOptions& options, const ChunkSink& sink);

} // namespace feed
