// Which state the map is showing: that state is marked with a white outline from the moment
// its panel appears until the camera leaves it, and the others dim over a moment meanwhile
// and brighten again after. Window thread.
#pragma once

#include "scene/IStateEntity.h"
#include "simple/RefPtr.h"

#include <vector>

class CStateMarking
{
public:
    // The state at this index of the map's entities is marked; -1 for none.
    void Mark(int index);

    // Advances the dimming by the frame's time and gives every entity its look.
    void Update(float seconds, const std::vector<Simple::CRefPtr<IStateEntity>>& entities);

    // Brightness of the other states while one is marked.
    static constexpr float kDimmed = 0.42f;
    // Seconds the others take to dim or brighten.
    static constexpr float kFadeSeconds = 0.6f;

private:
    int m_marked = -1;
    float m_dimming = 0; // 0: all bright, 1: the others dimmed
    bool m_due = true;   // the looks must be handed out again
    size_t m_entities = 0;
};
