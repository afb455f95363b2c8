#include "tests/support/LightingSchemes.h"

#include <OgreGpuProgram.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>

namespace support
{

const char* const kReferenceScheme = "Reference";
const char* const kFixedFunctionScheme = "FixedFunction";

namespace
{

const char* const kGroup = "VotescapeReference";

// The material's technique for the default scheme that runs the states' full lighting
// program (with a fragment program) or none (without).
Ogre::Technique* Find(Ogre::Material* material, bool programmed)
{
    for (Ogre::Technique* technique : material->getTechniques())
    {
        if (technique->getSchemeName() != Ogre::MaterialManager::DEFAULT_SCHEME_NAME || technique->getNumPasses() != 1)
            continue;
        Ogre::Pass* pass = technique->getPass(0);
        if (programmed ? pass->hasFragmentProgram() && pass->getFragmentProgramName() == "VotescapeStateFP"
                       : !pass->hasFragmentProgram())
            return technique;
    }
    return nullptr;
}

} // namespace

int AddLightingSchemes(const std::string& referenceFolder)
{
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(kGroup))
    {
        groups.addResourceLocation(referenceFolder, "FileSystem", kGroup);
        groups.initialiseResourceGroup(kGroup);
    }

    int changed = 0;
    auto materials = Ogre::MaterialManager::getSingleton().getResourceIterator();
    while (materials.hasMoreElements())
    {
        auto material = Ogre::static_pointer_cast<Ogre::Material>(materials.getNext());
        Ogre::Technique* shipped = Find(material.get(), true);
        Ogre::Technique* fallback = Find(material.get(), false);
        if (!shipped || !fallback)
            continue;

        // Named apart, so that the scene's choice of lighter techniques leaves them alone.
        Ogre::Technique* fixed = material->createTechnique();
        *fixed = *fallback;
        fixed->setName(kFixedFunctionScheme);
        fixed->setSchemeName(kFixedFunctionScheme);

        Ogre::Technique* reference = material->createTechnique();
        *reference = *shipped;
        reference->setName(kReferenceScheme);
        reference->setSchemeName(kReferenceScheme);
        // Dropped first: a program set over another takes over its parameters of the same
        // names, bindings and all (the shipped lightPosition is in object space). The
        // reference programs' default parameters bind what they need, the state's colours
        // among them.
        Ogre::Pass* pass = reference->getPass(0);
        pass->setVertexProgram("");
        pass->setFragmentProgram("");
        pass->setVertexProgram("VotescapeStateReferenceVP");
        pass->setFragmentProgram("VotescapeStateReferenceFP");

        // A material already in use loads its new techniques with it.
        material->reload();
        ++changed;
    }
    return changed;
}

} // namespace support
