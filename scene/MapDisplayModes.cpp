// The display modes: every six seconds the camera flies down to a random state (3), the
// other states fall away (4), come back (5), and the camera returns home (2).
#include "scene/Map.h"

#include "scene/Keyframes.h"

#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreKeyFrame.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <algorithm>

#include <cstdlib>

namespace
{

// A step falls due only after more than this. The flights' last key is at second 4, so their keys
// end before the next step.
const LONG kModeMilliseconds = 6000;

// The cycle runs 1, 3, 4, 5, 2, 3 and so on; nothing here leads back to MODE_START, the value the
// map begins with.
enum EDisplayMode
{
    MODE_START = 1,
    MODE_OVERVIEW = 2,
    MODE_CLOSE_UP = 3,
    MODE_SCATTER = 4,
    MODE_REGROUP = 5,
};

} // namespace

// Called with each frame's tick, but a mode's action runs once, on the frame that enters the mode.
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
    // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFF00 and a
    // now of 0x00001700 give 0x1800, or 6144 ms, so the step is due.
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
    // Counted from this frame, not from when the step was due: after a long stall one step
    // follows, not a burst of them.
    m_modeStartTick = now;
    return true;
}

void CMap::ShowRandomState()
{
    // The mode has advanced even so; without states, PickRandomState would divide by zero.
    if (m_stateEntities.empty())
        return;
    Simple::CRefPtr<IStateEntity> entity = PickRandomState();
    ShowState(entity.Get());
}

// m_focusIndex must already be the entity's index: the framing of the flight and the marking both
// read it.
void CMap::ShowState(IStateEntity* entity)
{
    Ogre::SceneNode* node = nullptr;
    entity->GetSceneNode(&node);
    Simple::CRefPtr<IStateData> state;
    entity->GetStateData(state.Receive());

    bool flight = BuildFlightToState(node);
    ShowStatePanel(true);
    FillStatePanel(state.Get());
    m_marking.Mark(m_focusIndex);
    m_focusNode = node;
    if (flight)
        RestartCameraAnimation();
}

void CMap::ScatterOthers()
{
    // The index can outlive its state: OnThreadFailed empties the list without resetting it.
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

// Relies on m_focusIndex being unchanged since ScatterOthers, so that the same states come back;
// it is cleared only in the step after this one.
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
    // Must come before m_focusNode is cleared below, since the flight home is not built without
    // it.
    bool flight = BuildFlightToHome();
    ShowStatePanel(false);
    m_marking.Mark(-1);
    m_focusNode = nullptr;
    m_focusIndex = -1;
    if (flight)
        RestartCameraAnimation();
}

// Also moves the focus: m_focusIndex is set here for ShowState and the later steps. The same state
// can come up twice running.
Simple::CRefPtr<IStateEntity> CMap::PickRandomState()
{
    unsigned index = (unsigned)std::rand() % (unsigned)m_stateEntities.size();
    m_focusIndex = (int)index;
    return m_stateEntities[index];
}

// From high above the home state down onto the chosen one: the described flight, with the
// overview framed for the picture and the close-up for the state (scene/Framing). Not built
// without a home state: the camera then stays where it is.
bool CMap::BuildFlightToState(Ogre::SceneNode* node)
{
    if (!m_homeNode || !node)
        return false;
    const SCameraPlace home = HomeView();
    const SMapBox box = FocusBox(node);
    const SPicture picture = Picture(true);
    const SCameraPlace closeUp = FrameCloseUp(box, picture);
    double heights[5];
    FlightHeights(home.height, closeUp.height, heights);
    // Keys 0 and 1 stay over the home state; 2 to 4 are centred on the chosen state, each for its
    // own height, so their x and y can differ.
    for (int key = 0; key < 5; ++key)
        m_flightDown[key] = key < 2 ? SCameraPlace{home.x, home.y, heights[key]}
                                    : CentreInFreePart(box, heights[key], picture);
    m_cameraTrack->removeAllKeyFrames();
    for (int key = 0; key < 5; ++key)
        AddTranslationKey(m_cameraTrack, key, (float)m_flightDown[key].x, (float)m_flightDown[key].y,
                          (float)m_flightDown[key].height);
    return true;
}

// Up from the focused state and back over the home state: the flight down in reverse, from
// where it left the camera. Not built without both.
bool CMap::BuildFlightToHome()
{
    if (!m_homeNode || !m_focusNode)
        return false;
    // The overview is framed afresh: the window may have changed size since.
    const SCameraPlace home = HomeView();
    double heights[5];
    FlightHeights(home.height, m_flightDown[4].height, heights);
    m_cameraTrack->removeAllKeyFrames();
    // Keys 0, 1 and 2 take places 4, 3 and 2 of the flight down; only the last two keys use the
    // fresh overview.
    for (int key = 0; key < 3; ++key)
        AddTranslationKey(m_cameraTrack, key, (float)m_flightDown[4 - key].x, (float)m_flightDown[4 - key].y,
                          (float)m_flightDown[4 - key].height);
    AddTranslationKey(m_cameraTrack, 3, (float)home.x, (float)home.y, (float)heights[1]);
    AddTranslationKey(m_cameraTrack, 4, (float)home.x, (float)home.y, (float)heights[0]);
    return true;
}

SPicture CMap::Picture(bool closeUp) const
{
    SPicture picture;
    picture.width = m_viewport ? m_viewport->getActualWidth() : m_width;
    picture.height = m_viewport ? m_viewport->getActualHeight() : m_height;
    // Measured from the top left corner downwards. With a 1920 by 1080 picture, a bar whose top is
    // at 980 and a panel ending at 500, a close-up is left 500 to 1920 across and 0 to 980 down.
    picture.free = {0, 0, picture.width, picture.height};
    const SPictureRect bar = m_overlayLayout.DrawnRect("TallyBar");
    if (bar.Height() > 0 && bar.top > 0)
        picture.free.bottom = std::min(picture.height, bar.top);
    if (closeUp)
    {
        const SPictureRect panel = m_overlayLayout.DrawnRect("StatePanel");
        if (panel.Width() > 0 && panel.right < picture.width)
            picture.free.left = std::max(0.0, panel.right);
    }
    return picture;
}

SCameraPlace CMap::HomeView() const
{
    // Until a state's bounds have been taken in there is no box to frame, so the view is centred
    // on the home node at the described height.
    if (m_mapBox.Empty() && m_homeNode)
    {
        const Ogre::Vector3 h = m_homeNode->getPosition();
        return {h.x, h.y, kDescribedOverviewHeight};
    }
    return FrameOverview(m_mapBox, Picture(false));
}

// The focused state's outline box where its node is now.
SMapBox CMap::FocusBox(Ogre::SceneNode* node) const
{
    const Ogre::Vector3 at = node->getPosition();
    // The fallback is a box of no size at the node, used when the entity's bounds or centre cannot
    // be had.
    SMapBox box{at.x, at.y, at.x, at.y};
    if (m_focusIndex < 0 || m_focusIndex >= (int)m_stateEntities.size())
        return box;
    IStateEntity* entity = m_stateEntities[m_focusIndex].Get();
    int left = 0, bottom = 0, right = 0, top = 0, cx = 0, cy = 0;
    if (FAILED(entity->GetBounds(&left, &bottom, &right, &top)) || FAILED(entity->GetCenterX(&cx)) ||
        FAILED(entity->GetCenterY(&cy)) || right < left || top < bottom)
        return box;
    // The outline is shifted by the node's offset from the state's centre. With bounds 100 to 300,
    // centre 210 and the node at 205, the box runs from 95 to 295.
    return {at.x + (left - cx), at.y + (bottom - cy), at.x + (right - cx), at.y + (top - cy)};
}

// Call it once the new keys are in the track: it plays them from second 0, and without looping the
// camera stays at the last key.
void CMap::RestartCameraAnimation()
{
    m_cameraAnimState->setTimePosition(0);
    m_cameraAnimState->setEnabled(true);
    m_cameraAnimState->setLoop(false);
}
