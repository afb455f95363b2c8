#include "scene/Palette.h"

#include "data/format/NarrowLead.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace
{

constexpr SRgb Rgb(int r, int g, int b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

const SRgb kDarkInk = Rgb(0, 0, 0);
const SRgb kLightInk = Rgb(255, 255, 255);

// Three steps of lightness per side (CIELAB L* 38, 60 and 82), the tie darker than all
// (L* 22); light raises L* by 8 in the same hue. The deep tones carry white letters, the
// pale ones black. Checked from rendered pictures by assets_view_tests.
const SCategoryLook kLooks[kCategoryCount] = {
    {Rgb(1, 85, 186), Rgb(27, 106, 213), kLightInk},     // safe Democrat
    {Rgb(98, 146, 214), Rgb(117, 168, 237), kDarkInk},   // lean Democrat
    {Rgb(179, 207, 241), Rgb(199, 230, 255), kDarkInk},  // toss-up Democrat
    {Rgb(78, 34, 91), Rgb(100, 50, 115), kLightInk},     // tied
    {Rgb(242, 193, 183), Rgb(255, 215, 204), kDarkInk},  // toss-up Republican
    {Rgb(217, 115, 107), Rgb(241, 137, 125), kDarkInk},  // lean Republican
    {Rgb(172, 34, 31), Rgb(201, 55, 43), kLightInk},     // safe Republican
};

const char* const kOverlayMaterials[kCategoryCount] = {
    "Votescape/Overlay/Democrat",         "Votescape/Overlay/BarelyDemocrat",
    "Votescape/Overlay/TossUpDemocrat",   "Votescape/Overlay/Tied",
    "Votescape/Overlay/TossUpRepublican", "Votescape/Overlay/BarelyRepublican",
    "Votescape/Overlay/Republican",
};

} // namespace

ECategory CategoryOf(int democratPercent, int republicanPercent)
{
    // In 64 bits: percentages of -5 and 2^31-1 are a lead, not an overflow.
    const long long lead = (long long)democratPercent - republicanPercent;
    if (lead == 0)
        return ECategory::Tied;
    const bool narrow = IsNarrowLead(democratPercent, republicanPercent);
    const bool tossUp = lead > -kTossUpPoints && lead < kTossUpPoints;
    if (lead > 0)
        return tossUp ? ECategory::TossUpDemocrat : narrow ? ECategory::LeanDemocrat : ECategory::SafeDemocrat;
    return tossUp ? ECategory::TossUpRepublican : narrow ? ECategory::LeanRepublican : ECategory::SafeRepublican;
}

const SCategoryLook& LookOf(ECategory category)
{
    return kLooks[(int)category];
}

const char* OverlayMaterialOf(ECategory category)
{
    return kOverlayMaterials[(int)category];
}

void ColourOverlayMaterials()
{
    for (int i = 0; i < kCategoryCount; ++i)
    {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(kOverlayMaterials[i]);
        if (!material)
            continue;
        const SRgb& fill = kLooks[i].fill;
        // The material's texture shades the colour from 1.13 of it at the top to 0.88 at the
        // bottom (grey around 128, doubled), so that its middle is the map's colour.
        for (Ogre::Technique* technique : material->getTechniques())
            for (Ogre::Pass* pass : technique->getPasses())
                for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
                    unit->setColourOperationEx(Ogre::LBX_MODULATE_X2, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL,
                                               Ogre::ColourValue::White, Ogre::ColourValue(fill.r, fill.g, fill.b));
    }
}
