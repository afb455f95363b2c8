// The few socket calls the test HTTP server makes: on BSD sockets (posix/Sockets.cpp) and on
// Winsock (windows/Sockets.cpp), so that one server serves both test builds.
// A socket is an int; -1 is none.
#pragma once

#include <cstddef>

namespace support::sockets
{

// A TCP socket bound to 127.0.0.1:port (any free port when 0, written back), listening when
// asked. Throws std::runtime_error when that cannot be done.
int BindLoopback(unsigned short& port, bool listening);
// A connection taken from a listening socket; -1 when none was waiting.
int Accept(int listener);
// Whether the socket can be read (or has been closed or failed) within the milliseconds.
bool WaitReadable(int socket, int milliseconds);
// Whether the socket can take more bytes within the milliseconds.
bool WaitWritable(int socket, int milliseconds);
// As send and recv: the bytes moved, 0 or less when the peer has gone or the call failed.
long SendSome(int socket, const char* bytes, size_t size);
long ReceiveSome(int socket, char* buffer, size_t size);
// No more bytes will be sent; the peer reads an end of stream after what was sent.
void ShutdownSending(int socket);
void Close(int socket);

} // namespace support::sockets
