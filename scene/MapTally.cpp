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

void CMap::ShowTally(const STally& tally, const STossUpVotes& tossUps)
{
    const int dt = tally.democrats, db = tally.barelyDemocrats;
    const int rt = tally.republicans, rb = tally.barelyRepublicans;
    const int t = tally.ties;

    if (dt > kSideLabelThreshold)
        SetCaption("Democrats", Simple::FormatString("%s %d", m_democratName.c_str(), dt).c_str());
    if (rt > kSideLabelThreshold)
        SetCaption("Republicans", Simple::FormatString("%d %s", rt, m_republicanName.c_str()).c_str());
    if (t > kTieLabelThreshold)
        SetCaption("Ties", Simple::FormatString("%d", t).c_str());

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
