// The tally bar: electoral votes added up per side and drawn along the overlay, one overlay
// unit per vote.
#include "scene/Map.h"
#include "data/format/NarrowLead.h"

#include "simple/SString.h"

#include <OgreOverlayElement.h>

#include <algorithm>

namespace
{

// Labels stay as the overlay defines them until their totals pass these.
const int kSideLabelThreshold = 130;
const int kTieLabelThreshold = 20;
// Each side's bar starts this many units in from its edge.
const float kBarInset = 75;


} // namespace

void CMap::PlaceBars(const SBarParts& parts)
{
    m_barsShown = parts;
    m_barsPlaced = true;
    const float dt = parts.democrats, db = parts.barelyDemocrats;
    const float rt = parts.republicans, rb = parts.barelyRepublicans;
    const float t = parts.ties;
    // The Democrat side grows from the left edge; the Republican bars are aligned to the right
    // edge, so their negative lefts count back from it.
    if (Ogre::OverlayElement* bar = FindOverlayElement("DemocraticBarPanel"))
        bar->setWidth(dt - db);
    if (Ogre::OverlayElement* bar = FindOverlayElement("BarelyDemocraticBarPanel"))
    {
        bar->setLeft(dt - db + kBarInset);
        bar->setWidth(db);
    }
    if (Ogre::OverlayElement* bar = FindOverlayElement("RepublicanBarPanel"))
    {
        bar->setWidth(rt - rb);
        bar->setLeft(rb - rt - kBarInset);
    }
    if (Ogre::OverlayElement* bar = FindOverlayElement("BarelyRepublicanBarPanel"))
    {
        bar->setLeft(-kBarInset - rt);
        bar->setWidth(rb);
    }
    // The toss-ups are the inner ends of the narrow parts, drawn over them (never past them).
    if (Ogre::OverlayElement* bar = FindOverlayElement("TossUpDemocraticBarPanel"))
    {
        bar->setLeft(dt - parts.tossUpDemocrats + kBarInset);
        bar->setWidth(parts.tossUpDemocrats);
    }
    if (Ogre::OverlayElement* bar = FindOverlayElement("TossUpRepublicanBarPanel"))
    {
        bar->setLeft(-kBarInset - rt);
        bar->setWidth(parts.tossUpRepublicans);
    }
    // Once ties have been drawn, a later document without them shrinks their part to nothing.
    if (t != 0 || m_tiesShown)
    {
        if (Ogre::OverlayElement* bar = FindOverlayElement("TiedPanel"))
        {
            bar->setWidth(t);
            bar->setLeft(dt + kBarInset + 1);
        }
        m_tiesShown = t != 0;
    }
}

void CMap::SlideTally(float seconds)
{
    if (!m_barsSlide.Running())
        return;
    const float eased = m_barsSlide.Advance(seconds);
    const float* from = &m_barsFrom.democrats;
    const float* to = &m_barsTo.democrats;
    SBarParts parts;
    float* now = &parts.democrats;
    for (size_t i = 0; i < sizeof(SBarParts) / sizeof(float); ++i)
        now[i] = eased >= 1.0f ? to[i] : from[i] + (to[i] - from[i]) * eased;
    PlaceBars(parts);
}

void CMap::ShowTotal(const char* label, bool shown, const char* caption)
{
    Ogre::OverlayElement* element = FindOverlayElement(label);
    if (!element)
        return;
    auto before = m_labelCaptions.find(label);
    if (shown)
    {
        if (before == m_labelCaptions.end())
            m_labelCaptions[label] = element->getCaption().asUTF8();
        element->setCaption(Ogre::DisplayString(std::string(caption)));
    }
    else if (before != m_labelCaptions.end())
    {
        // A total that fell while the saver runs: no stale figure stays on the bar.
        element->setCaption(Ogre::DisplayString(before->second));
        m_labelCaptions.erase(before);
    }
}

void CMap::ShowTally(const STally& tally, const STossUpVotes& tossUps, bool slide)
{
    const int dt = tally.democrats, rt = tally.republicans, t = tally.ties;

    ShowTotal("Democrats", dt > kSideLabelThreshold, Simple::FormatString("%s %d", m_democratName.c_str(), dt).c_str());
    ShowTotal("Republicans", rt > kSideLabelThreshold,
              Simple::FormatString("%d %s", rt, m_republicanName.c_str()).c_str());
    ShowTotal("Ties", t > kTieLabelThreshold, Simple::FormatString("%d", t).c_str());

    const SBarParts parts{(float)dt,
                          (float)tally.barelyDemocrats,
                          (float)rt,
                          (float)tally.barelyRepublicans,
                          (float)t,
                          (float)std::min(tossUps.democrats, tally.barelyDemocrats),
                          (float)std::min(tossUps.republicans, tally.barelyRepublicans)};
    if (slide && m_barsPlaced)
    {
        // The parts slide from where they are drawn now (a slide under way included).
        m_barsFrom = m_barsShown;
        m_barsTo = parts;
        m_barsSlide.Start();
    }
    else
    {
        // A document drawn afresh: the tied part is left as the overlay has it unless there are ties.
        m_barsSlide = CTransition(kBarSlideSeconds);
        m_tiesShown = false;
        PlaceBars(parts);
    }

    std::string date;
    if (m_data)
        m_data->GetDate(date);
    SetCaption("Date", Simple::FormatString("%s", date.c_str()).c_str());
    m_overlayLayout.ContentChanged();
}
