// Basic Windows types, constants and result codes, as the system code spells them.
// Sizes follow the Windows ABI where the system depends on them (DWORD and LONG are
// 32 bits, WCHAR is a 16-bit UTF-16 unit, handles and message parameters are pointer-sized).
#pragma once

#include <cstddef>
#include <cstdint>

// Supplies the vocabulary the other platform headers build their declarations from: fixed-width
// integers, handle types, packing macros, result codes and two geometry structs. Widths are
// spelled with the <cstdint> types because a plain long is 64 bits on common 64-bit POSIX systems.
// Failures travel in two forms, a plain error number read through GetLastError or a signed
// HRESULT, and HRESULT_FROM_WIN32 turns the first into the second.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
// An int rather than bool, so any non-zero value counts as true; test it against zero, not for
// equality with TRUE.
typedef int BOOL;
typedef char CHAR;
// char16_t, not wchar_t, which is 32 bits on most POSIX systems: L"" literals and the wcs*
// functions don't fit these strings.
typedef char16_t WCHAR;
typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef DWORD* LPDWORD;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;
typedef int32_t HRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A wide string literal, as TEXT makes one in a build with UNICODE defined.
#define TEXT(quote) u##quote

#define CALLBACK
#define WINAPI
#define APIENTRY

// Opaque handle types. Each is a distinct pointer type so that mixing them is a compile error.
#define VS_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
// Being void*, this accepts each of the typed handles below without a cast, but converting back
// needs one.
typedef void* HANDLE;
VS_DECLARE_HANDLE(HWND);
VS_DECLARE_HANDLE(HINSTANCE);
VS_DECLARE_HANDLE(HCURSOR);
VS_DECLARE_HANDLE(HICON);
VS_DECLARE_HANDLE(HBRUSH);
VS_DECLARE_HANDLE(HMENU);
VS_DECLARE_HANDLE(HDC);
VS_DECLARE_HANDLE(HMONITOR);
typedef HINSTANCE HMODULE;
#undef VS_DECLARE_HANDLE

// All bits set, not null. CreateFileW fails with this value while CreateThread fails with null, so
// the check must match the call.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Both halves come out unsigned. For 0xFFF6000A, LOWORD is 10 and HIWORD is 65526; a signed
// coordinate needs a cast to short, which makes the latter -10.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKEINTRESOURCEW(i) ((LPCWSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCEA(i) ((LPCSTR)(ULONG_PTR)((WORD)(i)))
// True when nothing is set above the low 16 bits, as in MAKEINTRESOURCEW(2003). Such a pointer
// carries a number and must not be dereferenced; null passes this test too.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// Result codes.
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
// Only the sign decides, so S_FALSE is a success as well; comparing with S_OK is a stricter test.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define FACILITY_WIN32 7
// Zero and values already negative as an HRESULT pass through, so converting twice is harmless.
// Otherwise the low 16 bits are kept under facility 7 with the sign bit set:
// ERROR_INVALID_PARAMETER, 87 or 0x57, becomes 0x80070057, equal to E_INVALIDARG.
inline HRESULT HRESULT_FROM_WIN32(unsigned long code)
{
    return (HRESULT)code <= 0 ? (HRESULT)code
                              : (HRESULT)((code & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

// System error codes the system tests for (GetLastError).
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_INVALID_MONITOR_HANDLE 1461L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_INTERNET_SEC_CERT_DATE_INVALID 12037L
#define ERROR_INTERNET_SEC_CERT_CN_INVALID 12038L
#define ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR 12039L
#define ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR 12040L
#define ERROR_INTERNET_INVALID_CA 12045L
#define ERROR_INTERNET_SEC_CERT_ERRORS 12055L
#define ERROR_INTERNET_SEC_CERT_NO_REV 12056L
#define ERROR_INTERNET_SEC_CERT_REV_FAILED 12057L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_INVALID_HEADER 12153L
#define ERROR_HTTP_HEADER_ALREADY_EXISTS 12155L
#define ERROR_HTTP_REDIRECT_FAILED 12156L
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157L
#define ERROR_INTERNET_SEC_INVALID_CERT 12169L
#define ERROR_INTERNET_SEC_CERT_REVOKED 12170L

typedef struct tagPOINT
{
    LONG x;
    LONG y;
} POINT, *LPPOINT;

// By Windows convention right and bottom lie just outside the rectangle, so the width is right -
// left with no 1 added.
typedef struct tagRECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
