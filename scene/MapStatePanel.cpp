// The state panel: name, both sides' polling and the electoral votes of the visited state.
#include "scene/Map.h"

#include "simple/SString.h"

#include <string>

void CMap::FillStatePanel(IStateData* state)
{
    if (!state)
        return;
    std::string name;
    int votes = 0, democrat = 0, republican = 0;
    state->GetName(name);
    state->GetVotes(votes);
    state->GetDemocratPercent(democrat);
    state->GetRepublicanPercent(republican);

    SetCaption("StateName", Simple::FormatString("%s", name.c_str()).c_str());
    SetCaption("RepublicanPolling", Simple::FormatString("%s %d%%", m_republicanName.c_str(), republican).c_str());
    SetCaption("DemocratPolling", Simple::FormatString("%s %d%%", m_democratName.c_str(), democrat).c_str());
    SetCaption("StateVotes", Simple::FormatString("%d Electoral Votes", votes).c_str());
    m_overlayLayout.ContentChanged();
}
