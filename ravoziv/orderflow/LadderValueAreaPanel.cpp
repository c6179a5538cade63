// The value-area panel beside the footprint panel: the volume at each row over the last 2, 5,
// 15 and 30 minutes, each window's busiest row marked, and their composite with its POC.
#include "orderflow/LadderValueAreaPanel.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

#include "core/Translation.h"
#include "orderflow/DomDrawKit.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderColumn.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

using dom_cells::pal;
using namespace dom_draw;

namespace {
// Queues prints and sums them into four volume-by-price maps, drawn as bars scaled to each map's
// own maximum. addTrade just queues a print and raises m_printsSinceBuilt; paint does the summing,
// when the pace or a changed row step calls for it. That rebuild also records when the next print
// leaves a window, and nextChangeMs weighs this moment and the flag against the pace.
constexpr int64_t kMtfWindowMs = 1800001;
constexpr size_t kMtfTradeCap = 250000;
constexpr int64_t kRebuildMs = 301;
} // namespace

int64_t LadderValueAreaPanel::nextChangeMs(const LadderFrameView& f) const {
    // The wait left is measured on the age clock and then added to the frame's clock: built at age
    // 1000 and asked at 1100, the rebuild falls 201 ms after f.now.
    const int64_t rebuild = f.now + std::max<int64_t>(m_builtAgeMs + kRebuildMs - f.ageNow, 0);
    const int64_t next = m_printsSinceBuilt ? rebuild : m_nextAgeOutMs;
    return next == INT64_MAX ? next : std::max(next, rebuild);
}

void LadderValueAreaPanel::addTrade(double price, double size, int64_t atMs, int64_t nowMs) {
    m_trades.push_back({price, size, atMs});
    m_printsSinceBuilt = true;
    // A print exactly 1,800,000 ms old stays, matching the inclusive test of the widest window in
    // paint. An older stamp queued behind a younger front print waits its turn, but paint checks
    // each age itself.
    while (!m_trades.empty() && nowMs - m_trades.front().atMs >= kMtfWindowMs)
        m_trades.pop_front();
    while (m_trades.size() > kMtfTradeCap)
        m_trades.pop_front();
}

void LadderValueAreaPanel::paint(SkCanvas* c, const LadderFrameView& f, float x0, float B) {
    const std::deque<DomLadderTypes::MtfTrade>& mtfTrades = m_trades;
    const std::vector<DomLadderTypes::LadderRow>& rows = *f.rows;
    if (B <= 8 || rows.empty())
        return;
    const float rowsTop = f.rowsTop, rowHeight = f.rowHeight;
    const int rowCount = f.rowCount;
    const float ladderH = rowHeight * float(rowCount);
    const int n = std::max(int(ladderH / rowHeight), 3);
    const double s = f.rowStep;
    // The maps are keyed by price over row step, so a new step makes their keys stale and cannot
    // wait for the pace. An age clock gone backwards would otherwise stretch the wait.
    if (m_builtAgeMs == 0 || f.ageNow - m_builtAgeMs >= kRebuildMs || f.ageNow < m_builtAgeMs ||
        std::fabs(s - m_builtStep) > 1e-9) {
        for (auto& window : m_windowVolume)
            window.clear();
        static constexpr int64_t kAges[4] = {120000, 300000, 900000, 1800000};
        m_nextAgeOutMs = INT64_MAX;
        for (const DomLadderTypes::MtfTrade& t : mtfTrades) {
            const qint64 key = std::llround(t.price / s);
            const int64_t age = f.now - t.atMs;
            for (int w = 0; w < 4; ++w)
                if (age <= kAges[w]) {
                    m_windowVolume[size_t(w)][key] += t.size;
                    // An age equal to the limit still counts, so the change comes one millisecond
                    // later: a print stamped 1000 leaves the two-minute window at 121001.
                    m_nextAgeOutMs = std::min(m_nextAgeOutMs, t.atMs + kAges[w] + 1);
                }
        }
        m_builtAgeMs = f.ageNow;
        m_printsSinceBuilt = false;
        m_builtStep = s;
    }
    const int m = rowCount / 2;
    const double P = rows[size_t(std::min(m, int(rows.size()) - 1))].price;
    // Prices fall as r grows: with P 100, step 0.25 and m 10, row 8 stands at 100.5 and has key
    // 402.
    const auto keyOf = [&](int r) { return qint64(std::llround((P + double(m - r) * s) / s)); };
    c->drawRect(SkRect::MakeLTRB(x0, rowsTop, x0 + B, rowsTop + ladderH), SkPaint(pal(1)));
    // At B 271 each window gets 50: their bars start 5, 60, 115 and 170 from x0, and the composite
    // at 225, leaving room for its 45-wide label.
    const float L = std::max((B - 46 - 25) * 0.25f, 8.0f);
    const float rowH = std::ceil(rowHeight);
    std::vector<double>& composite = m_composite;
    composite.assign(size_t(n), 0.0);
    for (int w = 0; w < 4; ++w) {
        const QHash<qint64, double>& vol = m_windowVolume[size_t(w)];
        double V = 0;
        qint64 vKey = 0;
        for (auto it = vol.cbegin(); it != vol.cend(); ++it)
            if (it.value() > V) {
                V = it.value();
                vKey = it.key();
            }
        int pocRow = -1;
        for (int r = 0; r < n; ++r)
            if (V > 0 && keyOf(r) == vKey)
                pocRow = r;
        // A busiest price off screen: every visible row lies on one side of it.
        if (pocRow < 0 && V > 0)
            pocRow = double(vKey) * s > P ? -1 : n;
        const float x = x0 + 5 + float(w) * (L + 5);
        for (int r = 0; r < n; ++r) {
            const float y = std::floor(rowsTop + float(r) * rowHeight);
            if (y > rowsTop + ladderH)
                break;
            const double v = V > 0 ? vol.value(keyOf(r)) / V : 0.0;
            // Each window weighs a quarter whatever its volume: shares of 1, 0.5, 0.5 and 0 give
            // 0.5. Bars too thin to draw still count, as the length test comes after.
            composite[size_t(r)] += v * 0.25;
            const float len = L * float(v);
            if (len < 0.6f)
                continue;
            const uint32_t colour = r == pocRow ? 0xFF7EFAF9 : r < pocRow ? 0xFF017DFA : 0xFFFA7DFA;
            c->drawRect(SkRect::MakeXYWH(x, y, len, rowH), SkPaint(colour));
        }
    }
    double C = 0;
    int cRow = -1;
    for (int r = 0; r < n; ++r)
        if (composite[size_t(r)] > C) {
            C = composite[size_t(r)];
            cRow = r;
        }
    // With no volume on a visible row there is no scale to divide by, so neither composite nor
    // label is drawn.
    if (!(C > 0))
        return;
    const float xc = x0 + 5 + 4 * (L + 5);
    for (int r = 0; r < n; ++r) {
        const float y = std::floor(rowsTop + float(r) * rowHeight);
        if (y > rowsTop + ladderH)
            break;
        const float len = float(composite[size_t(r)] / C) * 43;
        if (len >= 0.6f)
            c->drawRect(SkRect::MakeXYWH(xc, y, len, rowH), SkPaint(0xFF5A5A5A));
    }
    const float y = std::floor(rowsTop + float(cRow) * rowHeight);
    if (y <= rowsTop + ladderH) {
        c->drawRect(SkRect::MakeXYWH(xc, y, 10, rowH), SkPaint(0xFFFFFF00));
        const float boxTop = y - 14 >= rowsTop ? y - 14 : y + rowH + 1;
        c->drawRect(SkRect::MakeXYWH(std::round(xc), std::round(boxTop), 45, 13), SkPaint(0xFFFFA500));
        SkPaint tp(0xFF000000);
        tp.setAntiAlias(true);
        const QByteArray apoc = tr_("A-POC").toUtf8();
        c->drawSimpleText(apoc.constData(), size_t(apoc.size()), SkTextEncoding::kUTF8, std::round(xc + 3),
                          std::round(boxTop + 10), SkFont(defaultTypeface(), 9), tp);
    }
}

} // namespace quorvane
