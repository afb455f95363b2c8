#include "scene/StateEntity.h"

#include "scene/Keyframes.h"
#include "data/format/NarrowLead.h"
#include "simple/Log.h"
#include "simple/SString.h"
#include "simple/UnknownImpl.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreManualObject.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{

const char kSceneManagerName[] = "VotescapeSceneMgr";
const float kFlightSeconds = 4;

// A fresh offset of 0 to 399 map units for the wandering keyframes.
int Wander()
{
    return std::rand() % 400;
}

} // namespace

HRESULT CreateStateEntity(Ogre::Root* root, IStateData* state, IStateEntity** entity)
{
    if (!entity)
        return E_POINTER;
    CUnknownImplT<CStateEntity>* object = new (std::nothrow) CUnknownImplT<CStateEntity>();
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->Create(root, state);
    if (FAILED(hr))
    {
        delete object;
        return hr;
    }
    *entity = object;
    object->AddRef();
    return S_OK;
}

CStateEntity::~CStateEntity()
{
    if (m_stateData)
        m_stateData->Release();
    m_stateData = nullptr;
}

std::string CStateEntity::MaterialName(const std::string& stateName, int democratPercent, int republicanPercent)
{
    std::string material = republicanPercent > democratPercent   ? "RedState"
                           : republicanPercent == democratPercent ? "PurpleState"
                                                                  : "BlueState";
    std::string name = stateName;
    std::replace(name.begin(), name.end(), ' ', '_');
    return material + name;
}

HRESULT CStateEntity::Create(Ogre::Root* root, IStateData* state)
{
    if (state != m_stateData)
    {
        if (state)
            state->AddRef();
        if (m_stateData)
            m_stateData->Release();
        m_stateData = state;
    }
    m_root = root;
    if (!m_root || !m_stateData)
        return E_POINTER;

    // Creation runs inside a window message: an engine failure ends this state's creation,
    // not the saver.
    try
    {
        m_sceneManager = m_root->getSceneManager(kSceneManagerName);

        HRESULT hr = ComputeBounds();
        if (FAILED(hr))
            return hr;
        hr = CreateObject();
        if (FAILED(hr))
            return hr;
        std::string name;
        m_stateData->GetName(name);
        return CreateAnimation(name);
    }
    catch (const Ogre::Exception& error)
    {
        Simple::LogLine(Simple::FormatString("CStateEntity - An exception has occured : %s",
                                             error.getFullDescription().c_str())
                            .c_str());
        return E_FAIL;
    }
}

HRESULT CStateEntity::ComputeBounds()
{
    int count = 0;
    m_stateData->GetPointCount(count);
    for (int i = 0; i < count; ++i)
    {
        int x = 0, y = 0;
        if (!m_stateData->GetPoint(i, x, y))
            return E_FAIL;
        if (x < m_left)
            m_left = x;
        if (y > m_top)
            m_top = y;
        if (x > m_right)
            m_right = x;
        if (y < m_bottom)
            m_bottom = y;
    }
    // Halved in 64 bits: coordinates come from a document and may be far apart.
    m_centerX = m_left + (int)(((long long)m_right - m_left) / 2);
    m_centerY = m_bottom + (int)(((long long)m_top - m_bottom) / 2);
    Simple::LogLine(Simple::FormatString("CStateEntity - center at %d %d, l:%d,b:%d,r:%d,t:%d", m_centerX,
                                         m_centerY, m_left, m_bottom, m_right, m_top)
                        .c_str());
    return S_OK;
}

HRESULT CStateEntity::CreateObject()
{
    int pointCount = 0, triangleCount = 0;
    std::string name;
    m_stateData->GetPointCount(pointCount);
    m_stateData->GetTriangleCount(triangleCount);
    m_stateData->GetName(name);

    // The random suffix keeps a state created again apart from its earlier objects; a suffix
    // drawn twice is drawn again.
    Simple::SString objectName;
    do
        objectName = Simple::FormatString("%s::%d", name.c_str(), std::rand());
    while (m_sceneManager->hasManualObject(objectName.c_str()));
    m_manualObject = m_sceneManager->createManualObject(objectName.c_str());
    // Neighbouring states meet in one plane and may overlap by a sliver along a border; there
    // the state drawn last wins. Each state gets its own place in the drawing order, so that
    // the winner stays the same whichever lighting technique each state is drawn with this
    // frame (the order would otherwise follow the techniques, and borders would flicker as
    // the pools move). The states' own queue group keeps the other objects out of that order.
    static unsigned s_drawOrder = 0;
    m_manualObject->setRenderQueueGroupAndPriority(Ogre::RENDER_QUEUE_WORLD_GEOMETRY_1,
                                                   Ogre::ushort(s_drawOrder++ & 0xFFFF));

    HRESULT hr = BuildMesh(pointCount, triangleCount, name);
    if (FAILED(hr))
        return hr;

    m_node = m_sceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO,
                                                                    Ogre::Quaternion::IDENTITY);
    m_node->attachObject(m_manualObject);
    m_node->setPosition((Ogre::Real)m_centerX, (Ogre::Real)m_centerY, 0);
    return S_OK;
}

HRESULT CStateEntity::BuildMesh(int pointCount, int triangleCount, const std::string& name)
{
    int democrat = 0, republican = 0;
    m_stateData->GetDemocratPercent(democrat);
    m_stateData->GetRepublicanPercent(republican);
    m_manualObject->begin(MaterialName(name, democrat, republican), Ogre::RenderOperation::OT_TRIANGLE_LIST);

    int texPointCount = 0;
    m_stateData->GetTexPointCount(texPointCount);
    for (int i = 0; i < pointCount; ++i)
    {
        int x = 0, y = 0;
        if (!m_stateData->GetPoint(i, x, y))
            return E_FAIL;
        m_manualObject->position((Ogre::Real)((long long)x - m_centerX), (Ogre::Real)((long long)y - m_centerY), 0);
        m_manualObject->normal(0, 0, 1);
        if (i >= texPointCount)
            return E_FAIL;
        int u = 0, v = 0;
        if (!m_stateData->GetTexPoint(i, u, v))
            return E_FAIL;
        int width = 0, height = 0;
        if (!m_stateData->GetTexDetail(width, height))
        {
            Simple::LogLine(
                Simple::FormatString("CStateEntity - Failed to get texture size %d %d", width, height).c_str());
            return E_FAIL;
        }
        m_manualObject->textureCoord((float)u / (float)width, (float)v / (float)height, 0.0f);
    }

    for (int i = 0; i < triangleCount; ++i)
    {
        int a = 0, b = 0, c = 0;
        if (!m_stateData->GetTriangle(i, a, b, c))
            return E_FAIL;
        // An index past the vertices would make the engine read outside its vertex buffer.
        if (a < 0 || a >= pointCount || b < 0 || b >= pointCount || c < 0 || c >= pointCount)
            return E_FAIL;
        m_manualObject->triangle((Ogre::uint32)a, (Ogre::uint32)b, (Ogre::uint32)c);
    }

    // The material names only who leads; its lighting program draws a narrow lead in the
    // pale tone of the tally bar when the state's custom parameter says so.
    if (Ogre::ManualObject::ManualObjectSection* section = m_manualObject->end())
        section->setCustomParameter(kNarrowToneParameter,
                                    Ogre::Vector4(IsNarrowLead(democrat, republican) ? 1.0f : 0.0f, 0, 0, 0));
    return S_OK;
}

HRESULT CStateEntity::CreateAnimation(const std::string& name)
{
    Simple::SString animationName;
    do
        animationName = Simple::FormatString("track_%s::%d", name.c_str(), std::rand());
    while (m_sceneManager->hasAnimation(animationName.c_str()));

    m_animation = m_sceneManager->createAnimation(animationName.c_str(), kFlightSeconds);
    m_animation->setInterpolationMode(Ogre::Animation::IM_SPLINE);
    m_track = m_animation->createNodeTrack(0, m_node);
    m_animationState = m_sceneManager->createAnimationState(animationName.c_str());
    return S_OK;
}

HRESULT CStateEntity::GetSceneNode(Ogre::SceneNode** node)
{
    if (!m_node)
        return E_FAIL;
    if (!node)
        return E_POINTER;
    *node = m_node;
    return S_OK;
}

HRESULT CStateEntity::GetCenterX(int* x)
{
    if (!x)
        return E_POINTER;
    *x = m_centerX;
    return S_OK;
}

HRESULT CStateEntity::GetCenterY(int* y)
{
    if (!y)
        return E_POINTER;
    *y = m_centerY;
    return S_OK;
}

HRESULT CStateEntity::GetStateData(IStateData** state)
{
    if (!m_stateData)
        return E_FAIL;
    if (!state)
        return E_POINTER;
    *state = m_stateData;
    m_stateData->AddRef();
    return S_OK;
}

void CStateEntity::Update(float seconds)
{
    if (m_animationState && !m_animationState->hasEnded())
        m_animationState->addTime(seconds);
}

void CStateEntity::FlyAway(int sx, int sy)
{
    if (!m_track || !m_node)
        return;
    const Ogre::Real z = m_node->getPosition().z;
    const Ogre::Real cx = (Ogre::Real)m_centerX, cy = (Ogre::Real)m_centerY;
    m_track->removeAllKeyFrames();
    AddTranslationKey(m_track, 0, cx, cy, 0);
    int rx = Wander();
    int ry = Wander();
    AddTranslationKey(m_track, 1, cx + rx, cy + ry, -1000);
    rx = Wander();
    ry = Wander();
    AddTranslationKey(m_track, 2, cx + rx, cy + ry, -2000);
    AddTranslationKey(m_track, 3, cx, cy, -2000);
    // Both centres added: the state drifts off relative to its own place as well.
    AddTranslationKey(m_track, 4, cx + (Ogre::Real)sx + 550, cy + (Ogre::Real)sy + 850, z - 3500);
    StartFlight();
}

void CStateEntity::FlyBack()
{
    if (!m_track || !m_node)
        return;
    const Ogre::Vector3 current = m_node->getPosition();
    const Ogre::Real cx = (Ogre::Real)m_centerX, cy = (Ogre::Real)m_centerY;
    m_track->removeAllKeyFrames();
    AddTranslationKey(m_track, 0, current.x, current.y, current.z);
    int rx = Wander();
    int ry = Wander();
    AddTranslationKey(m_track, 1, cx + rx, cy + ry, -2000);
    rx = Wander();
    ry = Wander();
    AddTranslationKey(m_track, 2, cx + rx, cy + ry, -2000);
    AddTranslationKey(m_track, 3, cx, cy, -1000);
    AddTranslationKey(m_track, 4, cx, cy, 0);
    StartFlight();
}

void CStateEntity::StartFlight()
{
    m_animationState->setTimePosition(0);
    m_animationState->setEnabled(true);
    m_animationState->setLoop(false);
}
