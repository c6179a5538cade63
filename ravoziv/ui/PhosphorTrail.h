// A decaying afterglow of recent activity for small indicators: strike it, read its level.
#pragma once

#include <QElapsedTimer>

namespace quorvane {

class PhosphorTrail {
public:
    explicit PhosphorTrail(int halfLifeMs);

    void strike(double value);
    double level() const;
    qint64 ageMs() const;

    // The level at a given time on the trail's own clock (ms since construction).
    double levelAt(qint64 nowMs) const;
    void strikeAt(double value, qint64 nowMs);

private:
    QElapsedTimer m_clock;
    qint64 m_lastStrikeMs = -1;
    double m_value = 0.0;
    int m_halfLifeMs = 1;
};

} // namespace quorvane
