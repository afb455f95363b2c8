/*
 * Serves one poll document over the test HTTP server and lets a test replace it or make it fail
 * between requests. The handler runs on the server's connection threads while the test publishes
 * and reads the counters, so one mutex guards the document, its ETag, the failure flag and the
 * counts. The free functions make altered copies of a document and add up the red and blue seen on
 * a display.
 */
#include "tests/support/ChangingFeed.h"

#include "tests/support/Files.h"
#include "tests/support/LogFile.h"
#include "tests/support/Screenshot.h"

#include <chrono>
#include <thread>

#include <regex>

namespace support
{

// Body and ETag change under one lock, so no answer pairs the new body with the old tag.
// Publishing also ends a failure begun by Fail().
void CChangingFeed::Publish(const std::string& body, const std::string& etag)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_body = body;
    m_etag = etag;
    m_failing = false;
}

void CChangingFeed::Fail()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_failing = true;
}

// The returned function keeps a plain pointer to this feed, so the feed must outlive the server
// that runs it.
CTestHttpServer::Handler CChangingFeed::Handler()
{
    return [this](CTestHttpServer::CConnection& c, const std::string& request) {
        std::string response;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_requests;
            // Compared before the failure check: a request naming the current ETag during a
            // failure raises Conditional() but not NotModified().
            bool conditional = request.find("\r\nIf-None-Match: " + m_etag + "\r\n") != std::string::npos;
            m_conditional += conditional ? 1 : 0;
            if (m_failing)
                response = CTestHttpServer::Response(503, "busy");
            else if (conditional)
            {
                ++m_notModified;
                response = "HTTP/1.1 304 Not Modified\r\nETag: " + m_etag + "\r\nConnection: close\r\n\r\n";
            }
            else
                response = "HTTP/1.1 200 OK\r\nETag: " + m_etag + "\r\nContent-Length: " +
                           std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        }
        // Sent after the lock is released, so a slow client holds up neither the test nor other
        // requests.
        c.Send(response);
    };
}

int CChangingFeed::Requests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

int CChangingFeed::NotModified()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_notModified;
}

int CChangingFeed::Conditional()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_conditional;
}

std::string ShippedPollDocument()
{
    return ReadFile(VOTESCAPE_SOURCE_DIR "/media/data/Votescape.xml");
}

std::string WithDate(const std::string& document, const std::string& date)
{
    return std::regex_replace(document, std::regex("date=\"[^\"]*\""), "date=\"" + date + "\"");
}

SColours ColoursOnScreen(const std::string& display, const std::string& name)
{
    SColours sum;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
    {
        // Due times count from the start (0, 2, 4 and 6 s), so the time one shot takes does not
        // add to the next wait.
        std::this_thread::sleep_until(start + std::chrono::seconds(2 * i));
        std::string shot = ScreenshotPath(name + "-" + std::to_string(i));
        if (Screenshot(display, shot))
        {
            SColours colours = CountColours(shot, std::string(), true);
            sum.red += colours.red;
            sum.blue += colours.blue;
        }
    }
    return sum;
}

// Matches only the two attributes side by side, republican first; the parameters come the other
// way round.
std::string Everywhere(const std::string& document, int democrat, int republican)
{
    return std::regex_replace(document, std::regex("republican=\"\\d+\" democrat=\"\\d+\""),
                              "republican=\"" + std::to_string(republican) + "\" democrat=\"" +
                                  std::to_string(democrat) + "\"");
}

} // namespace support
