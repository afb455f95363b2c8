// The rules the configuration dialog applies before it stores the settings: what it takes,
// what it refuses, and the sentence and field of a refusal.
#include "host/SettingsForm.h"

#include <gtest/gtest.h>

namespace
{

// Runs CheckSettings over tables of forms filled in as a user would type them. Form builds one
// from three texts; its defaults of 10 minutes and 16 ms are valid, so a case spells out only the
// fields it is about. The first table lists what is accepted and the values that come out, the
// second what is refused, with the field at fault and part of the sentence shown for it.
SSettingsForm Form(const std::string& feed, const std::string& refresh = "10", const std::string& frame = "16")
{
    SSettingsForm form;
    form.feed = feed;
    form.refreshMinutes = refresh;
    form.frameInterval = frame;
    return form;
}

TEST(SettingsForm, TakesWhatTheSaverCanUse)
{
    // Spaces around an entry are dropped, but the feed is otherwise returned as typed, with no
    // scheme added. The limits themselves are accepted: 0 and 60 minutes, 10 and 1000 ms.
    const struct
    {
        SSettingsForm form;
        std::string feed;
        unsigned refresh;
        unsigned frame;
    } cases[] = {
        {Form(""), "", 10, 16}, // no feed: the local copy is drawn
        {Form("polls.example.org"), "polls.example.org", 10, 16},
        {Form(" polls.example.org:8080 ", " 0 ", "10"), "polls.example.org:8080", 0, 10},
        {Form("https://polls.example.org/2024/latest.xml", "60", "1000"), "https://polls.example.org/2024/latest.xml",
         60, 1000},
        {Form("http://[::1]:8080/Votescape.xml", "1", "33"), "http://[::1]:8080/Votescape.xml", 1, 33},
    };
    for (const auto& c : cases)
    {
        SSettingsCheck check = CheckSettings(c.form);
        EXPECT_EQ(check.wrong, ESettingsField::None) << c.form.feed << ": " << check.sentence;
        EXPECT_EQ(check.feed, c.feed);
        EXPECT_EQ(check.refreshMinutes, c.refresh) << c.form.refreshMinutes;
        EXPECT_EQ(check.frameIntervalMs, c.frame) << c.form.frameInterval;
    }
}

TEST(SettingsForm, RefusesTheFirstFieldTheSaverCouldNotUseWithASentence)
{
    // 61, 9 and 1001 lie one step outside the limits. The 14-digit number does not fit a 32-bit
    // unsigned and must be refused rather than wrap to some value in range; likewise port 99999 is
    // above the highest, 65535.
    const struct
    {
        SSettingsForm form;
        ESettingsField wrong;
        // Only a fragment of the sentence, so the rest of its wording can change without touching
        // the test.
        const char* says;
    } cases[] = {
        {Form("ftp://polls.example.org/x.xml"), ESettingsField::Feed, "\"ftp://polls.example.org/x.xml\""},
        {Form("http://"), ESettingsField::Feed, "https:// or http://"},
        {Form("polls example org"), ESettingsField::Feed, "polls.example.org:8080"},
        {Form("https://user@polls.example.org/"), ESettingsField::Feed, "cannot download"},
        {Form("polls.example.org:99999"), ESettingsField::Feed, "cannot download"},
        // The feed is checked first, then the fields below it.
        {Form("ftp://x", "abc", "5"), ESettingsField::Feed, "cannot download"},
        {Form("", "61"), ESettingsField::RefreshMinutes, "from 0 (never) to 60"},
        {Form("", "-1"), ESettingsField::RefreshMinutes, "whole number of minutes"},
        {Form("", ""), ESettingsField::RefreshMinutes, "whole number of minutes"},
        {Form("", "2.5"), ESettingsField::RefreshMinutes, "whole number of minutes"},
        {Form("", "99999999999999"), ESettingsField::RefreshMinutes, "whole number of minutes"},
        {Form("", "10", "9"), ESettingsField::FrameInterval, "from 10 to 1000"},
        {Form("", "10", "1001"), ESettingsField::FrameInterval, "milliseconds"},
        {Form("", "10", "sixteen"), ESettingsField::FrameInterval, "milliseconds"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.form.feed + " | " + c.form.refreshMinutes + " | " + c.form.frameInterval);
        SSettingsCheck check = CheckSettings(c.form);
        EXPECT_EQ(check.wrong, c.wrong);
        EXPECT_NE(check.sentence.find(c.says), std::string::npos) << check.sentence;
        EXPECT_EQ(check.sentence.back(), '.') << check.sentence;
    }
}

} // namespace
