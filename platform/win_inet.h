// An HTTP client with the WinINet call set the data loader uses, built on libcurl. A handle
// tree as in WinINet: an internet handle holds options, a connection handle names a server,
// a request handle does one transfer. Closing any handle of a running transfer cancels it
// promptly, from any thread. Every function may be called from any thread, one call per
// handle at a time.
#pragma once

#include "platform/win_types.h"

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_SERVICE_HTTP 3
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000
#define FILE_BEGIN 0

// The root handle; the agent is sent as the User-Agent. Proxy settings come from the usual
// environment variables (preconfigured). Null with the last error set on failure.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);

// Time-outs in milliseconds (the three options above, a DWORD buffer). Set on the root handle
// they apply to every request made under it. A connect time-out bounds connecting; send and
// receive time-outs bound each wait for the peer to accept or deliver bytes.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);

// Names a server. No traffic yet, as in WinINet: a bad name shows when the request is sent.
HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context);

// flags: INTERNET_FLAG_NO_AUTO_REDIRECT, or 0 to follow redirects (HTTP only, at most five).
HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);

// Connects, sends the request and waits for the response headers. FALSE with the last error
// (ERROR_INTERNET_CANNOT_CONNECT, ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_NAME_NOT_RESOLVED,
// ERROR_HTTP_INVALID_SERVER_RESPONSE, ERROR_HTTP_REDIRECT_FAILED,
// ERROR_INTERNET_OPERATION_CANCELLED) on failure; also
// for a null request handle (ERROR_INVALID_HANDLE).
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);

// Only a move to the beginning before any byte of the body was read is supported.
DWORD InternetSetFilePointer(HINTERNET request, LONG distance, LONG* distanceHigh, DWORD method,
                             DWORD_PTR context);

// Waits (within the receive time-out) until body bytes are there, and reports how many can
// be read at once; 0 at the end of the body. FALSE on a failure or a time-out.
BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD bytesAvailable, DWORD flags, DWORD_PTR context);

// Reads up to toRead bytes of the body; *read is 0 at the end.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);

// Closes a handle, cancelling its transfer and, as in WinINet, its children's.
BOOL InternetCloseHandle(HINTERNET handle);
