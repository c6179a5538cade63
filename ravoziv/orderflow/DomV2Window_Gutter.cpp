// The ladder's feeds from the main window for what stands right of the core and over the
// rows (gamma levels, the basket), and the pass that paints the side column and the strips
// beside it.
#include <QList>

#include <algorithm>
#include <cmath>

#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderReconTapeColumn.h"
#include "orderflow/LadderGexBand.h"
#include "orderflow/LadderPressureColumn.h"
#include "orderflow/LadderSideColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkRect.h"

namespace quorvane {

// ---------------------------------------------------------------------------------------
// Feeds from the main window.

void DomV2Window::setGexLevels(const QList<RavozivGexLevel>& levels) {
    // The feed hands every surface its levels again on each refresh and for each symbol it
    // fetches; an equal set changes nothing the ladder draws, so it draws no frame for it.
    auto* band = dynamic_cast<LadderGexBand*>(m_d->bands.find("gexLevels"));
    if (band && !band->setLevels(levels))
        return;
    m_d->pacing.needsRepaint = true;
    m_d->repaintCanvas();
}

void DomV2Window::setGexStatus(const QString& status) {
    auto* band = dynamic_cast<LadderGexBand*>(m_d->bands.find("gexLevels"));
    if (!band || !band->setStatus(status))
        return;
    m_d->pacing.needsRepaint = true;
    m_d->repaintCanvas();
}

void DomV2Window::setMag7State(const QList<Mag7Leg>& legs, double legNorm, const QList<Mag7Candle>& candles,
                               double basketTick) {
    if (!(legNorm > 1e-9))
        legNorm = 1.0;
    if (!(basketTick > 1e-12))
        basketTick = 1.0;
    auto* pressure = dynamic_cast<LadderPressureColumn*>(m_d->columns.find("ps"));
    auto* side = dynamic_cast<LadderSideColumn*>(m_d->sideColumns.find("side"));
    const bool legsChanged = pressure && pressure->setLegs(legs, legNorm);
    const bool basketChanged = side && side->setBasket(m_d->minimalMode ? QList<Mag7Candle>{} : candles, basketTick);
    if ((legsChanged || basketChanged) && pressure && pressure->basketShown()) {
        m_d->pacing.needsRepaint = true;
        m_d->repaintCanvas();
    }
}

void DomV2Window::setReconTapeStyle(int style) {
    style = std::clamp(style, 0, 2);
    auto* recon = m_d->column<LadderReconTapeColumn>("recon");
    if (!recon || style == recon->style())
        return;
    recon->setStyle(style);
    m_d->rowWin.layoutValid = false;
    update();
}

// ---------------------------------------------------------------------------------------
// Side column, volume buckets and tape strip.

void DomV2Window::State::paintGutter(SkCanvas* c, Frame& f) {
    placeGutter(f);
    paintSideColumns(c, f);
    openRowLayer(c, f);
    paintStrips(c, f);
}

void DomV2Window::State::placeGutter(Frame& f) {
    const float ladderH = rowWin.rowHeight * float(rowWin.rowCount);
    const auto rect = [&](const DomCol& col) { return QRectF(col.x, rowWin.rowsTop, col.w, ladderH); };
    const auto column = [&](const char* id) {
        const LadderColumn* c = columns.find(id);
        return rect(c ? c->place() : DomCol{f.coreEnd, 0});
    };
    lastSceneColumns = {column("recon"), rect(f.side), rect(f.volBuckets), rect(f.tapeStrip),
                        column("ps"),    f.coreX0,     f.coreEnd};
}

void DomV2Window::State::paintSideColumns(SkCanvas* c, Frame& f) {
    for (const auto& column : sideColumns.columns())
        column->paintOverlay(c, f);
}

void DomV2Window::State::openRowLayer(SkCanvas* c, Frame& f) {
    // Row-aligned layer: open through the gamma levels.
    (void)f;
    c->save();
    const float frac = float(rowWin.scrollFrac) * rowWin.rowHeight;
    if (std::fabs(frac) > 0.01f) {
        c->clipRect(SkRect::MakeLTRB(0, rowWin.rowsTop, float(f.W),
                                     rowWin.rowsTop + rowWin.rowHeight * float(rowWin.rowCount)));
        c->translate(0, frac);
    }
}

void DomV2Window::State::paintStrips(SkCanvas* c, Frame& f) {
    (void)f;
    // The strips beside the side column, in their order.
    for (const auto& strip : strips.columns())
        if (strip->place().w > 0)
            strip->paintOverlay(c, f);
}

} // namespace quorvane
