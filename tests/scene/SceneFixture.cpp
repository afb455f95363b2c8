/*
 * Runs the scene tests against a real map that draws into a window on a virtual X display, with
 * made-up states and a clock that moves only when told to. main registers an environment that
 * starts the display, sets the process's variables and writes the engine's files before the first
 * test. MapTest then creates a window and a map for each test and releases them afterwards. Tests
 * feed the map through MakeData and Complete, and read the outcome back from the log and from the
 * engine's objects. The tick and the data folder are shared by the whole process, and the folder's
 * path is empty until the environment is set up.
 */
#include "tests/scene/SceneFixture.h"

#include "tests/support/Files.h"
#include "tests/support/VirtualDisplay.h"

#include "platform/test_hooks.h"
#include "platform/win32.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreKeyFrame.h>
#include <OgreSceneNode.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

namespace support
{
namespace
{

// Atomic, so that a read from a thread other than the test's is well defined.
std::atomic<DWORD> g_tick{100000};

// Installed as the platform's tick source for the whole run, so time stands still between calls to
// SetTick.
DWORD TestTickSource()
{
    return g_tick.load();
}

std::string g_appData;

// GoogleTest calls SetUp once before the first test and TearDown once after the last, so all tests
// share one display and one data folder.
class CSceneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The server goes with this process however it ends (a sanitizer report ends it
        // without any clean-up).
        ASSERT_TRUE(m_display.Start(support::SDisplayOptions{"1024x768x24", true, true})) << "Xvfb did not start";
        // Must be set after the server has started, when its name is known, and before the first
        // window is created.
        setenv("DISPLAY", m_display.Name().c_str(), 1);
        setenv("VOTESCAPE_NO_DIALOGS", "1", 1);
        // The loader the map starts must never leave this machine.
        setenv("VOTESCAPE_DATA_SERVER", "127.0.0.1:9", 1);

        m_xdg = std::make_unique<support::CTempFolder>("scene");
        ASSERT_FALSE(m_xdg->Path().empty());
        // Points the data folder into the temporary one, so a run leaves the user's own files
        // alone. WriteEngineFiles returns the folder where the tests then find the log and the
        // configuration files.
        setenv("XDG_DATA_HOME", m_xdg->Path().c_str(), 1);
        g_appData = support::WriteEngineFiles(m_xdg->Path(), SourceMedia(), VOTESCAPE_OGRE_PLUGIN_DIR);

        SetTickSourceForTesting(TestTickSource);
    }
    void TearDown() override
    {
        // The tick source goes first and the folder last, after the display has stopped.
        SetTickSourceForTesting(nullptr);
        m_display.Stop();
        m_xdg.reset();
    }

private:
    support::CVirtualDisplay m_display;
    std::unique_ptr<support::CTempFolder> m_xdg;
};

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void SetTick(DWORD tick)
{
    g_tick = tick;
}

DWORD Tick()
{
    return g_tick;
}

const std::string& AppData()
{
    return g_appData;
}

std::string AppDataFile(const char* name)
{
    return g_appData + "/" + name;
}

std::string SourceMedia()
{
    return std::string(VOTESCAPE_SOURCE_DIR) + "/media";
}

std::vector<std::string> LogLines()
{
    // Turns "12:34:56: Votescape::Created Root" into "Votescape::Created Root", so that lines can
    // be compared by their beginnings. Static, so the pattern is compiled once.
    static const std::regex stamp("^\\d\\d:\\d\\d:\\d\\d: ");
    std::vector<std::string> lines;
    // The file is read anew on each call, so a vector obtained earlier does not show later lines.
    std::istringstream text(support::ReadFile(AppDataFile("Votescape.log")));
    for (std::string line; std::getline(text, line);)
        lines.push_back(std::regex_replace(line, stamp, ""));
    return lines;
}

// Index of the first line at or after from that begins with prefix, or -1. A negative from counts
// as 0, so a search may continue from the last result plus one.
int FindLine(const std::vector<std::string>& lines, const std::string& prefix, int from)
{
    for (int i = std::max(from, 0); i < (int)lines.size(); ++i)
    {
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            return i;
    }
    return -1;
}

int CountLines(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    // Each comparison yields a bool, which adds 0 or 1.
    for (const std::string& line : lines)
        count += line.compare(0, prefix.size(), prefix) == 0;
    return count;
}

CTestWindow::CTestWindow(int width, int height)
{
    static const WCHAR kClass[] = u"VotescapeSceneTest";
    static bool registered = false;
    // A class name can be registered only once in a process, while each test makes its own window.
    // After a failed registration the flag stays false and the next window tries again.
    if (!registered)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.lpszClassName = kClass;
        registered = RegisterClassW(&windowClass) != 0;
    }
    m_window = CreateWindowExW(0, kClass, u"Votescape scene test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width,
                               height, nullptr, nullptr, nullptr, nullptr);
}

CTestWindow::~CTestWindow()
{
    if (m_window)
        DestroyWindow(m_window);
}

HRESULT CreateTestMap(HWND window, int width, int height, IMap** map, const SMapFiles& files)
{
    return CreateMap(width, height, files.plugins.c_str(), files.config.c_str(), files.log.c_str(),
                     files.resources.c_str(), files.data.c_str(), files.geometry.c_str(), window, map);
}

// Fills a record through the internal interface and returns it through the public one. Null means
// that it could not be created or lacks the public interface. Every triangle needs at least three
// entries, as they are read without a check.
Simple::CRefPtr<IStateData> MakeRecord(const std::string& name, int democrat, int republican, int votes,
                                       const std::vector<std::pair<int, int>>& points,
                                       const std::vector<std::pair<int, int>>& texPoints,
                                       const std::vector<std::vector<int>>& triangles, int texWidth, int texHeight,
                                       const std::string& source)
{
    Simple::CRefPtr<IStateData_Internal> record;
    if (FAILED(CreateStateData(name.c_str(), record.Receive())))
        return nullptr;
    for (const auto& p : points)
        record->AddPoint(p.first, p.second);
    for (const auto& p : texPoints)
        record->AddTexPoint(p.first, p.second);
    for (const auto& t : triangles)
        record->AddTriangle(t[0], t[1], t[2]);
    record->SetTexWidth(texWidth);
    record->SetTexHeight(texHeight);
    record->SetVotes(votes);
    record->SetDemocratPercent(democrat);
    record->SetRepublicanPercent(republican);
    record->SetSource(source.c_str());
    IStateData* state = dynamic_cast<IStateData*>(record.Get());
    if (!state)
        return nullptr;
    // Adopt takes over a reference without adding one, so it is added here; record drops its own
    // on return.
    state->AddRef();
    return Simple::CRefPtr<IStateData>::Adopt(state);
}

// A rectangle with its corners in the order bottom left, bottom right, top right, top left. The
// two triangles share the diagonal from corner 0 to corner 2, and the texture's y runs from 64 at
// the bottom to 0 at the top.
Simple::CRefPtr<IStateData> MakeState(const SStateFixture& fixture)
{
    std::vector<std::pair<int, int>> points = {
        {fixture.left, fixture.bottom}, {fixture.right, fixture.bottom}, {fixture.right, fixture.top}, {fixture.left, fixture.top}};
    std::vector<std::pair<int, int>> tex = {{0, 64}, {64, 64}, {64, 0}, {0, 0}};
    return MakeRecord(fixture.name, fixture.democrat, fixture.republican, fixture.votes, points, tex, {{0, 1, 2}, {0, 2, 3}},
                      64, 64, fixture.source);
}

HRESULT CFakeData::GetState(int index, IStateData** state)
{
    if (!state)
        return E_POINTER;
    // An index outside the list is an error result and leaves the caller's pointer untouched.
    if (index < 0 || index >= (int)states.size())
        return E_FAIL;
    *state = states[index].Get();
    (*state)->AddRef();
    return S_OK;
}

// The first record with the name wins, and the caller gets a reference to release. The pointer is
// checked only after a match, so an unknown name gives E_FAIL even with a null pointer.
HRESULT CFakeData::FindState(const char* name, IStateData** state)
{
    for (const auto& record : states)
    {
        std::string recordName;
        record->GetName(recordName);
        if (recordName == name)
        {
            if (!state)
                return E_POINTER;
            *state = record.Get();
            (*state)->AddRef();
            return S_OK;
        }
    }
    return E_FAIL;
}

Simple::CRefPtr<CUnknownImplT<CFakeData>> MakeData(const std::vector<SStateFixture>& fixtures)
{
    auto* data = new CUnknownImplT<CFakeData>();
    // Supplies the reference that Adopt then owns.
    data->AddRef();
    auto result = Simple::CRefPtr<CUnknownImplT<CFakeData>>::Adopt(data);
    for (const SStateFixture& fixture : fixtures)
        data->states.push_back(MakeState(fixture));
    return result;
}

// Stands in for a finished download. The data must be in place before the completion call, which
// is made directly on the test's thread.
void Complete(IMap* map, CFakeData* data)
{
    CMapTestAccess::SetData(map, data);
    CMapTestAccess::Of(map).OnStatesComplete((int)data->states.size());
}

std::string Caption(const char* element)
{
    return Ogre::OverlayManager::getSingleton().getOverlayElement(element)->getCaption().asUTF8();
}

float Width(const char* element)
{
    return Ogre::OverlayManager::getSingleton().getOverlayElement(element)->getWidth();
}

float Left(const char* element)
{
    return Ogre::OverlayManager::getSingleton().getOverlayElement(element)->getLeft();
}

bool PanelVisible()
{
    // Asks the child panel, since the overlay itself stays visible while the panel is hidden.
    return Ogre::OverlayManager::getSingleton().getByName("ElectoralVoteOverlay")->getChild("StatePanel")->isVisible();
}

// Copies times and positions out, so the result stays usable if the track is changed or destroyed.
std::vector<SKey> Keys(Ogre::NodeAnimationTrack* track)
{
    std::vector<SKey> keys;
    for (unsigned short i = 0; i < track->getNumKeyFrames(); ++i)
    {
        Ogre::TransformKeyFrame* key = track->getNodeKeyFrame(i);
        const Ogre::Vector3& t = key->getTranslate();
        keys.push_back({key->getTime(), t.x, t.y, t.z});
    }
    return keys;
}

Ogre::Vector3 NodePosition(IStateEntity* entity)
{
    Ogre::SceneNode* node = nullptr;
    entity->GetSceneNode(&node);
    // NAN equals nothing, itself included, so an entity without a node fails a position check
    // instead of crashing.
    return node ? node->getPosition() : Ogre::Vector3(NAN, NAN, NAN);
}

Ogre::SceneManager* SceneManager(IMap* map)
{
    return CMapTestAccess::Root(map)->getSceneManager("VotescapeSceneMgr");
}

// Finds the one animation whose name starts with the state's, as in "track_Ohio::". The colons
// keep a longer name with the same beginning from matching. None or several is reported as a
// failure of the calling test.
static std::string EntityAnimationName(IMap* map, const std::string& stateName)
{
    const std::string prefix = "track_" + stateName + "::";
    std::string found;
    for (const auto& animation : SceneManager(map)->getAnimations())
    {
        if (animation.first.compare(0, prefix.size(), prefix) == 0)
        {
            EXPECT_TRUE(found.empty()) << "two animations for " << stateName;
            found = animation.first;
        }
    }
    EXPECT_FALSE(found.empty()) << "no animation for " << stateName;
    return found;
}

Ogre::NodeAnimationTrack* EntityTrack(IMap* map, const std::string& stateName)
{
    std::string name = EntityAnimationName(map, stateName);
    // The engine throws when asked for an unknown animation, so an empty name gives null instead.
    return name.empty() ? nullptr : SceneManager(map)->getAnimation(name)->getNodeTrack(0);
}

Ogre::AnimationState* EntityState(IMap* map, const std::string& stateName)
{
    std::string name = EntityAnimationName(map, stateName);
    return name.empty() ? nullptr : SceneManager(map)->getAnimationState(name);
}

void MapTest::SetUp()
{
    // Puts the clock back, so that a tick left by an earlier test does not reach this one.
    SetTick(100000);
    m_window = new CTestWindow(kWidth, kHeight);
    ASSERT_NE(m_window->Get(), nullptr);
    ASSERT_EQ(CreateTestMap(m_window->Get(), kWidth, kHeight, &m_map), S_OK);
    ASSERT_TRUE(CMapTestAccess::SceneReady(m_map));
}

// Also runs when SetUp stopped halfway, hence the check for a map. The map is released before the
// window it draws into is deleted.
void MapTest::TearDown()
{
    if (m_map)
        m_map->Release();
    m_map = nullptr;
    delete m_window;
    m_window = nullptr;
}

} // namespace support

// GoogleTest takes ownership of the environment and deletes it, so it is created with new and not
// kept here.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new support::CSceneEnvironment());
    return RUN_ALL_TESTS();
}
