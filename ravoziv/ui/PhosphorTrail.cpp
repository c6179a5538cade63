/*
 * Keeps one strike value and its time and works out the faded level on demand, so no timer runs.
 * Times passed to strikeAt and levelAt must be on the trail's own clock.
 */
#include "PhosphorTrail.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

PhosphorTrail::PhosphorTrail(int halfLifeMs) : m_halfLifeMs(halfLifeMs < 2 ? 1 : halfLifeMs) { m_clock.start(); }

double PhosphorTrail::levelAt(qint64 nowMs) const {
    if (m_lastStrikeMs < 0)
        return 0.0;
    const qint64 dt = nowMs - m_lastStrikeMs;
    double f = 0.0;
    if (dt == 0) {
        f = 1.0;
    } else if (dt > 0) {
        // The level halves per half-life: 0.8 reads 0.4 after one and 0.2 after two.
        f = std::pow(2.0, -static_cast<double>(dt) / m_halfLifeMs);
        if (f < 0.02)
            f = 0.0;
        f = std::min(f, 1.0);
    }
    const double level = m_value * f;
    return level < 0.02 ? 0.0 : level;
}

void PhosphorTrail::strikeAt(double value, qint64 nowMs) {
    const double v = std::clamp(value, 0.0, 1.0);
    if (!(v > 0))
        return;
    // Taking the larger of the new value and what is left keeps a weak strike from dimming a
    // brighter glow.
    const double current = levelAt(nowMs);
    m_lastStrikeMs = nowMs;
    m_value = std::max(v, current);
}

void PhosphorTrail::strike(double value) { strikeAt(value, m_clock.elapsed()); }

double PhosphorTrail::level() const { return levelAt(m_clock.elapsed()); }

qint64 PhosphorTrail::ageMs() const { return m_lastStrikeMs < 0 ? -1 : m_clock.elapsed() - m_lastStrikeMs; }

} // namespace quorvane
