// CData, the data loader. Server mode downloads the poll document on a worker thread; file
// mode reads the local copy on the calling thread. Both read the geometry file, build the
// state records and report progress by posting to the loader, which turns the messages into
// IData_Events calls on the thread that created it. What the loading fills lives in a CLoad,
// shared with the worker (Load.h).
#include "data/loader/IData.h"

#include "data/loader/KeptDownload.h"
#include "data/loader/Load.h"
#include "simple/Log.h"
#include "simple/PostableObject.h"
#include "simple/SString.h"
#include "simple/Settings.h"
#include "simple/UnknownImpl.h"

#include <memory>

namespace
{

class CData : public IData, public Simple::CPostableObject
{
public:
    explicit CData(IData_Events* events) : CPostableObject(true), m_events(events), m_load(std::make_shared<CLoad>(this))
    {
    }
    ~CData() override;

    // IData
    void GetStateCount(int& count) override { count = (int)Document().records.size(); }
    HRESULT GetState(int index, IStateData** state) override { return Document().GetState(index, state); }
    HRESULT FindState(const char* name, IStateData** state) override { return Document().FindState(name, state); }
    void GetDate(std::string& date) override { date = Document().date; }
    void GetRepublicanName(std::string& name) override { name = Document().republican; }
    void GetDemocratName(std::string& name) override { name = Document().democrat; }
    void GetVersion(int& minor, int& major) override
    {
        minor = Document().minor;
        major = Document().major;
    }

    // CPostableObject
    INT OnMessage(UINT code, WPARAM param1, LPARAM param2) override;

    HRESULT StartWorker();
    CLoad& Load() { return *m_load; }

protected:
    void OnMessageWithdrawn(UINT code, WPARAM param1, LPARAM param2) override;

private:
    static DWORD WINAPI Worker(LPVOID parameter);

    // The document the map reads: the last one the feed brought while running, else the
    // first load's. Creating thread only.
    CKeptDocument& Document() { return m_changed ? *m_changed : *m_load; }

    IData_Events* m_events;
    HANDLE m_thread = nullptr;
    std::shared_ptr<CLoad> m_load;
    std::unique_ptr<CKeptDocument> m_changed;
};

CData::~CData()
{
    // No post can reach this object after Forget; the worker, if any, is not waited for.
    m_load->Forget();
    if (m_thread)
        CloseHandle(m_thread);
    // Here rather than in the base destructor, so that withdrawn names still reach
    // OnMessageWithdrawn and are freed.
    Detach();
}

INT CData::OnMessage(UINT code, WPARAM param1, LPARAM param2)
{
    // An event handler may release this loader: nothing of it is touched after the call.
    switch (code)
    {
    case STATE_READY:
    {
        Simple::LogLine("OnMessage : STATE_READY");
        char* name = reinterpret_cast<char*>(param1);
        m_events->OnStateReady(name);
        delete[] name;
        break;
    }
    case STATES_COMPLETE:
        Simple::LogLine("OnMessage : STATES_COMPLETE");
        m_events->OnStatesComplete((int)m_load->records.size());
        break;
    case CLOSE_HANDLE:
        Simple::LogLine("OnMessage : CLOSE_HANDLE");
        if (m_thread)
            CloseHandle(m_thread);
        m_thread = nullptr;
        break;
    case THREAD_FAILED:
        Simple::LogLine("OnMessage : THREAD_FAILED");
        m_events->OnThreadFailed();
        break;
    case STATES_CHANGED:
        Simple::LogLine("OnMessage : STATES_CHANGED");
        m_changed.reset(reinterpret_cast<CKeptDocument*>(param1));
        m_events->OnStatesChanged(this);
        break;
    case FEED_CHECKED:
        m_events->OnFeedChecked(param1 != 0, (unsigned)param2);
        break;
    default:
        break;
    }
    return 0;
}

void CData::OnMessageWithdrawn(UINT code, WPARAM param1, LPARAM)
{
    if (code == STATE_READY)
        delete[] reinterpret_cast<char*>(param1);
    else if (code == STATES_CHANGED)
        delete reinterpret_cast<CKeptDocument*>(param1);
}

HRESULT CData::StartWorker()
{
    auto* share = new std::shared_ptr<CLoad>(m_load);
    m_thread = CreateThread(nullptr, 0, Worker, share, 0, nullptr);
    if (!m_thread)
    {
        delete share;
        return E_FAIL;
    }
    return S_OK;
}

DWORD WINAPI CData::Worker(LPVOID parameter)
{
    std::shared_ptr<CLoad> load;
    {
        auto* share = static_cast<std::shared_ptr<CLoad>*>(parameter);
        load = std::move(*share);
        delete share;
    }
    bool downloaded = load->Download();
    if (downloaded)
    {
        load->Log("CData: Posting Thread Complete");
        load->Post(CLOSE_HANDLE, 0);
        load->Log("CData: Completed thread finished");
    }
    else
    {
        load->Log("CData: Posting Thread Failed");
        load->Post(THREAD_FAILED, 0);
        load->Log("CData: Failed Thread Finished");
    }
    // The first load is done either way; the thread stays to check the feed again.
    load->Refresh(downloaded);
    return 0;
}

// The common part of the factories: a loader constructed (registered with the calling thread)
// and its geometry path set, then prepared by start, which may fail; handed out with the
// caller's reference when it all succeeds, destroyed otherwise (withdrawing what it posted).
template <class TStart>
HRESULT MakeLoader(IData_Events* events, const char* geometryPath, IData** data, TStart start)
{
    if (!data)
        return E_POINTER;
    std::unique_ptr<CUnknownImplT<CData>> loader(new CUnknownImplT<CData>(events));
    if (!events)
        return E_FAIL;
    loader->Load().geometryPath = geometryPath ? geometryPath : "";
    HRESULT hr = start(*loader);
    if (FAILED(hr))
        return hr;
    loader->AddRef();
    *data = loader.release();
    return S_OK;
}

} // namespace

HRESULT CreateServerData(IData_Events* events, const char* geometryPath, IData** data)
{
    return CreateServerData(events, geometryPath, nullptr, data);
}

HRESULT CreateServerData(IData_Events* events, const char* geometryPath, const char* dataPath, IData** data)
{
    return MakeLoader(events, geometryPath, data, [dataPath](CData& loader) {
        const Simple::SDataServer& server = Simple::GetDataServer();
        loader.Load().server = server.host;
        loader.Load().port = server.port;
        loader.Load().object = server.path;
        loader.Load().secure = server.secure;
        loader.Load().refresh = std::chrono::milliseconds(Simple::GetRefreshIntervalMs());
        if (dataPath && *dataPath)
            loader.Load().keepPath = KeptDownloadPath(dataPath);
        return loader.StartWorker();
    });
}

HRESULT CreateFileData(IData_Events* events, const char* geometryPath, const char* dataPath, IData** data)
{
    return MakeLoader(events, geometryPath, data, [dataPath](CData& loader) {
        loader.Load().pollPath = dataPath ? dataPath : "";
        return loader.Load().LoadFiles();
    });
}

HRESULT CreateKeptData(IData_Events* events, const char* geometryPath, const char* dataPath, IData** data)
{
    if (!dataPath || !*dataPath)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const std::string kept = KeptDownloadPath(dataPath);
    if (!IsFile(kept))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    Simple::LogLine(Simple::FormatString("HTTP Failed - Reading the last good download %s", kept.c_str()).c_str());
    HRESULT hr = CreateFileData(events, geometryPath, kept.c_str(), data);
    if (FAILED(hr))
        Simple::LogLine("Failed Reading the last good download");
    return hr;
}
