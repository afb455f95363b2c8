/*
 * Mark only records the index; Update moves the dimming towards its target and calls SetLook on
 * the entities only when something changed.
 */
#include "scene/StateMarking.h"

#include <algorithm>

void CStateMarking::Mark(int index)
{
    if (index != m_marked)
        m_due = true;
    m_marked = index;
}

void CStateMarking::Update(float seconds, const std::vector<Simple::CRefPtr<IStateEntity>>& entities)
{
    // An index beyond the list counts as none, so nothing stays dimmed for it.
    const int marked = m_marked >= 0 && m_marked < (int)entities.size() ? m_marked : -1;
    const float target = marked >= 0 ? 1.0f : 0.0f;
    if (m_dimming != target)
    {
        const float step = std::max(seconds, 0.0f) / kFadeSeconds;
        m_dimming = target > m_dimming ? std::min(target, m_dimming + step) : std::max(target, m_dimming - step);
        m_due = true;
    }
    if (entities.size() != m_entities)
        m_due = true;
    if (!m_due)
        return;
    m_due = false;
    m_entities = entities.size();
    // Halfway through the fade, m_dimming 0.5 gives 1 - 0.58 * 0.5 = 0.71.
    const float others = 1.0f - (1.0f - kDimmed) * m_dimming;
    for (size_t i = 0; i < entities.size(); ++i)
        entities[i]->SetLook((int)i == marked ? 1.0f : others, (int)i == marked);
}
