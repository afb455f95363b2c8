// The platform's two primitives, on Linux and under Wine alike: the atomic write (whole or
// not at all, never over a file unless asked, nothing of its own left behind, however many
// writers) and the UTF-8/UTF-16 pair.
#include "platform/win32.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

size_t FilesIn(const std::string& folder)
{
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

TEST(AtomicWrite, WholeOrNotAtAllAndOverAFileOnlyWhenAsked)
{
    support::CTempFolder temp{"atomic"};
    const std::string target = temp.File("target.txt");
    std::string why;

    EXPECT_TRUE(WriteFileAtomically(target.c_str(), "first", 5, 0, &why)) << why;
    EXPECT_FALSE(WriteFileAtomically(target.c_str(), "second", 6, 0, &why));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(support::ReadFile(target), "first");
    EXPECT_TRUE(WriteFileAtomically(target.c_str(), "third", 5, WRITE_REPLACE_EXISTING, &why)) << why;
    EXPECT_EQ(support::ReadFile(target), "third");

    const std::string nowhere = temp.File("missing/target.txt");
    EXPECT_FALSE(WriteFileAtomically(nowhere.c_str(), "x", 1, WRITE_REPLACE_EXISTING, &why));
    EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
    EXPECT_EQ(FilesIn(temp.Path()), 1u) << "a temporary file left behind";
}

// Savers side by side write the same files at the same time: each write lands whole, and
// no writer takes or removes another's temporary file.
TEST(AtomicWrite, WritersSideBySideEachLandWhole)
{
    support::CTempFolder temp{"atomic"};
    const std::string target = temp.File("shared.txt");
    std::vector<std::thread> writers;
    std::vector<int> failures(4, 0);
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            const std::string text(4096 + w, char('a' + w));
            for (int i = 0; i < 50; ++i)
                failures[w] += WriteFileAtomically(target.c_str(), text.data(), text.size(), WRITE_REPLACE_EXISTING,
                                                   nullptr) ? 0 : 1;
        });
    for (std::thread& writer : writers)
        writer.join();
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(failures[w], 0) << "writer " << w;
    const std::string last = support::ReadFile(target);
    ASSERT_GE(last.size(), 4096u);
    EXPECT_EQ(last, std::string(last.size(), last[0]));
    EXPECT_EQ(FilesIn(temp.Path()), 1u);
}

TEST(TextPair, Utf8AndUtf16BothWays)
{
    const WCHAR wide[] = {0x0141, 'u', 'k', 'a', 's', 'z', ' ', 0x738B, 0x82B3, ' ', 0xD83D, 0xDDF3, 0};
    const char narrow[] = "\xC5\x81ukasz \xE7\x8E\x8B\xE8\x8A\xB3 \xF0\x9F\x97\xB3";
    EXPECT_EQ(Utf8FromWide(wide), narrow);
    EXPECT_EQ(WideFromUtf8(narrow), std::basic_string<WCHAR>(wide));

    const WCHAR lone[] = {'a', 0xD800, 'b', 0};
    EXPECT_EQ(Utf8FromWide(lone), "a\xEF\xBF\xBD" "b"); // U+FFFD
    for (const char* broken : {"a\xFF", "\xC3", "\xE0\x80\x80", "\xED\xA0\x80"})
        EXPECT_TRUE(WideFromUtf8(broken).empty()) << "ill-formed UTF-8 names no file";
    EXPECT_TRUE(WideFromUtf8(nullptr).empty());
    EXPECT_TRUE(Utf8FromWide(nullptr).empty());
}

} // namespace
