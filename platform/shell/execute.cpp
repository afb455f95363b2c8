// ShellExecuteA for opening a web page or document: xdg-open with the file as its one
// argument, started without a shell and not waited for.
#include "platform/win_kernel.h"
#include "platform/win_shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace
{

// Windows' results: above 32 for success, the small error codes below it otherwise.
const intptr_t kStarted = 42;
const intptr_t kFileNotFound = 2;   // SE_ERR_FNF
const intptr_t kNoAssociation = 31; // SE_ERR_NOASSOC

HINSTANCE Result(intptr_t value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int)
{
    if (!file || !file[0] || (verb && std::strcmp(verb, "open") != 0) || parameters || directory)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return Result(verb && std::strcmp(verb, "open") != 0 ? kNoAssociation : kFileNotFound);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with no signal blocked, whatever the framework blocked in its threads.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    char program[] = "xdg-open";
    char* arguments[] = {program, const_cast<char*>(file), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, program, nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed)
    {
        SetLastError(ERROR_FILE_NOT_FOUND); // no xdg-open on this system
        return Result(kFileNotFound);
    }
    // Reaped by a thread of its own, so that it does not linger as a zombie; nobody waits for it.
    std::thread([child] {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return Result(kStarted);
}
