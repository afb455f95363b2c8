// The map scene: owns the engine for the life of the saver window, draws into that window and
// receives the data loader's events. Everything here runs on the window thread.
#pragma once

#include "data/loader/IData.h"
#include "scene/FrameRateDisplay.h"
#include "scene/Framing.h"
#include "scene/IMap.h"
#include "scene/IStateEntity.h"
#include "scene/LogFile.h"
#include "scene/OverlayLayout.h"
#include "scene/StateMarking.h"
#include "scene/StateTextures.h"
#include "data/format/District.h"
#include "data/format/Tally.h"
#include "scene/TossUpVotes.h"
#include "scene/Transition.h"
#include "simple/RefPtr.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Animation;
class AnimationState;
class Camera;
class Light;
class LogManager;
class NodeAnimationTrack;
class OverlayElement;
class OverlaySystem;
class RenderWindow;
class Root;
class SceneManager;
class SceneNode;
class Viewport;
} // namespace Ogre

class CMap : public IMap, public IData_Events
{
public:
    // IMap
    bool HandleMessage(UINT message, UINT wParam, UINT lParam) override;
    void RenderFrame() override;
    HRESULT GetData(IData** data) override;
    void Resize(int width, int height) override;

    // IData_Events, delivered by the loader through the window thread's message loop.
    void OnStateReady(const char* name) override;
    void OnStatesComplete(int count) override;
    void OnThreadFailed() override;
    void OnStatesChanged(IData* data) override;
    void OnFeedChecked(bool succeeded, unsigned intervalMs) override;

protected:
    CMap();
    ~CMap() override;

private:
    friend HRESULT CreateMap(int, int, const char*, const char*, const char*, const char*, const char*,
                             const char*, HWND, IMap**);
    friend class CMapTestAccess;

    HRESULT Initialize(int width, int height, const char* pluginFile, const char* configFile,
                       const char* logFile, const char* resourcesFile, const char* dataFile,
                       const char* geometryFile, HWND window);

    // Set-up steps (MapSetup.cpp).
    HRESULT SetupRoot(const char* pluginFile, const char* configFile, const char* logFile);
    void SetupResources(const char* resourcesFile);
    HRESULT SetupRenderSystem();
    HRESULT SetupWindow(HWND window);
    HRESULT SetupSceneManager();
    void SetupCamera();
    void SetupViewport();
    HRESULT SetupOverlay();
    void SetupLights();

    // The animation step of a frame that starts at now (RenderFrame).
    float FrameSeconds(DWORD now) const;

    HRESULT CheckOverlay();
    HRESULT ShowStatePanel(bool show);

    // An element of the overlay by name; null (and a log line) when the resource lacks it, so
    // that a broken overlay never throws out of a window message.
    Ogre::OverlayElement* FindOverlayElement(const char* name);
    void SetCaption(const char* element, const char* caption);

    // Data events and tally (MapDataEvents.cpp, MapTally.cpp).
    HRESULT StartDataLoader();
    void StartIntroFlight();
    HRESULT BuildLightTrack(int index);
    // The tally's totals and date at once; its bar's parts placed at once, or sliding there
    // over the next frames (SlideTally) once they have been placed.
    void ShowTally(const STally& tally, const STossUpVotes& tossUps, bool slide = false);
    // The widths of the bar's parts in votes, as drawn.
    struct SBarParts
    {
        float democrats = 0, barelyDemocrats = 0, republicans = 0, barelyRepublicans = 0, ties = 0;
        float tossUpDemocrats = 0, tossUpRepublicans = 0;
    };
    void PlaceBars(const SBarParts& parts);
    // Moves a slide of the bar's parts on by seconds. Each frame.
    static constexpr float kBarSlideSeconds = 1.5f;
    void SlideTally(float seconds);
    // A label of the bar shows its total only when shown; one that showed a total and no longer
    // does gets back the caption it had before (the overlay's).
    void ShowTotal(const char* label, bool shown, const char* caption);

    // The feed's new document shown on the map built from an earlier one (MapFeedEvents.cpp).
    void ShowChanges();
    void CountVotes(STally& tally, STossUpVotes& tossUps);
    // The overlay's line on the figures' age at now (seconds since 1970): shown once no check of
    // the feed has succeeded for the time StaleAfter gives, hidden otherwise.
    void ShowAge(long long now);

    // State panel (MapStatePanel.cpp).
    void FillStatePanel(IStateData* state);
    // The state's source as the panel has room for it.
    std::string FitSource(const std::string& source);
    // A state's districts beside both sides' figures (their captions, as shown), clear of them.
    void ShowDistricts(const std::vector<SDistrict>& districts, const std::vector<std::string>& figures);

    // Display modes and camera flights (MapDisplayModes.cpp).
    // now: the tick read at the start of the frame.
    void RunDisplayModeStep(DWORD now);
    bool AdvanceDisplayMode(DWORD now);
    void ShowRandomState();
    // The close-up of the entity at m_focusIndex: flight, panel and mark.
    void ShowState(IStateEntity* entity);
    void ScatterOthers();
    void RegroupOthers();
    void ReturnToOverview();
    Simple::CRefPtr<IStateEntity> PickRandomState();
    bool BuildFlightToState(Ogre::SceneNode* node);
    bool BuildFlightToHome();
    void RestartCameraAnimation();

    // Framing (MapDisplayModes.cpp): the picture as the overlay leaves it free for the map (a
    // close-up also keeps clear of the state panel), the overview the flights start from and
    // return to, and the close-up of the focused state.
    SPicture Picture(bool closeUp) const;
    SCameraPlace HomeView() const;
    SMapBox FocusBox(Ogre::SceneNode* node) const;

    std::string m_dataFile;
    std::string m_geometryFile;
    int m_width = 0;
    int m_height = 0;
    DWORD m_lastFrameTick = 0; // start of the previous frame; 0 before the first
    CFrameRateDisplay m_frameRate; // shown with -fps only
    COverlayLayout m_overlayLayout;
    CStateTextures m_stateTextures; // decoded on a worker, handed to the engine a frame at a time
    CStateMarking m_marking;        // the state being shown, and the others dimmed
    Simple::CRefPtr<IData> m_data;
    Simple::CRefPtr<IData> m_failedData;
    std::vector<Ogre::SceneNode*> m_lightNodes;
    std::vector<Ogre::Light*> m_lights;
    std::vector<Ogre::Animation*> m_lightAnimations;
    std::vector<Ogre::NodeAnimationTrack*> m_lightTracks;
    std::vector<Ogre::AnimationState*> m_lightAnimStates;
    Ogre::Root* m_root = nullptr;
    Ogre::SceneManager* m_sceneManager = nullptr;
    Ogre::Camera* m_camera = nullptr;
    Ogre::SceneNode* m_cameraNode = nullptr;
    Ogre::Viewport* m_viewport = nullptr;
    Ogre::RenderWindow* m_renderWindow = nullptr;
    Ogre::Animation* m_cameraAnimation = nullptr;
    Ogre::NodeAnimationTrack* m_cameraTrack = nullptr;
    Ogre::AnimationState* m_cameraAnimState = nullptr;
    Ogre::SceneNode* m_homeNode = nullptr;
    Ogre::SceneNode* m_focusNode = nullptr;
    int m_focusIndex = -1;
    DWORD m_modeStartTick = 0;
    int m_displayMode = 1;
    std::vector<Simple::CRefPtr<IStateEntity>> m_stateEntities;
    SMapBox m_mapBox;                  // all states' outlines, insets included
    SCameraPlace m_flightDown[5];      // the last flight down to a state, for the flight back
    std::string m_democratName;
    std::string m_republicanName;
    std::map<std::string, std::string> m_labelCaptions; // the captions the labels had before their totals
    SBarParts m_barsShown, m_barsFrom, m_barsTo;
    CTransition m_barsSlide{kBarSlideSeconds}; // the bar's parts sliding to new widths
    bool m_barsPlaced = false;
    bool m_tiesShown = false;
    long long m_lastConfirmed = 0; // the last successful check of the feed (seconds since 1970); 0: no feed
    std::chrono::milliseconds m_staleAfter = std::chrono::milliseconds::max();
    DWORD m_ageShownTick = 0;

    // The overlay system that parses and draws the overlay scripts; created right after the
    // root and deleted just before it.
    Ogre::OverlaySystem* m_overlaySystem = nullptr;
    // The engine's log manager, made before the root so that the log does not echo to
    // standard output; deleted right after the root.
    Ogre::LogManager* m_logManager = nullptr;
    // Writes that log's file, a whole line at a time; outlives the log manager.
    std::unique_ptr<CLogFile> m_logFile;
    // Our lines into that log, given to the support library's log while the root exists.
    std::unique_ptr<CEngineLogSink> m_logSink;
    // True once set-up steps 2 to 10 all ran. After an engine exception in them the scene is
    // incomplete: frames are skipped and the data events build nothing in the engine.
    bool m_sceneReady = false;
};
