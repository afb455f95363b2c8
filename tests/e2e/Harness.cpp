/*
 * Puts a program and its arguments together as one command line, an empty program name standing
 * for the executable path compiled into the tests.
 */
#include "Harness.h"

namespace support
{

std::vector<std::string> SaverCommand(const std::vector<std::string>& arguments, const std::string& program)
{
    std::vector<std::string> command = {program.empty() ? SaverExecutable() : program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::string SaverExecutable()
{
    return VOTESCAPE_EXECUTABLE;
}

std::string SourceDir()
{
    return VOTESCAPE_SOURCE_DIR;
}

} // namespace support
