// The test HTTP server, over the sockets of Sockets.h.
#include "tests/support/HttpServer.h"
#include "tests/support/Sockets.h"

#include <chrono>

namespace support
{

using namespace sockets;

// Binds with port 0, takes the number that was assigned and closes the socket again, leaving the
// port without a listener.
unsigned short RefusingPort()
{
    unsigned short port = 0;
    Close(BindLoopback(port, false));
    return port;
}

// SendSome may take only part of the bytes: if 600 of 1000 go out, the next round offers the 400
// from offset 600. The short wait for room lets the loop notice a stop even when the peer has
// ceased reading.
bool CTestHttpServer::CConnection::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        if (m_stopping)
            return false;
        if (!WaitWritable(m_socket, 100))
            continue;
        long n = SendSome(m_socket, bytes.data() + sent, bytes.size() - sent);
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
        // Bytes that still arrive are read and dropped; only a result of zero or less counts as
        // the peer being gone.
        if (WaitReadable(m_socket, 50) && ReceiveSome(m_socket, buffer, sizeof buffer) <= 0)
            return true;
    }
    return false;
}

CTestHttpServer::CTestHttpServer(Handler handler, unsigned short port) : m_handler(std::move(handler)), m_port(port)
{
    // The listener must exist, and m_port hold the real port, before the accept thread starts and
    // before Port() is asked.
    m_listener = BindLoopback(m_port, true);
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
    // The acceptor is joined first, so no worker can be added after the list is taken.
    m_acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Taken out under the lock but joined without it: a worker needs the same lock to record
        // its request, and joining while holding it would deadlock.
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    Close(m_listener);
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
        if (!WaitReadable(m_listener, 50))
            continue;
        int socket = Accept(m_listener);
        if (socket < 0)
            continue;
        std::lock_guard<std::mutex> guard(m_lock);
        m_workers.emplace_back([this, socket] { Serve(socket); });
    }
}

void CTestHttpServer::Serve(int socket)
{
    // Reads the request head (a GET has no body), for at most five seconds.
    std::string request;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[1024];
    // The end of the head may be split between reads, so the whole text so far is searched each
    // time. A client that closes early or runs out of time still reaches the handler, with a
    // partial or empty request.
    while (request.find("\r\n\r\n") == std::string::npos && !m_stopping && std::chrono::steady_clock::now() < end)
    {
        if (!WaitReadable(socket, 50))
            continue;
        long n = ReceiveSome(socket, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.append(buffer, (size_t)n);
    }
    {
        // Recorded before the handler answers, so a test that has its response also finds the
        // request in Requests().
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request);
    }
    CConnection connection(socket, m_stopping);
    m_handler(connection, request);
    // Lets the client read everything before the socket goes: closing with bytes unread
    // would reset the connection.
    ShutdownSending(socket);
    connection.WaitForClose(2);
    Close(socket);
}

std::string CTestHttpServer::Response(int status, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

CTestHttpServer::Handler CTestHttpServer::Answer(int status, const std::string& body)
{
    // Status and body are captured by value, so the handler does not depend on the caller's
    // strings.
    return [status, body](CConnection& connection, const std::string&) {
        connection.Send(Response(status, body));
    };
}

} // namespace support
