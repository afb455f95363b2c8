/*
 * Turns the command line into one SArguments, starting from the defaults and overwriting them as
 * options are met, and refuses what cannot be used by throwing SUsageError. Numeric values pass
 * through range-checking helpers before they are stored, so the method's settings stay within the
 * limits written beside each option. Checks that involve several arguments run only after the
 * whole line has been read. The comparison of output paths with input paths is a separate step on
 * the finished arguments; it must come before anything is written, since it is what keeps an input
 * from being replaced.
 */
#include "tools/feed/Options.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace feed
{

// The defaults printed here are plain text, separate from the initial values in SMethodOptions (28
// for the window, 7 for the half-life), so a changed default has to be changed in both places.
const char kUsage[] =
    "Usage: votescape-feed --democrat NAME --republican NAME --output FILE [options] TABLE...\n"
    "\n"
    "Makes a Votescape poll document from poll tables (one row per poll question and\n"
    "candidate, columns poll_id, question_id, state, pollster, sample_size, population,\n"
    "start_date, end_date, candidate_name or answer, pct; others ignored). A TABLE is a\n"
    "file, - for standard input, or an https:// URL.\n"
    "\n"
    "  --democrat NAME        the Democratic side, matched by full or last name, any case\n"
    "  --republican NAME      the Republican side, likewise\n"
    "  --output FILE          where the poll document goes (written whole or not at all)\n"
    "  --as-of DATE           questions that ended before this day count (default: today, UTC)\n"
    "  --window DAYS          ... and not more than this many days before it (default 28)\n"
    "  --max-age DAYS         refuse when the newest poll is older than this (default 14)\n"
    "  --half-life DAYS       a poll this much older weighs half as much (default 7)\n"
    "  --sample-cap N         larger samples weigh as N (default 5000)\n"
    "  --default-sample N     a poll without a sample size weighs as N (default 600)\n"
    "  --population LIST      the populations used, preferred first (default lv,rv,v,a)\n"
    "  --min-polls N          states with fewer polls are blended towards their\n"
    "                         estimate (default 3)\n"
    "  --min-swing-states N   fewer states with --min-polls polls: no swing (default 5)\n"
    "  --tie-band POINTS      margins below this are drawn as ties (default 0.5)\n"
    "  --pollsters FILE       pollster weights, exclusions and partisans (CSV)\n"
    "  --partisan-shift PTS   margin taken off a partisan pollster's side (default 4)\n"
    "  --house-effects        adjust each pollster's polls by its house effect\n"
    "  --house-window DAYS    the polls house effects are measured on (default 90)\n"
    "  --house-shrink N       an effect measured on n polls counts n/(n+N) (default 5)\n"
    "  --trend                move state polls by the national average's change since\n"
    "                         they ended\n"
    "  --baseline FILE        poll document giving the votes, and the figures that the swing\n"
    "                         shifts where there are no polls (default: the shipped one)\n"
    "  --districts FILE       the baseline's districts (default: the shipped 2024 result)\n"
    "  --map FILE             the map's geometry the result is checked against (default: the\n"
    "                         shipped one)\n"
    "  --json FILE            the same figures as JSON, with each state's polls and weights\n"
    "  --history DIR          keep each document as DIR/YYYY-MM-DD.xml (the as-of date)\n"
    "  --ca-file FILE         authorities trusted for https:// tables (default: the system's)\n"
    "  --fetch-timeout SECS   the longest an https:// table may take (default 300)\n"
    "  --quiet                print nothing but errors\n"
    "  --help, --version\n";

namespace
{

// Limits are inclusive, and the message quotes them together with the option as typed, so callers
// need no error text of their own.
double Number(const std::string& option, const std::string& value, double least, double most)
{
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it cannot use, so "7days" leaves end on the "d" and is
    // refused. An empty value leaves end on the terminator and needs its own test. The range is
    // written as a negated "inside" test because every comparison with NaN is false: "nan" is
    // refused here, where "below least or above most" would let it through.
    if (value.empty() || *end != '\0' || !(number >= least && number <= most))
    {
        std::ostringstream message;
        message << option << " wants a number from " << least << " to " << most << ", not \"" << value << "\"";
        throw SUsageError{message.str()};
    }
    return number;
}

long Whole(const std::string& option, const std::string& value, long least, long most)
{
    // The range check comes first, so the conversion to long below, and the callers' narrowing to
    // int, only see values within the given limits. Going through double means "1e3" is accepted
    // as 1000, while "2.5" becomes 2, differs from the original and is refused.
    double number = Number(option, value, (double)least, (double)most);
    if (number != (double)(long)number)
        throw SUsageError{option + " wants a whole number, not \"" + value + "\""};
    return (long)number;
}

// The order of the list is kept, because it is the order of preference: "RV,lv" gives rv first,
// then lv.
std::vector<std::string> Populations(const std::string& value)
{
    std::vector<std::string> populations;
    std::stringstream list(value);
    std::string item;
    while (std::getline(list, item, ','))
    {
        for (char& c : item)
            c = c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
        // Catches a gap such as "lv,,rv", whose second item is empty.
        if (item.empty())
            throw SUsageError{"--population wants a list such as lv,rv,v,a, not \"" + value + "\""};
        populations.push_back(item);
    }
    // An empty value gives getline nothing to return, so the loop never runs and the check inside
    // it cannot catch this case.
    if (populations.empty())
        throw SUsageError{"--population wants a list such as lv,rv,v,a"};
    return populations;
}

// Two names for one file: the same file when both exist, else the same absolute path.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first, second;
    // stat follows symbolic links, and device plus inode identify the file itself, so a link to an
    // input counts as that input even though the paths differ.
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    // An output often does not exist yet, so there is no inode to compare. weakly_canonical
    // resolves the part of a path that exists and tidies the rest: "/data/new/../a.xml" and
    // "/data/a.xml" compare equal even without a folder "new". The error_code form reports failure
    // without throwing.
    std::error_code error;
    auto normal = [&error](const std::string& path) { return std::filesystem::weakly_canonical(path, error); };
    return normal(a) == normal(b);
}

} // namespace

// An option given twice keeps its last value, whereas tables add up in the order given.
SArguments ParseArguments(int argc, char** argv)
{
    SArguments arguments;
    // Set before the loop, so that --as-of replaces it.
    arguments.method.asOf = Today();
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        // A lone "-" is a table, meaning standard input, and not an option. After "--" everything
        // is a table, which lets a file name begin with a dash.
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
        // Flags match the whole argument only: "--quiet=1" falls through to the options with
        // values and ends as an unknown option.
        if (argument == "--help" || argument == "-h")
            arguments.help = true;
        else if (argument == "--version")
            arguments.version = true;
        else if (argument == "--quiet" || argument == "-q")
            arguments.quiet = true;
        else if (argument == "--house-effects")
            arguments.method.houseEffects = true;
        else if (argument == "--trend")
            arguments.method.trend = true;
        else
        {
            std::string value;
            // Both "--window=28" and "--window 28" are accepted. The split is at the first "=", so
            // a value may itself contain one: "--output=a=b.xml" names "a=b.xml". In the second
            // form the next argument is taken whatever it starts with, and i moves past it so that
            // it is not read again as a table or an option.
            size_t equals = argument.find('=');
            if (equals != std::string::npos)
            {
                value = argument.substr(equals + 1);
                argument.erase(equals);
            }
            else if (i + 1 < argc)
                value = argv[++i];
            else
                throw SUsageError{argument + " wants a value"};
            SMethodOptions& method = arguments.method;
            if (argument == "--democrat")
                arguments.democrat = value;
            else if (argument == "--republican")
                arguments.republican = value;
            else if (argument == "--output")
                arguments.output = value;
            else if (argument == "--json")
                arguments.json = value;
            else if (argument == "--history")
                arguments.history = value;
            else if (argument == "--baseline")
                arguments.baseline = value;
            else if (argument == "--map")
                arguments.map = value;
            else if (argument == "--districts")
                arguments.districts = value;
            else if (argument == "--pollsters")
                arguments.pollsters = value;
            else if (argument == "--ca-file")
                arguments.fetch.caFile = value;
            else if (argument == "--fetch-timeout")
                arguments.fetch.timeoutSeconds = Whole(argument, value, 1, 86400);
            else if (argument == "--as-of")
            {
                // ParseDate puts the day straight into the options; a value it refuses ends the
                // parsing, so no partly read date is used.
                if (!ParseDate(value, method.asOf))
                    throw SUsageError{"--as-of wants a date (YYYY-MM-DD), not \"" + value + "\""};
            }
            else if (argument == "--window")
                method.windowDays = (int)Whole(argument, value, 1, 3660);
            else if (argument == "--max-age")
                method.maxAgeDays = (int)Whole(argument, value, 1, 3660);
            else if (argument == "--half-life")
                method.halfLifeDays = Number(argument, value, 1, 3660);
            else if (argument == "--sample-cap")
                method.sampleCap = Whole(argument, value, 1, 1000000000);
            else if (argument == "--default-sample")
                method.defaultSample = Whole(argument, value, 1, 1000000000);
            else if (argument == "--population")
                method.populations = Populations(value);
            else if (argument == "--min-polls")
                method.minPolls = (int)Whole(argument, value, 1, 100);
            else if (argument == "--min-swing-states")
                method.minSwingStates = (int)Whole(argument, value, 1, 64);
            else if (argument == "--tie-band")
                method.tieBand = Number(argument, value, 0, 10);
            else if (argument == "--partisan-shift")
                method.partisanShift = Number(argument, value, 0, 20);
            else if (argument == "--house-window")
                method.houseWindowDays = (int)Whole(argument, value, 1, 3660);
            else if (argument == "--house-shrink")
                method.houseShrinkPolls = Number(argument, value, 0, 1000);
            else
                throw SUsageError{"unknown option " + argument};
        }
    }
    // Returns before the checks for required arguments, so --help works alone. A bad option
    // elsewhere on the line has already thrown by now.
    if (arguments.help || arguments.version)
        return arguments;
    // An empty value counts as missing, so "--democrat=" is refused like an absent option.
    if (arguments.democrat.empty() || arguments.republican.empty())
        throw SUsageError{"both --democrat and --republican are needed"};
    if (arguments.output.empty())
        throw SUsageError{"--output is needed"};
    if (arguments.tables.empty())
        throw SUsageError{"no poll table given"};
    // Each comparison adds 0 or 1: "- polls.csv -" gives 2 and is refused, because the first read
    // would use up the stream and leave nothing for the second.
    int standardInputs = 0;
    for (const std::string& table : arguments.tables)
        standardInputs += table == "-";
    if (standardInputs > 1)
        throw SUsageError{"standard input (-) can be read once"};
    for (const std::string* file : {&arguments.baseline, &arguments.map, &arguments.districts, &arguments.pollsters})
    {
        // Empty paths pass, since they stand for a shipped file or for none.
        if (*file == "-")
            throw SUsageError{"only poll tables are read from standard input"};
    }
    return arguments;
}

void CheckOutputsAreNotInputs(const SArguments& arguments)
{
    std::vector<std::pair<std::string, std::string>> inputs; // what, path
    for (const std::string& table : arguments.tables)
    {
        // Standard input and URLs have no local path that an output could overwrite.
        if (table != "-" && !IsUrl(table))
            inputs.push_back({"the poll table", table});
    }
    // These may be empty, and empty paths are skipped in the comparison below; a shipped default
    // is protected only if its path has been filled in before this call.
    inputs.push_back({"--baseline", arguments.baseline});
    inputs.push_back({"--map", arguments.map});
    inputs.push_back({"--districts", arguments.districts});
    inputs.push_back({"--pollsters", arguments.pollsters});
    std::vector<std::pair<std::string, std::string>> outputs = {{"--output", arguments.output},
                                                                {"--json", arguments.json}};
    // The folder itself is not what gets written, so the file name is built from the as-of date:
    // for November 4, 2024 the path compared is DIR/2024-11-04.xml. It has to stay the name under
    // which the history is kept.
    if (!arguments.history.empty())
        outputs.push_back({"--history", arguments.history + "/" + IsoDate(arguments.method.asOf) + ".xml"});
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        if (outputs[i].second.empty())
            continue;
        for (const auto& input : inputs)
        {
            if (!input.second.empty() && SameFile(outputs[i].second, input.second))
                throw SUsageError{outputs[i].first + " " + outputs[i].second + " is " + input.first +
                                  ": it would be overwritten"};
        }
        // Looking only at earlier outputs compares each pair once and never an output with itself.
        for (size_t j = 0; j < i; ++j)
        {
            if (!outputs[j].second.empty() && SameFile(outputs[i].second, outputs[j].second))
                throw SUsageError{outputs[i].first + " and " + outputs[j].first + " name one file"};
        }
    }
}

} // namespace feed
