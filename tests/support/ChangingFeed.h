// A feed that changes while a saver runs, for the end-to-end tests of the checks while
// running (Linux and Wine): the document and its ETag as the test publishes them, 304 to a
// request that names that ETag, 503 while told to fail; it counts what it was asked. And the
// documents those tests publish.
#pragma once

#include "tests/support/HttpServer.h"
#include "tests/support/Screenshot.h"

#include <mutex>
#include <string>

namespace support
{

class CChangingFeed
{
public:
    void Publish(const std::string& body, const std::string& etag);
    void Fail();
    CTestHttpServer::Handler Handler();

    int Requests();
    int NotModified();
    // Requests that named the ETag published at the time.
    int Conditional();

private:
    std::mutex m_lock;
    std::string m_body;
    std::string m_etag;
    bool m_failing = false;
    int m_requests = 0;
    int m_notModified = 0;
    int m_conditional = 0;
};

// The shipped poll document.
std::string ShippedPollDocument();
// document with another date.
std::string WithDate(const std::string& document, const std::string& date);
// The clearly red and blue pixels (pale tones too) of four screenshots 2 s apart, added up
// (test-screenshots/<name>-N.png).
SColours ColoursOnScreen(const std::string& display, const std::string& name);

// Every state and district with the same figures: one side leads everywhere, the map is all
// in its colour whatever the camera looks at, and the tally is 538 to 0.
std::string Everywhere(const std::string& document, int democrat, int republican);

} // namespace support
