// The last sound download, kept beside the local copy by the loader and read by it after a
// later download failed.
#include "LoaderFixture.h"

#include "platform/extensions.h"
#include "simple/AtomicFile.h"
#include "simple/RefPtr.h"

#include "tests/support/HttpServer.h"
#include "tests/support/Platform.h"
#include "tests/support/Watchdog.h"

#include <fstream>

using support::CMessageBoxes;
using support::CTestHttpServer;
using support::CWatchdog;
using Simple::CRefPtr;

// A download that passed is kept beside the local copy; one that failed leaves it as it was.
TEST_F(DataLoaderTest, SoundDownloadIsKeptAtomicallyAndFailuresKeepIt)
{
    CWatchdog watchdog(30);
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    std::string local = dir.File("Votescape.xml");
    std::string kept = dir.File("Votescape-download.xml");
    auto download = [&](CTestHttpServer::Handler handler) {
        CTestHttpServer server(handler, g_port);
        SEvents caseEvents;
        CTestLog& caseLog = NewLog();
        CRefPtr<IData> data;
        EXPECT_EQ(S_OK, CreateServerData(&caseEvents, geometry.c_str(), local.c_str(), data.Receive()));
        PumpUntil([&] { return caseLog.Has("OnMessage : CLOSE_HANDLE") || caseLog.Has("OnMessage : THREAD_FAILED"); });
        caseLog.WaitFor("CData: Posting Thread Complete");
        data.Reset();
        PumpPending();
        return caseLog.Lines({"Votescape::CData"});
    };
    std::vector<std::string> lines = download(CTestHttpServer::Answer(200, kPoll));
    EXPECT_EQ(std::vector<std::string>{"Votescape::CData Kept the download in " + kept}, lines);
    EXPECT_EQ(kPoll, ReadWholeFile(kept));

    CTestLog& log = NewLog();
    CTestHttpServer failing(CTestHttpServer::Answer(500, "<Votescape/>"), g_port);
    SEvents failedEvents;
    CRefPtr<IData> data;
    ASSERT_EQ(S_OK, CreateServerData(&failedEvents, geometry.c_str(), local.c_str(), data.Receive()));
    PumpUntil([&] { return log.Has("OnMessage : THREAD_FAILED"); });
    data.Reset();
    PumpPending();
    EXPECT_EQ(kPoll, ReadWholeFile(kept));
    EXPECT_FALSE(log.Has("Votescape::CData Kept the download in " + kept));
    EXPECT_FALSE(std::ifstream(local).good()); // the local copy is the user's
}

// After a failed download the kept one is read, found through the wide calls in a folder whose
// name the system code page lacks; with none kept nothing is read, and one that no longer reads
// gives way.
TEST_F(DataLoaderTest, KeptDownloadIsReadAfterAFailureInAnyFolder)
{
    std::string folder = dir.File("\xC5\x81ukasz \xE6\x8A\x95\xE7\xA5\xA8"); // Łukasz 投票
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder.c_str()).c_str(), nullptr));
    std::string local = folder + "/Votescape.xml";
    std::string kept = folder + "/Votescape-download.xml";
    std::string geometry = dir.Write("VotescapePoint.xml", kGeometry);
    CRefPtr<IData> data;

    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
              CreateKeptData(&events, geometry.c_str(), local.c_str(), data.Receive()));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), CreateKeptData(&events, geometry.c_str(), "", data.Receive()));
    EXPECT_TRUE(Log().Lines().empty());

    ASSERT_TRUE(Simple::WriteFileAtomically(kept, kPoll));
    ASSERT_EQ(S_OK, CreateKeptData(&events, geometry.c_str(), local.c_str(), data.Receive()));
    EXPECT_EQ(std::vector<std::string>{"HTTP Failed - Reading the last good download " + kept},
              Log().Lines({"HTTP Failed", "Failed"}));
    PumpUntil([&] { return events.calls.size() == 4; });
    EXPECT_EQ("complete 3", events.calls.back());
    data.Reset();

    CTestLog& log = NewLog();
    ASSERT_TRUE(Simple::WriteFileAtomically(kept, "<Votescape"));
    CMessageBoxes boxes;
    EXPECT_EQ(E_FAIL, CreateKeptData(&events, geometry.c_str(), local.c_str(), data.Receive()));
    EXPECT_EQ((std::vector<std::string>{"HTTP Failed - Reading the last good download " + kept,
                                        "Failed Reading the last good download"}),
              log.Lines({"HTTP Failed", "Failed"}));
}
