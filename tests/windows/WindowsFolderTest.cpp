// The Windows folder scripts/windows.sh makes, as a user downloads it: the saver with every
// library it loads, the media, the licences and texts in Notepad's line ends, and modules
// stripped with their symbols beside the zip.
#include "WineHarness.h"

#include "tests/support/Process.h"

#include <filesystem>

using namespace std::chrono_literals;

namespace support
{
namespace
{

// The folder a Windows user gets: the saver with every DLL it loads, the media, the README,
// the example of its registry settings and the licences of what it holds; its texts in
// Notepad's line ends.
TEST(WindowsFolder, HoldsTheSaverItsLibrariesMediaAndLicences)
{
    for (const char* file : {"votescape.scr", "OgreMain.dll", "OgreOverlay.dll", "RenderSystem_GL.dll",
                             "Codec_STBI.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
                             "README.txt", "Votescape-settings.reg", "media/config/plugins.cfg",
                             "media/data/Votescape.xml", "media/fonts/DejaVuSans-Bold.ttf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(WindowsFolder() + "/" + file)) << file;
    const struct
    {
        const char* file;
        const char* says;
    } licences[] = {
        {"OGRE.txt", "Permission is hereby granted"},
        {"FreeType.txt", "The FreeType Project LICENSE"},
        {"Expat.txt", "Permission is hereby granted"},
        {"MinGW-w64.txt", "mingw-w64"},
        {"GCC-runtime.txt", "libstdc++-6.dll and libgcc_s_seh-1.dll"},
        {"GCC-runtime.txt", "GCC RUNTIME LIBRARY EXCEPTION\r\n\r\nVersion 3.1"},
        {"GCC-runtime.txt", "GNU GENERAL PUBLIC LICENSE\r\n                       Version 3"},
        {"DejaVu-fonts.txt", "Bitstream Vera"},
        {"Votescape.txt", "Census"},
    };
    for (const auto& licence : licences)
    {
        std::string text = support::ReadFile(WindowsFolder() + "/Licenses/" + licence.file);
        EXPECT_NE(text.find(licence.says), std::string::npos) << licence.file << ": " << licence.says;
    }
    std::string readme = support::ReadFile(WindowsFolder() + "/README.txt");
    for (const char* says : {"Licenses", "GCC Runtime Library Exception", "Votescape-settings.reg",
                             "HKEY_CURRENT_USER\\Software\\Quillmere\\Votescape", "DataServer", "FrameInterval",
                             "ShowFrameRate"})
        EXPECT_NE(readme.find(says), std::string::npos) << "README.txt: " << says;

    // Every line of every text ends in CR LF.
    int texts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(WindowsFolder()))
    {
        std::string extension = entry.path().extension().string();
        if (extension != ".txt" && extension != ".reg")
            continue;
        ++texts;
        std::string text = support::ReadFile(entry.path().string());
        size_t bare = 0;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            bare += (at == 0 || text[at - 1] != '\r') ? 1 : 0;
        EXPECT_FALSE(text.empty()) << entry.path();
        EXPECT_EQ(bare, 0u) << entry.path() << ": lines ending in LF alone";
        EXPECT_EQ(text.back(), '\n') << entry.path();
    }
    EXPECT_GE(texts, 9);
}

// A small download: every module stripped, its debug information in the symbols archive
// beside the zip under the name its .gnu_debuglink gives, and the zip at most 7 MB.
TEST(WindowsFolder, ModulesAreStrippedWithTheirSymbolsBeside)
{
    std::string zip = VOTESCAPE_WINDOWS_BUILD "/Votescape-windows.zip";
    ASSERT_TRUE(std::filesystem::exists(zip));
    EXPECT_LE(std::filesystem::file_size(zip), 7000000u);
    std::string symbols =
        support::RunAndCapture("unzip -Z1 " + Quote(VOTESCAPE_WINDOWS_BUILD "/Votescape-windows-symbols.zip"));
    int modules = 0;
    for (const auto& entry : std::filesystem::directory_iterator(WindowsFolder()))
    {
        std::string name = entry.path().filename().string();
        std::string extension = entry.path().extension().string();
        if (extension != ".scr" && extension != ".dll")
            continue;
        ++modules;
        std::string sections = support::RunAndCapture("x86_64-w64-mingw32-objdump -h " + Quote(entry.path()));
        EXPECT_EQ(sections.find(".debug_"), std::string::npos) << name << " keeps debug information";
        EXPECT_NE(sections.find(".gnu_debuglink"), std::string::npos) << name;
        std::string link = support::RunAndCapture("x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink=/dev/stdout " +
                                                  Quote(entry.path()) + " /dev/null 2>/dev/null");
        EXPECT_EQ(link.rfind(name + ".debug", 0), 0u) << name << " links to " << link.c_str();
        EXPECT_NE(symbols.find("Votescape/" + name + ".debug\n"), std::string::npos) << name;
    }
    EXPECT_GE(modules, 8);
}

} // namespace
} // namespace support
