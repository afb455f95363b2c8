// One log per running saver. XScreenSaver starts a saver per monitor, in the same second: each
// claims a log file of its own by locking it for as long as it runs, Votescape.log when no
// other saver holds it, else Votescape-2.log, Votescape-3.log and so on. A saver that ends,
// or dies, lets go of its claim, so a single saver always writes Votescape.log. Window thread.
#pragma once

#include "platform/win32.h"

#include <string>

// Claims the first free log of the series that begins at path (".../Votescape.log") and
// returns its path; the claim lasts until ReleaseLogClaim. When no claim can be made (the
// folder is not writable, all taken) it returns path itself, as before.
std::string ClaimLogFile(const std::string& path);
void ReleaseLogClaim();
