// The economic calendar on the chart as a layer: a pennant at the bottom of the price pane at
// each event's time, a card with its figures while the pointer rests on it, and a countdown chip
// in the last half hour before the next high-impact release. It holds the events the calendar
// pushes; the chart hands it the frame and where the chip may end.
#pragma once

#include "chart/ChartLayer.h"
#include "market/ChartEventRecords.h"
#include "render/canvas/SkRect.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

namespace quorvane {

class EconFlagsLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::EconFlags; }
    // The events, the chip's text and place (the clock moves it) and the pointer the card follows.
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    bool hitTest(const ChartLayerView& view, float x, float y) const override;

    // False (nothing changes) when the events are the ones held, in order.
    bool setEvents(const QList<ChartEconEvent>& events);
    const QList<ChartEconEvent>& events() const { return m_events; }
    uint64_t generation() const { return m_generation; }
    // The right edge the countdown chip's text may reach this frame (left of the gamma lane and
    // the gamma status line); the plot's right edge less 6 when never set.
    void setCountdownRight(float x) { m_countdownRight = x; }

    // The short tag of an event title on the chip ("CPI", "FOMC", else the first word of the name
    // as the trader's language shows it).
    static QByteArray chipTag(const QString& title);
    int64_t nextHighImpactMs() const;
    // The chip's text in the last half hour before the next high-impact event, else empty.
    QByteArray countdownText() const;

private:
    QList<ChartEconEvent> m_events;
    uint64_t m_generation = 0;
    float m_countdownRight = -1;
    std::vector<SkRect> m_flagBoxes; // where the last paint put each pennant, with its hover margin
};

} // namespace quorvane
