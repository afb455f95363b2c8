// The map's side of the data loader: starting it, and building the scene from its events.
#include "scene/Map.h"

#include "scene/Keyframes.h"
#include "scene/StateEntity.h"

#include "simple/Log.h"
#include "simple/SString.h"
#include "simple/Settings.h"

#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreKeyFrame.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

const char kHomeState[] = "Kansas";

} // namespace

HRESULT CMap::StartDataLoader()
{
    const Simple::SDataServer& server = Simple::GetDataServer();
    if (!server.configured)
    {
        // No built-in server: without one nothing is downloaded and no name is looked up.
        Simple::LogLine(server.invalid ? Simple::FormatString("The data server \"%s\" is not a host, host:port or "
                                                              "http:// or https:// URL - Reading local Votescape.xml",
                                                              server.given.c_str())
                                             .c_str()
                                       : "No data server is configured - Reading local Votescape.xml");
        if (FAILED(CreateFileData(this, m_geometryFile.c_str(), m_dataFile.c_str(), m_data.Receive())))
            Simple::LogLine("Failed Reading local Votescape.xml");
        return S_OK;
    }
    // A server given as host[:port] is named as before; a URL as given.
    std::string request = "Requesting Votescape.xml from " +
                          (server.given.find("://") == std::string::npos ? server.host : server.given);
    Simple::LogLine(request.c_str());
    HRESULT hr = CreateServerData(this, m_geometryFile.c_str(), m_dataFile.c_str(), m_data.Receive());
    if (FAILED(hr))
        return hr;
    Simple::LogLine("Votescape::Created Data Instance");
    return S_OK;
}

void CMap::OnStateReady(const char* name)
{
    Simple::LogLine(Simple::FormatString("CMap - State %s is ready", name ? name : "").c_str());
}

void CMap::OnStatesComplete(int count)
{
    if (!m_data)
        return;
    m_data->GetDemocratName(m_democratName);
    m_data->GetRepublicanName(m_republicanName);
    // After an engine exception during set-up there is no scene to put the states in.
    if (!m_sceneReady)
        return;

    m_mapBox = SMapBox{1, 1, 0, 0};
    bool home = false;
    for (int i = 0; i < count; ++i)
    {
        Simple::CRefPtr<IStateData> state;
        m_data->GetState(i, state.Receive());
        if (!state)
            continue;
        std::string name;
        state->GetName(name);

        Simple::CRefPtr<IStateEntity> entity;
        if (FAILED(CreateStateEntity(m_root, state.Get(), entity.Receive())))
        {
            Simple::LogLine(Simple::FormatString("CMap - Failed to create state entity %s", name.c_str()).c_str());
            continue;
        }
        if (name == kHomeState)
        {
            Ogre::SceneNode* node = nullptr;
            if (SUCCEEDED(entity->GetSceneNode(&node)) && node)
            {
                m_homeNode = node;
                home = true;
            }
        }
        int left = 0, bottom = 0, right = 0, top = 0;
        if (SUCCEEDED(entity->GetBounds(&left, &bottom, &right, &top)) && left <= right && bottom <= top)
            m_mapBox = m_mapBox.Empty() ? SMapBox{(double)left, (double)bottom, (double)right, (double)top}
                                        : SMapBox{std::min(m_mapBox.left, (double)left),
                                                  std::min(m_mapBox.bottom, (double)bottom),
                                                  std::max(m_mapBox.right, (double)right),
                                                  std::max(m_mapBox.top, (double)top)};
        m_stateEntities.push_back(entity);
        try
        {
            m_stateTextures.Add(CStateEntity::LabelMaterialName(name));
        }
        catch (const Ogre::Exception& error)
        {
            // Without its texture file the state shows plain; the show goes on.
            Simple::LogLine(Simple::FormatString("CMap - State texture of %s: %s", name.c_str(),
                                                 error.getDescription().c_str())
                                .c_str());
        }
    }

    // The intro ends on the overview of the whole map, so it waits for every state.
    if (home)
        StartIntroFlight();
    for (int i = 0; i < (int)m_lightAnimStates.size(); ++i)
        BuildLightTrack(i);

    STally tally;
    STossUpVotes tossUps;
    CountVotes(tally, tossUps);
    ShowTally(tally, tossUps);
}

void CMap::OnThreadFailed()
{
    // This event comes from inside the failed loader's own message handling: the map keeps
    // it alive until the map itself goes.
    if (m_failedData != m_data.Get())
        m_failedData = m_data;
    m_data.Reset();
    m_stateEntities.clear();

    // The last good download is newer than the local copy; a kept file that no longer reads
    // gives way to the local copy.
    if (SUCCEEDED(CreateKeptData(this, m_geometryFile.c_str(), m_dataFile.c_str(), m_data.Receive())))
        return;
    Simple::LogLine("HTTP Failed - Reading local Votescape.xml");
    if (FAILED(CreateFileData(this, m_geometryFile.c_str(), m_dataFile.c_str(), m_data.Receive())))
        Simple::LogLine("Failed Reading local Votescape.xml");
}

void CMap::StartIntroFlight()
{
    if (!m_homeNode || !m_cameraNode || !m_camera || !m_cameraTrack || !m_cameraAnimState)
        return;
    // The described intro over the home state, scaled with the overview it ends on.
    const SCameraPlace view = HomeView();
    const float x = (float)view.x, y = (float)view.y, k = (float)(view.height / kDescribedOverviewHeight);
    m_cameraNode->setPosition(x, y, 6000 * k);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    m_camera->lookAt(Ogre::Vector3(x, y, 0));
#pragma GCC diagnostic pop

    // A repeated completion (or a second "Kansas") rebuilds the intro instead of piling a
    // second set of keyframes onto the same times; in the normal course the track is empty.
    m_cameraTrack->removeAllKeyFrames();
    AddTranslationKey(m_cameraTrack, 0, x, y, 3500 * k);
    AddTranslationKey(m_cameraTrack, 1, x, y + 100 * k, 3000 * k);
    AddTranslationKey(m_cameraTrack, 2, x, y, 2500 * k);
    AddTranslationKey(m_cameraTrack, 3, x, y - 100 * k, 1800 * k);
    AddTranslationKey(m_cameraTrack, 4, x, y, (float)view.height);

    m_cameraAnimState->setEnabled(true);
    m_cameraAnimState->setLoop(false);
}

HRESULT CMap::BuildLightTrack(int index)
{
    if (index < 0 || index >= (int)m_lightTracks.size() || index >= (int)m_lightAnimStates.size())
        return E_FAIL;
    // The lights glide between states; without states they stay where they are.
    if (m_stateEntities.empty())
        return E_FAIL;

    Ogre::NodeAnimationTrack* track = m_lightTracks[index];
    // As with the intro: a second completion replaces the wander instead of doubling its keys.
    track->removeAllKeyFrames();
    for (int t = 0; t <= 50; ++t)
    {
        unsigned pick = (unsigned)std::rand() % (unsigned)m_stateEntities.size();
        Ogre::SceneNode* node = nullptr;
        m_stateEntities[pick]->GetSceneNode(&node);
        Ogre::Vector3 position = node ? node->getPosition() : Ogre::Vector3::ZERO;
        AddTranslationKey(track, t, position.x, position.y, 60);
    }
    Ogre::AnimationState* state = m_lightAnimStates[index];
    state->setEnabled(true);
    state->setLoop(true);
    return S_OK;
}
