// CData, the data loader. Server mode downloads the poll document on a worker thread; file
// mode reads the local copy on the calling thread. Both read the geometry file, build the
// state records and report progress by posting to the loader, which turns the messages into
// IData_Events calls on the thread that created it.
//
// Lifetime: what the loading thread fills lives in a CLoad shared by the loader and its
// worker. The worker holds its own share, so nothing it touches goes away under it, and it
// reaches the loader only through CLoad::Post, under CLoad's lock. Releasing the loader
// clears that link under the same lock, closes the download's root handle (which cancels a
// transfer in progress at once) and returns without waiting for the worker; the worker
// then ends silently, and the last of the two to let go frees the shared part.
//
// A download is taken only when it is sound: a status below 400, the whole body its
// Content-Length announced, no NUL byte anywhere in it, and a poll document that passes every
// rule of the reader. A download that passed is kept (written atomically beside the local
// copy, never over it) so that the map can draw it when a later download fails.
//
// A download has a deadline as a whole (each step's time-outs alone let a server that trickles
// a byte at a time hold it for ever): when it passes, the root handle is closed as releasing
// does, and the worker fails as for any failed download.
#include "data/IData.h"

#include "data/DataFormats.h"
#include "data/DownloadFailure.h"
#include "data/ReadFailure.h"
#include "data/XMLDocument.h"
#include "simple/AtomicFile.h"
#include "simple/ErrorBox.h"
#include "simple/Log.h"
#include "simple/PostableObject.h"
#include "simple/SString.h"
#include "simple/Settings.h"
#include "simple/UnknownImpl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// A poll document is a few tens of kilobytes; a body beyond this is broken or hostile.
constexpr size_t kLargestDownload = 8 * 1024 * 1024;
// What parsing a download may take, parser and tree together: twice the largest body. A poll
// document needs a few hundred kilobytes; a hostile one (tiny elements, deep nesting) would
// take hundreds of megabytes.
constexpr size_t kLargestDownloadParse = 2 * kLargestDownload;
constexpr DWORD kTimeout = 2000;

class CData;

class CLoad : public IDataReaderTarget
{
public:
    explicit CLoad(CData* loader) : m_loader(loader) {}
    ~CLoad();

    // Loader side (creating thread).
    void Forget();

    // Server mode, on the worker thread: the download and both readers. False on failure.
    bool Download();
    // File mode, on the calling thread.
    HRESULT LoadFiles();

    // Logs unless the loader is gone: a released loader's worker ends silently.
    void Log(const char* line);
    // Posts to the loader while it lives; a STATE_READY name that cannot be posted is freed.
    void Post(UINT code, WPARAM param1);

    // IDataReaderTarget
    void SetPollHeader(const char* date, const char* republican, const char* democrat, int minor,
                       int major) override;
    void AddState(IStateData* state) override;
    HRESULT GetState(int index, IStateData** state) override;
    HRESULT FindState(const char* name, IStateData** state) override;
    void PostStateReady(char* name) override { Post(STATE_READY, reinterpret_cast<WPARAM>(name)); }
    void PostStatesComplete() override { Post(STATES_COMPLETE, 0); }
    void Refuse(const char* reason) override;

    // Set by the factory before loading starts.
    std::string geometryPath;
    std::string pollPath;
    std::string server;
    unsigned short port = INTERNET_DEFAULT_HTTP_PORT;
    std::string object = "/Votescape.xml"; // the path of the document on the server
    bool secure = false;                   // HTTPS
    std::string keepPath;                  // where a sound download is kept; empty: nowhere

    // Filled by the loading thread; read by the loader's thread after STATES_COMPLETE.
    std::string date;
    std::string republican;
    std::string democrat;
    int minor = 0;
    int major = 0;
    std::vector<IStateData*> records; // one reference each, poll-document order

    // Closes the root handle of the download in progress, cancelling the call waiting on it.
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

    std::mutex m_lock;                  // guards the two members below
    CData* m_loader;                    // null once the loader is released
    HINTERNET m_internet = nullptr;     // root handle of a download in progress
    std::atomic<bool> m_released{false};
};

// Watches a download's deadline from a thread of its own while it lives; when the deadline
// passes first, logs it and cancels the download.
class CDeadline
{
public:
    CDeadline(CLoad& load, DWORD milliseconds) : m_thread([this, &load, milliseconds] { Watch(load, milliseconds); })
    {
    }
    ~CDeadline() { Finish(); }
    CDeadline(const CDeadline&) = delete;
    CDeadline& operator=(const CDeadline&) = delete;

    // Stops watching; true when the deadline passed first.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_passed;
    }

private:
    void Watch(CLoad& load, DWORD milliseconds)
    {
        {
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_finished; }))
                return;
            m_passed = true;
        }
        load.Log(Simple::FormatString("CData: Download not finished within %u ms, abandoned", (unsigned)milliseconds)
                     .c_str());
        load.CloseInternet();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_finished = false;
    std::atomic<bool> m_passed{false};
    std::thread m_thread; // last: starts once the members above exist
};

class CData : public IData, public Simple::CPostableObject
{
public:
    explicit CData(IData_Events* events) : CPostableObject(true), m_events(events), m_load(std::make_shared<CLoad>(this))
    {
    }
    ~CData() override;

    // IData
    void GetStateCount(int& count) override { count = (int)m_load->records.size(); }
    HRESULT GetState(int index, IStateData** state) override;
    HRESULT FindState(const char* name, IStateData** state) override { return m_load->FindState(name, state); }
    void GetDate(std::string& date) override { date = m_load->date; }
    void GetRepublicanName(std::string& name) override { name = m_load->republican; }
    void GetDemocratName(std::string& name) override { name = m_load->democrat; }
    void GetVersion(int& minor, int& major) override
    {
        minor = m_load->minor;
        major = m_load->major;
    }

    // CPostableObject
    INT OnMessage(UINT code, WPARAM param1, LPARAM param2) override;

    HRESULT StartWorker();
    CLoad& Load() { return *m_load; }

protected:
    void OnMessageWithdrawn(UINT code, WPARAM param1, LPARAM param2) override;

private:
    static DWORD WINAPI Worker(LPVOID parameter);

    IData_Events* m_events;
    HANDLE m_thread = nullptr;
    std::shared_ptr<CLoad> m_load;
};

// --- CLoad ----------------------------------------------------------------------------------

CLoad::~CLoad()
{
    for (IStateData* record : records)
        record->Release();
}

void CLoad::Forget()
{
    HINTERNET internet;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_loader = nullptr;
        m_released = true;
        internet = m_internet;
        m_internet = nullptr;
    }
    if (internet)
        InternetCloseHandle(internet);
}

void CLoad::CloseInternet()
{
    HINTERNET internet;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        internet = m_internet;
        m_internet = nullptr;
    }
    if (internet)
        InternetCloseHandle(internet);
}

void CLoad::Log(const char* line)
{
    if (!m_released)
        Simple::LogLine(line);
}

void CLoad::Post(UINT code, WPARAM param1)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_loader)
        static_cast<Simple::CPostableObject*>(m_loader)->Post(code, param1, 0);
    else if (code == STATE_READY)
        delete[] reinterpret_cast<char*>(param1);
}

void CLoad::SetPollHeader(const char* date_, const char* republican_, const char* democrat_, int minor_,
                          int major_)
{
    date = date_;
    republican = republican_;
    democrat = democrat_;
    minor = minor_;
    major = major_;
}

void CLoad::AddState(IStateData* state)
{
    state->AddRef();
    records.push_back(state);
}

HRESULT CLoad::GetState(int index, IStateData** state)
{
    if (index < 0 || (size_t)index >= records.size())
        return E_FAIL;
    if (!state)
        return E_POINTER;
    records[(size_t)index]->AddRef();
    *state = records[(size_t)index];
    return S_OK;
}

void CLoad::Refuse(const char* reason)
{
    Log(Simple::FormatString("Votescape::CData Poll document refused: %s", reason).c_str());
}

HRESULT CLoad::FindState(const char* name, IStateData** state)
{
    std::string recordName;
    for (IStateData* record : records)
    {
        record->GetName(recordName);
        if (recordName == name)
        {
            if (!state)
                return E_POINTER;
            record->AddRef();
            *state = record;
            return S_OK;
        }
    }
    return E_FAIL;
}

// Reads the body one available piece at a time, bytes as they come.
CLoad::ERead CLoad::ReadResponse(HINTERNET request, std::string& text)
{
    std::vector<char> chunk;
    for (;;)
    {
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0))
            return ERead::BrokenOff;
        if (available == 0)
            return ERead::Complete;
        chunk.resize(available);
        DWORD read = 0;
        if (!InternetReadFile(request, chunk.data(), available, &read))
            return ERead::BrokenOff;
        if (read == 0)
            return ERead::Complete;
        if (text.size() + read > kLargestDownload)
        {
            Log("CData: Response larger than 8388608 bytes, download abandoned");
            return ERead::TooLarge;
        }
        text.append(chunk.data(), read);
    }
}

std::string CLoad::ResponseFault(HINTERNET request, const std::string& text, bool complete)
{
    DWORD status = 0;
    DWORD size = sizeof status;
    if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
        status >= 400)
        return "HTTP status " + std::to_string(status);
    DWORD length = 0;
    size = sizeof length;
    if (HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr) &&
        text.size() < length)
        return "the body ended after " + std::to_string(text.size()) + " of the " + std::to_string(length) +
               " bytes of its Content-Length";
    if (!complete)
        return "the download broke off after " + std::to_string(text.size()) + " bytes";
    size_t nul = text.find('\0');
    if (nul != std::string::npos)
        return "a NUL byte at offset " + std::to_string(nul);
    return std::string();
}

void CLoad::Keep(const std::string& text)
{
    if (keepPath.empty() || m_released)
        return;
    std::string error;
    if (Simple::WriteFileAtomically(keepPath, text, &error))
        Log(Simple::FormatString("Votescape::CData Kept the download in %s", keepPath.c_str()).c_str());
    else
        Log(Simple::FormatString("Votescape::CData Could not keep the download: %s", error.c_str()).c_str());
}

// The time-outs of each step. Set on the request as well as the root: not every WinINet
// passes the root's down to the requests made under it.
void SetTimeouts(HINTERNET handle)
{
    DWORD timeout = kTimeout;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(handle, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
}

// Why the request could not be sent, read at once (before another call changes the last
// error); for HTTPS also the request's security flags, which say whether a verified secure
// connection was made before the failure.
std::string SendFailure(HINTERNET request, bool secure)
{
    std::string text = DescribeInternetError(GetLastError());
    DWORD flags = 0;
    DWORD size = sizeof flags;
    if (request && secure && InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size))
        text += Simple::FormatString(", security flags 0x%08lX", (unsigned long)flags).c_str();
    return text;
}

bool CLoad::Download()
{
    CDeadline deadline(*this, Simple::GetDownloadDeadlineMs());
    HINTERNET internet = InternetOpenA("Votescape", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet)
    {
        Log("CData: hNet not valid");
        return false;
    }
    bool published;
    {
        // Published so that releasing the loader can cancel the transfer.
        std::lock_guard<std::mutex> guard(m_lock);
        published = !m_released;
        if (published)
            m_internet = internet;
    }
    if (!published)
    {
        InternetCloseHandle(internet);
        return false;
    }
    SetTimeouts(internet);

    HINTERNET connect =
        InternetConnectA(internet, server.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connect)
    {
        Log("CData: hConnect not valid");
        CloseInternet();
        return false;
    }
    // HTTPS verifies the server's certificate and name, with no way around it; plain HTTP may be
    // redirected to HTTPS, never the other way.
    DWORD flags = secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    HINTERNET request = HttpOpenRequestA(connect, "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (request)
        SetTimeouts(request);
    if (!request || !HttpSendRequestA(request, nullptr, 0, nullptr, 0))
    {
        Log(("CData: HttpSendRequest Failed: " + SendFailure(request, secure)).c_str());
        if (request)
            InternetCloseHandle(request);
        InternetCloseHandle(connect);
        CloseInternet();
        return false;
    }
    InternetSetFilePointer(request, 0, nullptr, FILE_BEGIN, 0);

    std::string text;
    ERead read = ReadResponse(request, text);
    bool ok = !deadline.Finish() && !m_released && read != ERead::TooLarge;
    if (ok)
    {
        std::string fault = ResponseFault(request, text, read == ERead::Complete);
        if (!fault.empty())
        {
            Refuse(fault.c_str());
            ok = false;
        }
    }
    if (ok)
    {
        XMLDocument document;
        const char* reading = "the answer";
        try
        {
            // A reader that fails (a document refused, a state of the map missing from it) fails
            // the download: the local copy is read instead.
            document.SetMemoryLimit(kLargestDownloadParse);
            document.ParseString(text.c_str());
            ok = SUCCEEDED(ReadPollDocument(document, *this));
            if (ok)
            {
                document.SetMemoryLimit(0); // the local geometry is large, and ours
                reading = "the geometry file";
                document.ParseFile(geometryPath.c_str());
                ok = SUCCEEDED(ReadGeometryDocument(document, *this));
            }
        }
        catch (const XMLException& e)
        {
            Log(Simple::FormatString("Votescape::CData (HTTP) An exception has occured : %02X: %s", e.code,
                                     DescribeDocumentFailure(e, reading).c_str())
                    .c_str());
            ok = false;
        }
        document.Close();
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connect);
    CloseInternet();
    if (ok)
        Keep(text);
    return ok;
}

HRESULT CLoad::LoadFiles()
{
    XMLDocument document;
    const std::string* reading = &pollPath;
    try
    {
        document.ParseFile(pollPath.c_str());
        Simple::LogLine(Simple::FormatString("Votescape::CData Reading File %s", pollPath.c_str()).c_str());
        HRESULT hr = ReadPollDocument(document, *this);
        if (FAILED(hr))
        {
            document.Close();
            return hr;
        }
        reading = &geometryPath;
        document.ParseFile(geometryPath.c_str());
        Simple::LogLine(Simple::FormatString("Votescape::CData Reading File %s", geometryPath.c_str()).c_str());
        hr = ReadGeometryDocument(document, *this);
        document.Close();
        return hr;
    }
    catch (const XMLException& e)
    {
        Simple::SString line = Simple::FormatString("Votescape::CData An exception has occured : %02X", e.code);
        Simple::LogLine(line.c_str());
        // In the user's words, above the saver window (never in a preview).
        Simple::ShowErrorBox(DescribeReadFailure(e, *reading).c_str(), "Votescape");
        document.Close();
        return E_FAIL;
    }
}

// --- CData ----------------------------------------------------------------------------------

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

HRESULT CData::GetState(int index, IStateData** state)
{
    return m_load->GetState(index, state);
}

INT CData::OnMessage(UINT code, WPARAM param1, LPARAM)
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
    default:
        break;
    }
    return 0;
}

void CData::OnMessageWithdrawn(UINT code, WPARAM param1, LPARAM)
{
    if (code == STATE_READY)
        delete[] reinterpret_cast<char*>(param1);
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
    if (load->Download())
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
    return 0;
}

} // namespace

HRESULT CreateServerData(IData_Events* events, const char* geometryPath, IData** data)
{
    return CreateServerData(events, geometryPath, nullptr, data);
}

HRESULT CreateServerData(IData_Events* events, const char* geometryPath, const char* keepPath, IData** data)
{
    if (!data)
        return E_POINTER;
    auto* loader = new CUnknownImplT<CData>(events);
    if (!events)
    {
        delete loader;
        return E_FAIL;
    }
    loader->Load().geometryPath = geometryPath ? geometryPath : "";
    const Simple::SDataServer& server = Simple::GetDataServer();
    loader->Load().server = server.host;
    loader->Load().port = server.port;
    loader->Load().object = server.path;
    loader->Load().secure = server.secure;
    loader->Load().keepPath = keepPath ? keepPath : "";
    if (FAILED(loader->StartWorker()))
    {
        delete loader;
        return E_FAIL;
    }
    loader->AddRef();
    *data = loader;
    return S_OK;
}

HRESULT CreateFileData(IData_Events* events, const char* geometryPath, const char* dataPath, IData** data)
{
    if (!data)
        return E_POINTER;
    auto* loader = new CUnknownImplT<CData>(events);
    if (!events)
    {
        delete loader;
        return E_FAIL;
    }
    loader->Load().geometryPath = geometryPath ? geometryPath : "";
    loader->Load().pollPath = dataPath ? dataPath : "";
    HRESULT hr = loader->Load().LoadFiles();
    if (FAILED(hr))
    {
        delete loader; // withdraws the messages posted meanwhile
        return hr;
    }
    loader->AddRef();
    *data = loader;
    return S_OK;
}
