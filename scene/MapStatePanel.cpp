// The state panel: name, the lead and its kind, both sides' polling, the electoral votes and
// the source of the figures of the visited state.
#include "scene/Map.h"

#include "scene/Palette.h"
#include "scene/PanelText.h"
#include "simple/SString.h"

#include <OgreFont.h>
#include <OgreOverlayElement.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextAreaOverlayElement.h>

#include <string>

namespace
{

// Lines of the source shown at most.
const int kSourceLines = 2;

} // namespace

void CMap::FillStatePanel(IStateData* state)
{
    if (!state)
        return;
    std::string name, source;
    int votes = 0, democrat = 0, republican = 0;
    state->GetName(name);
    state->GetVotes(votes);
    state->GetDemocratPercent(democrat);
    state->GetRepublicanPercent(republican);
    state->GetSource(source);

    SetCaption("StateName", Simple::FormatString("%s", name.c_str()).c_str());
    SetCaption("RepublicanPolling", Simple::FormatString("%s %d%%", m_republicanName.c_str(), republican).c_str());
    SetCaption("DemocratPolling", Simple::FormatString("%s %d%%", m_democratName.c_str(), democrat).c_str());
    SetCaption("StateVotes", Simple::FormatString("%d Electoral Votes", votes).c_str());

    SetCaption("StateLead", LeadText(democrat, republican, m_democratName, m_republicanName).c_str());
    if (Ogre::OverlayElement* swatch = FindOverlayElement("StateLeadSwatch"))
        swatch->setMaterialName(OverlayMaterialOf(CategoryOf(democrat, republican)),
                                Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    SetCaption("StateSource", FitSource(source).c_str());
    SetCaption("StateDistricts", DistrictLines(GetDistricts(*state), m_democratName, m_republicanName).c_str());
    m_overlayLayout.ContentChanged();
}

std::string CMap::FitSource(const std::string& source)
{
    auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(FindOverlayElement("StateSource"));
    if (!text || source.empty())
        return std::string();
    // Measured in the element's own pixels, as the engine lays the caption out.
    const Ogre::FontPtr& font = text->getFont();
    const float charHeight = text->getCharHeight(), spaceWidth = text->getSpaceWidth();
    return FitLines(source, text->getWidth(), kSourceLines, [&](uint32_t c) {
        if (c == ' ')
            return spaceWidth;
        return (font ? font->getGlyphAspectRatio(c) : 0.6f) * charHeight;
    });
}
