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

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Lines of the source shown at most.
const int kSourceLines = 2;
// The districts' column as the overlay places it, beside both sides' figures; its right end
// keeps the panel's margin.
const float kDistrictsLeft = 178;
const float kDistrictsRight = 308;

// Each character's width as a text area draws it, in the panel's pixels.
CharacterWidth WidthsOf(Ogre::TextAreaOverlayElement* text)
{
    const Ogre::FontPtr font = text->getFont();
    const float charHeight = text->getCharHeight(), spaceWidth = text->getSpaceWidth();
    return [font, charHeight, spaceWidth](uint32_t c) {
        if (c == ' ')
            return spaceWidth;
        return (font ? font->getGlyphAspectRatio(c) : 0.6f) * charHeight;
    };
}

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
    const std::string republicanPolling = Simple::FormatString("%s %d%%", m_republicanName.c_str(), republican).c_str();
    const std::string democratPolling = Simple::FormatString("%s %d%%", m_democratName.c_str(), democrat).c_str();
    SetCaption("RepublicanPolling", republicanPolling.c_str());
    SetCaption("DemocratPolling", democratPolling.c_str());
    SetCaption("StateVotes", Simple::FormatString("%d Electoral Votes", votes).c_str());

    SetCaption("StateLead", LeadText(democrat, republican, m_democratName, m_republicanName).c_str());
    if (Ogre::OverlayElement* swatch = FindOverlayElement("StateLeadSwatch"))
        swatch->setMaterialName(OverlayMaterialOf(CategoryOf(democrat, republican)),
                                Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    SetCaption("StateSource", FitSource(source).c_str());
    ShowDistricts(GetDistricts(*state), {democratPolling, republicanPolling});
    m_overlayLayout.ContentChanged();
}

void CMap::ShowDistricts(const std::vector<SDistrict>& districts, const std::vector<std::string>& figures)
{
    auto* column = dynamic_cast<Ogre::TextAreaOverlayElement*>(FindOverlayElement("StateDistricts"));
    if (!column)
        return;
    // Where both sides' figures end: a long name pushes the column right.
    float figuresRight = 0;
    const char* const sides[] = {"DemocratPolling", "RepublicanPolling"};
    for (size_t i = 0; i < figures.size() && i < 2; ++i)
        if (auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(FindOverlayElement(sides[i])))
            figuresRight = std::max(figuresRight, text->getLeft() + TextWidth(figures[i], WidthsOf(text)));
    const SDistrictColumn placed = DistrictColumn(districts, m_democratName, m_republicanName, figuresRight,
                                                  kDistrictsLeft, kDistrictsRight, WidthsOf(column));
    column->setLeft(placed.left);
    column->setWidth(placed.width);
    SetCaption("StateDistricts", placed.lines.c_str());
}

std::string CMap::FitSource(const std::string& source)
{
    auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(FindOverlayElement("StateSource"));
    if (!text || source.empty())
        return std::string();
    // Measured in the element's own pixels, as the engine lays the caption out.
    return FitLines(source, text->getWidth(), kSourceLines, WidthsOf(text));
}
