// The ladder's feeds from the main window for what stands right of the core and over the
// rows (gamma levels, the basket), and the pass that paints the side column and the strips
// beside it.
#include <QList>

#include <algorithm>
#include <cmath>

#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkRect.h"

namespace quorvane {

// ---------------------------------------------------------------------------------------
// Feeds from the main window.

void DomV2Window::setGexLevels(const QList<RavozivGexLevel>& levels) {
    m_d->gexLevels = levels;
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::setGexStatus(const QString& status) {
    if (status == m_d->gexStatus)
        return;
    m_d->gexStatus = status;
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::setMag7State(const QList<Mag7Leg>& legs, double legNorm, const QList<Mag7Candle>& candles,
                               double basketTick) {
    if (!(legNorm > 1e-9))
        legNorm = 1.0;
    if (!(basketTick > 1e-12))
        basketTick = 1.0;
    const QList<Mag7Candle> kept = m_d->minimalMode ? QList<Mag7Candle>{} : candles;
    const auto sameLegs = [&] {
        if (legs.size() != m_d->mag7Legs.size())
            return false;
        for (qsizetype i = 0; i < legs.size(); ++i) {
            const Mag7Leg& a = legs[i];
            const Mag7Leg& b = m_d->mag7Legs[i];
            if (a.symbol != b.symbol || a.letter != b.letter || a.pressure != b.pressure || a.weight != b.weight ||
                a.spare != b.spare)
                return false;
        }
        return true;
    };
    if (legNorm == m_d->mag7LegNorm && basketTick == m_d->mag7BasketTick && sameLegs() && kept == m_d->mag7Candles)
        return;
    m_d->mag7Legs = legs;
    m_d->mag7LegNorm = legNorm;
    m_d->mag7Candles = kept;
    m_d->mag7BasketTick = basketTick;
    ++m_d->mag7Version;
    if (m_d->mag7Enabled) {
        m_d->needsRepaint = true;
        update();
    }
}

void DomV2Window::setReconTapeStyle(int style) {
    style = std::clamp(style, 0, 2);
    if (style == m_d->reconTapeStyle)
        return;
    m_d->reconTapeStyle = style;
    m_d->layoutValid = false;
    update();
}

// ---------------------------------------------------------------------------------------
// Side column, volume buckets and tape strip.

void DomV2Window::State::paintGutter(SkCanvas* c, Frame& f) {
    const float ladderH = rowHeight * float(rowCount);
    const auto rect = [&](const DomCol& col) { return QRectF(col.x, rowsTop, col.w, ladderH); };
    const auto column = [&](const char* id) {
        const LadderColumn* c = columns.find(id);
        return rect(c ? c->place() : DomCol{f.coreEnd, 0});
    };
    lastSceneColumns = {column("recon"), rect(f.side), rect(f.volBuckets), rect(f.tapeStrip),
                        column("ps"),    f.coreX0,     f.coreEnd};
    for (const auto& column : sideColumns.columns())
        column->paintOverlay(c, f);

    // Row-aligned layer: open through the gamma levels.
    c->save();
    const float frac = float(scrollFrac) * rowHeight;
    if (std::fabs(frac) > 0.01f) {
        c->clipRect(SkRect::MakeLTRB(0, rowsTop, float(f.W), rowsTop + rowHeight * float(rowCount)));
        c->translate(0, frac);
    }
    // The strips beside the side column, in their order.
    for (const auto& strip : strips.columns())
        if (strip->place().w > 0)
            strip->paintOverlay(c, f);
}

} // namespace quorvane
