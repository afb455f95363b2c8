// votescape-feed: turns the public poll tables into a poll document for Votescape. Reads the
// tables, applies the method (tools/feed/Method.h), checks the document with the saver's own
// reader and rules, publishes it with its JSON and history copy (all or nothing) and reports
// on standard output. Bad input, or data that would make a wrong document: a message on
// standard error, status 1, nothing written. Bad usage: status 2.
#include "tools/feed/Changes.h"
#include "tools/feed/Districts.h"
#include "tools/feed/JsonReport.h"
#include "tools/feed/Method.h"
#include "tools/feed/Names.h"
#include "tools/feed/Options.h"
#include "tools/feed/PollDocument.h"
#include "tools/feed/PollTable.h"
#include "tools/feed/Publish.h"
#include "tools/feed/Report.h"
#include "votescape/version.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ExecutableFolder()
{
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return std::string();
    std::string folder(executable, (size_t)length);
    return folder.erase(folder.find_last_of('/'));
}

// The media folder as the saver finds it: $VOTESCAPE_MEDIA_DIR, else beside the executable
// (the build tree), else ../share/votescape/media from its folder (installed).
std::string MediaFolder()
{
    if (const char* configured = std::getenv("VOTESCAPE_MEDIA_DIR"); configured && *configured)
        return configured;
    std::string folder = ExecutableFolder();
    for (const char* candidate : {"/media", "/../share/votescape/media"})
    {
        if (!folder.empty() && IsFolder(folder + candidate + "/data"))
            return folder + candidate;
    }
    return std::string();
}

// The feed's own data (the baseline's districts): feed/ beside the executable in the build
// tree, ../share/votescape/feed installed.
std::string FeedDataFolder()
{
    std::string folder = ExecutableFolder();
    for (const char* candidate : {"/feed", "/../share/votescape/feed"})
    {
        if (!folder.empty() && IsFolder(folder + candidate))
            return folder + candidate;
    }
    return std::string();
}

void FillDefaults(feed::SArguments& arguments)
{
    if (arguments.baseline.empty() || arguments.map.empty())
    {
        std::string media = MediaFolder();
        if (media.empty())
            throw feed::CInputError("the shipped media folder is not found: give --baseline and --map");
        if (arguments.baseline.empty())
            arguments.baseline = media + "/data/Votescape.xml";
        if (arguments.map.empty())
            arguments.map = media + "/data/VotescapePoint.xml";
    }
    if (arguments.districts.empty())
    {
        std::string data = FeedDataFolder();
        if (data.empty())
            throw feed::CInputError("the shipped districts file is not found: give --districts");
        arguments.districts = data + "/districts-2024.csv";
    }
}

int Run(feed::SArguments& arguments)
{
    std::string folded;
    if (!feed::FoldName(arguments.democrat, folded) || !feed::FoldName(arguments.republican, folded))
        throw feed::CInputError("the side names are not UTF-8");
    if (!arguments.pollsters.empty())
        arguments.method.pollsters = feed::ReadPollsterRules(arguments.pollsters);
    feed::SBaseline baseline = feed::ReadBaseline(arguments.baseline, feed::ReadBaselineDistricts(arguments.districts));
    feed::SPollTable table =
        feed::ReadPollTables(arguments.tables, arguments.democrat, arguments.republican, arguments.fetch);
    feed::SFeed result = feed::ComputeFeed(table, baseline, arguments.method);
    std::string document = feed::DocumentText(result, arguments.democrat, arguments.republican);
    feed::CheckAsTheSaverReads(document, arguments.map);

    std::string changes = feed::ChangeSummary(arguments.output, result, arguments.democrat, arguments.republican);
    std::vector<feed::SPublishedFile> files;
    if (!arguments.json.empty())
        files.push_back(
            {arguments.json, feed::JsonText(result, arguments.method, arguments.democrat, arguments.republican)});
    if (!arguments.history.empty())
        files.push_back({arguments.history + "/" + feed::IsoDate(arguments.method.asOf) + ".xml", document});
    files.push_back({arguments.output, document}); // last: what the savers read
    feed::PublishAll(files);

    if (!arguments.quiet)
    {
        std::fputs(feed::ReportText(result, arguments.method, arguments.democrat, arguments.republican).c_str(),
                   stdout);
        std::fputs(changes.c_str(), stdout);
        for (const feed::SPublishedFile& file : files)
            std::printf("written: %s\n", file.path.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    feed::SArguments arguments;
    try
    {
        arguments = feed::ParseArguments(argc, argv);
        if (!arguments.help && !arguments.version)
        {
            FillDefaults(arguments);
            feed::CheckOutputsAreNotInputs(arguments);
        }
    }
    catch (const feed::SUsageError& error)
    {
        std::fprintf(stderr, "votescape-feed: %s\n\n%s", error.message.c_str(), feed::kUsage);
        return 2;
    }
    catch (const feed::CInputError& error)
    {
        std::fprintf(stderr, "votescape-feed: %s\nnothing written\n", error.what());
        return 1;
    }
    if (arguments.help)
    {
        std::fputs(feed::kUsage, stdout);
        return 0;
    }
    if (arguments.version)
    {
        std::printf("votescape-feed %s\n", VOTESCAPE_VERSION);
        return 0;
    }
    try
    {
        return Run(arguments);
    }
    catch (const feed::CInputError& error)
    {
        std::fprintf(stderr, "votescape-feed: %s\nnothing written\n", error.what());
        return 1;
    }
}
