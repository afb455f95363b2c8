// The WinINet stand-in's handle tree. A handle value is a number looked up in a process-wide
// table; a call works on a shared reference it took from the table, so closing a handle on
// one thread while another thread is inside a call on it is safe: the call sees the handle
// cancelled, returns, and the object is freed when the last reference goes.
#pragma once

#include "platform/win_inet.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace inet
{

enum class EKind
{
    Internet,
    Connect,
    Request,
};

// Time-outs that are not set anywhere in a handle's tree.
constexpr DWORD kDefaultConnectTimeout = 60000;
constexpr DWORD kDefaultSendTimeout = 30000;
constexpr DWORD kDefaultReceiveTimeout = 30000;

struct SHandle
{
    explicit SHandle(EKind kind) : kind(kind) {}
    virtual ~SHandle() = default;

    const EKind kind;
    std::shared_ptr<SHandle> parent;
    std::vector<std::weak_ptr<SHandle>> children; // guarded by the table lock
    std::atomic<bool> cancelled{false};           // closed, or a parent was closed

    // Options; 0 means "as the parent has it".
    std::atomic<DWORD> connectTimeout{0};
    std::atomic<DWORD> sendTimeout{0};
    std::atomic<DWORD> receiveTimeout{0};

    // Internet handle.
    std::string agent;
    bool direct = false; // no proxy, even one the environment names

    // Connection handle.
    std::string server;
    INTERNET_PORT port = 0;
    std::string userName;
    std::string password;

    // Called by the closing thread after cancelled was set, so that a blocked call wakes.
    virtual void Wake() {}
};

// The time-out option of this handle or of its nearest ancestor that has one.
DWORD Timeout(const SHandle& handle, std::atomic<DWORD> SHandle::*option, DWORD fallback);

// Enters a new handle in the table (a child of parent, when given) and returns its value.
HINTERNET Register(std::shared_ptr<SHandle> handle, std::shared_ptr<SHandle> parent);

// The handle behind a value, if it is open and of the kind; else null with the last error
// ERROR_INVALID_HANDLE (unknown value) or ERROR_INTERNET_INCORRECT_HANDLE_TYPE.
std::shared_ptr<SHandle> Lookup(HINTERNET value, EKind kind);
// The handle behind a value, of any kind.
std::shared_ptr<SHandle> Lookup(HINTERNET value);

// curl_global_init, once per process.
void InitCurl();

} // namespace inet
