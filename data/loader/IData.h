// The data loader: downloads (server mode) or reads (file mode) the poll document, reads the
// geometry document, and reports progress on the thread that created it.
#pragma once

#include "data/format/IStateData.h"

#include <string>

// Message codes of the loader's postable queue (the second parameter is 0 unless said).
enum EDataMessage : UINT
{
    STATE_READY = 0,     // param1: a new[]-allocated copy of the state's name; the receiver frees it
    STATES_COMPLETE = 1,
    CLOSE_HANDLE = 2,
    THREAD_FAILED = 3,
    STATES_CHANGED = 4,  // param1: a new CKeptDocument, the feed's new document; the receiver owns it
    FEED_CHECKED = 5,    // param1: 1 when the check succeeded, else 0; param2: the interval in ms
};

// Plain callback interface, implemented by the map; called on the loader's creating thread.
struct IData;

struct IData_Events
{
    virtual void OnStateReady(const char* name) = 0;
    virtual void OnStatesComplete(int count) = 0;
    virtual void OnThreadFailed() = 0;
    // Server mode, while the saver runs: the feed brought a new document, which data (the loader
    // that checked) now holds, records with their geometry. The records read before stay as
    // they were: whoever holds them sees the figures it was shown.
    virtual void OnStatesChanged(IData* data) = 0;
    // Server mode: a check of the feed ended, the first download included. succeeded: a sound
    // document or an answer that it has not changed; intervalMs: the time between checks the
    // feed and the setting give now (before back-off and spread), 0 when there are no more.
    virtual void OnFeedChecked(bool succeeded, unsigned intervalMs) = 0;

protected:
    ~IData_Events() = default;
};

struct IData : IUnknown
{
    virtual void GetStateCount(int& count) = 0;
    virtual HRESULT GetState(int index, IStateData** state) = 0;
    virtual HRESULT FindState(const char* name, IStateData** state) = 0;
    virtual void GetDate(std::string& date) = 0;
    virtual void GetRepublicanName(std::string& name) = 0;
    virtual void GetDemocratName(std::string& name) = 0;
    virtual void GetVersion(int& minor, int& major) = 0;

protected:
    virtual ~IData() = default;
};

// Server mode: a worker thread downloads the poll document from the data-server setting
// (Simple::GetDataServer), then, unless the refresh setting is 0 (Simple::GetRefreshIntervalMs),
// checks the feed again until the loader is released: with the validators of the document it
// has, at the times the refresh rule gives (loader/RefreshInterval.h), reporting each check and
// each new document. A download that passes every rule is written atomically beside
// dataPath, the local copy, which it never replaces (null: kept nowhere), so that
// CreateKeptData can draw it when a later download fails.
HRESULT CreateServerData(IData_Events* events, const char* geometryPath, IData** data);
HRESULT CreateServerData(IData_Events* events, const char* geometryPath, const char* dataPath, IData** data);

// File mode: reads both local files on the calling thread before returning.
HRESULT CreateFileData(IData_Events* events, const char* geometryPath, const char* dataPath, IData** data);

// File mode on the last sound download kept beside dataPath, for after a failed download:
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), with nothing read or logged, when none is kept;
// otherwise CreateFileData's result, with a log line naming the kept file and one more when it
// no longer reads (changed by hand, or by a newer map).
HRESULT CreateKeptData(IData_Events* events, const char* geometryPath, const char* dataPath, IData** data);
