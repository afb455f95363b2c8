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
// The leader of a state in a poll document: "democrat", "republican" or "tied"; empty when the
// document has no such state.
std::string Leader(const std::string& document, const std::string& state);

// The clearly red and blue pixels (pale tones too) of a screenshot every 3 s through one round
// of the show (24 s: a close-up, the others falling away and back, the overview), added up:
// whatever the camera looks at from moment to moment, the map's colours as a whole. The
// shots are test-screenshots/<name>-N.png.
SColours ColoursThroughTheShow(const std::string& display, const std::string& name);

// Every state and district to the other side: the map changes colour almost everywhere, the
// tally turns round (Harris 312, Trump 226 from the shipped document).
std::string Flipped(const std::string& document);

} // namespace support
