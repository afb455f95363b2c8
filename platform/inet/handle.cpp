// Handle table, the internet and connection handles, options and closing.
#include "platform/inet/handle.h"

#include "platform/win_kernel.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace inet
{
namespace
{

// The table outlives static destruction: a download thread that nobody waits for may still
// close its handles while the process exits.
struct STable
{
    std::mutex lock; // guards the map and every handle's children list
    std::unordered_map<uintptr_t, std::shared_ptr<SHandle>> handles;
    // Values are never reused, so a stale value cannot reach a newer handle.
    uintptr_t nextValue = 0x1000;
};

STable& Table()
{
    static STable* table = new STable;
    return *table;
}

std::string Text(LPCSTR text)
{
    return text ? std::string(text) : std::string();
}

// Marks the handle and everything below it cancelled; collects them for waking.
void CancelTree(const std::shared_ptr<SHandle>& handle, std::vector<std::shared_ptr<SHandle>>& cancelled)
{
    handle->cancelled = true;
    cancelled.push_back(handle);
    for (const std::weak_ptr<SHandle>& weak : handle->children)
    {
        if (std::shared_ptr<SHandle> child = weak.lock())
            CancelTree(child, cancelled);
    }
    handle->children.clear();
}

} // namespace

DWORD Timeout(const SHandle& handle, std::atomic<DWORD> SHandle::*option, DWORD fallback)
{
    for (const SHandle* h = &handle; h; h = h->parent.get())
    {
        DWORD value = (h->*option).load();
        if (value != 0)
            return value;
    }
    return fallback;
}

HINTERNET Register(std::shared_ptr<SHandle> handle, std::shared_ptr<SHandle> parent)
{
    STable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (parent)
    {
        handle->parent = parent;
        // A parent closed while this child was being made cancels it at once.
        if (parent->cancelled)
            handle->cancelled = true;
        else
            parent->children.push_back(handle);
    }
    uintptr_t value = table.nextValue++;
    table.handles.emplace(value, std::move(handle));
    return reinterpret_cast<HINTERNET>(value);
}

std::shared_ptr<SHandle> Lookup(HINTERNET value)
{
    std::shared_ptr<SHandle> handle;
    {
        STable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.handles.find(reinterpret_cast<uintptr_t>(value));
        if (found != table.handles.end())
            handle = found->second;
    }
    if (!handle)
        SetLastError(ERROR_INVALID_HANDLE);
    return handle;
}

std::shared_ptr<SHandle> Lookup(HINTERNET value, EKind kind)
{
    std::shared_ptr<SHandle> handle = Lookup(value);
    if (handle && handle->kind != kind)
    {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return handle;
}

void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace inet

using namespace inet;

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags)
{
    // Only the preconfigured settings (libcurl's reading of the proxy environment) and a
    // direct connection are offered; a named proxy or asynchronous mode is not.
    if ((accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT) ||
        (proxy && *proxy) || (proxyBypass && *proxyBypass) || flags != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InitCurl();
    auto handle = std::make_shared<SHandle>(EKind::Internet);
    handle->agent = Text(agent);
    handle->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    return Register(std::move(handle), nullptr);
}

BOOL InternetSetOptionA(HINTERNET value, DWORD option, LPVOID buffer, DWORD length)
{
    // Any kind of handle takes the time-outs; a request uses the nearest one set.
    std::shared_ptr<SHandle> handle = Lookup(value);
    if (!handle)
        return FALSE;
    if (!buffer || length < sizeof(DWORD))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD milliseconds;
    std::memcpy(&milliseconds, buffer, sizeof milliseconds);
    switch (option)
    {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        handle->connectTimeout = milliseconds;
        return TRUE;
    case INTERNET_OPTION_SEND_TIMEOUT:
        handle->sendTimeout = milliseconds;
        return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        handle->receiveTimeout = milliseconds;
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD, DWORD_PTR)
{
    std::shared_ptr<SHandle> parent = Lookup(internet, EKind::Internet);
    if (!parent)
        return nullptr;
    if (!serverName || !*serverName || service != INTERNET_SERVICE_HTTP)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto handle = std::make_shared<SHandle>(EKind::Connect);
    handle->server = serverName;
    handle->port = port == 0 ? (INTERNET_PORT)INTERNET_DEFAULT_HTTP_PORT : port;
    handle->userName = Text(userName);
    handle->password = Text(password);
    return Register(std::move(handle), std::move(parent));
}

BOOL InternetCloseHandle(HINTERNET value)
{
    std::vector<std::shared_ptr<SHandle>> cancelled;
    {
        STable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.handles.find(reinterpret_cast<uintptr_t>(value));
        if (found == table.handles.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        std::shared_ptr<SHandle> handle = std::move(found->second);
        table.handles.erase(found);
        CancelTree(handle, cancelled);
    }
    // Outside the lock: a woken call may be about to look another handle up.
    for (const std::shared_ptr<SHandle>& handle : cancelled)
        handle->Wake();
    return TRUE;
}
