// UTF-16 <-> UTF-8 conversion behind WideCharToMultiByte and MultiByteToWideChar. Every code
// page the system names (CP_ACP, CP_THREAD_ACP, CP_UTF8) is UTF-8 here. Ill-formed input is
// never an error: an unpaired surrogate or an invalid UTF-8 sequence becomes U+FFFD, as the
// namesakes do without MB_ERR_INVALID_CHARS; with it, ill-formed UTF-8 fails with
// ERROR_NO_UNICODE_TRANSLATION.
#include "platform/win_kernel.h"

#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif

namespace
{

const char32_t kReplacement = 0xFFFD;

bool IsKnownCodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

// Reads one code point from UTF-16 at text[i], advancing i.
char32_t NextFromUtf16(const WCHAR* text, int length, int& i)
{
    char32_t unit = text[i++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
    return kReplacement;
}

int EncodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80)
    {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// Reads one code point from UTF-8 at text[i], advancing i. An ill-formed sequence yields
// U+FFFD, clears valid, and consumes its maximal well-formed prefix (at least one byte), so
// decoding resumes at the first byte that broke it.
char32_t NextFromUtf8(const unsigned char* text, int length, int& i, bool& valid)
{
    unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;

    int extra;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        extra = 1;
        cp = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        extra = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        extra = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    }
    else
    {
        valid = false;
        return kReplacement;
    }

    for (int k = 0; k < extra; ++k)
    {
        unsigned char lo = k == 0 ? low : 0x80;
        unsigned char hi = k == 0 ? high : 0xBF;
        if (i >= length || text[i] < lo || text[i] > hi)
        {
            valid = false;
            return kReplacement;
        }
        unsigned char next = text[i];
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    return cp;
}

int Utf16Length(const WCHAR* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

int Utf8Length(const char* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR narrow,
                        int narrowSize, LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    if (!IsKnownCodePage(codePage) || flags != 0 || defaultChar || usedDefaultChar || !wide ||
        wideLength == 0 || wideLength < -1 || narrowSize < 0 || (narrowSize > 0 && !narrow))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // -1 converts the terminator as well.
    int length = wideLength == -1 ? Utf16Length(wide) + 1 : wideLength;

    int written = 0;
    char bytes[4];
    for (int i = 0; i < length;)
    {
        int n = EncodeUtf8(NextFromUtf16(wide, length, i), bytes);
        if (narrowSize > 0)
        {
            if (written + n > narrowSize)
            {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            for (int k = 0; k < n; ++k)
                narrow[written + k] = bytes[k];
        }
        written += n;
    }
    return written;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR narrow, int narrowLength, LPWSTR wide,
                        int wideSize)
{
    if (!IsKnownCodePage(codePage) || (flags & ~DWORD(MB_ERR_INVALID_CHARS)) != 0 || !narrow || narrowLength == 0 ||
        narrowLength < -1 ||
        wideSize < 0 || (wideSize > 0 && !wide))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int length = narrowLength == -1 ? Utf8Length(narrow) + 1 : narrowLength;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(narrow);

    int written = 0;
    for (int i = 0; i < length;)
    {
        bool valid = true;
        char32_t cp = NextFromUtf8(bytes, length, i, valid);
        if (!valid && (flags & MB_ERR_INVALID_CHARS))
        {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        WCHAR units[2];
        int n = 1;
        if (cp >= 0x10000)
        {
            units[0] = WCHAR(0xD800 + ((cp - 0x10000) >> 10));
            units[1] = WCHAR(0xDC00 + ((cp - 0x10000) & 0x3FF));
            n = 2;
        }
        else
        {
            units[0] = WCHAR(cp);
        }
        if (wideSize > 0)
        {
            if (written + n > wideSize)
            {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            for (int k = 0; k < n; ++k)
                wide[written + k] = units[k];
        }
        written += n;
    }
    return written;
}
