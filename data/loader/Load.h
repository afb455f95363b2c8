// What a loader and its loading share: where to read from, the document read so far, and the
// link back to the loader. In server mode the worker thread holds a share of its own, so nothing
// it touches goes away under it, and it reaches the loader only through Post, under this
// object's lock. Releasing the loader clears that link under the same lock (Forget) and closes
// the download's root handle, which cancels a transfer in progress at once; the worker then ends
// silently, and the last of the two to let go frees this part.
#pragma once

#include "data/format/KeptDocument.h"
#include "data/loader/FeedAnswer.h"
#include "platform/win32.h"
#include "simple/PostableObject.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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
    // Server mode, on the worker thread after Download: checks the feed again at the times the
    // refresh rule gives, posting FEED_CHECKED after each check and STATES_CHANGED with each new
    // document, until the loader is released or refreshing is off. Between checks the thread
    // sleeps on a condition that only releasing wakes.
    void Refresh(bool downloaded);
    // File mode, on the calling thread.
    HRESULT LoadFiles();

    // Logs unless the loader is gone: a released loader's worker ends silently.
    void Log(const char* line);
    // Posts to the loader while it lives; a STATE_READY name or a STATES_CHANGED document that
    // cannot be posted is freed.
    void Post(UINT code, WPARAM param1, LPARAM param2 = 0);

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
    std::chrono::milliseconds refresh{0};  // the refresh setting; 0: no checks after the first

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
    enum class EFetch
    {
        Failed,      // logged already
        NotModified, // 304: the document the conditions name is still the feed's
        Body,        // a sound body, its text in hand
    };
    // One GET of the feed, with the conditions when they are known: the answer's headers and,
    // unless it is a 304, its body, which must pass the response rules.
    EFetch Fetch(const SFeedVersion& conditions, std::string& text, SFeedAnswer& answer);
    ERead ReadResponse(HINTERNET request, std::string& text);
    // The first reason the response cannot be the poll document, or empty.
    std::string ResponseFault(HINTERNET request, const std::string& text, bool complete);
    // Both readers over the downloaded text and the geometry file, into document; false, logged,
    // when they refuse it or it cannot be parsed.
    bool ReadDownload(const std::string& text, CKeptDocument& document);
    void Keep(const std::string& text);
    // One check while running; true when it succeeded (a new document posted, or none needed).
    bool Check();
    // Waits for the time unless the loader is released first; false once it is.
    bool Sleep(std::chrono::milliseconds wait);

    std::mutex m_lock;                // guards the two members below and wakes Sleep
    Simple::CPostableObject* m_loader; // null once the loader is released
    HINTERNET m_internet = nullptr;   // root handle of a download in progress
    std::atomic<bool> m_released{false};
    std::condition_variable m_releasing;

    // The worker's own, between checks.
    SFeedVersion m_version;        // the validators of the document the saver has
    long long m_freshSeconds = -1; // how long the feed said that document stays fresh
    std::string m_lastText;        // its text: the same body again needs no reading
    unsigned m_failures = 0;       // checks failed since the last that succeeded
};
