// The loader in file mode: both local files read on the calling thread, the events delivered
// afterwards through its message loop, and every failure withdrawing what was posted.
#include "LoaderFixture.h"

#include "simple/RefPtr.h"

#include "tests/support/Platform.h"
#include "tests/support/Watchdog.h"

using support::CMessageBoxes;
using support::CWatchdog;
using Simple::CRefPtr;

// The two-phase contract: CreateFileData reads both files and returns S_OK with the events still
// waiting in this thread's message queue, and pumping that queue is what runs them. The arguments
// are geometry first, then poll, but the log check pins the reading order the other way round,
// poll before geometry.
TEST_F(DataLoaderTest, FileModeReadsBothFilesAndDeliversAfterReturning)
{
    CWatchdog watchdog(20);
    std::string poll = dir.Write("Votescape.xml", kPoll);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateFileData(&events, geometry.c_str(), poll.c_str(), data.Receive()));
    EXPECT_TRUE(events.calls.empty()); // posted, not yet delivered
    EXPECT_EQ((std::vector<std::string>{"Votescape::CData Reading File " + poll,
                                        "Votescape::CData Reading File " + geometry}),
              Log().Lines({"Votescape::CData"}));
    // Three states give three ready calls and one closing call, hence 4. The closing call carries
    // the number of states, "complete 3".
    PumpUntil([&] { return events.calls.size() == 4; });
    EXPECT_EQ((std::vector<std::string>{"ready Iowa", "ready Ohio", "ready Utah", "complete 3"}), events.calls);
    EXPECT_EQ((std::vector<std::string>{"OnMessage : STATE_READY", "OnMessage : STATE_READY",
                                        "OnMessage : STATE_READY", "OnMessage : STATES_COMPLETE"}),
              Log().Lines({"OnMessage"}));
    // The loader goes before the last pump, so whatever its release leaves in the queue is
    // dispatched inside this test.
    data.Reset();
    PumpPending();
}

TEST_F(DataLoaderTest, FileModeFailuresWithdrawEverythingPosted)
{
    std::string poll = dir.Write("Votescape.xml", kPoll);
    std::string noMinor = dir.Write("NoMinor.xml", "<Votescape date='d' republican='r' democrat='d' major='1'/>");
    // The five attributes are present here, so this document gets past the check that stops
    // NoMinor.xml and is refused for its content, the 600 votes.
    std::string refused = dir.Write("Refused.xml", "<Votescape date='d' republican='r' democrat='d' minor='0' major='1'>"
                                                   "<s name='Ohio' votes='600'/></Votescape>");
    const struct
    {
        const char* what;
        // A path to a file already written (or deliberately absent), unlike geometry below, which
        // holds the document's text and is written to disk by the loop.
        std::string poll;
        std::string geometry; // empty: missing
        HRESULT result;
        std::vector<std::string> lines; // the loader's own lines
        const char* boxText;            // what the box names besides its plain sentence; null: no box
    } cases[] = {
        {"geometry file missing", poll, "", E_FAIL,
         {"Votescape::CData Reading File " + poll, "Votescape::CData An exception has occured : 02"}, "missing.xml"},
        {"poll file missing", dir.File("nothing.xml"), kGeometry, E_FAIL,
         {"Votescape::CData An exception has occured : 02"}, "nothing.xml"},
        {"poll lacks an attribute", noMinor, kGeometry, E_FAIL,
         {"Votescape::CData Reading File " + noMinor, "Votescape::CData An exception has occured : 04"}, "minor"},
        {"geometry names a state the poll lacks", poll, kGeometryWithStranger, E_FAIL,
         {"Votescape::CData Reading File " + poll, "Votescape::CData Reading File " + dir.File("geometry.xml"),
          "Votescape::CData Poll document refused: it lacks Texas, a state of the map"},
         nullptr},
        {"poll refused", refused, kGeometry, HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
         {"Votescape::CData Reading File " + refused, "Votescape::CData Poll document refused: Ohio has 600 electoral votes"},
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new log and a new event sink for each case, so the exact comparison of lines does not
        // see those of the case before.
        CTestLog& caseLog = NewLog();
        SEvents caseEvents;
        // Non-empty text goes to the same geometry.xml each time, which is the path the Texas case
        // expects in its log lines.
        std::string geometry = c.geometry.empty() ? dir.File("missing.xml") : dir.Write("geometry.xml", c.geometry);
        IData* data = nullptr;
        // Has to stand before CreateFileData is called, because a failing load raises its box
        // during that call.
        CMessageBoxes boxes;
        EXPECT_EQ(c.result, CreateFileData(&caseEvents, geometry.c_str(), c.poll.c_str(), &data));
        std::string boxesText = boxes.Text();
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(c.lines, caseLog.Lines({"Votescape::CData", "CData"}));
        if (c.boxText)
        {
            // The box speaks plainly (the log keeps the code): it names the file and what to do.
            EXPECT_NE(std::string::npos, boxesText.find("Votescape could not")) << boxesText;
            EXPECT_NE(std::string::npos, boxesText.find("fresh copy")) << boxesText;
            EXPECT_NE(std::string::npos, boxesText.find(c.boxText)) << boxesText;
        }
        else
        {
            EXPECT_EQ(std::string::npos, boxesText.find("exception")) << boxesText;
        }
        // Gives a message that was not withdrawn its chance to arrive. caseEvents must still be
        // alive here, as such a message would call into it.
        PumpPending();
        EXPECT_TRUE(caseEvents.calls.empty());
    }
}

TEST_F(DataLoaderTest, FileModeLoaderReleasedBeforeDeliveryDeliversNothing)
{
    std::string poll = dir.Write("Votescape.xml", kPoll);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateFileData(&events, geometry.c_str(), poll.c_str(), data.Receive()));
    data.Reset(); // the withdrawn STATE_READY names are freed (the sanitizer build checks)
    PumpPending();
    EXPECT_TRUE(events.calls.empty());
    // No message reached the handler at all, so the events were taken out of the queue rather than
    // delivered and ignored.
    EXPECT_TRUE(Log().Lines({"OnMessage"}).empty());
}
