/*
 * Turns the text typed in the settings dialog into values, or into one sentence about what is
 * wrong. CheckSettings takes feed, refresh and frame interval in that order and returns at the
 * first that breaks a rule, so the fields after it keep their defaults in the result. Both numbers
 * go through ReadWhole, which trims them and checks their range. No state is kept between calls.
 */
#include "host/SettingsForm.h"

#include "simple/SString.h"
#include "simple/Settings.h"

namespace
{

const unsigned kShortestFrameIntervalMs = 10;
const unsigned kLongestFrameIntervalMs = 1000;

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A whole number from low to high, digits only (spaces around it allowed).
bool ReadWhole(const std::string& text, unsigned low, unsigned high, unsigned& number)
{
    std::string digits = Trimmed(text);
    // Nine digits give at most 999999999, which fits an unsigned long, so stoul cannot throw. The
    // digit test also refuses a sign, which stoul would accept.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long value = std::stoul(digits);
    if (value < low || value > high)
        return false;
    // Written only on success: after a refusal the caller's number is unchanged.
    number = unsigned(value);
    return true;
}

} // namespace

SSettingsCheck CheckSettings(const SSettingsForm& form)
{
    SSettingsCheck check;
    check.feed = Trimmed(form.feed);
    // An empty feed means none, so it passes without being parsed.
    if (!check.feed.empty() && !Simple::ParseDataServer(check.feed).configured)
    {
        check.wrong = ESettingsField::Feed;
        check.sentence = "Votescape cannot download from \"" + check.feed +
                         "\": give a web address that starts with https:// or http://, or a server name such as "
                         "polls.example.org or polls.example.org:8080.";
        return check;
    }
    if (!ReadWhole(form.refreshMinutes, 0, Simple::kLongestRefreshMinutes, check.refreshMinutes))
    {
        check.wrong = ESettingsField::RefreshMinutes;
        check.sentence = Simple::FormatString("The refresh must be a whole number of minutes from 0 (never) to %u.",
                                              Simple::kLongestRefreshMinutes)
                             .c_str();
        return check;
    }
    if (!ReadWhole(form.frameInterval, kShortestFrameIntervalMs, kLongestFrameIntervalMs, check.frameIntervalMs))
    {
        check.wrong = ESettingsField::FrameInterval;
        check.sentence = Simple::FormatString("The time between frames must be a whole number of milliseconds from "
                                              "%u to %u.",
                                              kShortestFrameIntervalMs, kLongestFrameIntervalMs)
                             .c_str();
        return check;
    }
    return check;
}

