#include "scene/StateEntity.h"

#include "scene/Keyframes.h"
#include "scene/Palette.h"
#include "scene/StateBands.h"
#include "scene/StateLabel.h"
#include "scene/StateLighting.h"
#include "simple/Log.h"
#include "simple/SString.h"
#include "simple/UnknownImpl.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{

const char kSceneManagerName[] = "VotescapeSceneMgr";
const float kFlightSeconds = 4;
// A state whose figures change grows brighter by up to this share halfway through the change.
const float kPulseBrightness = 0.6f;

// What is drawn over the fills, in this order: the outlines, the names, the mark.
const Ogre::uint8 kOutlineQueue = Ogre::RENDER_QUEUE_MAIN;
const Ogre::uint8 kLabelQueue = Ogre::RENDER_QUEUE_MAIN + 5;
const Ogre::uint8 kMarkQueue = Ogre::RENDER_QUEUE_MAIN + 10;
// Band widths in pixels of a 1080-line picture (VotescapeBand.vert scales them): the outline
// inside each state (a shared border gets two), and the mark centred on the edge. An outline
// never takes more than this share of its state's smaller side.
const float kOutlinePixels = 1.2f;
const float kMarkPixels = 4.0f;
const float kOutlineMostShare = 0.04f;

Ogre::Vector4 Colour(const SRgb& colour, float w = 1)
{
    return Ogre::Vector4(colour.r, colour.g, colour.b, w);
}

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

std::string CStateEntity::LabelMaterialName(const std::string& stateName)
{
    std::string name = stateName;
    std::replace(name.begin(), name.end(), ' ', '_');
    return "StateLabel" + name;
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
    AddDecorations(objectName.c_str(), name);
    return S_OK;
}

void CStateEntity::AddDecorations(const std::string& objectName, const std::string& name)
{
    // Read again from the record: the mesh was built from the same points.
    int pointCount = 0, triangleCount = 0, texPointCount = 0, width = 0, height = 0;
    m_stateData->GetPointCount(pointCount);
    m_stateData->GetTriangleCount(triangleCount);
    m_stateData->GetTexPointCount(texPointCount);
    m_stateData->GetTexDetail(width, height);
    std::vector<std::pair<int, int>> points, texPoints;
    std::vector<SBandPoint> local;
    for (int i = 0; i < pointCount; ++i)
    {
        int x = 0, y = 0, u = 0, v = 0;
        m_stateData->GetPoint(i, x, y);
        points.emplace_back(x, y);
        local.push_back({(float)((long long)x - m_centerX), (float)((long long)y - m_centerY)});
        if (i < texPointCount && m_stateData->GetTexPoint(i, u, v))
            texPoints.emplace_back(u, v);
    }
    std::vector<SBandTriangle> triangles;
    for (int i = 0; i < triangleCount; ++i)
    {
        SBandTriangle t;
        if (m_stateData->GetTriangle(i, t.a, t.b, t.c))
            triangles.push_back(t);
    }
    const std::vector<SOutlineEdge> edges = OutlineEdges(triangles);
    int democrat = 0, republican = 0;
    m_stateData->GetDemocratPercent(democrat);
    m_stateData->GetRepublicanPercent(republican);
    const SCategoryLook& look = LookOf(CategoryOf(democrat, republican));

    Ogre::ManualObject* outline = m_sceneManager->createManualObject(objectName + "::outline");
    outline->setRenderQueueGroup(kOutlineQueue);
    const float smaller = (float)std::min((long long)m_right - m_left, (long long)m_top - m_bottom);
    if ((m_outline = AddBand(*outline, "VotescapeOutline", local, edges, 0, 1)))
    {
        m_outline->setCustomParameter(kBandParameter,
                                      Ogre::Vector4(kOutlinePixels, std::max(smaller, 0.0f) * kOutlineMostShare, 1, 0));
        m_node->attachObject(outline);
    }
    m_mark = m_sceneManager->createManualObject(objectName + "::mark");
    m_mark->setRenderQueueGroup(kMarkQueue);
    if (Ogre::ManualObject::ManualObjectSection* mark = AddBand(*m_mark, "VotescapeMark", local, edges, -0.5f, 0.5f))
    {
        mark->setCustomParameter(kBandParameter, Ogre::Vector4(kMarkPixels, 1e9f, 1, 0));
        m_mark->setVisible(false);
        m_node->attachObject(m_mark);
    }

    SLabelPlace place;
    if (FindLabelPlace(points, texPoints, width, height, place))
    {
        Ogre::ManualObject* label = m_sceneManager->createManualObject(objectName + "::label");
        label->setRenderQueueGroup(kLabelQueue);
        m_label = AddLabel(*label, LabelMaterialName(name).c_str(), place, m_centerX, m_centerY);
        m_labelCapitals = (float)place.capitals;
        if (m_label)
        {
            m_label->setCustomParameter(kInkParameter, Colour(look.ink));
            m_label->setCustomParameter(kLabelParameter, Ogre::Vector4(m_labelCapitals, 1, 0, 0));
        }
        m_node->attachObject(label);
    }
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

    // The material names only who leads; its lighting program takes the colours of the kind
    // of lead from the state, and so does its fixed-function fallback.
    m_fill = m_manualObject->end();
    if (m_fill)
    {
        m_fill->setCustomParameter(kLookParameter, Ogre::Vector4(1, 0, 0, 0));
        SetStateExtent(m_fill, m_manualObject->getBoundingBox());
    }
    ShowColours(LookOf(CategoryOf(democrat, republican)));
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

HRESULT CStateEntity::GetBounds(int* left, int* bottom, int* right, int* top)
{
    if (!left || !bottom || !right || !top)
        return E_POINTER;
    *left = m_left;
    *bottom = m_bottom;
    *right = m_right;
    *top = m_top;
    return S_OK;
}

void CStateEntity::SetLook(float brightness, bool marked)
{
    m_brightness = brightness;
    if (m_fill)
        m_fill->setCustomParameter(kLookParameter, Ogre::Vector4(brightness * Pulse(), 0, 0, 0));
    if (m_outline)
    {
        Ogre::Vector4 band = m_outline->getCustomParameter(kBandParameter);
        band.z = brightness;
        m_outline->setCustomParameter(kBandParameter, band);
    }
    if (m_label)
        m_label->setCustomParameter(kLabelParameter, Ogre::Vector4(m_labelCapitals, brightness, 0, 0));
    if (m_mark)
        m_mark->setVisible(marked);
}

void CStateEntity::Update(float seconds)
{
    if (m_animationState && !m_animationState->hasEnded())
        m_animationState->addTime(seconds);
    if (!m_change.Running())
        return;
    const float eased = m_change.Advance(seconds);
    auto mix = [eased](const SRgb& a, const SRgb& b) {
        return SRgb{a.r + (b.r - a.r) * eased, a.g + (b.g - a.g) * eased, a.b + (b.b - a.b) * eased};
    };
    ShowColours(SCategoryLook{mix(m_changeFrom.fill, m_changeTo.fill), mix(m_changeFrom.lit, m_changeTo.lit),
                              mix(m_changeFrom.ink, m_changeTo.ink)});
    if (m_fill)
        m_fill->setCustomParameter(kLookParameter, Ogre::Vector4(m_brightness * Pulse(), 0, 0, 0));
}

float CStateEntity::Pulse() const
{
    // One swell of brightness over the change, at its height halfway.
    return m_change.Running() ? 1.0f + kPulseBrightness * std::sin(m_change.Done() * 3.14159265f) : 1.0f;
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

void CStateEntity::ShowColours(const SCategoryLook& look)
{
    m_shown = look;
    if (m_label)
        m_label->setCustomParameter(kInkParameter, Colour(look.ink));
    if (!m_fill)
        return;
    m_fill->setCustomParameter(kFillParameter, Colour(look.fill));
    m_fill->setCustomParameter(kLitParameter, Colour(look.lit));
    if (Ogre::MaterialPtr material = m_fill->getMaterial())
        for (Ogre::Technique* technique : material->getTechniques())
            if (technique->getNumPasses() > 0 && !technique->getPass(0)->hasFragmentProgram())
            {
                const Ogre::ColourValue fill(look.fill.r, look.fill.g, look.fill.b);
                technique->getPass(0)->setAmbient(fill);
                technique->getPass(0)->setDiffuse(fill);
            }
}

void CStateEntity::ChangeStateData(IStateData* state, bool figuresChanged)
{
    if (!state || state == m_stateData)
        return;
    state->AddRef();
    if (m_stateData)
        m_stateData->Release();
    m_stateData = state;
    if (!m_fill)
        return;
    std::string name;
    int democrat = 0, republican = 0;
    m_stateData->GetName(name);
    m_stateData->GetDemocratPercent(democrat);
    m_stateData->GetRepublicanPercent(republican);
    m_fill->setMaterialName(MaterialName(name, democrat, republican));
    if (!figuresChanged)
    {
        ShowColours(LookOf(CategoryOf(democrat, republican)));
        return;
    }
    // From the colours drawn now (a change under way included) to the new ones, with a pulse
    // that shows the viewer which states moved even where their kind of lead stays.
    m_changeFrom = m_shown;
    m_changeTo = LookOf(CategoryOf(democrat, republican));
    m_change.Start();
}
