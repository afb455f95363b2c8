// votescape-feed: turns the public poll tables into a poll document for Votescape. Reads the
// tables, applies the method (tools/feed/Method.h), checks the document with the saver's own
// reader and rules, writes it atomically and reports on standard output. Bad input: a message
// naming the file and line on standard error, status 1, nothing written. Bad usage: status 2.
#include "tools/feed/Dates.h"
#include "tools/feed/Method.h"
#include "tools/feed/PollDocument.h"
#include "tools/feed/PollTable.h"
#include "tools/feed/Report.h"
#include "votescape/version.h"

#include "simple/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char kUsage[] =
    "Usage: votescape-feed --democrat NAME --republican NAME [--as-of YYYY-MM-DD]\n"
    "                      [--baseline FILE] [--map FILE] [--window DAYS] [--half-life DAYS]\n"
    "                      [--sample-cap N] [--default-sample N] --output FILE POLLS.csv...\n"
    "\n"
    "Makes a Votescape poll document from poll tables (one row per poll question and\n"
    "candidate, columns poll_id, question_id, state, pollster, sample_size, population,\n"
    "start_date, end_date, candidate_name or answer, pct; others ignored).\n"
    "\n"
    "  --democrat NAME      the Democratic side, matched by full or last name, any case\n"
    "  --republican NAME    the Republican side, likewise\n"
    "  --as-of DATE         questions that ended before this day count (default: today, UTC)\n"
    "  --window DAYS        ... and not more than this many days before it (default 28)\n"
    "  --half-life DAYS     a poll this much older weighs half as much (default 7)\n"
    "  --sample-cap N       larger samples weigh as N (default 5000)\n"
    "  --default-sample N   a poll without a sample size weighs as N (default 600)\n"
    "  --baseline FILE      poll document giving the votes, and the figures that the swing\n"
    "                       of the polled states shifts where there are no polls (default:\n"
    "                       the shipped Votescape.xml)\n"
    "  --map FILE           the map's geometry document the result is checked against\n"
    "                       (default: the shipped VotescapePoint.xml)\n"
    "  --output FILE        where the poll document goes (written whole or not at all)\n"
    "  --help, --version\n";

struct SUsageError
{
    std::string message;
};

// The media folder as the saver finds it: $VOTESCAPE_MEDIA_DIR, else beside the executable
// (the build tree), else ../share/votescape/media from its folder (installed).
std::string MediaFolder()
{
    struct stat info;
    if (const char* configured = std::getenv("VOTESCAPE_MEDIA_DIR"); configured && *configured)
        return configured;
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return std::string();
    std::string folder(executable, (size_t)length);
    folder.erase(folder.find_last_of('/'));
    for (const char* candidate : {"/media", "/../share/votescape/media"})
    {
        std::string path = folder + candidate;
        if (stat((path + "/data").c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return path;
    }
    return std::string();
}

double Number(const std::string& option, const std::string& value, double least, double most)
{
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(number >= least && number <= most))
        throw SUsageError{option + " wants a number from " + std::to_string((long)least) + " to " +
                          std::to_string((long)most) + ", not \"" + value + "\""};
    return number;
}

struct SArguments
{
    std::string democrat;
    std::string republican;
    std::string output;
    std::string baseline;
    std::string map;
    std::vector<std::string> tables;
    feed::SMethodOptions method;
    bool help = false;
    bool version = false;
};

SArguments Parse(int argc, char** argv)
{
    SArguments arguments;
    arguments.method.asOf = feed::Today();
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        if (optionsEnd || argument.empty() || argument[0] != '-' || argument == "-")
        {
            arguments.tables.push_back(argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnd = true;
            continue;
        }
        if (argument == "--help" || argument == "-h")
        {
            arguments.help = true;
            continue;
        }
        if (argument == "--version")
        {
            arguments.version = true;
            continue;
        }
        std::string value;
        size_t equals = argument.find('=');
        if (equals != std::string::npos)
        {
            value = argument.substr(equals + 1);
            argument.erase(equals);
        }
        else if (i + 1 < argc)
        {
            value = argv[++i];
        }
        else
        {
            throw SUsageError{argument + " wants a value"};
        }
        if (argument == "--democrat")
            arguments.democrat = value;
        else if (argument == "--republican")
            arguments.republican = value;
        else if (argument == "--output")
            arguments.output = value;
        else if (argument == "--baseline")
            arguments.baseline = value;
        else if (argument == "--map")
            arguments.map = value;
        else if (argument == "--as-of")
        {
            if (!feed::ParseDate(value, arguments.method.asOf))
                throw SUsageError{"--as-of wants a date (YYYY-MM-DD), not \"" + value + "\""};
        }
        else if (argument == "--window")
            arguments.method.windowDays = (int)Number(argument, value, 1, 3660);
        else if (argument == "--half-life")
            arguments.method.halfLifeDays = Number(argument, value, 1, 3660);
        else if (argument == "--sample-cap")
            arguments.method.sampleCap = (long)Number(argument, value, 1, 1000000000);
        else if (argument == "--default-sample")
            arguments.method.defaultSample = (long)Number(argument, value, 1, 1000000000);
        else
            throw SUsageError{"unknown option " + argument};
    }
    if (arguments.help || arguments.version)
        return arguments;
    if (arguments.democrat.empty() || arguments.republican.empty())
        throw SUsageError{"both --democrat and --republican are needed"};
    if (arguments.output.empty())
        throw SUsageError{"--output is needed"};
    if (arguments.tables.empty())
        throw SUsageError{"no poll table given"};
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    SArguments arguments;
    try
    {
        arguments = Parse(argc, argv);
    }
    catch (const SUsageError& error)
    {
        std::fprintf(stderr, "votescape-feed: %s\n\n%s", error.message.c_str(), kUsage);
        return 2;
    }
    if (arguments.help)
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arguments.version)
    {
        std::printf("votescape-feed %s\n", VOTESCAPE_VERSION);
        return 0;
    }
    try
    {
        std::string media = MediaFolder();
        if ((arguments.baseline.empty() || arguments.map.empty()) && media.empty())
            throw feed::CInputError("the shipped media folder is not found: give --baseline and --map");
        if (arguments.baseline.empty())
            arguments.baseline = media + "/data/Votescape.xml";
        if (arguments.map.empty())
            arguments.map = media + "/data/VotescapePoint.xml";

        feed::SBaseline baseline = feed::ReadBaseline(arguments.baseline);
        feed::SPollTable table = feed::ReadPollTables(arguments.tables, arguments.democrat, arguments.republican);
        feed::SFeed result = feed::ComputeFeed(table, baseline, arguments.method);
        std::string document = feed::DocumentText(result, arguments.democrat, arguments.republican);
        feed::CheckAsTheSaverReads(document, arguments.map);
        std::string error;
        if (!Simple::WriteFileAtomically(arguments.output, document, &error))
            throw feed::CInputError(arguments.output + ": " + error);
        std::fputs(feed::ReportText(result, arguments.method, arguments.democrat, arguments.republican).c_str(),
                   stdout);
        std::printf("written: %s\n", arguments.output.c_str());
    }
    catch (const feed::CInputError& error)
    {
        std::fprintf(stderr, "votescape-feed: %s\nnothing written\n", error.what());
        return 1;
    }
    return 0;
}
