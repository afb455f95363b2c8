// The map's side of the feed checked again while the saver runs: a new document shown on the
// map already built (each state that changed in its new colour, the tally, the panel, the
// date), the changes listed in the log, and the age of the figures.
#include "scene/Map.h"

#include "data/format/StateChange.h"
#include "data/loader/RefreshInterval.h"
#include "scene/StateEntity.h"

#include "simple/Log.h"
#include "simple/SString.h"

#include <OgreOverlayElement.h>

#include <ctime>


void CMap::OnStatesChanged(IData* data)
{
    if (!data)
        return;
    // After a failed first download the map drew the kept or the local copy; the loader that
    // checks the feed holds the feed's document now, and the map reads it from there on.
    if (data != m_data.Get())
    {
        data->AddRef();
        m_data = Simple::CRefPtr<IData>::Adopt(data);
    }
    if (!m_sceneReady)
        return;
    int count = 0;
    m_data->GetStateCount(count);
    if (m_stateEntities.empty())
    {
        // Nothing was drawn (no local copy could be read): the document has its geometry.
        Simple::LogLine("CMap - The feed answered: drawing its document");
        OnStatesComplete(count);
        return;
    }
    m_data->GetDemocratName(m_democratName);
    m_data->GetRepublicanName(m_republicanName);
    ShowChanges();
}

void CMap::ShowChanges()
{
    std::string date;
    m_data->GetDate(date);
    int changed = 0;
    for (size_t i = 0; i < m_stateEntities.size(); ++i)
    {
        IStateEntity* entity = m_stateEntities[i].Get();
        Simple::CRefPtr<IStateData> before;
        if (FAILED(entity->GetStateData(before.Receive())))
            continue;
        std::string name;
        before->GetName(name);
        Simple::CRefPtr<IStateData> after;
        if (FAILED(m_data->FindState(name.c_str(), after.Receive())))
            continue; // the loader refuses a document without every state of the map
        SStateChange change = CompareStates(*before.Get(), *after.Get());
        for (const std::string& line : change.lines)
            Simple::LogLine(("CMap - " + line).c_str());
        // The new record in any case: its source may be new even where its figures are not.
        entity->ChangeStateData(after.Get(), change.Any());
        if (!change.Any())
            continue;
        ++changed;
        if ((int)i == m_focusIndex)
            FillStatePanel(after.Get());
    }
    Simple::LogLine(Simple::FormatString("CMap - The feed of %s changes %d states", date.c_str(), changed).c_str());
    STally tally;
    STossUpVotes tossUps;
    CountVotes(tally, tossUps);
    ShowTally(tally, tossUps, true);
}

void CMap::CountVotes(STally& tally, STossUpVotes& tossUps)
{
    int count = 0;
    m_data->GetStateCount(count);
    for (int i = 0; i < count; ++i)
    {
        Simple::CRefPtr<IStateData> state;
        if (FAILED(m_data->GetState(i, state.Receive())))
            continue;
        int democrat = 0, republican = 0, votes = 0;
        state->GetDemocratPercent(democrat);
        state->GetRepublicanPercent(republican);
        state->GetVotes(votes);
        CountStateVotes(democrat, republican, votes, GetDistricts(*state.Get()), [&](int d, int r, int share) {
            tally.Add(d, r, share);
            tossUps.Add(d, r, share);
        });
    }
}

void CMap::OnFeedChecked(bool succeeded, unsigned intervalMs)
{
    const long long now = (long long)std::time(nullptr);
    // Before the first success (a failed first download) the figures count from the start.
    if (succeeded || m_lastConfirmed == 0)
        m_lastConfirmed = now;
    m_staleAfter = StaleAfter(std::chrono::milliseconds(intervalMs));
    ShowAge(now);
}

void CMap::ShowAge(long long now)
{
    Ogre::OverlayElement* line = FindOverlayElement("NotUpdated");
    if (!line)
        return;
    // Only a saver that checks a feed has an age to tell (nothing confirmed: no feed); the
    // compact layout has no room for it.
    const bool stale = m_lastConfirmed != 0 && !m_overlayLayout.Current().compact && m_staleAfter != std::chrono::milliseconds::max() &&
                       std::chrono::seconds(now - m_lastConfirmed) >= m_staleAfter;
    if (stale)
    {
        line->setCaption(Ogre::DisplayString(NotUpdatedSince(m_lastConfirmed, now)));
        line->show();
    }
    else
    {
        line->setCaption(Ogre::DisplayString());
        line->hide();
    }
}
