#include "host/StartupReport.h"

#include "simple/ErrorBox.h"
#include "simple/Files.h"
#include "simple/Log.h"

#include <cstdio>
#include <ctime>

namespace
{

const char kFailureLine[] = "Failed to create IMap instance";

// The engine's log stamps each line with the local time of day; keep the file uniform.
void AppendLine(std::FILE* file, const char* text)
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::fprintf(file, "%02d:%02d:%02d: %s\n", local.tm_hour, local.tm_min, local.tm_sec, text);
}

} // namespace

void ReportStartupFailure(const std::string& logFile, const char* detail)
{
    if (detail)
        std::fprintf(stderr, "Votescape: %s: %s\n", kFailureLine, detail);
    else
        std::fprintf(stderr, "Votescape: %s\n", kFailureLine);

    // A failure set-up did not show already: the user learns of it, and where to read more.
    std::string box = "Votescape could not start" + (detail ? ": " + std::string(detail) : std::string(".")) +
                      (logFile.empty() ? std::string() : "\n\nIts log is " + logFile + ".");
    Simple::ShowErrorBox(box.c_str(), "Votescape");

    std::FILE* file = logFile.empty() ? nullptr : Simple::OpenFile(logFile.c_str(), "a");
    if (!file)
        return;
    // Lines kept for a log that set-up did not get to open.
    for (const std::string& line : Simple::TakeHeldLines())
        AppendLine(file, line.c_str());
    if (detail)
        AppendLine(file, detail);
    AppendLine(file, kFailureLine);
    std::fclose(file);
}
