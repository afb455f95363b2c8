// The platform pieces under the support library: UTF-16 <-> UTF-8 conversion and the error
// codes of GetFileAttributesW and CreateDirectoryW.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// Both conversions report this code, and return 0, when the output does not fit.
const DWORD kInsufficientBuffer = 122;

// Asks for the size first, then converts into exactly that much. The explicit length keeps the
// terminator out of the result. An empty input measures as 0 and skips the second call.
std::string ToUtf8(const std::u16string& wide)
{
    int size = WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    if (size > 0)
    {
        EXPECT_EQ(WideCharToMultiByte(CP_THREAD_ACP, 0, wide.data(), int(wide.size()), &out[0], size, nullptr, nullptr),
                  size);
    }
    return out;
}

// The way back, measured and filled in the same two steps. It names UTF-8 outright where ToUtf8
// uses the thread's code page, so the round trips also show that this page converts as UTF-8.
std::u16string ToUtf16(const std::string& narrow)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, narrow.data(), int(narrow.size()), nullptr, 0);
    std::u16string out(size_t(size), u'\0');
    if (size > 0)
    {
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, narrow.data(), int(narrow.size()), &out[0], size), size);
    }
    return out;
}

TEST(TextConversion, WideToNarrowAndBack)
{
    const std::u16string replacement = u"\uFFFD";
    struct Case
    {
        std::u16string wide;
        std::string narrow;
        // Differs from wide only for unpaired surrogates, which are lost on the way out.
        std::u16string back; // what the narrow form reads back as
    } cases[] = {
        {u"Texas", "Texas", u"Texas"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"},
        {u"\u20ac", "\xe2\x82\xac", u"\u20ac"},
        {u"\U0001F5FD", "\xf0\x9f\x97\xbd", u"\U0001F5FD"}, // a surrogate pair
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xef\xbf\xbdx", replacement + u"x"}, // unpaired high
        {std::u16string(1, char16_t(0xDC00)), "\xef\xbf\xbd", replacement},             // unpaired low
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToUtf8(c.wide), c.narrow);
        EXPECT_EQ(ToUtf16(c.narrow), c.back);
    }
}

// A sequence cut short counts as one error, so e2 82 gives one replacement. A byte that cannot
// follow the one before it is an error of its own: a0 is not allowed after ed, so ed a0 80 gives
// three.
TEST(TextConversion, NarrowToWideReplacesEachBrokenSequence)
{
    struct Case
    {
        std::string narrow;
        std::u16string wide;
    } cases[] = {
        {"\xc0\x80", u"\uFFFD\uFFFD"},             // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},   // an encoded surrogate
        {"\xe2\x82x", u"\uFFFDx"},                 // cut short, then resumes
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xff", u"\uFFFD"},
        {"a\x80" "b", u"a\uFFFDb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf16(c.narrow), c.wide);
}

TEST(TextConversion, TerminatorSizesAndErrors)
{
    // -1 converts the terminator too, and a size of 0 asks for the size.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab\u00e9", -1, nullptr, 0, nullptr, nullptr), 5);
    // The filler shows that the terminator checked below was written by the conversion.
    char narrow[8] = "xxxxxxx";
    // Two letters, two bytes for the accented one and the terminator make 5.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab\u00e9", -1, narrow, sizeof narrow, nullptr, nullptr), 5);
    EXPECT_STREQ(narrow, "ab\xc3\xa9");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);

    SetLastError(0);
    // With its terminator the text needs 4 bytes and only 3 are offered; the result is 0, not the
    // number that would have fitted.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), kInsufficientBuffer);
    WCHAR wide[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xf0\x9f\x97\xbd", 4, wide, 1), 0); // a pair needs 2
    EXPECT_EQ(GetLastError(), kInsufficientBuffer);

    // Of the lengths below 1, only -1 has a meaning; 0 is an error rather than an empty
    // conversion.
    for (int length : {0, -2})
    {
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", length, narrow, 8, nullptr, nullptr), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, narrow, 8, nullptr, nullptr), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 2), 0); // only UTF-8 here
}

TEST(FileCalls, AttributesAndErrorCodes)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/simple-files-XXXXXX";
    // Everything below builds on this folder, so the test stops here if it cannot be made.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    // Widening character by character is enough because the path is plain ASCII.
    std::u16string wroot(root.begin(), root.end());
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is queried.
    std::ofstream(root + "/file") << "x";

    EXPECT_EQ(GetFileAttributesW(wroot.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    // A backslash separates folders just as a slash does.
    EXPECT_EQ(GetFileAttributesW((wroot + u"\\file").c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));

    struct Case
    {
        std::u16string path;
        // Depends on the parent: a missing name in an existing folder is a missing file, while a
        // parent that is absent or is itself a file makes the path wrong.
        DWORD error;
    } missing[] = {
        {wroot + u"/none", ERROR_FILE_NOT_FOUND},
        {wroot + u"/none/deeper", ERROR_PATH_NOT_FOUND},
        {wroot + u"/file/under", ERROR_PATH_NOT_FOUND},
        {u"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : missing)
    {
        // Clears the code left by the previous case, so the one checked belongs to this call.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.path.begin(), c.path.end());
    }

    EXPECT_TRUE(CreateDirectoryW((wroot + u"\\made").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesW((wroot + u"/made").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    // An existing name is refused whether it is a folder or a file, and missing parents are not
    // created along the way.
    Case refused[] = {
        {wroot + u"/made", ERROR_ALREADY_EXISTS},
        {wroot + u"/file", ERROR_ALREADY_EXISTS},
        {wroot + u"/none/deeper", ERROR_PATH_NOT_FOUND},
        {wroot + u"/file/under", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : refused)
    {
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryW(c.path.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.path.begin(), c.path.end());
    }
    // Not allowed, even for root: a new folder at the top of sysfs.
    DWORD sys = GetFileAttributesW(u"/sys");
    // Skipped where there is no such folder, since the call would then fail with a different code.
    if (sys != INVALID_FILE_ATTRIBUTES && (sys & FILE_ATTRIBUTE_DIRECTORY))
    {
        EXPECT_FALSE(CreateDirectoryW(u"/sys/simple-test", nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    // The checks since the folder was made are all EXPECTs, so a failed one still reaches this
    // cleanup.
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

} // namespace
