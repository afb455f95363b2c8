// The test server's sockets on Winsock. Socket handles are kept in an int: Windows gives
// small values, well inside it.
#include "tests/support/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

namespace
{

// Winsock is started once for the whole test program.
struct SWinsock
{
    // Runs during static initialization, since every other Winsock call fails until WSAStartup has
    // succeeded.
    SWinsock()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
} g_winsock;

// True also for an error or a hang-up on the socket, so the call that follows can still fail; a
// time-out gives false.
bool Wait(int socket, short events, int milliseconds)
{
    WSAPOLLFD ready{SOCKET(socket), events, 0};
    return WSAPoll(&ready, 1, milliseconds) > 0;
}

} // namespace

namespace support::sockets
{

// Port 0 asks for a free port, and getsockname puts the chosen one in the caller's variable.
// SO_REUSEADDR is not set: on Windows it would let two sockets share a port in use.
int BindLoopback(unsigned short& port, bool listening)
{
    SOCKET fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd == INVALID_SOCKET)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && listen(fd, 16) != 0))
    {
        closesocket(fd);
        throw std::runtime_error("bind/listen");
    }
    int length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return int(fd);
}

int Accept(int listener)
{
    SOCKET accepted = accept(SOCKET(listener), nullptr, nullptr);
    // INVALID_SOCKET is an unsigned value, so failure is turned into -1 explicitly.
    return accepted == INVALID_SOCKET ? -1 : int(accepted);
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
    // Can send less than size, so the result tells how far it got. Windows has no SIGPIPE, hence
    // no flag.
    return send(SOCKET(socket), bytes, int(size), 0);
}

long ReceiveSome(int socket, char* buffer, size_t size)
{
    return recv(SOCKET(socket), buffer, int(size), 0);
}

void ShutdownSending(int socket)
{
    shutdown(SOCKET(socket), SD_SEND);
}

void Close(int socket)
{
    // A socket is not a C run-time descriptor, so close() would not do.
    closesocket(SOCKET(socket));
}

} // namespace support::sockets
