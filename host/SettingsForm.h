// The settings of the configuration dialog as the user typed them, and the rules they must
// meet before they are stored: plain strings in, the values or a sentence out.
#pragma once

#include <string>

struct SSettingsForm
{
    std::string feed;           // a data server or a URL; empty for none
    std::string refreshMinutes; // digits
    std::string frameInterval;  // digits, milliseconds
    bool showFrameRate = false;
};

// Which field a refusal is about, so that the dialog can put the keyboard there.
enum class ESettingsField
{
    None,
    Feed,
    RefreshMinutes,
    FrameInterval,
};

struct SSettingsCheck
{
    ESettingsField wrong = ESettingsField::None; // None: the values below are good
    std::string sentence;                        // what is wrong, in the user's words
    std::string feed;                            // without the spaces around it
    unsigned refreshMinutes = 0;
    unsigned frameIntervalMs = 0;
};

// The first field that breaks a rule, in the dialog's order: the feed must be empty or what
// the saver can download (ParseDataServer); the refresh a whole number of minutes from 0 to
// the longest the saver takes; the time between frames a whole number of milliseconds from
// 10 to 1000.
SSettingsCheck CheckSettings(const SSettingsForm& form);

