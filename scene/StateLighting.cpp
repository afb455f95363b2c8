#include "scene/StateLighting.h"

#include "scene/LightPools.h"

#include <OgreCamera.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgreMatrix4.h>
#include <OgreRenderQueue.h>
#include <OgreRenderable.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreUserObjectBindings.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

const size_t kSlots = 8;
const char kExtentKey[] = "VotescapeStateExtent";

// The technique with the fewest light slots that still holds count lights.
const char* TechniqueFor(size_t count)
{
    switch (count)
    {
    case 0:
        return "lights0";
    case 1:
        return "lights1";
    case 2:
        return "lights2";
    case 3:
    case 4:
        return "lights4";
    default:
        return "lights8";
    }
}

size_t SlotsOf(size_t count)
{
    return count <= 2 ? count : count <= 4 ? 4 : kSlots;
}

// A rectangle in a state's plane.
struct SRect
{
    float left, bottom, right, top;

    static SRect Everywhere()
    {
        const float far = std::numeric_limits<float>::max();
        return {-far, -far, far, far};
    }
    static SRect Nowhere()
    {
        const float far = std::numeric_limits<float>::max();
        return {far, far, -far, -far};
    }
    void Add(const Ogre::Vector3& point)
    {
        left = std::min(left, point.x);
        bottom = std::min(bottom, point.y);
        right = std::max(right, point.x);
        top = std::max(top, point.y);
    }
    void Clip(const SRect& other)
    {
        left = std::max(left, other.left);
        bottom = std::max(bottom, other.bottom);
        right = std::min(right, other.right);
        top = std::min(top, other.top);
    }
    // Whether the circle meets the rectangle; nothing meets an empty one.
    bool Meets(float x, float y, float radius) const
    {
        if (left > right || bottom > top)
            return false;
        const double dx = std::max({double(left) - x, 0.0, double(x) - right});
        const double dy = std::max({double(bottom) - y, 0.0, double(y) - top});
        return dx * dx + dy * dy <= double(radius) * radius;
    }
};

class CStateLighting : public Ogre::RenderQueue::RenderableListener
{
public:
    void SetSceneManager(Ogre::SceneManager* sceneManager) { m_sceneManager = sceneManager; }

    bool renderableQueued(Ogre::Renderable* renderable, Ogre::uint8, Ogre::ushort, Ogre::Technique** technique,
                          Ogre::RenderQueue*) override
    {
        // Only the full lighting technique of a state material has lighter twins; the
        // fixed-function fallback and every other material pass through.
        Ogre::Technique* chosen = *technique;
        if (!chosen || chosen->getName() != "lights8")
            return true;
        const size_t count = HandOverPools(renderable);
        if (count < kSlots)
        {
            Ogre::Technique* lighter = chosen->getParent()->getTechnique(TechniqueFor(count));
            if (lighter && lighter->isSupported())
                *technique = lighter;
        }
        return true;
    }

private:
    // Sets the renderable's pool parameters for the lights whose pools meet what can be seen
    // of it, then clears the slots after them up to the chosen technique's; returns how many
    // lights it has.
    size_t HandOverPools(Ogre::Renderable* renderable)
    {
        Ogre::Matrix4 world;
        renderable->getWorldTransforms(&world);
        const Ogre::Affine3 toState = Ogre::Affine3(world).inverse();
        // The part of the state's extent that can be on the screen; without an extent every
        // light is taken.
        SRect reach = SRect::Everywhere();
        const Ogre::Any& extent = renderable->getUserObjectBindings().getUserAny(kExtentKey);
        if (const auto* box = Ogre::any_cast<Ogre::AxisAlignedBox>(&extent))
        {
            reach = SRect{box->getMinimum().x, box->getMinimum().y, box->getMaximum().x, box->getMaximum().y};
            reach.Clip(SeenOfPlane(toState));
        }

        size_t count = 0;
        SPoolTerms slots[kSlots];
        for (Ogre::Light* light : renderable->getLights())
        {
            if (count == kSlots)
                break;
            // The state program knows spotlights shining down on the state only: the scene's.
            if (light->getType() != Ogre::Light::LT_SPOTLIGHT)
                continue;
            const float cosInner = std::cos(light->getSpotlightInnerAngle().valueRadians() / 2);
            const float cosOuter = std::cos(light->getSpotlightOuterAngle().valueRadians() / 2);
            const Ogre::ColourValue& diffuse = light->getDiffuseColour();
            const float intensity = (diffuse.r + diffuse.g + diffuse.b) / 3;
            const Ogre::Vector3 at = toState * light->getDerivedPosition();
            SPoolTerms& terms = slots[count];
            if (intensity > 0 &&
                PoolTermsFor(at.x, at.y, at.z, cosInner, cosOuter, ShapeFor(cosInner, cosOuter, intensity), terms) &&
                reach.Meets(at.x, at.y, terms.radius))
                ++count;
        }
        for (size_t i = count; i < SlotsOf(count); ++i)
            slots[i] = SPoolTerms();
        for (size_t i = 0; i < SlotsOf(count); ++i)
        {
            const SPoolTerms& terms = slots[i];
            renderable->setCustomParameter(kFirstPoolParameter + i,
                                           Ogre::Vector4(terms.ramp[0], terms.ramp[1], terms.ramp[2], terms.ramp[3]));
            if (i % 2 == 0)
            {
                const SPoolTerms& next = slots[i + 1 < kSlots ? i + 1 : i];
                const bool paired = i + 1 < SlotsOf(count);
                renderable->setCustomParameter(kFirstShapeParameter + i / 2,
                                               Ogre::Vector4(terms.a, terms.b, paired ? next.a : 0, paired ? next.b : 0));
            }
        }
        return count;
    }

    // The rectangle of the state's plane (z = 0 in its coordinates) around what the camera
    // sees of it; everywhere where the camera sees the plane up to its horizon or past its
    // far plane.
    SRect SeenOfPlane(const Ogre::Affine3& toState) const
    {
        Ogre::Viewport* viewport = m_sceneManager ? m_sceneManager->getCurrentViewport() : nullptr;
        const Ogre::Camera* camera = viewport ? viewport->getCamera() : nullptr;
        if (!camera)
            return SRect::Everywhere();
        // The frustum's corners: the near ones first, then the far ones in the same order.
        const Ogre::Vector3* corners = camera->getWorldSpaceCorners();
        SRect seen = SRect::Nowhere();
        for (int i = 0; i < 4; ++i)
        {
            const Ogre::Vector3 from = toState * corners[i], to = toState * corners[i + 4];
            // Where the frustum's edge crosses the plane.
            if ((from.z > 0) == (to.z > 0) || from.z == to.z)
                return SRect::Everywhere();
            seen.Add(from + (to - from) * (from.z / (from.z - to.z)));
        }
        return seen;
    }

    // The fit of the share for a light, kept for the cone and intensity last asked about
    // (the scene's lights share them).
    const SPoolShape& ShapeFor(float cosInner, float cosOuter, float intensity)
    {
        if (cosInner != m_cosInner || cosOuter != m_cosOuter || intensity != m_intensity)
        {
            m_shape = FitPoolShape(cosInner, cosOuter, intensity);
            m_cosInner = cosInner;
            m_cosOuter = cosOuter;
            m_intensity = intensity;
        }
        return m_shape;
    }

    Ogre::SceneManager* m_sceneManager = nullptr;
    float m_cosInner = -2;
    float m_cosOuter = -2;
    float m_intensity = -1;
    SPoolShape m_shape;
};

} // namespace

void SetStateExtent(Ogre::Renderable* fill, const Ogre::AxisAlignedBox& extent)
{
    fill->getUserObjectBindings().setUserAny(kExtentKey, Ogre::Any(extent));
}

void InstallStateLighting(Ogre::SceneManager* sceneManager)
{
    static CStateLighting s_lighting;
    s_lighting.SetSceneManager(sceneManager);
    sceneManager->getRenderQueue()->setRenderableListener(&s_lighting);
}
