#include "scene/StateLighting.h"

#include <OgreMaterial.h>
#include <OgreRenderQueue.h>
#include <OgreRenderable.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

namespace
{

// The technique with the fewest light slots that still holds count lights; null when only
// the full one does.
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
        return nullptr;
    }
}

class CStateLighting : public Ogre::RenderQueue::RenderableListener
{
public:
    bool renderableQueued(Ogre::Renderable* renderable, Ogre::uint8, Ogre::ushort, Ogre::Technique** technique,
                          Ogre::RenderQueue*) override
    {
        // Only the full lighting technique of a state material has lighter twins; the
        // fixed-function fallback and every other material pass through.
        Ogre::Technique* chosen = *technique;
        if (!chosen || chosen->getName() != "lights8")
            return true;
        const char* name = TechniqueFor(renderable->getLights().size());
        if (!name)
            return true;
        Ogre::Technique* lighter = chosen->getParent()->getTechnique(name);
        if (lighter && lighter->isSupported())
            *technique = lighter;
        return true;
    }
};

} // namespace

void InstallStateLighting(Ogre::SceneManager* sceneManager)
{
    static CStateLighting s_lighting;
    sceneManager->getRenderQueue()->setRenderableListener(&s_lighting);
}
