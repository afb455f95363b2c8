#include "scene/OverlayLayout.h"

#include "simple/Log.h"
#include "simple/SString.h"
#include "simple/Settings.h"

#include <OgreFont.h>
#include <OgreFontManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>
#include <OgreTextAreaOverlayElement.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>

namespace
{

// The window height the overlay resource is drawn for.
const float kReferenceHeight = 768.0f;
// The full layout's smallest type is 14 overlay pixels: below this scale it would be smaller
// than about 11 window pixels.
const float kSmallestFullScale = 0.8f;
// Each layout's extent in overlay pixels, with a margin kept free around it: the tally is 688
// wide (538 votes and 75 on either side); the panel above it must leave the bar alone.
const float kTallyWidth = 688.0f;
const float kFullMargin = 8.0f;
const float kFullHeight = 24 + 210 + 8 + 104 + 8; // panel top and height, gap, tally, margin
const float kCompactMargin = 4.0f;
const float kCompactHeight = 8 + 110 + 8 + 110; // panel top and height, gap, tally from the bottom

const float kKeep = NAN;

// The compact arrangement, in overlay pixels. The bar keeps its lefts and widths (set from
// the tally, one pixel per vote); it only grows taller. The captions sit closer to the ends,
// larger, and the panel is smaller than the full one relative to its type: the name, the lead
// and the votes (both sides' figures and the source are left out).
struct SCompactElement
{
    const char* name;
    float left, top, width, height, charHeight, spaceWidth;
};
const SCompactElement kCompact[] = {
    {"StatePanel", 8, 8, 320, 110, kKeep, kKeep},
    {"StatePanelAccent", 0, 0, 5, 110, kKeep, kKeep},
    {"StateName", 16, 6, 296, 34, 30, 10},
    {"StateLeadSwatch", 16, 47, 14, 20, kKeep, kKeep},
    {"StateLead", 38, 44, 276, 28, 24, 8},
    {"StateVotes", 16, 76, 296, 26, 22, 7},
    {"TallyBar", -344, -110, 688, 104, kKeep, kKeep},
    {"Democrats", 8, 4, 330, 32, 30, 9},
    {"Ties", 344, 6, 120, 28, 26, 8},
    {"Republicans", -8, 4, 330, 32, 30, 9},
    {"BarTrack", kKeep, 42, kKeep, 24, kKeep, kKeep},
    {"DemocraticBarPanel", kKeep, 42, kKeep, 24, kKeep, kKeep},
    {"BarelyDemocraticBarPanel", kKeep, 42, kKeep, 24, kKeep, kKeep},
    {"TiedPanel", kKeep, 42, kKeep, 24, kKeep, kKeep},
    {"RepublicanBarPanel", kKeep, 42, kKeep, 24, kKeep, kKeep},
    {"BarelyRepublicanBarPanel", kKeep, 42, kKeep, 24, kKeep, kKeep},
    {"TossUpDemocraticBarPanel", kKeep, 42, kKeep, 24, kKeep, kKeep},
    {"TossUpRepublicanBarPanel", kKeep, 42, kKeep, 24, kKeep, kKeep},
    // Still centred on the left edge of the 270th vote (75 + 269), wide enough to be seen.
    {"WinningMark", 342, 38, 4, 32, kKeep, kKeep},
    {"WinningLabel", 344, 72, 120, 26, 24, 8},
    {"Date", -8, 72, 330, 26, 24, 8},
};

// Each font is rendered at the size of the largest text shown with it, so that it is drawn
// at about one texel per pixel and never magnified.
struct SFontUse
{
    const char* name;
    float fullCharHeight, compactCharHeight;
};
const SFontUse kFonts[] = {
    {"Votescape/Sans", 22, 26},
    {"Votescape/SansBold", 32, 30},
};
// Glyphs larger than this are magnified instead: a bigger glyph sheet gains nothing visible.
const float kLargestGlyphPixels = 256.0f;

// The elements whose rectangles are logged.
const char* const kLogged[] = {"StatePanel",         "StateName",          "StateLead",
                               "StateSource",        "StateDistricts",     "DemocratPolling",
                               "RepublicanPolling",  "StateVotes",         "TallyBar",
                               "BarTrack",           "DemocraticBarPanel", "RepublicanBarPanel",
                               "Democrats",          "Republicans",        "Ties",
                               "WinningMark",        "WinningLabel",       "Date",
                               "Legend"};

// What the compact layout leaves out.
const char* const kLeftOutWhenCompact[] = {"DemocratPolling", "RepublicanPolling", "StateSource", "StateDistricts"};

// The legend sits beside the bar, right of it, in the full layout when there is room; the
// compact one leaves it out.
const char kLegend[] = "Legend";
const float kLegendGap = 4; // overlay pixels at least between the bar and the legend

Ogre::OverlayElement* FindElement(const char* name)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    return overlays.hasOverlayElement(name) ? overlays.getOverlayElement(name) : nullptr;
}

void SetUnlessKept(Ogre::OverlayElement* element, void (Ogre::OverlayElement::*set)(Ogre::Real), float value)
{
    if (!std::isnan(value))
        (element->*set)(value);
}

// Width in window pixels of a caption drawn by a text area, the way the engine lays it out:
// each glyph as wide as its aspect ratio times the character height, spaces as set.
float CaptionWidth(Ogre::TextAreaOverlayElement* text, float scale)
{
    const Ogre::FontPtr& font = text->getFont();
    if (!font)
        return 0;
    float width = 0;
    for (Ogre::Font::CodePoint c : text->getCaption())
    {
        if (c == ' ')
            width += text->getSpaceWidth() * scale;
        else
            width += font->getGlyphAspectRatio(c) * text->getCharHeight() * scale;
    }
    return width;
}

} // namespace

SOverlayLayoutChoice ChooseOverlayLayout(int width, int height)
{
    SOverlayLayoutChoice choice;
    if (width <= 0 || height <= 0)
        return choice;
    float full = std::max(height / kReferenceHeight, kSmallestFullScale);
    full = std::min(full, (width - 2 * kFullMargin) / kTallyWidth);
    if (full >= kSmallestFullScale && kFullHeight * full <= height)
    {
        choice.scale = full;
        return choice;
    }
    choice.compact = true;
    choice.scale = std::min((width - 2 * kCompactMargin) / kTallyWidth, height / kCompactHeight);
    if (choice.scale <= 0)
        choice.scale = 0.01f;
    return choice;
}

void COverlayLayout::Capture()
{
    m_full.clear();
    for (const SCompactElement& compact : kCompact)
    {
        Ogre::OverlayElement* element = FindElement(compact.name);
        if (!element)
            continue;
        SSaved saved{element, element->getLeft(), element->getTop(), element->getWidth(), element->getHeight(), 0, 0};
        if (auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(element))
        {
            saved.charHeight = text->getCharHeight();
            saved.spaceWidth = text->getSpaceWidth();
        }
        m_full.push_back(saved);
    }
    m_fontNames.assign(sizeof(kFonts) / sizeof(kFonts[0]), std::string());
}

void COverlayLayout::Apply(int width, int height)
{
    if (m_applied && width == m_width && height == m_height)
        return;
    SOverlayLayoutChoice choice = ChooseOverlayLayout(width, height);
    m_width = width;
    m_height = height;
    Ogre::OverlayManager::getSingleton().setPixelRatio(choice.scale);
    if (choice.compact)
        ApplyCompact();
    else if (m_applied && m_current.compact)
        RestoreFull();
    m_current = choice;
    RenderFonts();
    m_applied = true;
    ShowLegend();
    for (const char* name : kLeftOutWhenCompact)
        if (Ogre::OverlayElement* element = FindElement(name))
            choice.compact ? element->hide() : element->show();
    m_rectanglesDue = Simple::LogsOverlayRectangles();

    Simple::LogLine(Simple::FormatString("CMap - Overlay laid out for %dx%d: %s, scale %.3f", width, height,
                                         choice.compact ? "compact" : "full", choice.scale)
                        .c_str());
}

void COverlayLayout::ShowLegend()
{
    Ogre::OverlayElement* legend = FindElement(kLegend);
    if (!legend)
        return;
    const SPictureRect bar = DrawnRect("TallyBar");
    const SPictureRect drawn = DrawnRect(kLegend);
    if (!m_current.compact && drawn.left >= bar.right + kLegendGap * m_current.scale)
        legend->show();
    else
        legend->hide();
}

void COverlayLayout::ApplyCompact()
{
    for (const SCompactElement& compact : kCompact)
    {
        Ogre::OverlayElement* element = FindElement(compact.name);
        if (!element)
            continue;
        SetUnlessKept(element, &Ogre::OverlayElement::setLeft, compact.left);
        SetUnlessKept(element, &Ogre::OverlayElement::setTop, compact.top);
        SetUnlessKept(element, &Ogre::OverlayElement::setWidth, compact.width);
        SetUnlessKept(element, &Ogre::OverlayElement::setHeight, compact.height);
        if (auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(element))
        {
            if (!std::isnan(compact.charHeight))
                text->setCharHeight(compact.charHeight);
            if (!std::isnan(compact.spaceWidth))
                text->setSpaceWidth(compact.spaceWidth);
        }
    }
}

void COverlayLayout::RestoreFull()
{
    for (size_t i = 0; i < m_full.size(); ++i)
    {
        const SSaved& saved = m_full[i];
        const SCompactElement* compact = nullptr;
        for (const SCompactElement& candidate : kCompact)
            if (FindElement(candidate.name) == saved.element)
                compact = &candidate;
        if (!compact)
            continue;
        // Only what the compact layout changed: the bar's lefts and widths belong to the tally.
        if (!std::isnan(compact->left))
            saved.element->setLeft(saved.left);
        if (!std::isnan(compact->top))
            saved.element->setTop(saved.top);
        if (!std::isnan(compact->width))
            saved.element->setWidth(saved.width);
        if (!std::isnan(compact->height))
            saved.element->setHeight(saved.height);
        if (auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(saved.element))
        {
            text->setCharHeight(saved.charHeight);
            text->setSpaceWidth(saved.spaceWidth);
        }
    }
}

void COverlayLayout::RenderFonts()
{
    Ogre::FontManager& fonts = Ogre::FontManager::getSingleton();
    std::vector<std::string> retired;
    std::string group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    for (size_t i = 0; i < m_fontNames.size(); ++i)
    {
        Ogre::FontPtr family = fonts.getByName(kFonts[i].name);
        if (!family || family->getType() != Ogre::FT_TRUETYPE || family->getTrueTypeSize() <= 0)
            continue;
        float charHeight = m_current.compact ? kFonts[i].compactCharHeight : kFonts[i].fullCharHeight;
        int pixels = (int)std::min(std::ceil(charHeight * m_current.scale), kLargestGlyphPixels);
        std::string name = Simple::FormatString("%s@%d", kFonts[i].name, pixels).c_str();
        if (name == m_fontNames[i])
            continue;
        group = family->getGroup();
        if (!fonts.resourceExists(name, group))
        {
            // The family at another size: the same face and characters, rendered at pixels
            // per em (the engine renders size points at resolution dots per inch).
            Ogre::FontPtr font = fonts.create(name, group);
            font->setType(Ogre::FT_TRUETYPE);
            font->setSource(family->getSource());
            font->setTrueTypeSize(family->getTrueTypeSize());
            font->setTrueTypeResolution(
                (unsigned)std::max(1.0f, std::round(pixels * 72.0f / family->getTrueTypeSize())));
            for (const Ogre::Font::CodePointRange& range : family->getCodePointRangeList())
                font->addCodePointRange(range);
            font->load();
        }
        if (!m_fontNames[i].empty())
            retired.push_back(m_fontNames[i]);
        m_fontNames[i] = name;
    }

    Ogre::OverlayManager::OverlayMapIterator overlays = Ogre::OverlayManager::getSingleton().getOverlayIterator();
    while (overlays.hasMoreElements())
    {
        Ogre::Overlay* overlay = overlays.getNext();
        for (Ogre::OverlayContainer* root : overlay->get2DElements())
            UseFonts(root);
    }
    // The sizes no longer shown go, with their glyph sheets (which the engine keeps otherwise,
    // and which would stop the same size from being made again).
    for (const std::string& name : retired)
    {
        Ogre::FontPtr font = fonts.getByName(name, group);
        if (!font)
            continue;
        font->unload();
        fonts.remove(font);
        Ogre::TextureManager::getSingleton().remove(name + "Texture", group);
    }
}

void COverlayLayout::UseFonts(Ogre::OverlayElement* element)
{
    auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(element);
    if (text && text->getFont())
    {
        // The family is the font's name up to the size this layout gave it.
        const std::string current = text->getFont()->getName();
        const std::string family = current.substr(0, current.find('@'));
        for (size_t i = 0; i < m_fontNames.size(); ++i)
        {
            if (family == kFonts[i].name && !m_fontNames[i].empty() && current != m_fontNames[i])
                text->setFontName(m_fontNames[i], text->getFont()->getGroup());
        }
    }
    if (auto* container = dynamic_cast<Ogre::OverlayContainer*>(element))
    {
        for (const auto& child : container->getChildren())
            UseFonts(child.second);
    }
}

SPictureRect COverlayLayout::DrawnRect(const char* name) const
{
    SPictureRect rect;
    Ogre::OverlayElement* element = FindElement(name);
    if (!element || !m_applied)
        return rect;
    // Each element counts from its parent's edges (the window's for a top-level one), aligned
    // as it says; its metrics are overlay pixels, scale window pixels each.
    const float scale = m_current.scale;
    double left = 0, top = 0;
    for (Ogre::OverlayElement* e = element; e; e = e->getParent())
    {
        const double parentWidth = e->getParent() ? e->getParent()->getWidth() * scale : m_width;
        const double parentHeight = e->getParent() ? e->getParent()->getHeight() * scale : m_height;
        left += e->getLeft() * scale + (e->getHorizontalAlignment() == Ogre::GHA_CENTER  ? parentWidth / 2
                                        : e->getHorizontalAlignment() == Ogre::GHA_RIGHT ? parentWidth
                                                                                         : 0);
        top += e->getTop() * scale + (e->getVerticalAlignment() == Ogre::GVA_CENTER   ? parentHeight / 2
                                      : e->getVerticalAlignment() == Ogre::GVA_BOTTOM ? parentHeight
                                                                                      : 0);
    }
    rect.left = left;
    rect.top = top;
    rect.right = left + element->getWidth() * scale;
    rect.bottom = top + element->getHeight() * scale;
    return rect;
}

void COverlayLayout::FrameRendered()
{
    if (!m_rectanglesDue)
        return;
    m_rectanglesDue = false;
    const float w = (float)m_width, h = (float)m_height;
    for (const char* name : kLogged)
    {
        Ogre::OverlayElement* element = FindElement(name);
        if (!element)
            continue;
        std::string caption;
        float left = element->_getDerivedLeft() * w, top = element->_getDerivedTop() * h;
        float right = left + element->_getWidth() * w, bottom = top + element->_getHeight() * h;
        if (auto* text = dynamic_cast<Ogre::TextAreaOverlayElement*>(element))
        {
            // What is drawn: the caption from its anchor, one character high.
            float textWidth = CaptionWidth(text, m_current.scale);
            if (text->getAlignment() == Ogre::TextAreaOverlayElement::Right)
                left -= textWidth;
            else if (text->getAlignment() == Ogre::TextAreaOverlayElement::Center)
                left -= textWidth / 2;
            right = left + textWidth;
            bottom = top + text->getCharHeight() * m_current.scale;
            caption = " \"" + text->getCaption().asUTF8() + "\"";
        }
        Simple::LogLine(Simple::FormatString("CMap - Overlay element %s: %d %d %d %d%s", name, (int)std::floor(left),
                                             (int)std::floor(top), (int)std::ceil(right), (int)std::ceil(bottom),
                                             caption.c_str())
                            .c_str());
    }
}
