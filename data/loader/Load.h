// What a loader and its loading share: where to read from, the document read so far, and the
// link back to the loader. In server mode the worker thread holds a share of its own, so nothing
// it touches goes away under it, and it reaches the loader only through Post, under this
// object's lock. Releasing the loader clears that link under the same lock (Forget) and closes
// the download's root handle, which cancels a transfer in progress at once; the worker then ends
// silently, and the last of the two to let go frees this part.
#pragma once

#include "data/format/KeptDocument.h"
#include "platform/win32.h"
#include "simple/PostableObject.h"

#include <atomic>
#include <mutex>
#include <string>

class CLoad final : public CKeptDocument
{
public:
    explicit CLoad(Simple::CPostableObject* loader) : m_loader(loader) {}

    // Loader side (creating thread): no post reaches the loader afterwards, and a download in
    // progress is cancelled.
    void Forget();

    // Server mode, on the worker thread: the download and both readers. False on failure.
    bool Download();
    // File mode, on the calling thread.
    HRESULT LoadFiles();

    // Logs unless the loader is gone: a released loader's worker ends silently.
    void Log(const char* line);
    // Posts to the loader while it lives; a STATE_READY name that cannot be posted is freed.
    void Post(UINT code, WPARAM param1);

    // The readers' posts and refusals go to the loader and its log.
    void PostStateReady(char* name) override;
    void PostStatesComplete() override;
    void Refuse(const char* reason) override;

    // Set by the factory before loading starts.
    std::string geometryPath;
    std::string pollPath;
    std::string server;
    unsigned short port = INTERNET_DEFAULT_HTTP_PORT;
    std::string object = "/Votescape.xml"; // the path of the document on the server
    bool secure = false;                   // HTTPS
    std::string keepPath;                  // where a sound download is kept; empty: nowhere

    // Closes the root handle of the download in progress, cancelling the call waiting on it.
    // Any thread.
    void CloseInternet();

private:
    enum class ERead
    {
        Complete,
        BrokenOff, // the transfer failed before its end
        TooLarge,  // logged already
    };
    ERead ReadResponse(HINTERNET request, std::string& text);
    // The first reason the response cannot be the poll document, or empty.
    std::string ResponseFault(HINTERNET request, const std::string& text, bool complete);
    void Keep(const std::string& text);

    std::mutex m_lock;                // guards the two members below
    Simple::CPostableObject* m_loader; // null once the loader is released
    HINTERNET m_internet = nullptr;   // root handle of a download in progress
    std::atomic<bool> m_released{false};
};
