// Path operations, folder creation and the application-data folder, on a temporary folder.
#include "simple/SString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace Simple;

std::u16string Text(const WCHAR* p)
{
    return p ? std::u16string(p) : std::u16string();
}

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end()); // the tests use ASCII paths
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST(Path, Separators)
{
    EXPECT_TRUE(IsPathSeparator(u'/'));
    EXPECT_TRUE(IsPathSeparator(u'\\'));
    EXPECT_FALSE(IsPathSeparator(u':'));

    struct Case
    {
        const char16_t* path;
        const char16_t* result;
    } cases[] = {{u"a/", u"a"}, {u"a\\\\", u"a\\"}, {u"a", u"a"}, {u"", u""}, {u"/", u""}};
    for (const Case& c : cases)
    {
        std::u16string path = c.path;
        RemoveTrailingSeparator(&path[0]);
        EXPECT_EQ(Text(path.c_str()), c.result);
    }
    RemoveTrailingSeparator(nullptr);
}

TEST(Path, RemoveLastComponentCutsToTheParentAndRootsAreTheirOwnParent)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* parent;
        int cut;
    } cases[] = {
        {u"C:\\a\\b", u"C:\\a", 4},
        {u"C:\\a", u"C:\\", 2},
        {u"C:\\", u"C:\\", 2},
        {u"abc", u"", 0},
        {u"\\\\server\\share", u"\\\\server", 8},
        {u"/home/u/x", u"/home/u", 7},
        {u"a/b\\c", u"a/b", 3},
        {u"dir/", u"dir", 3},
        // On this platform the leading separator is the root.
        {u"/x", u"/", 0},
        {u"/", u"/", 0},
        {u"\\x", u"\\", 0},
    };
    for (const Case& c : cases)
    {
        std::u16string path = c.path;
        path.push_back(0); // room for a root's separator and terminator
        WCHAR* cut = RemoveLastComponent(&path[0]);
        EXPECT_EQ(Text(path.c_str()), c.parent) << std::string(path.begin(), path.end());
        EXPECT_EQ(cut - path.c_str(), c.cut);
    }
    EXPECT_EQ(RemoveLastComponent(nullptr), nullptr);
}

TEST(Path, JoinPathRemovesAtMostOneSeparatorOnEachSide)
{
    struct Case
    {
        const char16_t* base;
        const char16_t* relative;
        const char16_t* joined;
    } cases[] = {
        {u"C:\\Data\\", u"\\Logs\\app.log", u"C:\\Data/Logs\\app.log"},
        {u"C:\\Data", u"Logs", u"C:\\Data/Logs"},
        {u"C:\\Data\\\\", u"//x", u"C:\\Data\\//x"},
        {u"", u"Logs", u"Logs"},
        {nullptr, u"Logs", u"Logs"},
        {u"C:\\Data\\", u"", u"C:\\Data\\"},
        {u"C:\\Data\\", nullptr, u"C:\\Data\\"},
        {u"", u"", u""},
        {u"/home/u/.local/share", u"Quillmere\\Votescape", u"/home/u/.local/share/Quillmere\\Votescape"},
        {u"/", u"etc", u"/etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(JoinPath(c.base, c.relative)), c.joined)
            << (c.base ? std::string(c.base, c.base + std::u16string(c.base).size()) : "(null)");
}

class FolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/simple-path-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + m_root + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string m_root;
};

TEST_F(FolderTest, CreateDirectoryTreeCreatesOutermostFirstAndReportsFailures)
{
    // Existing folder: nothing to do.
    EXPECT_EQ(CreateDirectoryTree(Wide(m_root).c_str()), S_OK);

    // Nested, with both separators: every missing level is created.
    std::u16string nested = Wide(m_root) + u"/a\\b/c";
    EXPECT_EQ(CreateDirectoryTree(nested.c_str()), S_OK);
    EXPECT_TRUE(IsDirectory(m_root + "/a/b/c"));

    // A trailing separator names the same folder.
    EXPECT_EQ(CreateDirectoryTree((Wide(m_root) + u"/d/e/").c_str()), S_OK);
    EXPECT_TRUE(IsDirectory(m_root + "/d/e"));

    // A file where a folder should be.
    std::ofstream(m_root + "/file") << "x";
    EXPECT_EQ(CreateDirectoryTree((Wide(m_root) + u"/file").c_str()), HRESULT(0x800700B7));
    EXPECT_EQ(CreateDirectoryTree((Wide(m_root) + u"/file/sub").c_str()), HRESULT(0x800700B7));

    // A single name runs out of parents; so does a drive root that does not exist here,
    // which is its own parent.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(m_root.c_str()), 0);
    EXPECT_EQ(CreateDirectoryTree(u"single"), HRESULT(0x80070003));
    EXPECT_EQ(CreateDirectoryTree(u"Q:\\a\\b"), HRESULT(0x80070003));
    EXPECT_EQ(CreateDirectoryTree(u""), HRESULT(0x80070003));
    EXPECT_FALSE(Exists(m_root + "/single"));
    EXPECT_FALSE(Exists(m_root + "/Q:"));
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(FolderTest, CreateDirectoryTreeReportsADeniedFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    ASSERT_EQ(chmod(m_root.c_str(), 0500), 0);
    EXPECT_EQ(CreateDirectoryTree((Wide(m_root) + u"/x/y").c_str()), HRESULT(0x80070005));
    ASSERT_EQ(chmod(m_root.c_str(), 0700), 0);
}

// Points XDG_DATA_HOME at the temporary folder for one test.
class SpecialFolderTest : public FolderTest
{
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadOld)
            setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        FolderTest::TearDown();
    }

    bool m_hadOld = false;
    std::string m_old;
};

TEST_F(SpecialFolderTest, GivesTheFolderOrAPathUnderItAndCreatesOnRequest)
{
    SWString out(u"previous");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA, nullptr, false, out), S_OK);
    EXPECT_EQ(Text(out), Wide(m_root));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA, u"", false, out), S_OK);
    EXPECT_EQ(Text(out), Wide(m_root));

    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA, u"Quillmere\\Votescape\\Votescape.log", false, out), S_OK);
    EXPECT_EQ(Text(out), Wide(m_root) + u"/Quillmere\\Votescape\\Votescape.log");
    EXPECT_FALSE(Exists(m_root + "/Quillmere"));

    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA, u"X\\Y", true, out), S_OK);
    EXPECT_TRUE(IsDirectory(m_root + "/X/Y"));
}

TEST_F(SpecialFolderTest, FollowsTheXdgRulesForTheDataFolder)
{
    SWString out;
    setenv("XDG_DATA_HOME", (m_root + "/").c_str(), 1); // a trailing slash is not doubled
    GetSpecialFolderPath(CSIDL_APPDATA, u"v", false, out);
    EXPECT_EQ(Text(out), Wide(m_root) + u"/v");

    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", m_root.c_str(), 1);
    for (const char* unusable : {"", "relative/path"})
    {
        setenv("XDG_DATA_HOME", unusable, 1);
        GetSpecialFolderPath(CSIDL_APPDATA, nullptr, false, out);
        EXPECT_EQ(Text(out), Wide(m_root) + u"/.local/share") << unusable;
    }
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");

    // A folder that cannot be used is a failure with an empty path, never a path relative to
    // the working folder, and nothing is created there.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(m_root.c_str()), 0);
    const struct
    {
        const char* what;
        std::string dataHome;
        int folder;
        HRESULT result;
    } failures[] = {
        {"a path of 300 characters", m_root + "/" + std::string(300, 'l'), CSIDL_APPDATA, HRESULT(0x800700CE)},
        {"a path of 259 characters fits", m_root + "/" + std::string(258 - m_root.size(), 'l'), CSIDL_APPDATA, S_OK},
        {"a path of 260 characters", m_root + "/" + std::string(259 - m_root.size(), 'l'), CSIDL_APPDATA,
         HRESULT(0x800700CE)},
        {"not valid UTF-8 (Latin-1)", m_root + "/caf\xe9", CSIDL_APPDATA, HRESULT(0x80070459)},
        {"not valid UTF-8 (a lone continuation byte)", m_root + "/\x80x", CSIDL_APPDATA, HRESULT(0x80070459)},
        {"an unknown folder", m_root, 0x7777, E_INVALIDARG},
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE(c.what);
        setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
        SWString made(u"previous");
        EXPECT_EQ(GetSpecialFolderPath(c.folder, u"made", true, made), c.result);
        if (FAILED(c.result))
        {
            EXPECT_EQ(Text(made), u"");
            EXPECT_FALSE(Exists(m_root + "/made"));
        }
    }
    ASSERT_EQ(chdir(cwd), 0);

    // UTF-8 beyond ASCII round-trips.
    setenv("XDG_DATA_HOME", (m_root + "/caf\xc3\xa9").c_str(), 1);
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA, nullptr, false, out), S_OK);
    EXPECT_EQ(Text(out), Wide(m_root) + u"/caf\u00e9");
}

} // namespace
