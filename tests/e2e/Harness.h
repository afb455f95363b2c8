// End-to-end harness: the real votescape executable of this build and the source tree it was
// built from. The rest (a virtual X server, temporary folders, child processes, the log and
// screenshots) is the shared support of tests/support.
#pragma once

#include "tests/support/Files.h"
#include "tests/support/LogFile.h"
#include "tests/support/Process.h"
#include "tests/support/SaverFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/Wait.h"
#include "tests/support/XClient.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace support
{

std::string SaverExecutable(); // the build's votescape
std::string SourceDir();       // the source tree

// The command line that runs the build's saver with arguments; with a program given, that
// program followed by arguments (strace, env or unshare, which run the saver themselves, or a
// saver installed elsewhere).
std::vector<std::string> SaverCommand(const std::vector<std::string>& arguments,
                                      const std::string& program = std::string());

} // namespace support
