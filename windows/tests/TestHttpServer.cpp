// The test server of tests/data on Winsock: the same behaviour as TestHttpServer.cpp there.
#include "tests/data/TestHttpServer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace
{

// Winsock is started once for the whole test program.
struct SWinsock
{
    // Runs during static initialisation, so tests started from main find Winsock ready for their
    // first socket.
    SWinsock()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
} g_winsock;

int CloseSocket(int fd)
{
    return closesocket(SOCKET(fd));
}

// Gives 0 on a timeout and a negative value on an error, which is why callers test for <= 0.
int Poll(pollfd* fds, unsigned long count, int timeout)
{
    return WSAPoll(fds, count, timeout);
}

// Binds port (any free one when 0) and reports the port bound.
int ListenOnLoopback(unsigned short& port, bool listening)
{
    // INVALID_SOCKET becomes -1 as an int, so the sign test catches it.
    int fd = int(socket(AF_INET, SOCK_STREAM, 0));
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(SOCKET(fd), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && listen(SOCKET(fd), 16) != 0))
        throw std::runtime_error("bind/listen");
    // With port 0 the system picks the number during bind, so it has to be read back from the
    // socket.
    int length = sizeof address;
    getsockname(SOCKET(fd), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

// Binds without listening to obtain a free port, then releases it, so a connection to it is
// refused while nobody else listens there.
unsigned short RefusingPort()
{
    unsigned short port = 0;
    int fd = ListenOnLoopback(port, false);
    CloseSocket(fd);
    return port;
}

// Repeats until all bytes are out, since send may take only part: of 1000 bytes it may accept 600,
// and the next round sends 400 from offset 600. False means the server is stopping or the
// connection failed.
bool CTestHttpServer::CConnection::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        if (m_stopping)
            return false;
        // Waits in slices of 100 ms so that a client that stops reading cannot keep Stop() from
        // ending this thread.
        pollfd ready{SOCKET(m_socket), POLLOUT, 0};
        if (Poll(&ready, 1, 100) <= 0)
            continue;
        int n = send(SOCKET(m_socket), bytes.data() + sent, int(bytes.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += (size_t)n;
    }
    return true;
}

bool CTestHttpServer::CConnection::WaitForClose(int seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[512];
    while (!m_stopping && std::chrono::steady_clock::now() < end)
    {
        pollfd ready{SOCKET(m_socket), POLLIN, 0};
        // Data that still arrives is read and dropped; a recv of 0 (closed by the peer) or an
        // error ends the wait with true.
        if (Poll(&ready, 1, 50) > 0 && recv(SOCKET(m_socket), buffer, sizeof buffer, 0) <= 0)
            return true;
    }
    return false;
}

CTestHttpServer::CTestHttpServer(Handler handler, unsigned short port) : m_handler(std::move(handler)), m_port(port)
{
    // The listener must exist before the thread that polls it starts. m_port is passed by
    // reference and then holds the real port.
    m_listener = ListenOnLoopback(m_port, true);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CTestHttpServer::~CTestHttpServer()
{
    Stop();
}

void CTestHttpServer::Stop()
{
    // Only the first call does the work, so the destructor may follow an explicit Stop().
    if (m_stopping.exchange(true))
        return;
    // Once the acceptor has ended, no worker can be added, so the list taken below is complete.
    m_acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        workers.swap(m_workers);
    }
    // Joined without holding m_lock, because Serve() takes it to record its request and would
    // otherwise never finish.
    for (std::thread& worker : workers)
        worker.join();
    CloseSocket(m_listener);
}

std::vector<std::string> CTestHttpServer::Requests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void CTestHttpServer::AcceptLoop()
{
    while (!m_stopping)
    {
        pollfd ready{SOCKET(m_listener), POLLIN, 0};
        if (Poll(&ready, 1, 50) <= 0)
            continue;
        SOCKET accepted = accept(SOCKET(m_listener), nullptr, nullptr);
        if (accepted == INVALID_SOCKET)
            continue;
        std::lock_guard<std::mutex> guard(m_lock);
        int socket = int(accepted);
        m_workers.emplace_back([this, socket] { Serve(socket); });
    }
}

void CTestHttpServer::Serve(int socket)
{
    // Reads the request head (a GET has no body), for at most five seconds.
    std::string request;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[1024];
    // Searches all the text so far, so a blank line split between two reads is still found.
    while (request.find("\r\n\r\n") == std::string::npos && !m_stopping && std::chrono::steady_clock::now() < end)
    {
        pollfd ready{SOCKET(socket), POLLIN, 0};
        if (Poll(&ready, 1, 50) <= 0)
            continue;
        int n = recv(SOCKET(socket), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, (size_t)n);
    }
    {
        // Recorded before the handler answers, so a client that has its response finds the request
        // in Requests(). A head cut short is recorded too.
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request);
    }
    CConnection connection(socket, m_stopping);
    m_handler(connection, request);
    // Lets the client read everything before the socket goes: closing with bytes unread
    // would reset the connection.
    shutdown(SOCKET(socket), SD_SEND);
    connection.WaitForClose(2);
    CloseSocket(socket);
}

std::string CTestHttpServer::Response(int status, const std::string& body)
{
    // Content-Length counts bytes: status 404 with body "ok" gives "HTTP/1.1 404 Status" and
    // length 2.
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

CTestHttpServer::Handler CTestHttpServer::Answer(int status, const std::string& body)
{
    // Captures copies, since the handler runs on worker threads after Answer() has returned.
    return [status, body](CConnection& connection, const std::string&) {
        connection.Send(Response(status, body));
    };
}
