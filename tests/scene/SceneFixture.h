// What the scene tests share: a private Xvfb for the whole program, a temporary
// application-data folder with the engine files, a saver window, a tick count the tests
// drive, poll data made up in the test, and a look at the map's members.
#pragma once

#include "data/loader/IData.h"
#include "scene/Map.h"
#include "simple/RefPtr.h"
#include "simple/UnknownImpl.h"
#include "tests/support/Files.h"
#include "tests/support/MapAccess.h"

#include <OgreVector.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace support
{

// --- Time -------------------------------------------------------------------------------

// The tick count every GetTickCount of the process returns while the tests run.
void SetTick(DWORD tick);
DWORD Tick();

// --- Files ------------------------------------------------------------------------------

// The application-data folder of this test program (under a temporary XDG_DATA_HOME),
// holding plugins.cfg, ogre.cfg and resources.cfg made from the templates the saver ships.
const std::string& AppData();
std::string AppDataFile(const char* name);
std::string SourceMedia();
// Our lines of the engine log (time stamps removed), oldest first.
std::vector<std::string> LogLines();
// Index of the first line at or after from that starts with prefix, or -1.
int FindLine(const std::vector<std::string>& lines, const std::string& prefix, int from = 0);
int CountLines(const std::vector<std::string>& lines, const std::string& prefix);

// --- Window -----------------------------------------------------------------------------

// A top-level saver window on the test's display.
class CTestWindow
{
public:
    CTestWindow(int width, int height);
    ~CTestWindow();
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// --- Map --------------------------------------------------------------------------------

struct SMapFiles
{
    std::string plugins = AppDataFile("plugins.cfg");
    std::string config = AppDataFile("ogre.cfg");
    std::string log = AppDataFile("Votescape.log");
    std::string resources = AppDataFile("resources.cfg");
    std::string data = AppDataFile("Votescape.xml");
    std::string geometry = AppDataFile("VotescapePoint.xml");
};

HRESULT CreateTestMap(HWND window, int width, int height, IMap** map, const SMapFiles& files = SMapFiles());

// --- Poll data --------------------------------------------------------------------------

struct SStateFixture
{
    std::string name;
    int democrat = 50;
    int republican = 40;
    int votes = 3;
    // A rectangle of the map, two triangles; texture 64 x 64.
    int left = 100, bottom = 100, right = 200, top = 200;
    std::string source = ""; // the record's source line
};

// A record filled like the loader fills it: a rectangle unless told otherwise.
Simple::CRefPtr<IStateData> MakeState(const SStateFixture& fixture);
Simple::CRefPtr<IStateData> MakeRecord(const std::string& name, int democrat, int republican, int votes,
                                       const std::vector<std::pair<int, int>>& points,
                                       const std::vector<std::pair<int, int>>& texPoints,
                                       const std::vector<std::vector<int>>& triangles, int texWidth,
                                       int texHeight, const std::string& source = std::string());

// A loader that has everything already.
class CFakeData : public IData
{
public:
    std::vector<Simple::CRefPtr<IStateData>> states;
    std::string date = "November 5, 2024";
    std::string democrat = "Harris";
    std::string republican = "Trump";

    void GetStateCount(int& count) override { count = (int)states.size(); }
    HRESULT GetState(int index, IStateData** state) override;
    HRESULT FindState(const char* name, IStateData** state) override;
    void GetDate(std::string& text) override { text = date; }
    void GetRepublicanName(std::string& name) override { name = republican; }
    void GetDemocratName(std::string& name) override { name = democrat; }
    void GetVersion(int& minor, int& major) override
    {
        minor = 0;
        major = 1;
    }
};

Simple::CRefPtr<CUnknownImplT<CFakeData>> MakeData(const std::vector<SStateFixture>& states);
// Hands the data to the map as its loader and announces it complete.
void Complete(IMap* map, CFakeData* data);

// --- Engine -----------------------------------------------------------------------------

std::string Caption(const char* element);
float Width(const char* element);
float Left(const char* element);
bool PanelVisible();
struct SKey
{
    float time, x, y, z;
};
std::vector<SKey> Keys(Ogre::NodeAnimationTrack* track);
Ogre::Vector3 NodePosition(IStateEntity* entity);
// The flight track of the one entity made for the state of this name.
Ogre::NodeAnimationTrack* EntityTrack(IMap* map, const std::string& stateName);
Ogre::AnimationState* EntityState(IMap* map, const std::string& stateName);
Ogre::SceneManager* SceneManager(IMap* map);

// A map in a window, made fresh for each test, with the tick count at 100000.
class MapTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    IMap* Map() const { return m_map; }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180; // not 4:3, the camera's own default
    CTestWindow* m_window = nullptr;
    IMap* m_map = nullptr;
};

} // namespace support
