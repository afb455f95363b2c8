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
#define INTERNET_OPTION_SECURITY_FLAGS 31
#define SECURITY_FLAG_SECURE 0x00000001
#define INTERNET_DEFAULT_HTTPS_PORT 443
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP 0x00008000
#define INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS 0x00004000
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_DATE 9
#define HTTP_QUERY_EXPIRES 10
#define HTTP_QUERY_LAST_MODIFIED 11
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_CACHE_CONTROL 49
#define HTTP_QUERY_ETAG 54
#define HTTP_QUERY_CUSTOM 65535
#define HTTP_QUERY_FLAG_NUMBER 0x20000000
#define HTTP_ADDREQ_FLAG_ADD_IF_NEW 0x10000000
#define HTTP_ADDREQ_FLAG_ADD 0x20000000
#define HTTP_ADDREQ_FLAG_REPLACE 0x80000000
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

// flags:
// - INTERNET_FLAG_SECURE: HTTPS. The server's certificate chain must lead to a trusted
//   authority and name the host; there is no way to turn either check off. The trusted
//   authorities are the system's (libcurl's default CA bundle), or, when VOTESCAPE_CA_FILE names
//   a PEM file, those of that file instead (tests use it for a CA of their own). Failures:
//   ERROR_INTERNET_INVALID_CA, ERROR_INTERNET_SEC_CERT_CN_INVALID,
//   ERROR_INTERNET_SEC_CERT_DATE_INVALID, ERROR_INTERNET_SECURITY_CHANNEL_ERROR.
// - INTERNET_FLAG_RELOAD, INTERNET_FLAG_NO_CACHE_WRITE: there is no cache here, so every request
//   goes to the server and nothing is kept, as these ask of WinINet's cache.
// - INTERNET_FLAG_NO_AUTO_REDIRECT: redirects are not followed. Otherwise at most five are
//   followed: from HTTP to HTTP, from HTTP to HTTPS only with
//   INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, from HTTPS to HTTPS; from HTTPS to HTTP never
//   (ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR; INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP is not
//   supported).
HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context);

// Adds request headers before the request is sent: one or more "Name: value" lines separated by
// CR LF (length -1: up to the NUL). Modifiers: HTTP_ADDREQ_FLAG_REPLACE replaces a header of
// that name (an empty value removes it), and with HTTP_ADDREQ_FLAG_ADD adds it when there is
// none; HTTP_ADDREQ_FLAG_ADD_IF_NEW adds it only when there is none
// (ERROR_HTTP_HEADER_ALREADY_EXISTS otherwise); without either of those it is added.
// ERROR_HTTP_INVALID_HEADER for a line without a name and a colon. Headers added after the
// send are kept for a send again, which this stand-in does not make.
BOOL HttpAddRequestHeadersA(HINTERNET request, LPCSTR headers, DWORD headersLength, DWORD modifiers);

// Connects, sends the request and waits for the response headers. FALSE with the last error
// (ERROR_INTERNET_CANNOT_CONNECT, ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_NAME_NOT_RESOLVED,
// ERROR_HTTP_INVALID_SERVER_RESPONSE, ERROR_HTTP_REDIRECT_FAILED,
// ERROR_INTERNET_OPERATION_CANCELLED) on failure; also
// for a null request handle (ERROR_INVALID_HANDLE).
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);

// After HttpSendRequestA, of the final response (the responses that redirect are not seen):
// - with HTTP_QUERY_FLAG_NUMBER, its status code (HTTP_QUERY_STATUS_CODE) or its Content-Length
//   (HTTP_QUERY_CONTENT_LENGTH) as a DWORD; ERROR_INVALID_PARAMETER for another query with it
//   or a buffer that is not a DWORD;
// - without it, as text: HTTP_QUERY_STATUS_CODE, HTTP_QUERY_CONTENT_LENGTH, HTTP_QUERY_DATE,
//   HTTP_QUERY_EXPIRES, HTTP_QUERY_LAST_MODIFIED, HTTP_QUERY_CACHE_CONTROL, HTTP_QUERY_ETAG, or
//   HTTP_QUERY_CUSTOM with the header's name in the buffer. The value is copied with its NUL
//   and *bufferLength set to its length without it; a buffer too small (or none) gives
//   ERROR_INSUFFICIENT_BUFFER with *bufferLength the bytes needed, NUL included. Names are not
//   case-sensitive. index, when given, picks the occurrence of a header sent more than once
//   (0 first) and is set to the next one.
// FALSE with ERROR_HTTP_HEADER_NOT_FOUND when the response has no such header (or occurrence),
// and with ERROR_INVALID_PARAMETER for any other query.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);

// Only INTERNET_OPTION_SECURITY_FLAGS of a request handle, as a DWORD: SECURITY_FLAG_SECURE
// once the request stands on an HTTPS connection whose certificate and name were verified,
// else 0. No SECURITY_FLAG_IGNORE_* is ever set, as no check can be turned off. FALSE with
// ERROR_INVALID_PARAMETER for any other option or a buffer that is not a DWORD.
BOOL InternetQueryOptionA(HINTERNET request, DWORD option, LPVOID buffer, LPDWORD bufferLength);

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
