// The forming candle drawn over the kept chart layer, clipped to the plot and shifted with it.
#include "chart/FormingCandleLayer.h"

#include "chart/FrameKey.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"

namespace quorvane {

uint64_t FormingCandleLayer::contentKey(const ChartLayerView&) const {
    FrameKey k;
    k.add(uint64_t(m_in.series)).flag(m_in.haValues, 0x48).flag(m_in.haColour, 0x43).flag(m_in.climaxBodies, 0x42);
    k.flag(m_in.inverted, 0x49).addD(m_in.barWidth).addD(m_in.lastTradePrice).flag(m_in.foldGate, 0x47);
    if (const ChartLiveBar::FormingBar* f = m_in.forming; f && f->seeded) {
        k.addD(f->haOpen).addD(f->haHigh).addD(f->haLow).addD(f->haClose);
        k.addD(f->realOpen).addD(f->realHigh).addD(f->realLow).addD(f->realClose).addD(f->volume);
        k.addD(f->buyVolume).addD(f->sellVolume);
        k.add(uint64_t(int64_t(f->climax))).add(uint64_t(f->time));
    }
    return k.h;
}

void FormingCandleLayer::paint(SkCanvas* canvas, const ChartLayerView& view) {
    // Scrolled back from the newest bar there is nothing to clip: a print's frame skips the pass.
    if (view.visibleCount == 0 || !(view.plotWidth > 1) || !view.mapper ||
        !ChartCandlesPainter::formingCandleInView(m_in))
        return;
    canvas->save();
    canvas->clipRect(SkRect::MakeXYWH(view.plotLeft, view.plotTop, view.plotWidth, view.plotHeight));
    if (view.scrollShiftPx != 0)
        canvas->translate(float(view.scrollShiftPx), 0);
    ChartCandlesPainter::paintFormingCandle(canvas, *view.mapper, m_in);
    canvas->restore();
}

} // namespace quorvane
