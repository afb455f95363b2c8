/*
 * Hands a table's bytes to the caller's sink piece by piece, from standard input, a local file or
 * an https transfer. ReadInput picks the route: ReadStream loops over an open stream, while Fetch
 * has libcurl call OnData as data arrives. Read and transfer failures become a CInputError that
 * names the input. Pieces already handed over are not taken back, so what a sink has gathered is
 * complete only once ReadInput returns.
 */
#include "tools/feed/TableSource.h"

#include "tools/feed/PollTable.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace feed
{
namespace
{

constexpr size_t kChunk = 1 << 18;

// Pieces are cut by size, not by row: a file of 300000 bytes arrives as 262144 and then 37856.
void ReadStream(FILE* file, const std::string& name, const ChunkSink& sink)
{
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    size_t read;
    while ((read = std::fread(buffer.get(), 1, kChunk, file)) > 0)
        sink(buffer.get(), read);
    // fread returns 0 both at the end and on an error; only ferror tells a finished table from a
    // broken one.
    if (std::ferror(file))
        throw CInputError(name + ": cannot be read: " + std::strerror(errno));
}

struct STransfer
{
    const ChunkSink* sink;
    std::exception_ptr error; // what the sink threw: libcurl's frames are C, so it waits here
};

size_t OnData(char* bytes, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<STransfer*>(context);
    try
    {
        (*transfer->sink)(bytes, size * count);
        return size * count;
    }
    catch (...)
    {
        // Fetch rethrows this once curl_easy_perform has returned.
        transfer->error = std::current_exception();
        return 0; // ends the transfer
    }
}

void Fetch(const std::string& url, const SFetchOptions& options, const ChunkSink& sink)
{
    // Runs once per process; a failed start is remembered and fails each later fetch too.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw CInputError(url + ": libcurl cannot start: " + curl_easy_strerror(initialised));
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw CInputError(url + ": libcurl cannot start");
    STransfer transfer{&sink, nullptr};
    char error[CURL_ERROR_SIZE] = "";
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
    {
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
        // Turns off the default certificate folder, so that only the authorities in caFile count.
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    // Makes a status of 400 or above fail the transfer, so an error page is not parsed as a table.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ""); // tables compress well
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "votescape-feed");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    CURLcode result = curl_easy_perform(handle);
    // Checked before result, which would show the sink's exception only as a write error.
    if (transfer.error)
        std::rethrow_exception(transfer.error);
    if (result != CURLE_OK)
    {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        std::string reason = *error ? error : curl_easy_strerror(result);
        if (result == CURLE_HTTP_RETURNED_ERROR && status > 0)
            reason = "the server answered HTTP " + std::to_string(status);
        throw CInputError(url + ": cannot be fetched: " + reason);
    }
}

} // namespace

bool IsUrl(const std::string& input)
{
    return input.find("://") != std::string::npos;
}

std::string InputName(const std::string& input)
{
    return input == "-" ? "standard input" : input;
}

void ReadInput(const std::string& input, const SFetchOptions& options, const ChunkSink& sink)
{
    if (input == "-")
        return ReadStream(stdin, InputName(input), sink);
    if (IsUrl(input))
    {
        if (input.compare(0, 8, "https://") != 0)
            throw CInputError(input + ": only https:// URLs are read (a table fetched in the clear could be changed "
                                      "on the way)");
        return Fetch(input, options, sink);
    }
    // Closes the file even when the sink throws; stdin above is left open.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(input.c_str(), "rb"), std::fclose);
    if (!file)
        throw CInputError(input + ": cannot be read: " + std::strerror(errno));
    ReadStream(file.get(), input, sink);
}

} // namespace feed
