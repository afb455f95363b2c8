// The layers hold: read from the includes of the source tree, as a newcomer draws the
// structure. The system's folders include only their own layer and the ones below it, and
// the platform only through its API headers; the engine stays above the support library;
// inside the platform on POSIX every include runs downward and Xlib, Xft and fontconfig stay
// in the X11 backend; the framework's shared logic includes no system header, and the
// system's folders none of the operating system's (<windows.h>, <unistd.h>, <X11/...>).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct SInclude
{
    std::string file; // relative to the source tree
    int line;
    std::string target; // what the include names
    bool quoted;        // "..." rather than <...>
};

std::vector<SInclude> IncludesBelow(const std::string& folder)
{
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<SInclude> found;
    const fs::path root(VOTESCAPE_SOURCE_DIR);
    for (const auto& entry : fs::recursive_directory_iterator(root / folder))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string text; std::getline(in, text);)
        {
            ++number;
            std::smatch match;
            if (std::regex_search(text, match, include))
                found.push_back({fs::relative(entry.path(), root).generic_string(), number, match[2], match[1] == "\""});
        }
    }
    return found;
}

std::string FirstPart(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

std::string Where(const SInclude& include)
{
    return include.file + ":" + std::to_string(include.line) + " includes " + include.target;
}

// The system's layers, lowest first.
const std::vector<std::string> kLayers = {"platform", "simple", "data", "scene", "host"};

int LayerOf(const std::string& folder)
{
    auto at = std::find(kLayers.begin(), kLayers.end(), folder);
    return at == kLayers.end() ? -1 : int(at - kLayers.begin());
}

TEST(Layers, TheSystemIncludesOnlyItsOwnLayerAndThoseBelowAndThePlatformByItsApi)
{
    for (const char* layer : {"simple", "data", "scene", "host"})
    {
        for (const SInclude& include : IncludesBelow(layer))
        {
            if (!include.quoted)
                continue;
            const std::string folder = FirstPart(include.target);
            if (folder == "votescape" || folder == "resources")
                continue; // the generated version header; the dialog template's identifiers
            const int target = LayerOf(folder);
            EXPECT_NE(target, -1) << Where(include);
            EXPECT_LE(target, LayerOf(layer)) << "against the layers: " << Where(include);
            if (folder == "platform")
            {
                EXPECT_EQ(include.target.find('/', 9), std::string::npos)
                    << "the platform's insides: " << Where(include);
            }
        }
    }
}

// The system's folders reach the operating system only through the platform's API header: a
// system header of Windows, the C run-time's POSIX-like ones, POSIX's or X11's in them would
// build on one platform only.
TEST(Layers, TheSystemIncludesNoPlatformHeader)
{
    static const std::regex platformHeader(
        R"(^(windows|winbase|winuser|wininet|shlobj|shellapi|commctrl|scrnsave|io|direct|process|unistd|fcntl|dlfcn|pthread|signal|poll|X11/.*|Xft/.*|fontconfig/.*|sys/.*)\.h$)",
        std::regex::icase);
    for (const char* layer : {"simple", "data", "scene", "host"})
        for (const SInclude& include : IncludesBelow(layer))
            EXPECT_FALSE(!include.quoted && std::regex_match(include.target, platformHeader))
                << "a platform header: " << Where(include);
}

TEST(Layers, TheEngineStaysAboveTheSupportLibraryAndThePlatform)
{
    for (const char* layer : {"platform", "simple", "data"})
        for (const SInclude& include : IncludesBelow(layer))
            EXPECT_NE(include.target.rfind("Ogre", 0), 0u) << Where(include);
}

// The POSIX platform's parts, lowest first; the API headers at its top are below them all.
int PlatformPartOf(const std::string& path)
{
    static const std::map<std::string, int> kParts = {
        {"kernel", 0}, {"inet", 1}, {"registry", 1}, {"shell", 1}, {"x11", 1},
        {"user", 2},   {"dialog", 3}, {"screensaver", 4}};
    const std::string rest = path.substr(path.find('/') + 1);
    if (rest.find('/') == std::string::npos)
        return -1;
    auto at = kParts.find(FirstPart(rest));
    return at == kParts.end() ? 99 : at->second;
}

TEST(Layers, InsideThePlatformEveryIncludeRunsDownward)
{
    for (const SInclude& include : IncludesBelow("platform"))
    {
        if (!include.quoted || include.file.find("/windows/") != std::string::npos ||
            include.file.rfind("platform/windows", 0) == 0)
            continue; // the Windows side includes the SDK's header and our extensions alone
        if (include.target == "votescape/version.h")
            continue;
        if (PlatformPartOf(include.file) == -1 && include.target.rfind("platform/windows/", 0) == 0)
            continue; // the API header picks the Windows side for that build
        EXPECT_EQ(FirstPart(include.target), "platform") << Where(include);
        EXPECT_LE(PlatformPartOf(include.target), PlatformPartOf(include.file))
            << "against the platform's parts: " << Where(include);
    }
}

TEST(Layers, XlibXftAndFontconfigStayInTheX11Backend)
{
    for (const char* folder : {"platform", "simple", "data", "scene", "host"})
    {
        for (const SInclude& include : IncludesBelow(folder))
        {
            const std::string library = FirstPart(include.target);
            if (library == "X11" || library == "Xft" || library == "fontconfig")
            {
                EXPECT_EQ(include.file.rfind("platform/x11/", 0), 0u) << Where(include);
            }
        }
    }
}

TEST(Layers, TheFrameworksSharedLogicIncludesNoSystemHeader)
{
    for (const SInclude& include : IncludesBelow("platform/screensaver"))
    {
        const std::string rest = include.file.substr(std::string("platform/screensaver/").size());
        if (rest.find('/') != std::string::npos)
            continue; // posix/ and windows/: what differs
        if (include.quoted)
        {
            EXPECT_EQ(include.target.rfind("platform/screensaver/", 0), 0u) << Where(include);
        }
        else
        {
            EXPECT_EQ(include.target.find_first_of("./"), std::string::npos)
                << "not the standard library's: " << Where(include);
        }
    }
}

// The poll document's format lies under the loader: it reads documents wherever they come from
// (the feed program links it alone), so nothing of the data folder above it is named there.
TEST(Layers, ThePollDocumentsFormatIncludesNothingOfTheLoader)
{
    for (const SInclude& include : IncludesBelow("data/format"))
    {
        if (include.quoted && include.target.rfind("data/", 0) == 0)
        {
            EXPECT_EQ(include.target.rfind("data/format/", 0), 0u) << Where(include);
        }
    }
}

} // namespace
