// The band beside the asks that holds the basket's legs or the pressure strip; wider while
// the basket is shown. Its picture moves with every frame, so it paints over the rows rather
// than into the cached grid layer.
#pragma once

#include <cstdint>
#include <vector>

#include <QList>

#include "data/feeds/BasketTypes.h"
#include "orderflow/LadderColumn.h"

namespace quorvane {

class LadderPressureColumn final : public LadderColumn {
public:
    const char* id() const override { return "ps"; }
    float width(const LadderFrameView& view, float used) const override;
    LadderColumnHeader header(const LadderFrameView& view) const override;
    // Keeps the pressure values current on every frame, shown or not.
    void paintOverlay(SkCanvas* c, const LadderFrameView& view) override;
    int64_t animateUntilMs() const override { return m_animateUntilMs; }

    // The basket's legs and the pressure that fills a bar; true when they changed.
    bool setLegs(const QList<Mag7Leg>& legs, double legNorm);
    const std::vector<float>& legDisplay() const { return m_legDisplay; }
    // Whether the column shows the basket's legs (on by default) or the book's pressure; the
    // side column reads it from the frame view to draw the basket's candles.
    bool basketShown() const { return m_basketShown; }
    void setBasketShown(bool on) { m_basketShown = on; }
    // A new session starts the trade-flow scale afresh.
    void resetTradeFlow() { m_tradeFlowScale = 1.0; }

private:
    QList<Mag7Leg> m_legs;
    double m_legNorm = 1.0;
    std::vector<float> m_legDisplay; // eased leg values of the basket strip
    int64_t m_lastAnimMs = 0;
    int64_t m_animateUntilMs = 0;
    double m_tradeFlowScale = 1.0;
    bool m_basketShown = true;
};

} // namespace quorvane
