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
const int kBarInset = 75;

} // namespace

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

void CMap::ShowTally(const STally& tally, const STossUpVotes& tossUps)
{
    const int dt = tally.democrats, db = tally.barelyDemocrats;
    const int rt = tally.republicans, rb = tally.barelyRepublicans;
    const int t = tally.ties;

    ShowTotal("Democrats", dt > kSideLabelThreshold, Simple::FormatString("%s %d", m_democratName.c_str(), dt).c_str());
    ShowTotal("Republicans", rt > kSideLabelThreshold,
              Simple::FormatString("%d %s", rt, m_republicanName.c_str()).c_str());
    ShowTotal("Ties", t > kTieLabelThreshold, Simple::FormatString("%d", t).c_str());

    // The Democrat side grows from the left edge; the Republican bars are aligned to the right
    // edge, so their negative lefts count back from it.
    if (Ogre::OverlayElement* bar = FindOverlayElement("DemocraticBarPanel"))
        bar->setWidth((float)(dt - db));
    if (Ogre::OverlayElement* bar = FindOverlayElement("BarelyDemocraticBarPanel"))
    {
        bar->setLeft((float)(dt - db + kBarInset));
        bar->setWidth((float)db);
    }
    if (Ogre::OverlayElement* bar = FindOverlayElement("RepublicanBarPanel"))
    {
        bar->setWidth((float)(rt - rb));
        bar->setLeft((float)(rb - rt - kBarInset));
    }
    if (Ogre::OverlayElement* bar = FindOverlayElement("BarelyRepublicanBarPanel"))
    {
        bar->setLeft((float)(-kBarInset - rt));
        bar->setWidth((float)rb);
    }
    // The toss-ups are the inner ends of the narrow parts, drawn over them (never past them).
    if (Ogre::OverlayElement* bar = FindOverlayElement("TossUpDemocraticBarPanel"))
    {
        const int width = std::min(tossUps.democrats, db);
        bar->setLeft((float)(dt - width + kBarInset));
        bar->setWidth((float)width);
    }
    if (Ogre::OverlayElement* bar = FindOverlayElement("TossUpRepublicanBarPanel"))
    {
        bar->setLeft((float)(-kBarInset - rt));
        bar->setWidth((float)std::min(tossUps.republicans, rb));
    }
    if (t != 0)
    {
        if (Ogre::OverlayElement* bar = FindOverlayElement("TiedPanel"))
        {
            bar->setWidth((float)t);
            bar->setLeft((float)(dt + kBarInset + 1));
        }
    }

    std::string date;
    if (m_data)
        m_data->GetDate(date);
    SetCaption("Date", Simple::FormatString("%s", date.c_str()).c_str());
    m_overlayLayout.ContentChanged();
}
