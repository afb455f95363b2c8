// A change the picture shows over a fixed time (a state's new colours, the tally bar's new
// widths), eased at both ends so that it leaves and settles gently. Window thread.
#pragma once

#include <algorithm>

class CTransition
{
public:
    explicit CTransition(float seconds) : m_length(seconds) {}

    void Start() { m_seconds = 0; }
    bool Running() const { return m_seconds >= 0; }
    // How far it has come, 0 to 1, not eased (1 when none is under way).
    float Done() const { return m_seconds < 0 ? 1.0f : std::min(m_seconds / m_length, 1.0f); }
    // Moves it on by elapsed seconds and returns how far it has come, eased; at 1 it is over.
    float Advance(float elapsed)
    {
        m_seconds += std::max(elapsed, 0.0f);
        const float done = Done();
        if (done >= 1.0f)
            m_seconds = -1;
        return done * done * (3 - 2 * done);
    }

private:
    float m_length;
    float m_seconds = -1; // below 0: none under way
};
