// The test server's sockets on BSD sockets.
#include "tests/support/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace
{

// The loader's libcurl honours the proxy environment; the tests talk to loopback directly.
struct SNoProxy
{
    // Runs during static initialization, before main() and so before a test can start a transfer.
    SNoProxy()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
    }
} g_noProxy;

// Errors and hang-ups also make poll return a positive count, so true means the next call will not
// block, not that it will succeed. A time-out or a failed poll gives false.
bool Wait(int socket, short events, int milliseconds)
{
    pollfd ready{socket, events, 0};
    return poll(&ready, 1, milliseconds) > 0;
}

} // namespace

namespace support::sockets
{

// Port 0 lets the system choose a free port, and the caller's variable receives the real number.
// Without listening the port is taken but connections to it are refused.
int BindLoopback(unsigned short& port, bool listening)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    int one = 1;
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && listen(fd, 16) != 0))
    {
        close(fd);
        throw std::runtime_error("bind/listen");
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

int Accept(int listener)
{
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool WaitReadable(int socket, int milliseconds)
{
    return Wait(socket, POLLIN, milliseconds);
}

bool WaitWritable(int socket, int milliseconds)
{
    return Wait(socket, POLLOUT, milliseconds);
}

long SendSome(int socket, const char* bytes, size_t size)
{
    // With MSG_NOSIGNAL a peer that has closed gives -1 instead of a SIGPIPE that would end the
    // test program.
    return send(socket, bytes, size, MSG_NOSIGNAL);
}

long ReceiveSome(int socket, char* buffer, size_t size)
{
    return recv(socket, buffer, size, 0);
}

void ShutdownSending(int socket)
{
    // The peer reads end of stream, while this side can still receive.
    shutdown(socket, SHUT_WR);
}

void Close(int socket)
{
    close(socket);
}

} // namespace support::sockets
