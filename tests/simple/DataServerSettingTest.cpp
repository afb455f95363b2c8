// The data-server setting's forms: what each value means, and what is no server at all.
#include "simple/Settings.h"

#include <gtest/gtest.h>

namespace
{

TEST(DataServerSetting, EachFormMeansWhatItSays)
{
    const struct
    {
        const char* value;
        bool configured;
        bool secure;
        const char* host;
        unsigned short port;
        const char* path;
    } cases[] = {
        // The old form keeps its meaning: the fixed path over plain HTTP.
        {"polls.example.org", true, false, "polls.example.org", 80, "/Votescape.xml"},
        {"127.0.0.1:8080", true, false, "127.0.0.1", 8080, "/Votescape.xml"},
        {"[::1]:8080", true, false, "::1", 8080, "/Votescape.xml"},
        {"http://feeds.example.org/2024/president.xml", true, false, "feeds.example.org", 80, "/2024/president.xml"},
        {"HTTPS://cdn.example.net/v.xml?edition=late#top", true, true, "cdn.example.net", 443, "/v.xml?edition=late"},
        {"https://127.0.0.1:8443/a/Votescape.xml", true, true, "127.0.0.1", 8443, "/a/Votescape.xml"},
        {"https://cdn.example.net", true, true, "cdn.example.net", 443, "/"},
        {"https://[::1]:9/x", true, true, "::1", 9, "/x"},
        // No server at all, or none that can be used: nothing is downloaded.
        {"", false, false, "", 0, ""},
        {"ftp://example.org/v.xml", false, false, "", 0, ""},
        {"host:0", false, false, "", 0, ""},
        {"host:65536", false, false, "", 0, ""},
        {"host:80x", false, false, "", 0, ""},
        {"https://user:secret@example.org/v.xml", false, false, "", 0, ""},
        {"https:///v.xml", false, false, "", 0, ""},
        {"example.org/v.xml", false, false, "", 0, ""},
        {"exa mple.org", false, false, "", 0, ""},
        {"[::1", false, false, "", 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        Simple::SDataServer server = Simple::ParseDataServer(c.value);
        EXPECT_EQ(c.configured, server.configured);
        EXPECT_EQ(!c.configured && *c.value != '\0', server.invalid);
        EXPECT_EQ(c.value, server.given);
        if (!c.configured)
            continue;
        EXPECT_EQ(c.secure, server.secure);
        EXPECT_EQ(c.host, server.host);
        EXPECT_EQ(c.port, server.port);
        EXPECT_EQ(c.path, server.path);
    }
}

} // namespace
