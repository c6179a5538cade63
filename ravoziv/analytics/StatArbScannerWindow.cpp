// The stat-arb pair scanner; see StatArbScannerWindow.h.
#include "analytics/StatArbScannerWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "analytics/barstats.h"
#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "engine_bridge/EngineError.h"
#include "market/PairedSeries.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

using analyticspaint::edges;

namespace {

// The key is ordered, so ES/NQ and NQ/ES are different entries. recompute records flashes under it
// and paintEvent looks them up under it, so both must build it here.
QString pairKey(const QString& a, const QString& b) { return a + QLatin1Char('/') + b; }

} // namespace

// The list is built once, on the first call, and lives until the program ends, so callers may hold
// the reference. Its order also settles ties in recompute's stable sort.
const QList<QPair<QString, QString>>& StatArbScannerWindow::pairs() {
    static const QList<QPair<QString, QString>> list = [] {
        const char* const legs[][2] = {{"ES", "NQ"},   {"ES", "YM"},   {"ES", "RTY"},  {"NQ", "YM"},   {"CL", "RB"},
                                       {"CL", "BZ"},   {"GC", "SI"},   {"ZN", "ZB"},   {"BTC", "ETH"}, {"BTC", "SOL"},
                                       {"ETH", "SOL"}, {"EUR", "GBP"}, {"USD", "JPY"}, {"AUD", "NZD"}};
        QList<QPair<QString, QString>> out;
        for (const auto& p : legs)
            out.append({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
        return out;
    }();
    return list;
}

// The engine is used only to obtain the bar reader; recompute goes through m_read and copes with
// an empty one.
StatArbScannerWindow::StatArbScannerWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_read(recentBarsOf(engine)), m_timer(new QTimer(this)), m_flashes(this, [this] { update(); }) {
    setMinimumSize(820, 380);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_timer, &QTimer::timeout, this, &StatArbScannerWindow::onTick);
    m_timer->start(kPeriodMs);
    // Runs once at construction, so the first paint needn't wait for a timer tick.
    recompute();
}

// Hidden windows skip the bar reads altogether. recompute doesn't ask for a repaint itself, so the
// update here is what brings new rows to the screen.
void StatArbScannerWindow::onTick() {
    if (!isVisible())
        return;
    recompute();
    update();
}

// For each pair it reads both legs, joins them by day, keeps the most recent shared points and
// derives the spread figures, then sorts by strength and records flashes. Rows are rebuilt from
// nothing each time, so a pair that fails this round is absent until a later one succeeds.
void StatArbScannerWindow::recompute() {
    m_rows.clear();
    m_hidden = 0;
    // Without a reader the rows stay empty, and paintEvent shows its warming-up state.
    if (!m_read)
        return;
    for (const auto& [a, b] : pairs()) {
        std::vector<QuorvaneBar> barsA;
        std::vector<QuorvaneBar> barsB;
        // Both legs are read in one try block, since a pair with one leg is useless. A failure
        // drops this pair for the round and the others still go ahead; it isn't added to m_hidden,
        // which counts pairs that lack coverage.
        try {
            barsA = m_read(kBarCount, barSymbolId(a));
            barsB = m_read(kBarCount, barSymbolId(b));
        } catch (const EngineError&) {
            continue;
        }
        // After the join, the same index in valuesA and valuesB means the same day. Pairing by
        // position instead would shift one leg against the other wherever their trading days
        // differ, as with a market holiday.
        const PairedSeries paired =
            pairByTime(barstats::closeSeries(barsA), barstats::closeSeries(barsB), JoinGrid::Day);
        // A leg without bars pairs nothing: hidden with the rest that share too little.
        if (barstats::coverage(paired) < kMinCoverage) {
            ++m_hidden;
            continue;
        }
        // The tail is cut after pairing, so the window counts shared points. Cutting each leg
        // first could leave them covering different dates and lose matches.
        const PairedSeries window = tailOf(paired, kWindow);
        // Coverage is relative to what was read, so the absolute number of points is checked as
        // well before any statistics are drawn from them.
        if (window.times.size() < kMinPoints)
            continue;
        const barstats::SpreadStats s = barstats::spreadStats(window.valuesA, window.valuesB);
        m_rows.append({a, b, s.spread, s.mean, s.sd, s.z, s.halfLife, s.corr, s.spreadMoves, s.legsMove, s.series});
    }
    // Sorted by distance from the mean whatever its side: z values of 2.1, -2.4 and 0.5 come out
    // as -2.4, 2.1, 0.5. Equal distances keep the order of pairs(), so rows don't swap places
    // between ticks for no reason.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Row& x, const Row& y) { return std::fabs(x.z) > std::fabs(y.z); });
    const int64_t now = fixedOrWallNowMs();
    m_lastComputed = OwnStamp::now();
    // The magnitude is recorded, so a z going from -1.5 to -1.8 counts as a rise: the flash tells
    // of a spread stretching or closing, not of its sign.
    for (const Row& r : m_rows)
        m_flashes.note(pairKey(r.symA, r.symB), std::fabs(r.z), kFlashThreshold, now);
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
}

void StatArbScannerWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    analyticspaint::beginPaint(p, rect(), kBg);
    const int64_t now = fixedOrWallNowMs();
    const int width = this->width();
    const int height = this->height();
    QString status = tr_("WARMING UP");
    QColor statusColour = kTextMuted;
    if (!m_rows.isEmpty()) {
        // Counts every row at or beyond 2 in either direction, the same bound the Signal column
        // uses, including rows that don't fit the window.
        int signals_ = 0;
        for (const Row& r : m_rows)
            signals_ += std::fabs(r.z) >= 2 ? 1 : 0;
        const dense::StatusText fresh = dense::freshnessStatus(m_lastComputed, true, QString());
        status = signals_ > 0 ? tr_("%1 SIG  %2").arg(signals_).arg(trStatus(fresh.text)) : fresh.text;
        statusColour = fresh.colour;
    }
    dense::panelHeader(p, width, tr_("STAT-ARB SCANNER  (100-BAR)"), status, statusColour);
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, edges(16, width - 17, 22, height - 1), tr_("Awaiting paired bar series..."));
        return;
    }
    dense::sectionBanner(p, 10, 26, width - 20, tr_("MEAN-REVERSION SIGNALS"));
    // Placed left to right once; an Arabic desk reads the table from the right, the pair first,
    // each figure with its sign in front. A row is found by its height alone.
    const dense::TableSpan side = dense::tableSpan(p, 0, width);
    QFont head = p.font();
    head.setPointSizeF(7.5);
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kAccent);
    p.drawText(side.box(edges(10, 91, 41, 56)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Pair"));
    const struct {
        int x1, x2;
        QString text;
    } cols[] = {{96, 161, tr_("Spread")}, {166, 231, tr_("Mean")},  {236, 295, tr_("SD")},
                {300, 373, tr_("Z")},     {378, 469, tr_("Trend")}, {474, 549, tr_("Half-life")},
                {554, 605, tr_("|rho|")}, {610, 737, tr_("Signal")}};
    for (const auto& c : cols)
        p.drawText(side.box(edges(c.x1, c.x2, 41, 56)), side.align(Qt::AlignRight | Qt::AlignVCenter), c.text);
    // The rule and the row bands stop growing at 732 pixels because the columns have fixed places
    // ending at 737; a wider window leaves the rest empty.
    const int w = std::min(width - 20, 732);
    p.setPen(QPen(kBorder, 1));
    const QRect underHeads = side.box(edges(10, w + 10, 57, 57));
    p.drawLine(underHeads.left(), 57, underHeads.right(), 57);

    // mousePressEvent turns a click into a row with these two values, so they must agree with the
    // 58 and 17 used for y in the loop below; changing one alone would select the wrong pair.
    m_tableTop = 58;
    m_rowHeight = 17;
    QFont body = p.font();
    body.setPointSizeF(8.5);
    body.setWeight(QFont::Normal);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = 58 + 17 * i;
        // Keeps the bottom 17 pixels for the footer. At the minimum height of 380 all fourteen
        // pairs fit: the last starts at 58 + 17 * 13 = 279.
        if (y + 17 > height - 17)
            break;
        const Row& r = m_rows[i];
        const QString key = pairKey(r.symA, r.symB);
        dense::flashRow(p, side.box(edges(10, w + 9, y, y + 16)), i, m_flashes.endMs(key), m_flashes.direction(key),
                        now);
        const double az = std::fabs(r.z);
        // One colour serves the sparkline and the signal text. A z of -2.3 gives kLong, 2.3 gives
        // kShort, 1.4 gives kAccent, and below 1 it is muted.
        const QColor zc = az >= 2 ? (r.z > 0 ? kShort : kLong) : (az >= 1 ? kAccent : kTextMuted);
        const auto cell = [&](int x1, int x2, const QString& text, const QColor& c, Qt::Alignment align) {
            p.setPen(c);
            p.drawText(side.box(edges(x1, x2, y, y + 16)), side.align(align | Qt::AlignVCenter), text);
        };
        p.setFont(bold);
        cell(10, 91, QStringLiteral("%1/%2").arg(r.symA, r.symB), kAccent, Qt::AlignLeft);
        p.setFont(body);
        cell(96, 161, numtext::leftToRight(numtext::asprintf("%+.2f", r.spread)), kTextPrimary, Qt::AlignRight);
        cell(166, 231, numtext::leftToRight(numtext::asprintf("%+.2f", r.mean)), kTextMuted, Qt::AlignRight);
        cell(236, 295, numtext::asprintf("%.3f", r.sd), kTextMuted, Qt::AlignRight);
        // A spread that never moved stands at no distance from its mean: no z, not one of 0.
        dense::heatCellSigned(p, side.box(edges(300, 371, y + 1, y + 15)), r.z, 3);
        cell(300, 373, r.spreadMoves ? numtext::leftToRight(numtext::asprintf("%+.2f", r.z)) : numtext::missing(),
             r.spreadMoves ? kTextPrimary : kTextDimmed, Qt::AlignRight);
        // The spread's path runs forward in time, left to right on either desk.
        dense::sparkline(p, QRectF(side.box(edges(380, 467, y + 3, y + 13))),
                         QList<double>(r.series.begin(), r.series.end()), az >= 1 ? zc : kTextDimmed,
                         std::numeric_limits<double>::quiet_NaN(), false, az >= 1 ? zc : kTextDimmed);
        // Only a positive half-life under a million is printed. Zero, negative, infinite and NaN
        // values all fail the test and show a dash.
        cell(474, 549,
             r.halfLife > 0 && r.halfLife < 1000000 ? numtext::asprintf("%.1f", r.halfLife) : QStringLiteral("-"),
             kTextSecondary, Qt::AlignRight);
        // Legs whose returns never moved are not unrelated, they are unmeasured: no bar, no 0.00.
        const double c = std::fabs(r.corr);
        // The column shows strength without direction, so a correlation of -0.85 reads 0.85 and is
        // coloured like +0.85.
        const QColor cc = c >= 0.7 ? kLong : kTextMuted;
        if (r.legsMove) {
            // The bar's fraction is capped at 1, since rounding can carry a computed correlation
            // slightly past it.
            side.paintTurned(p, edges(554, 605, y + 1, y + 15),
                             [&](const QRect& bar) { dense::dataBar(p, bar, std::min(c, 1.0), cc); });
            cell(554, 605, numtext::asprintf("%.2f", c), cc, Qt::AlignRight);
        } else {
            cell(554, 605, numtext::missing(), kTextDimmed, Qt::AlignRight);
        }
        // The strong cases are tested first, so "watch" is left with magnitudes from 1 up to but
        // not including 2. The spread counts as A against B: a high z sells A and buys B, a low
        // one the reverse.
        const QString signal = r.z >= 2    ? tr_("SHORT A / LONG B")
                               : r.z <= -2 ? tr_("LONG A / SHORT B")
                               : az >= 1   ? tr_("watch")
                                           : QStringLiteral("-");
        cell(610, 737, signal, az >= 2 ? zc : kTextMuted, Qt::AlignRight);
    }
    const QString note =
        m_hidden == 0
            ? tr_("100-bar spread Z / OU half-life / log-return corr - click a row to chart the pair")
            : trCountArg("100-bar spread Z / OU half-life / log-return corr - %1 pair hidden: legs share too few bars",
                         "100-bar spread Z / OU half-life / log-return corr - %1 pairs hidden: legs share too few bars",
                         m_hidden);
    dense::legendFooter(p, rect(), note,
                        {{tr_("z ≥ +2: short A"), kShort}, {tr_("z ≤ −2: long A"), kLong}, {tr_("watch"), kAccent}},
                        true);
}

void StatArbScannerWindow::mousePressEvent(QMouseEvent* event) {
    // The row height is set only when a table is painted, so a click before that is ignored and
    // the division below can't be by zero.
    if (event->button() != Qt::LeftButton || m_rowHeight < 1)
        return;
    const int y = int(std::lround(event->position().y()));
    if (y < m_tableTop)
        return;
    // Integer division maps each 17-pixel band to one row: with the top at 58, y from 58 to 74
    // gives row 0, and 80 gives 22 / 17 = 1. Clicks above the table have already returned, so the
    // index can't be negative and only the upper bound needs checking.
    const int index = (y - m_tableTop) / m_rowHeight;
    if (index < m_rows.size())
        emit pairSelected(m_rows[index].symA, m_rows[index].symB);
}

} // namespace quorvane
