// A second symbol on the chart: its stored history turned into closes by bar time off the GUI
// thread, drawn over the price pane rescaled to the chart's own price at the first shared bar,
// and the raw spread (chart minus comparison) in a pane under the price area.
#include "chart/ChartCanvasV3.h"

#include "chart/ChartDashes.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkPathEffect.h"
#include "render/canvas/skia_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvane {

namespace {

constexpr uint32_t kCompareColor = 0xffe0479e;

struct CompareSeriesData {
    QHash<qint64, double> closes;
};

// Values up to twelve digits are taken as seconds and become milliseconds: 1700000000 turns into
// 1700000000000. The cut must agree with the one in parseCompareCloses, or chart rows would look
// up keys that the hash never holds.
int64_t compareTimeKey(int64_t t) { return t >= 1 && t <= 999999999999LL ? t * 1000 : t; }

} // namespace

// Works from the payload alone and touches no chart state, which lets the background job call it.
// Text that doesn't parse as JSON, or has no "ohlc" array, gives an empty hash.
QHash<qint64, double> ChartCanvasV3::parseCompareCloses(const QByteArray& payload) {
    const QJsonArray rowsJson = QJsonDocument::fromJson(payload).object().value(QLatin1String("ohlc")).toArray();
    QHash<qint64, double> closes;
    closes.reserve(rowsJson.size());
    for (const QJsonValue& v : rowsJson) {
        const QJsonObject row = v.toObject();
        const QJsonValue tv = row.value(QLatin1String("time"));
        int64_t t = 0;
        // Times may come as numbers or as digits in a string. Any other type, or a string that
        // isn't a number, leaves t at 0 and the row is skipped.
        if (tv.isDouble())
            t = tv.toInteger(int64_t(tv.toDouble()));
        else if (tv.isString())
            t = tv.toString().toLongLong();
        if (t <= 0)
            continue;
        const double c = row.value(QLatin1String("close")).toDouble();
        // Written as a negation so that NaN is rejected too; a missing close reads as 0 and is
        // dropped here.
        if (!(c > 0) || !std::isfinite(c))
            continue;
        // When two rows share a time, the later one replaces the earlier.
        closes.insert(t < 1000000000000LL ? t * 1000 : t, c);
    }
    return closes;
}

void ChartCanvasV3::rebuildCompareSeries() {
    // One job runs at a time; a call made while a job is out returns without queuing another.
    if (m_compareSymbol.isEmpty() || m_compareJobId != 0)
        return;
    const QByteArray raw = SnapshotStore::instance().rawChartJson(m_compareSymbol, historyKey());
    // Bytes equal to those last applied would give the same closes, so the parse is skipped.
    if (raw.isEmpty() || raw == m_compareAppliedJson)
        return;
    // Kept beside the job so that onCompareBuilt can record which bytes its result came from.
    m_comparePendingJson = raw;
    // The job captures the bytes by value and not the chart, so it reads no member from the other
    // thread.
    m_compareJobId = WorkspaceBuildService::instance().submit([raw]() -> std::shared_ptr<void> {
        auto data = std::make_shared<CompareSeriesData>();
        data->closes = parseCompareCloses(raw);
        return data;
    });
}

void ChartCanvasV3::onCompareBuilt(std::shared_ptr<void> result) {
    // Cleared before anything else, so that each way out of this method lets rebuildCompareSeries
    // submit again.
    m_compareJobId = 0;
    // The comparison was switched off while the job ran, so its result is dropped.
    if (m_compareSymbol.isEmpty()) {
        m_comparePendingJson.clear();
        return;
    }
    auto data = std::static_pointer_cast<CompareSeriesData>(result);
    // An empty result keeps the closes already shown, and its bytes aren't recorded as applied, so
    // the same history can be tried again.
    if (data && !data->closes.isEmpty()) {
        m_compareCloses = std::move(data->closes);
        m_compareAppliedJson = m_comparePendingJson;
        ++m_compareGeneration;
        markDirty();
        update();
    }
    m_comparePendingJson.clear();
}

// ---------------------------------------------------------------- painting

namespace {

void compareStatusBox(SkCanvas* c, const ChartTheme& theme, float plotLeft, float plotBottom, const QByteArray& text) {
    const SkFont font(monoTypeface(), 8);
    const float tw = measureAscii(font, text.constData(), size_t(text.size()));
    // The text starts 6 pixels inside the box, and the measured width leaves the same 6 on its
    // right.
    const SkRect box = SkRect::MakeLTRB(plotLeft + 6, plotBottom - 21, plotLeft + 18 + tw, plotBottom - 6);
    SkPaint fill(SkColorSetA(theme.bgPanel, 0xe6));
    c->drawRect(box, fill);
    SkPaint rim(theme.borderStrong);
    rim.setStyle(SkPaint::kStroke_Style);
    rim.setStrokeWidth(1);
    c->drawRect(box, rim);
    SkPaint ink(0xe6e0479e);
    ink.setAntiAlias(true);
    drawCachedText(c, text.constData(), plotLeft + 12, plotBottom - 10.5f, font, ink);
}

} // namespace

void ChartCanvasV3::drawCompareOverlay(SkCanvas* c) const {
    // The negated comparisons also turn away a NaN size.
    if (m_compareSymbol.isEmpty() || !(m_plotWidth > 1) || !(m_plotHeight > 1))
        return;
    const float B = m_plotTop + m_plotHeight;
    const QByteArray sym = m_compareSymbol.toUtf8();
    if (m_compareCloses.isEmpty()) {
        compareStatusBox(c, m_theme, m_plotLeft, B, tr_("COMPARE: waiting for %1").arg(m_compareSymbol).toUtf8());
        return;
    }
    const auto* r = rows();
    const uint64_t n = rowCount();
    if (!r || n == 0 || m_visibleCount == 0 || !(m_shownPriceHi > m_shownPriceLo))
        return;
    // Clamping to the last row keeps the indices within the array even if the visible window was
    // laid out for more rows than there are now.
    const uint64_t from = std::min<uint64_t>(n - 1, m_visibleFirst), to = std::min<uint64_t>(n, from + m_visibleCount);
    const auto chartClose = [&](uint64_t i) { return r[i].close > 0 ? r[i].close : r[i].ha_close; };
    const auto compareClose = [&](uint64_t i) { return m_compareCloses.value(compareTimeKey(r[i].time), 0.0); };
    // The value to means no anchor was found. The loop ends at the first visible bar where both
    // symbols have a close, so the rescaling changes as the view scrolls.
    uint64_t anchor = to;
    for (uint64_t i = from; i < to && anchor == to; ++i)
        if (compareClose(i) > 0 && chartClose(i) > 0)
            anchor = i;
    if (anchor == to) {
        compareStatusBox(c, m_theme, m_plotLeft, B,
                         tr_("COMPARE %1: no shared bars in view").arg(m_compareSymbol).toUtf8());
        return;
    }
    // Both lines meet at the anchor, and the comparison is drawn as A * cc / C0. With A = 200 and
    // C0 = 50, a comparison close of 55 is drawn at 220 and labelled +10.00%.
    const double A = chartClose(anchor), C0 = compareClose(anchor);
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    c->save();
    c->clipRect(SkRect::MakeXYWH(m_plotLeft, m_plotTop, m_plotWidth, m_plotHeight));
    SkPaint line(kCompareColor);
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1.5f);
    line.setAntiAlias(true);
    bool havePrev = false;
    float px = 0, py = 0;
    double last = 0;
    for (uint64_t i = anchor; i < to; ++i) {
        const double cc = compareClose(i);
        // A bar without a comparison close breaks the line, so no segment bridges the gap. The
        // label keeps the last close that was found.
        if (!(cc > 0)) {
            havePrev = false;
            continue;
        }
        const float x = m.xForRow(double(i)), y = m.priceToY(A * cc / C0);
        if (havePrev)
            c->drawLine(px, py, x, y, line);
        havePrev = true;
        px = x;
        py = y;
        last = cc;
    }
    if (last > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %+.2f%%", sym.constData(), (last / C0 - 1) * 100);
        const SkFont font(monoTypeface(), 8);
        const float tw = measureAscii(font, text, std::strlen(text));
        SkPaint ink(kCompareColor);
        ink.setAntiAlias(true);
        // The label sits 6 pixels right of the last point, unless that would run past the plot;
        // then it is pulled left to end 4 pixels inside the edge.
        drawCachedText(c, text, std::min(m_plotLeft + m_plotWidth - tw - 4, px + 6), py - 5, font, ink);
    }
    c->restore();
}

void ChartCanvasV3::drawCompareSpreadPane(SkCanvas* c) const {
    if (!m_compareSpreadEnabled || m_compareSymbol.isEmpty() || !(m_spreadPaneHeight > 0))
        return;
    const float top = m_spreadPaneTop, h = m_spreadPaneHeight, W = float(width());
    SkPaint bg(m_theme.bg);
    c->drawRect(SkRect::MakeLTRB(0, top, W, top + h), bg);
    SkPaint rule(m_theme.borderStrong);
    rule.setStyle(SkPaint::kStroke_Style);
    rule.setStrokeWidth(1);
    c->drawLine(m_plotLeft, top - 2, m_plotLeft + m_plotWidth, top - 2, rule);
    const SkFont font(monoTypeface(), 8);
    SkPaint titleInk(0xc8e0479e);
    titleInk.setAntiAlias(true);
    const QByteArray title =
        tr_("%1 SPREAD").arg(m_symbol.toUpper() + QLatin1Char('-') + m_compareSymbol).toUtf8();
    drawCachedText(c, title.constData(), m_plotLeft + 6, top + 10, font, titleInk);
    SkPaint dim(SkColorSetA(m_theme.fgDimmed, 0xc8));
    dim.setAntiAlias(true);
    const auto notice = [&](const QByteArray& text) {
        drawCachedText(c, text.constData(), m_plotLeft + 6, top + h / 2 + 3, font, dim);
    };
    if (m_compareCloses.isEmpty()) {
        notice(tr_("waiting for %1").arg(m_compareSymbol).toUtf8());
        return;
    }
    const auto* r = rows();
    const uint64_t n = rowCount();
    if (!m_workspace || m_visibleCount == 0) {
        notice(tr_("waiting for %1").arg(m_symbol.toUpper()).toUtf8());
        return;
    }
    if (!r || n == 0)
        return;
    const uint64_t from = std::min<uint64_t>(n - 1, m_visibleFirst), to = std::min<uint64_t>(n, from + m_visibleCount);
    // The difference is written even when a close is missing, so s means something only when true
    // is returned.
    const auto spreadAt = [&](uint64_t i, double& s) {
        const double a = r[i].close > 0 ? r[i].close : r[i].ha_close;
        const double b = m_compareCloses.value(compareTimeKey(r[i].time), 0.0);
        s = a - b;
        return a > 0 && b > 0;
    };
    double lo = 0, hi = 0;
    bool any = false;
    for (uint64_t i = from; i < to; ++i) {
        double s;
        if (!spreadAt(i, s))
            continue;
        // The first shared bar seeds both limits. Starting from 0 instead would drag zero into the
        // scale of a spread that stays far from it.
        lo = any ? std::min(lo, s) : s;
        hi = any ? std::max(hi, s) : s;
        any = true;
    }
    if (!any) {
        notice(tr_("no shared bars in view").toUtf8());
        return;
    }
    // A flat spread gets one unit on each side so the scale has height: 2 alone becomes 1 to 3,
    // and with the padding below 0.8 to 3.2.
    if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    const double pad = 0.1 * (hi - lo);
    const double scaleTop = hi + pad, scaleBottom = lo - pad;
    const double span = std::max(scaleTop - scaleBottom, 1e-9);
    // The largest value is at the top. For spreads from -1 to 3 the scale runs from 3.4 down to
    // -1.4, so zero falls 3.4 / 4.8, about 71%, of the way down.
    const auto yOf = [&](double v) { return float(top + (scaleTop - v) / span * h); };
    if (scaleBottom <= 0 && scaleTop >= 0) {
        SkPaint zero(SkColorSetA(m_theme.fgDimmed, 0x90));
        zero.setStyle(SkPaint::kStroke_Style);
        zero.setStrokeWidth(1);
        zero.setPathEffect(dashFx33());
        const float y0 = yOf(0);
        c->drawLine(m_plotLeft, y0, m_plotLeft + m_plotWidth, y0, zero);
        SkPaint ink(SkColorSetA(m_theme.fgDimmed, 0xff));
        ink.setAntiAlias(true);
        drawCachedText(c, "0", W - 58, y0 + 3, font, ink);
    }
    // Only the horizontal mapping is used here. Sharing the price pane's viewport puts each spread
    // point under its own bar.
    const CoordinateMapper m = mapperFor(m_viewport, m_shownPriceLo, m_shownPriceHi);
    c->save();
    c->clipRect(SkRect::MakeLTRB(m_plotLeft, top, m_plotLeft + m_plotWidth, top + h));
    SkPaint line(kCompareColor);
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1.5f);
    line.setAntiAlias(true);
    bool havePrev = false, drawn = false;
    float px = 0, py = 0;
    double last = 0;
    for (uint64_t i = from; i < to; ++i) {
        double s;
        if (!spreadAt(i, s)) {
            havePrev = false;
            continue;
        }
        const float x = m.xForRow(double(i)), y = yOf(s);
        if (havePrev)
            c->drawLine(px, py, x, y, line);
        havePrev = drawn = true;
        px = x;
        py = y;
        last = s;
    }
    // The clip ends before the value is written, because the label is placed from the widget's
    // right edge and not inside the plot.
    c->restore();
    // The label shows the last shared bar in view, at that point's own height, which isn't
    // necessarily the newest visible bar.
    if (drawn) {
        char text[32];
        std::snprintf(text, sizeof text, "%+.2f", last);
        SkPaint ink(kCompareColor);
        ink.setAntiAlias(true);
        drawCachedText(c, text, W - 58, yOf(last) + 3, font, ink);
    }
}

} // namespace quorvane
