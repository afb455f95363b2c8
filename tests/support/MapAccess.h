// What the tests and benchmarks of the scene see of the map: its members, read and written
// from outside. The one place that knows CMap's insides besides the scene itself.
#pragma once

#include "data/loader/IData.h"
#include "scene/Map.h"
#include "simple/RefPtr.h"

#include <OgreAnimationState.h>
#include <OgreLight.h>
#include <OgreSceneNode.h>

#include <string>
#include <vector>

// Reads and writes the map's members (the map names this class its friend).
class CMapTestAccess
{
public:
    static CMap& Of(IMap* map) { return *dynamic_cast<CMap*>(map); }

    static IData* Data(IMap* map) { return Of(map).m_data.Get(); }
    static IData* FailedData(IMap* map) { return Of(map).m_failedData.Get(); }
    static void SetData(IMap* map, IData* data)
    {
        if (data)
            data->AddRef();
        Of(map).m_data = Simple::CRefPtr<IData>::Adopt(data);
    }
    static std::vector<Simple::CRefPtr<IStateEntity>>& Entities(IMap* map) { return Of(map).m_stateEntities; }
    static size_t EntityCount(IMap* map) { return Of(map).m_stateEntities.size(); }
    static Ogre::SceneNode* HomeNode(IMap* map) { return Of(map).m_homeNode; }
    static Ogre::SceneNode* FocusNode(IMap* map) { return Of(map).m_focusNode; }
    static int FocusIndex(IMap* map) { return Of(map).m_focusIndex; }
    static int DisplayMode(IMap* map) { return Of(map).m_displayMode; }
    static bool SceneReady(IMap* map) { return Of(map).m_sceneReady; }
    static void ShowAge(IMap* map, long long now) { Of(map).ShowAge(now); }
    static void SlideTally(IMap* map, float seconds) { Of(map).SlideTally(seconds); }
    static void LayOut(IMap* map, int width, int height) { Of(map).m_overlayLayout.Apply(width, height); }
    static long long LastConfirmed(IMap* map) { return Of(map).m_lastConfirmed; }
    static const SOverlayLayoutChoice& Layout(IMap* map) { return Of(map).m_overlayLayout.Current(); }
    // The sizes of the five light lists; returns 5.
    static size_t LightListSizes(IMap* map, size_t* sizes)
    {
        CMap& m = Of(map);
        sizes[0] = m.m_lightNodes.size();
        sizes[1] = m.m_lights.size();
        sizes[2] = m.m_lightAnimations.size();
        sizes[3] = m.m_lightTracks.size();
        sizes[4] = m.m_lightAnimStates.size();
        return 5;
    }
    static Ogre::Root* Root(IMap* map) { return Of(map).m_root; }
    static Ogre::NodeAnimationTrack* CameraTrack(IMap* map) { return Of(map).m_cameraTrack; }
    static Ogre::AnimationState* CameraState(IMap* map) { return Of(map).m_cameraAnimState; }
    static Ogre::SceneNode* CameraNode(IMap* map) { return Of(map).m_cameraNode; }
    static Ogre::NodeAnimationTrack* LightTrack(IMap* map, int i) { return Of(map).m_lightTracks[i]; }
    static Ogre::AnimationState* LightState(IMap* map, int i) { return Of(map).m_lightAnimStates[i]; }
    static HRESULT BuildLightTrack(IMap* map, int i) { return Of(map).BuildLightTrack(i); }
    static HRESULT ShowStatePanel(IMap* map, bool show) { return Of(map).ShowStatePanel(show); }
    static void FillStatePanel(IMap* map, IStateData* state) { Of(map).FillStatePanel(state); }
    static void SetSideNames(IMap* map, const std::string& democrat, const std::string& republican)
    {
        Of(map).m_democratName = democrat;
        Of(map).m_republicanName = republican;
    }
    static bool TexturesPending(IMap* map) { return Of(map).m_stateTextures.Pending(); }
    // Holds the display modes in their first mode, whatever the clock says.
    static void HoldMode(IMap* map, DWORD now) { Of(map).m_modeStartTick = now; }
    // The camera taken off its flights and put at (x, y, height), looking straight down.
    static void PlaceCamera(IMap* map, double x, double y, double height)
    {
        CMap& m = Of(map);
        m.m_cameraAnimState->setEnabled(false);
        m.m_cameraNode->setPosition(Ogre::Real(x), Ogre::Real(y), Ogre::Real(height));
    }
    // The close-up of the state at index, as the display modes show a state they chose.
    static void ShowState(IMap* map, int index)
    {
        CMap& m = Of(map);
        m.m_displayMode = 3;
        m.m_focusIndex = index;
        m.ShowState(m.m_stateEntities[index].Get());
    }
    // The flight back to the overview, as the display modes start it.
    static void ReturnToOverview(IMap* map)
    {
        CMap& m = Of(map);
        m.m_displayMode = 2;
        m.ReturnToOverview();
    }
    static SPicture Picture(IMap* map, bool closeUp) { return Of(map).Picture(closeUp); }
    static SPictureRect OverlayRect(IMap* map, const char* element)
    {
        return Of(map).m_overlayLayout.DrawnRect(element);
    }
    static SMapBox MapBox(IMap* map) { return Of(map).m_mapBox; }
    // The lights taken off their tracks and put over these points of the map, at the height
    // they wander at (the rest far off the map).
    static void PlaceLights(IMap* map, const std::vector<std::pair<double, double>>& points)
    {
        CMap& m = Of(map);
        for (size_t i = 0; i < m.m_lightNodes.size(); ++i)
        {
            m.m_lightAnimStates[i]->setEnabled(false);
            const bool placed = i < points.size();
            m.m_lightNodes[i]->setPosition(Ogre::Real(placed ? points[i].first : -100000),
                                           Ogre::Real(placed ? points[i].second : -100000), 60);
        }
    }
    static void ShowLights(IMap* map, bool show)
    {
        for (Ogre::Light* light : Of(map).m_lights)
            light->setVisible(show);
    }
};
