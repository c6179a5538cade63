// The compare symbol's closes, built off the GUI thread from its stored history, and their line
// over the price pane rescaled to the chart's own price at the first shared bar in view.
#include "chart/CompareLayer.h"
#include "chart/ChartRowPrice.h"

#include "chart/FrameKey.h"
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "data/WorkspaceBuildService.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/skia_text.h"

#include "core/numtext.h"
#include "quorvane_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvane {

namespace {

// What a build job hands back. It travels as a shared_ptr<void>, and onBuilt casts it back
// unchecked, so the job and onBuilt must name the same type.
struct CompareSeriesData {
    QHash<qint64, double> closes;
};

} // namespace

// Works on the payload alone and touches no member, which lets the build job call it. JSON that
// does not parse, or has no "ohlc" array, gives an empty map.
QHash<qint64, double> CompareLayer::parseCloses(const QByteArray& payload) {
    const QJsonArray rowsJson = QJsonDocument::fromJson(payload).object().value(QLatin1String("ohlc")).toArray();
    QHash<qint64, double> closes;
    closes.reserve(rowsJson.size());
    for (const QJsonValue& v : rowsJson) {
        const QJsonObject row = v.toObject();
        const QJsonValue tv = row.value(QLatin1String("time"));
        int64_t t = 0;
        // The time may come as a number or as a string of digits; anything else leaves t at 0 and
        // the row is skipped.
        if (tv.isDouble())
            t = tv.toInteger(int64_t(tv.toDouble()));
        else if (tv.isString())
            t = tv.toString().toLongLong();
        if (t <= 0)
            continue;
        const double c = row.value(QLatin1String("close")).toDouble();
        if (!(c > 0) || !std::isfinite(c))
            continue;
        // Keys are milliseconds. A time below 10^12 is taken as seconds, so 1700000000 becomes
        // 1700000000000. When two rows share a time, the later one's close stays.
        closes.insert(t < 1000000000000LL ? t * 1000 : t, c);
    }
    return closes;
}

bool CompareLayer::setSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return false;
    m_symbol = symbol;
    reset();
    return true;
}

bool CompareLayer::setSpreadEnabled(bool on) {
    if (on == m_spreadEnabled)
        return false;
    m_spreadEnabled = on;
    ++m_generation;
    return true;
}

// Drops what belonged to the previous symbol but keeps the symbol and the spread switch. Clearing
// the applied payload lets rebuild parse the same bytes again, and the new generation changes the
// content key.
void CompareLayer::reset() {
    m_closes.clear();
    m_appliedJson.clear();
    m_pendingJson.clear();
    m_jobId = 0;
    m_historyGap = 0;
    m_historyGapDetail.clear();
    ++m_generation;
}

// A gap matters only while a symbol is chosen and no closes are held. Repeating the same gap
// returns false and leaves the generation alone, so it causes no repaint through the key.
bool CompareLayer::noteHistoryMissing(int gap, const QString& detail) {
    if (m_symbol.isEmpty() || !m_closes.isEmpty() || (gap == m_historyGap && detail == m_historyGapDetail))
        return false;
    m_historyGap = gap;
    m_historyGapDetail = detail;
    ++m_generation;
    return true;
}

void CompareLayer::rebuild(const QString& historyKey) {
    if (m_symbol.isEmpty() || m_jobId != 0)
        return;
    const QByteArray raw = SnapshotStore::instance().rawChartJson(m_symbol, historyKey);
    // Compares with the payload that last gave closes, so unchanged history is not parsed again.
    if (raw.isEmpty() || raw == m_appliedJson)
        return;
    m_pendingJson = raw;
    // The job holds its own copy of the bytes and uses no member, because it runs off the GUI
    // thread while the layer may change.
    m_jobId = WorkspaceBuildService::instance().submit([raw]() -> std::shared_ptr<void> {
        auto data = std::make_shared<CompareSeriesData>();
        data->closes = parseCloses(raw);
        return data;
    });
}

bool CompareLayer::onBuilt(std::shared_ptr<void> result) {
    // Cleared whatever the outcome, since rebuild submits nothing while a job id is set.
    m_jobId = 0;
    if (m_symbol.isEmpty()) {
        m_pendingJson.clear();
        return false;
    }
    bool changed = false;
    auto data = std::static_pointer_cast<CompareSeriesData>(result);
    // A result without closes leaves the line already held in place.
    if (data && !data->closes.isEmpty()) {
        m_closes = std::move(data->closes);
        m_appliedJson = m_pendingJson;
        m_historyGap = 0;
        m_historyGapDetail.clear();
        ++m_generation;
        changed = true;
    }
    m_pendingJson.clear();
    return changed;
}

QString CompareLayer::missingText() const {
    return SnapshotStore::historyGapText(m_historyGap, m_symbol, m_historyGapDetail);
}

// Returns the height to take off the plot, 0 for no pane. A plot 400 high gives a pane of 72 and
// returns 76, the extra 4 being the gap above it. The pane's top is measured from the height
// passed in, so that must be the height before it is shortened.
float CompareLayer::layoutSpreadPane(float plotTop, float plotHeight) {
    m_spreadPaneTop = m_spreadPaneHeight = 0;
    if (!m_spreadEnabled || m_symbol.isEmpty() || !(plotHeight > 160))
        return 0;
    m_spreadPaneHeight = std::clamp(std::floor(0.18f * plotHeight), 28.0f, 96.0f);
    m_spreadPaneTop = plotTop + plotHeight - m_spreadPaneHeight;
    return m_spreadPaneHeight + 4;
}

// ---------------------------------------------------------------- painting

namespace {

void compareStatusBox(SkCanvas* c, const ChartTheme& theme, float plotLeft, float plotBottom, const QByteArray& text) {
    const SkFont font(monoTypeface(), 8);
    const float tw = measureAscii(font, text.constData(), size_t(text.size()));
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

// The generation stands for the symbol, closes, gap text and spread switch, so a new setter that
// alters the picture must raise it too. The rows enter by address and count, which costs the same
// for a series of any length.
uint64_t CompareLayer::contentKey(const ChartLayerView&) const {
    FrameKey k;
    k.add(m_generation).add(uint64_t(reinterpret_cast<uintptr_t>(m_in.rows))).add(m_in.rowCount);
    k.addD(m_in.shownLo).addD(m_in.shownHi).add(qHash(m_in.chartSymbol)).flag(m_in.hasWorkspace, 0x57);
    return k.h;
}

void CompareLayer::paint(SkCanvas* c, const ChartLayerView& view) {
    if (m_symbol.isEmpty() || !(view.plotWidth > 1) || !(view.plotHeight > 1) || !view.theme)
        return;
    const ChartTheme& theme = *view.theme;
    const float B = view.plotTop + view.plotHeight;
    const QByteArray sym = m_symbol.toUtf8();
    // Comes before the checks on the mapper and rows, so the status shows even while the chart has
    // no bars of its own.
    if (m_closes.isEmpty()) {
        const QString gap = missingText();
        compareStatusBox(c, theme, view.plotLeft, B,
                         (gap.isEmpty() ? tr_("COMPARE: waiting for %1").arg(m_symbol)
                                        : tr_("COMPARE: %1").arg(gap))
                             .toUtf8());
        return;
    }
    const auto* r = m_in.rows;
    const uint64_t n = m_in.rowCount;
    if (!view.mapper || !r || n == 0 || view.visibleCount == 0 || !(m_in.shownHi > m_in.shownLo))
        return;
    // Clamping to the last row keeps at least one bar in the range: with 100 rows, 90 first and 20
    // visible, it covers 90 to 99.
    const uint64_t from = std::min<uint64_t>(n - 1, view.visibleFirst),
                   to = std::min<uint64_t>(n, from + view.visibleCount);
    const auto chartClose = [&](uint64_t i) { return chartprice::realOr(r[i].close, r[i].ha_close); };
    // A bar the compare symbol lacks reads 0, which cannot be a real close because parseCloses
    // keeps only positive ones.
    const auto compareClose = [&](uint64_t i) { return m_closes.value(timeKey(r[i].time), 0.0); };
    // Here `to` means none found. Both closes must be positive, as one scales the line and the
    // other divides it.
    uint64_t anchor = to;
    for (uint64_t i = from; i < to && anchor == to; ++i)
        if (compareClose(i) > 0 && chartClose(i) > 0)
            anchor = i;
    if (anchor == to) {
        compareStatusBox(c, theme, view.plotLeft, B, tr_("COMPARE %1: no shared bars in view").arg(m_symbol).toUtf8());
        return;
    }
    const double A = chartClose(anchor), C0 = compareClose(anchor);
    const CoordinateMapper& m = *view.mapper;
    c->save();
    // The rescaled price can fall outside the shown range, so the clip keeps the line within the
    // plot.
    c->clipRect(SkRect::MakeXYWH(view.plotLeft, view.plotTop, view.plotWidth, view.plotHeight));
    SkPaint line(kColor);
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(1.5f);
    line.setAntiAlias(true);
    bool havePrev = false;
    float px = 0, py = 0;
    double last = 0;
    for (uint64_t i = anchor; i < to; ++i) {
        const double cc = compareClose(i);
        // A missing bar breaks the line instead of being bridged, and the next close starts a new
        // stretch.
        if (!(cc > 0)) {
            havePrev = false;
            continue;
        }
        // With the chart at 50 and the compare symbol at 200 on the anchor bar, a compare close of
        // 210 is drawn at 52.5, the same 5% up.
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
        // The line's own change from its anchor always shows a sign, "+0.00%" at the anchor itself.
        numtext::writeInto(text, sizeof text,
                           numtext::asprintfPlusOnZero("%s %+.2f%%", sym.constData(), (last / C0 - 1) * 100));
        const SkFont font(monoTypeface(), 8);
        const float tw = measureAscii(font, text, std::strlen(text));
        SkPaint ink(kColor);
        ink.setAntiAlias(true);
        // Sits beside the last point drawn, pulled left where needed so that it ends 4 short of
        // the plot's right edge.
        drawCachedText(c, text, std::min(view.plotLeft + view.plotWidth - tw - 4, px + 6), py - 5, font, ink);
    }
    c->restore();
}

// The actions go through m_controls and do not change the layer themselves; a control that is not
// set makes its entry do nothing. They capture this, so the layer must outlive the menu.
std::vector<ChartLayerMenuEntry> CompareLayer::menuEntries(const ChartLayerView&, float, float) const {
    const QString menu = tr_("Compare");
    const auto entry = [&menu](QString text, std::function<void()> action) {
        ChartLayerMenuEntry e{std::move(text), std::move(action)};
        e.place = ChartMenuPlace::Compare;
        e.submenu = menu;
        return e;
    };
    const QString& other = m_symbol;
    std::vector<ChartLayerMenuEntry> out;
    ChartLayerMenuEntry with = entry(
        other.isEmpty() ? QStringLiteral("Compare With\u2026") : tr_("Compare With\u2026 (%1)").arg(other), [this] {
            if (m_controls.pick)
                m_controls.pick();
        });
    with.checkable = with.checked = !other.isEmpty();
    out.push_back(std::move(with));
    if (!other.isEmpty())
        out.push_back(entry(tr_("Clear Compare (%1)").arg(other), [this] {
            if (m_controls.setSymbol)
                m_controls.setSymbol(QString());
        }));
    ChartLayerMenuEntry spread = entry(tr_("Spread Pane (A-B)"), [this] {
        if (m_controls.setSpread)
            m_controls.setSpread(!m_spreadEnabled);
    });
    spread.separatorBefore = true;
    spread.checkable = true;
    spread.checked = m_spreadEnabled;
    // Without a compare symbol the entry is greyed but keeps its check mark, since the switch
    // holds its state without one.
    spread.enabled = !other.isEmpty();
    out.push_back(std::move(spread));
    return out;
}

} // namespace quorvane
