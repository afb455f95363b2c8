// A small HTTP server on 127.0.0.1 for the download tests: each connection runs a handler on
// a thread of its own. Handlers get the raw request and a socket to answer on; every wait in
// them is bounded, and Stop() (or the destructor) ends them all.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support
{

class CTestHttpServer
{
public:
    // What a handler may do with its connection.
    class CConnection
    {
    public:
        CConnection(int socket, const std::atomic<bool>& stopping) : m_socket(socket), m_stopping(stopping) {}
        // Sends all bytes; false once the peer has gone or the server stops.
        bool Send(const std::string& bytes);
        // Waits until the peer closes the connection or the server stops, at most seconds.
        // True when the peer closed it.
        bool WaitForClose(int seconds);
        bool Stopping() const { return m_stopping; }

    private:
        int m_socket;
        const std::atomic<bool>& m_stopping;
    };
    using Handler = std::function<void(CConnection& connection, const std::string& request)>;

    // Listens on port, or on a free one when port is 0.
    explicit CTestHttpServer(Handler handler, unsigned short port = 0);
    ~CTestHttpServer();

    unsigned short Port() const { return m_port; }
    void Stop();
    // The requests received so far (request line and headers).
    std::vector<std::string> Requests();

    // A complete response with a Content-Length.
    static std::string Response(int status, const std::string& body);
    // A server answering every request with status and body.
    static Handler Answer(int status, const std::string& body);

private:
    void AcceptLoop();
    void Serve(int socket);

    Handler m_handler;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_workers;
    std::vector<int> m_sockets;
    std::vector<std::string> m_requests;
};

// A port on 127.0.0.1 that nothing listens on: connecting is refused.
unsigned short RefusingPort();

} // namespace support
