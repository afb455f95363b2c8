// Construction, engine set-up, the per-frame update and teardown of the map.
#include "scene/Map.h"

#include "scene/EnginePlugins.h"
#include "scene/Palette.h"
#include "scene/SetupFailure.h"
#include "scene/StateLighting.h"

#include "simple/ErrorBox.h"
#include "simple/Log.h"
#include "simple/Random.h"
#include "simple/SString.h"
#include "simple/Settings.h"
#include "simple/UnknownImpl.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreFileSystemLayer.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <OgreFontManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{

const char kOverlayName[] = "ElectoralVoteOverlay";
const char kStatePanelName[] = "StatePanel";
const int kLightCount = 8;
// The longest step one frame advances the animations by.
const DWORD kMaxFrameStepMs = 250;

void LogEngineException(const Ogre::Exception& error)
{
    Simple::SString line = Simple::FormatString("CMap - An exception has occured : %s",
                                                error.getFullDescription().c_str());
    Simple::LogLine(line.c_str());
}

} // namespace

HRESULT CreateMap(int width, int height, const char* pluginFile, const char* configFile, const char* logFile,
                  const char* resourcesFile, const char* dataFile, const char* geometryFile, HWND window,
                  IMap** map)
{
    if (!map)
        return E_POINTER;
    CUnknownImplT<CMap>* object = new CUnknownImplT<CMap>();
    HRESULT hr;
    try
    {
        hr = object->Initialize(width, height, pluginFile, configFile, logFile, resourcesFile, dataFile,
                                geometryFile, window);
    }
    catch (...)
    {
        delete object;
        throw;
    }
    if (FAILED(hr))
    {
        delete object;
        return hr;
    }
    *map = object;
    object->AddRef();
    return S_OK;
}

CMap::CMap() = default;

CMap::~CMap()
{
    // The texture worker decodes with the engine's codecs: it ends before anything else goes.
    m_stateTextures.Stop();
    // No line of ours may reach the log manager once the root starts going, from this thread
    // or from the loader's worker.
    Simple::CloseLog();
    if (m_overlaySystem)
    {
        // The overlay system leaves before the root: its font manager unregisters itself from
        // the resource group manager, which goes with the root.
        if (m_sceneManager)
            m_sceneManager->removeRenderQueueListener(m_overlaySystem);
        OGRE_DELETE m_overlaySystem;
        m_overlaySystem = nullptr;
    }
    if (m_root)
    {
        OGRE_DELETE m_root;
        m_root = nullptr;
    }
    if (m_logManager)
    {
        OGRE_DELETE m_logManager;
        m_logManager = nullptr;
    }
    m_logSink.reset();
    m_logFile.reset();
    m_republicanName.clear();
    m_democratName.clear();
    m_stateEntities.clear();
    m_lightAnimStates.clear();
    m_lightTracks.clear();
    m_lightAnimations.clear();
    m_lights.clear();
    m_lightNodes.clear();
    m_failedData.Reset();
    m_data.Reset();
    m_geometryFile.clear();
    m_dataFile.clear();
}

bool CMap::HandleMessage(UINT, UINT, UINT)
{
    return false;
}

HRESULT CMap::GetData(IData** data)
{
    if (!data)
        return E_POINTER;
    *data = m_data.Get();
    if (*data)
        (*data)->AddRef();
    return S_OK;
}

HRESULT CMap::Initialize(int width, int height, const char* pluginFile, const char* configFile,
                         const char* logFile, const char* resourcesFile, const char* dataFile,
                         const char* geometryFile, HWND window)
{
    Simple::SeedRandom();
    m_modeStartTick = GetTickCount();
    m_width = width;
    m_height = height;
    m_dataFile = dataFile ? dataFile : "";
    m_geometryFile = geometryFile ? geometryFile : "";

    HRESULT hr = SetupRoot(pluginFile, configFile, logFile);
    if (FAILED(hr))
        return hr;
    Simple::LogLine("Votescape::Created Root");

    try
    {
        SetupResources(resourcesFile);
        Simple::LogLine("Votescape::Created Resources");

        hr = SetupRenderSystem();
        if (FAILED(hr))
            return hr;
        Simple::LogLine("Votescape::Created Render System");

        hr = SetupWindow(window);
        if (FAILED(hr))
            return hr;
        Simple::LogLine("Votescape::Created Window");

        hr = SetupSceneManager();
        if (FAILED(hr))
            return hr;
        Simple::LogLine("Votescape::Created Scene Manager");

        Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
        Simple::LogLine("Votescape::Initialized Resources");

        SetupCamera();
        Simple::LogLine("Votescape::Created Camera");

        SetupViewport();
        Simple::LogLine("Votescape::Created ViewPort");

        hr = SetupOverlay();
        if (FAILED(hr))
            return hr;
        Simple::LogLine("Votescape::Created Overlay");
        if (ScreenSaverShowsFrameRate() || Simple::ShowsFrameRateSetting())
            m_frameRate.Create();
        // Every overlay, the frame rate's too, laid out for the window it is drawn in.
        m_overlayLayout.Apply((int)m_viewport->getActualWidth(), (int)m_viewport->getActualHeight());

        SetupLights();
        Simple::LogLine("Votescape::Created Lights");

        m_sceneReady = true;
    }
    catch (const Ogre::Exception& error)
    {
        Simple::SString line = Simple::FormatString("CMap - An exception has occured : %s",
                                                    error.getFullDescription().c_str());
        Simple::LogLine(line.c_str());
        // In the user's words, above the saver window (never in a preview).
        Simple::ShowErrorBox(DescribeSetupFailure(error).c_str(), kFailureCaption);
    }

    return StartDataLoader();
}

HRESULT CMap::SetupRoot(const char* pluginFile, const char* configFile, const char* logFile)
{
    // The engine's log goes to the log file only. By default the engine also echoes every line
    // to standard output, which XScreenSaver shows on the screen over a display mode. The root
    // then writes into this log instead of making its own.
    if (!Ogre::LogManager::getSingletonPtr())
    {
        m_logManager = OGRE_NEW Ogre::LogManager();
        m_logFile = std::make_unique<CLogFile>(logFile ? logFile : "");
        m_logManager->createLog(logFile ? logFile : "", true, false, true)->addListener(m_logFile.get());
    }
    // The paths are UTF-8; the engine gets forms it can open. It loads no plug-ins itself:
    // the plug-in file names their folder in UTF-8 too (LoadEnginePlugins).
    m_root = OGRE_NEW Ogre::Root("", EngineFilePath(configFile), EngineFilePath(logFile));
    if (!m_root)
        return E_FAIL;
    LoadEnginePlugins(*m_root, pluginFile ? pluginFile : "");
    m_logSink = std::make_unique<CEngineLogSink>(Ogre::LogManager::getSingleton());
    Simple::OpenLog(m_logSink.get());
    // Registers the overlay and font script loaders, so that resource initialisation parses
    // the overlay definitions.
    m_overlaySystem = OGRE_NEW Ogre::OverlaySystem();
    return S_OK;
}

void CMap::SetupResources(const char* resourcesFile)
{
    Ogre::ConfigFile file;
    file.load(EngineFilePath(resourcesFile), "\t:=", true);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& section : file.getSettingsBySection())
    {
        for (const auto& setting : section.second)
        {
            // A folder (UTF-8 in the file) reaches the engine in a form it can open.
            std::string location = setting.first == "FileSystem" ? EngineFilePath(setting.second.c_str())
                                                                 : setting.second;
            // The engine takes a folder that is not there without a word, and set-up fails
            // much later for want of what it held: say so now.
            if (setting.first == "FileSystem" && !Ogre::FileSystemLayer::fileExists(location))
                Simple::LogLine(Simple::FormatString("CMap - Resource location %s does not exist",
                                                     setting.second.c_str()).c_str());
            groups.addResourceLocation(location, setting.first, section.first, false);
        }
    }
}

HRESULT CMap::SetupRenderSystem()
{
    const Ogre::RenderSystemList& renderSystems = m_root->getAvailableRenderers();
    const std::string& wanted = Simple::GetRenderSystemName();
    std::vector<std::string> names;
    for (Ogre::RenderSystem* renderSystem : renderSystems)
    {
        if (renderSystem && renderSystem->getName() == wanted)
        {
            m_root->setRenderSystem(renderSystem);
            return S_OK;
        }
        if (renderSystem)
            names.push_back(renderSystem->getName());
    }
    std::string why = DescribeMissingRenderSystem(wanted, names);
    Simple::LogLine(("CMap - " + why).c_str());
    Simple::ShowErrorBox(why.c_str(), kFailureCaption);
    return E_FAIL;
}

HRESULT CMap::SetupWindow(HWND window)
{
    if (m_root->initialise(false, "Votescape"))
        return E_FAIL;

    // Without an X11 window behind the handle the engine would open a window of its own.
    unsigned long nativeWindow = GetNativeWindowHandle(window);
    if (nativeWindow == 0)
        return E_FAIL;

    Ogre::NameValuePairList parameters;
    parameters["externalWindowHandle"] = std::to_string(nativeWindow);
    m_renderWindow = m_root->createRenderWindow("Sub Render Window", (unsigned)m_width, (unsigned)m_height,
                                                false, &parameters);
    if (!m_renderWindow)
        return E_FAIL;
    return S_OK;
}

HRESULT CMap::SetupSceneManager()
{
    m_sceneManager = m_root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME,
                                                "VotescapeSceneMgr");
    if (!m_sceneManager)
        return E_FAIL;
    m_sceneManager->setAmbientLight(Ogre::ColourValue(1, 1, 1, 1));
    m_sceneManager->addRenderQueueListener(m_overlaySystem);
    InstallStateLighting(m_sceneManager);
    return S_OK;
}

void CMap::SetupCamera()
{
    m_camera = m_sceneManager->createCamera("VotescapeCam");
    m_camera->setNearClipDistance(5);

    m_cameraNode = m_sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO,
                                                                          Ogre::Quaternion::IDENTITY);
    m_cameraNode->attachObject(m_camera);

    m_cameraAnimation = m_sceneManager->createAnimation("CameraTrack", 4);
    m_cameraAnimation->setInterpolationMode(Ogre::Animation::IM_SPLINE);
    m_cameraTrack = m_cameraAnimation->createNodeTrack(0, m_cameraNode);
    m_cameraAnimState = m_sceneManager->createAnimationState("CameraTrack");
}

void CMap::SetupViewport()
{
    m_viewport = m_renderWindow->addViewport(m_camera, 0, 0, 0, 1, 1);
    m_viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
    // The camera's own default aspect ratio is 4:3, which stretches the map on any other
    // screen shape: follow the viewport's.
    m_camera->setAutoAspectRatio(true);
    if (m_viewport->getActualHeight() > 0)
        m_camera->setAspectRatio(Ogre::Real(m_viewport->getActualWidth()) / Ogre::Real(m_viewport->getActualHeight()));
}

HRESULT CMap::SetupOverlay()
{
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(kOverlayName);
    if (!overlay)
        return E_FAIL;
    // Fonts load on first use, which is after the first frame has laid out the overlay's
    // text with no glyphs: a caption set before then would stay invisible.
    Ogre::ResourceManager::ResourceMapIterator fonts = Ogre::FontManager::getSingleton().getResourceIterator();
    while (fonts.hasMoreElements())
        fonts.getNext()->load();
    ColourOverlayMaterials();
    overlay->show();
    m_overlayLayout.Capture();
    HRESULT hr = CheckOverlay();
    if (FAILED(hr))
        return hr;
    return ShowStatePanel(false);
}

HRESULT CMap::CheckOverlay()
{
    return Ogre::OverlayManager::getSingleton().getByName(kOverlayName) ? S_OK : E_FAIL;
}

HRESULT CMap::ShowStatePanel(bool show)
{
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(kOverlayName);
    if (!overlay)
        return E_FAIL;
    Ogre::OverlayContainer* panel = overlay->getChild(kStatePanelName);
    if (!panel)
        return E_FAIL;
    if (show)
        panel->show();
    else
        panel->hide();
    return S_OK;
}

Ogre::OverlayElement* CMap::FindOverlayElement(const char* name)
{
    try
    {
        return Ogre::OverlayManager::getSingleton().getOverlayElement(name);
    }
    catch (const Ogre::Exception& error)
    {
        LogEngineException(error);
        return nullptr;
    }
}

void CMap::SetCaption(const char* element, const char* caption)
{
    if (Ogre::OverlayElement* overlayElement = FindOverlayElement(element))
        overlayElement->setCaption(Ogre::DisplayString(std::string(caption ? caption : "")));
}

void CMap::SetupLights()
{
    Ogre::SceneNode* rootNode = m_sceneManager->getRootSceneNode();
    for (int i = 0; i < kLightCount; ++i)
    {
        Ogre::SceneNode* node = rootNode->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        m_lightNodes.push_back(node);

        Ogre::Light* light = m_sceneManager->createLight(Simple::FormatString("FrontLight-%d", i).c_str());
        m_lights.push_back(light);
        light->setType(Ogre::Light::LT_SPOTLIGHT);
        light->setSpotlightRange(Ogre::Radian(10 * Ogre::Math::fDeg2Rad), Ogre::Radian(40 * Ogre::Math::fDeg2Rad),
                                 1.0f);
        node->attachObject(light);
        // The light sits above its node and shines down; the node is what the track moves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        light->setPosition(0, 0, 120);
        light->setDirection(0, 0, -1);
#pragma GCC diagnostic pop
        light->setDiffuseColour(Ogre::ColourValue(1, 1, 1));

        Simple::SString trackName = Simple::FormatString("FrontLightTrack-%d", i);
        Ogre::Animation* animation = m_sceneManager->createAnimation(trackName.c_str(), 50);
        animation->setInterpolationMode(Ogre::Animation::IM_SPLINE);
        m_lightAnimations.push_back(animation);
        m_lightTracks.push_back(animation->createNodeTrack(0, node));
        m_lightAnimStates.push_back(m_sceneManager->createAnimationState(trackName.c_str()));
    }
}

void CMap::RenderFrame()
{
    if (!m_sceneReady)
        return;
    try
    {
        // One reading of the clock per frame, at its start: the modes, the animations and the
        // next frame's elapsed time all count from it, so the time spent drawing is counted
        // once, in the next frame, and the flights keep pace with the six-second modes however
        // slow the drawing is.
        const DWORD now = GetTickCount();
        RunDisplayModeStep(now);

        const float elapsed = FrameSeconds(now);
        m_lastFrameTick = now;

        if (!m_cameraAnimState->hasEnded())
            m_cameraAnimState->addTime(elapsed);
        for (const auto& entity : m_stateEntities)
            entity->Update(elapsed);
        m_marking.Update(elapsed, m_stateEntities);
        SlideTally(elapsed);
        for (Ogre::AnimationState* state : m_lightAnimStates)
        {
            if (state && !state->hasEnded())
                state->addTime(elapsed);
        }
        if (m_lastConfirmed != 0 && now - m_ageShownTick >= 1000)
        {
            m_ageShownTick = now;
            ShowAge((long long)std::time(nullptr));
        }
        m_frameRate.FrameRendered(now);
        m_stateTextures.FrameStarted();
        m_root->renderOneFrame();
        m_overlayLayout.FrameRendered();
    }
    catch (const Ogre::Exception& error)
    {
        // A frame runs inside a timer message: the engine's failure must not end the saver.
        // The scene is left as it is and no further frame is drawn.
        LogEngineException(error);
        m_sceneReady = false;
    }
}

void CMap::Resize(int width, int height)
{
    if (!m_sceneReady || width <= 0 || height <= 0)
        return;
    try
    {
        // The window is the host's, so the engine does not look up its size itself
        // (windowMovedOrResized leaves an external window's size alone): it is told the size,
        // and resizes the viewport, which the camera's aspect ratio follows (automatic since
        // set-up). The window itself is not touched.
        m_renderWindow->resize((unsigned)width, (unsigned)height);
        m_width = (int)m_renderWindow->getWidth();
        m_height = (int)m_renderWindow->getHeight();
        m_overlayLayout.Apply((int)m_viewport->getActualWidth(), (int)m_viewport->getActualHeight());
    }
    catch (const Ogre::Exception& error)
    {
        LogEngineException(error);
        m_sceneReady = false;
    }
}

float CMap::FrameSeconds(DWORD now) const
{
    // The first frame, and one on the same tick as the last, move by a nominal 20 ms.
    DWORD ticks = now - m_lastFrameTick; // wraps with the tick count
    if (m_lastFrameTick == 0 || ticks == 0)
        return 0.02f;
    // A stall (a suspended machine, a debugger, a swapped-out process) must not teleport the
    // flights: one step moves by a quarter of a second at most.
    if (ticks > kMaxFrameStepMs)
        ticks = kMaxFrameStepMs;
    return (float)(ticks / 1000.0);
}
