// The display modes: every six seconds the camera flies down to a random state (3), the
// other states fall away (4), come back (5), and the camera returns home (2).
#include "scene/Map.h"

#include "scene/Keyframes.h"

#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreKeyFrame.h>
#include <OgreSceneNode.h>

#include <cstdlib>

namespace
{

const LONG kModeMilliseconds = 6000;

enum EDisplayMode
{
    MODE_START = 1,
    MODE_OVERVIEW = 2,
    MODE_CLOSE_UP = 3,
    MODE_SCATTER = 4,
    MODE_REGROUP = 5,
};

} // namespace

void CMap::RunDisplayModeStep(DWORD now)
{
    if (!AdvanceDisplayMode(now))
        return;
    switch (m_displayMode)
    {
    case MODE_OVERVIEW:
        ReturnToOverview();
        break;
    case MODE_CLOSE_UP:
        ShowRandomState();
        break;
    case MODE_SCATTER:
        ScatterOthers();
        break;
    case MODE_REGROUP:
        RegroupOthers();
        break;
    }
}

bool CMap::AdvanceDisplayMode(DWORD now)
{
    LONG elapsed = (LONG)(now - m_modeStartTick);
    if (m_displayMode < MODE_START || m_displayMode > MODE_REGROUP || elapsed <= kModeMilliseconds)
        return false;
    switch (m_displayMode)
    {
    case MODE_START:
    case MODE_OVERVIEW:
        m_displayMode = MODE_CLOSE_UP;
        break;
    case MODE_CLOSE_UP:
        m_displayMode = MODE_SCATTER;
        break;
    case MODE_SCATTER:
        m_displayMode = MODE_REGROUP;
        break;
    case MODE_REGROUP:
        m_displayMode = MODE_OVERVIEW;
        break;
    }
    m_modeStartTick = now;
    return true;
}

void CMap::ShowRandomState()
{
    if (m_stateEntities.empty())
        return;
    Simple::CRefPtr<IStateEntity> entity = PickRandomState();
    Ogre::SceneNode* node = nullptr;
    entity->GetSceneNode(&node);
    Simple::CRefPtr<IStateData> state;
    entity->GetStateData(state.Receive());

    bool flight = BuildFlightToState(node);
    ShowStatePanel(true);
    FillStatePanel(state.Get());
    m_focusNode = node;
    if (flight)
        RestartCameraAnimation();
}

void CMap::ScatterOthers()
{
    if (m_stateEntities.empty() || m_focusIndex < 0 || m_focusIndex >= (int)m_stateEntities.size())
        return;
    int cx = 0, cy = 0;
    m_stateEntities[m_focusIndex]->GetCenterX(&cx);
    m_stateEntities[m_focusIndex]->GetCenterY(&cy);
    for (int i = 0; i < (int)m_stateEntities.size(); ++i)
    {
        if (i != m_focusIndex)
            m_stateEntities[i]->FlyAway(cx, cy);
    }
}

void CMap::RegroupOthers()
{
    for (int i = 0; i < (int)m_stateEntities.size(); ++i)
    {
        if (i != m_focusIndex)
            m_stateEntities[i]->FlyBack();
    }
}

void CMap::ReturnToOverview()
{
    bool flight = BuildFlightToHome();
    ShowStatePanel(false);
    m_focusNode = nullptr;
    m_focusIndex = -1;
    if (flight)
        RestartCameraAnimation();
}

Simple::CRefPtr<IStateEntity> CMap::PickRandomState()
{
    unsigned index = (unsigned)std::rand() % (unsigned)m_stateEntities.size();
    m_focusIndex = (int)index;
    return m_stateEntities[index];
}

// From high above the home state down onto the chosen one. Not built without a home state:
// the camera then stays where it is.
bool CMap::BuildFlightToState(Ogre::SceneNode* node)
{
    if (!m_homeNode || !node)
        return false;
    const Ogre::Vector3 h = m_homeNode->getPosition();
    const Ogre::Vector3 s = node->getPosition();
    m_cameraTrack->removeAllKeyFrames();
    AddTranslationKey(m_cameraTrack, 0, h.x, h.y, 1500);
    AddTranslationKey(m_cameraTrack, 1, h.x, h.y, 1000);
    AddTranslationKey(m_cameraTrack, 2, s.x, s.y, 450);
    AddTranslationKey(m_cameraTrack, 3, s.x, s.y, 400);
    AddTranslationKey(m_cameraTrack, 4, s.x, s.y, 350);
    return true;
}

// Up from the focused state and back over the home state. Not built without both.
bool CMap::BuildFlightToHome()
{
    if (!m_homeNode || !m_focusNode)
        return false;
    const Ogre::Vector3 h = m_homeNode->getPosition();
    const Ogre::Vector3 f = m_focusNode->getPosition();
    m_cameraTrack->removeAllKeyFrames();
    AddTranslationKey(m_cameraTrack, 0, f.x, f.y, 350);
    AddTranslationKey(m_cameraTrack, 1, f.x, f.y, 400);
    AddTranslationKey(m_cameraTrack, 2, f.x, f.y, 450);
    AddTranslationKey(m_cameraTrack, 3, h.x, h.y, 1000);
    AddTranslationKey(m_cameraTrack, 4, h.x, h.y, 1500);
    return true;
}

void CMap::RestartCameraAnimation()
{
    m_cameraAnimState->setTimePosition(0);
    m_cameraAnimState->setEnabled(true);
    m_cameraAnimState->setLoop(false);
}
