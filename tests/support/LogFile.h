// The engine log as the tests read it: its lines without time stamps, found by their text,
// and waited for while another process (or thread) writes it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace support
{

// The lines of the log file, each without the engine's "HH:MM:SS: " stamp.
std::vector<std::string> LogLines(const std::string& logPath);
// The index of the first line containing text at or after from, or -1.
int FindLine(const std::vector<std::string>& lines, const std::string& text, int from = 0);
// How many lines contain text.
int CountLines(const std::vector<std::string>& lines, const std::string& text);
// Waits until a line containing text is in the file.
bool WaitForLogLine(const std::string& logPath, const std::string& text, std::chrono::milliseconds limit);

// The saver's own lines. The last caption logged for an overlay element (with
// VOTESCAPE_LOG_OVERLAY: 'CMap - Overlay element Democrats: ... "Harris 226"'), or empty.
std::string LastCaption(const std::vector<std::string>& lines, const std::string& element);
// The first of the saver's set-up lines ("Votescape::Created Root" to "Votescape::Created
// Lights") that is missing or out of order in lines, or empty when they are all there in order.
std::string SetupLineAmiss(const std::vector<std::string>& lines);
// Waits until the states are complete and the tally bar is drawn with them.
bool WaitUntilDrawn(const std::string& logPath, std::chrono::milliseconds limit);

} // namespace support
