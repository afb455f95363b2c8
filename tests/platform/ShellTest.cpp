// ShellExecuteA: xdg-open gets the address as its one argument, no shell sees it, and the
// child is reaped. A stand-in xdg-open on PATH records what it was given.
#include "tests/support/Wait.h"
#include "platform/win32.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

std::string Read(const fs::path& path)
{
    return support::ReadFile(path);
}

// Children of this process that have ended but were not reaped.
int Zombies()
{
    // Children are listed per thread under /proc/self/task, so every task is walked; looking at
    // one thread alone would miss a child started from another.
    int zombies = 0;
    for (auto& task : fs::directory_iterator("/proc/self/task"))
    {
        std::istringstream children(Read(task.path() / "children"));
        for (std::string pid; children >> pid;)
        {
            std::string stat = Read("/proc/" + pid + "/stat");
            // The program name stands in parentheses and may itself hold spaces or brackets, so
            // the search runs from the right. In "12 (sh) Z 1" the last bracket is at index 6 and
            // the state letter at 6 + 2 = 8.
            size_t close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
                ++zombies;
        }
    }
    return zombies;
}

class Shell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        m_folder = m_temp.Path();
        m_record = m_folder / "arguments";
        std::ofstream script(m_folder / "xdg-open");
        // The script writes to a .part file and renames it, so the record appears under its final
        // name only when complete. The test waits for mere existence and would otherwise read half
        // a line.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " << m_record.string() << ".part\n"
               << "mv " << m_record.string() << ".part " << m_record.string() << "\n";
        // Closing flushes the script and gives up the write handle; Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        chmod((m_folder / "xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
    }
    void TearDown() override
    {
        setenv("PATH", m_path.c_str(), 1);
    }

    support::CTempFolder m_temp{"shell"};
    fs::path m_folder, m_record;
    std::string m_path;
};

TEST_F(Shell, OpensTheAddressAsOneLiteralArgumentAndReapsTheChild)
{
    setenv("PATH", (m_folder.string() + ":" + m_path).c_str(), 1);
    // The space, &, $( ) and ; would each split or run something if a shell parsed the address.
    const char* address = "https://example.invalid/a b?x=1&y=$(touch /tmp/votescape-shell-pwned);z";
    HINSTANCE result = ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<intptr_t>(result), 32);

    support::WaitUntil([&] { return fs::exists(m_record); }, 10s, 5ms);
    // Every argument gets its own bracketed line, so an address split at its space would show up
    // as two lines.
    EXPECT_EQ(Read(m_record), std::string("[") + address + "]\n");
    EXPECT_FALSE(fs::exists("/tmp/votescape-shell-pwned"));
    // The child may end later than its record appears, so reaping is given time before the count
    // is checked.
    support::WaitUntil([&] { return Zombies() == 0; }, 10s, 5ms);
    EXPECT_EQ(Zombies(), 0);
}

TEST_F(Shell, FailsAtOrBelow32WithoutXdgOpenOrForWhatItDoesNotSupport)
{
    setenv("PATH", m_folder.c_str(), 1);
    fs::remove(m_folder / "xdg-open");
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://x", nullptr, nullptr, 1)), 32);
    setenv("PATH", (m_folder.string() + ":" + m_path).c_str(), 1);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", "https://x", nullptr, nullptr, 1)), 32);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "", nullptr, nullptr, 1)), 32);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "https://x", "-v", nullptr, 1)), 32);
}

} // namespace
