// The beta tracker; see BetaTrackerWindow.h.
#include "analytics/BetaTrackerWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "analytics/barstats.h"
#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "engine_bridge/EngineError.h"
#include "market/PairedSeries.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {

using analyticspaint::edges;

// The list is built on the first call and shared from then on. Its order decides which of two rows
// with equal |beta| comes first, as recompute() sorts stably.
const QStringList& BetaTrackerWindow::symbols() {
    static const QStringList list{QStringLiteral("AAPL"), QStringLiteral("MSFT"), QStringLiteral("NVDA"),
                                  QStringLiteral("TSLA"), QStringLiteral("META"), QStringLiteral("GOOGL"),
                                  QStringLiteral("AMZN"), QStringLiteral("ES")};
    return list;
}

// The limits are tested from the top down and are exclusive, so a value on a limit falls to the
// next profile: 1.5 is "High beta", 1.0 is "Moderate beta" and -0.2 is "Market hedge".
QString BetaTrackerWindow::profileOf(double beta) {
    if (beta > 1.5)
        return tr_("Aggressive long-beta");
    if (beta > 1)
        return tr_("High beta");
    if (beta > 0.5)
        return tr_("Moderate beta");
    if (beta > -0.2)
        return tr_("Low beta / idio");
    return tr_("Market hedge");
}

BetaTrackerWindow::BetaTrackerWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_read(recentBarsOf(engine)), m_bus(bus), m_timer(new QTimer(this)),
      m_flashes(this, [this] { update(); }) {
    setMinimumSize(700, 360);
    // Qt doesn't clear the background of an opaque widget, so paintEvent has to cover the whole
    // rectangle on each call.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    connect(m_timer, &QTimer::timeout, this, &BetaTrackerWindow::onTick);
    m_timer->start(kPeriodMs);
    // The first run is made here, so the table doesn't wait a full period for its first rows.
    recompute();
}

// A hidden window reads no bars on its timer. The timer keeps running, so a window shown again is
// brought up to date at its next tick.
void BetaTrackerWindow::onTick() {
    if (!isVisible())
        return;
    recompute();
    update();
}

// The rows and the hidden count are cleared before anything is read, so each early return leaves
// an empty table, not old figures.
void BetaTrackerWindow::recompute() {
    m_rows.clear();
    m_hidden = 0;
    if (!m_read)
        return;
    std::vector<QuorvaneBar> benchBars;
    try {
        benchBars = m_read(kBarCount, barSymbolId(QString::fromLatin1(kBenchmark)));
    } catch (const EngineError&) {
        // Without the benchmark nothing can be measured, so its failed read ends the run. A failed
        // read of one symbol, further down, skips that symbol alone.
        return;
    }
    if (benchBars.size() < 10)
        return;
    const std::vector<TimedValue> bench = barstats::closeSeries(benchBars);
    for (const QString& symbol : symbols()) {
        std::vector<QuorvaneBar> bars;
        try {
            bars = m_read(kBarCount, barSymbolId(symbol));
        } catch (const EngineError&) {
            continue;
        }
        // The benchmark goes in first, which makes it valuesA in the pairing and the first
        // argument of the regression. Swapping the order in one place only would regress the
        // benchmark on the symbol.
        const PairedSeries paired = pairByTime(bench, barstats::closeSeries(bars), JoinGrid::Day);
        // Coverage is judged on the whole pairing, before it is cut to the last kWindow pairs.
        // Only symbols that fail here are counted as hidden; those with a failed read or too short
        // a window are left out uncounted.
        if (barstats::coverage(paired) < kMinCoverage) {
            ++m_hidden;
            continue;
        }
        const PairedSeries window = tailOf(paired, kWindow);
        // Ten pairs or fewer are too few for a fit; eleven are enough.
        if (window.times.size() <= 10)
            continue;
        const barstats::BetaFit fit = barstats::regressOnBenchmark(window.valuesA, window.valuesB);
        // The values are matched to Row's fields by position, so their order has to follow the
        // struct's.
        m_rows.append({symbol, fit.beta, fit.alpha, fit.r2, fit.volRatio, fit.hedge, fit.benchmarkMoves});
    }
    // The time stamp below is set only by a run that produced rows.
    if (m_rows.isEmpty())
        return;
    // Sorting is by size regardless of sign: a beta of -1.4 stands above one of 1.2.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Row& a, const Row& b) { return std::fabs(a.beta) > std::fabs(b.beta); });
    const int64_t now = fixedOrWallNowMs();
    markFlashes(now);
    m_lastComputed = OwnStamp::now();
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
}

// Betas are noted under the symbol, not the row number, because the sort can move a symbol to
// another row between runs.
void BetaTrackerWindow::markFlashes(int64_t nowMs) {
    for (const Row& r : m_rows)
        m_flashes.note(r.symbol, r.beta, kFlashThreshold, nowMs);
}

void BetaTrackerWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    analyticspaint::beginPaint(p, rect(), kBg);
    const int width = this->width();
    const int height = this->height();
    const int64_t now = fixedOrWallNowMs();
    const QString bench = QString::fromLatin1(kBenchmark);
    if (m_rows.isEmpty()) {
        dense::panelHeader(p, width, tr_("BETA TRACKER"), QStringLiteral("..."), kTextMuted);
        // A hidden count of zero means no symbol was turned down for coverage, so the text says
        // the work is still going on; otherwise it names the shared calendar as the cause.
        dense::honestEmpty(p, edges(16, width - 17, 22, height - 1),
                           m_hidden == 0 ? tr_("Computing rolling beta vs benchmark...")
                                         : tr_("No symbol shares enough of %1's calendar to measure beta.").arg(bench));
        return;
    }
    const dense::StatusText fresh = dense::freshnessStatus(m_lastComputed, true, QString());
    dense::panelHeader(p, width, tr_("BETA TRACKER"), fresh.text, fresh.colour);
    dense::sectionBanner(p, 10, 26, width - 20, tr_("60-BAR REGRESSION vs %1").arg(bench), 15, true);
    QFont head = p.font();
    head.setPointSizeF(8);
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kAccent);
    // The floor of 574 keeps the profile column at least 80 px wide, from 484 to 563. At a width
    // of 700 it ends at 689.
    const int profileEnd = std::max(width, 574) - 11;
    // An Arabic desk reads the table from the right: the symbol at the right edge and the profile
    // at the left, each figure left to right in its turned column with its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, width);
    // Callers give left-to-right coordinates and alignment; side turns both together, so a
    // mirrored column keeps its text on the matching edge.
    const auto text = [&](int x1, int x2, int y1, int y2, Qt::Alignment align, const QString& shown) {
        p.drawText(side.box(edges(x1, x2, y1, y2)), side.align(align | Qt::AlignVCenter), shown);
    };
    text(10, 73, 45, 58, Qt::AlignLeft, tr_("Symbol"));
    // The rows below repeat these x ranges as literals, so a column moved here has to be moved
    // there too.
    const struct {
        int x1, x2;
        QString text;
    } cols[] = {{74, 147, tr_("Beta")},
                {152, 233, tr_("Alpha")},
                {238, 303, tr_("R2")},
                {308, 399, tr_("Vol x")},
                {404, 469, tr_("Hedge")}};
    for (const auto& c : cols)
        text(c.x1, c.x2, 45, 58, Qt::AlignRight, c.text);
    // The profile, words after the hedge's figures, starts 14 px after them: at 5 px the two read
    // as one ("Hedge Profile", "-1.03 Market hedge").
    constexpr int profileStart = 484;
    text(profileStart, profileEnd, 45, 58, Qt::AlignLeft, tr_("Profile"));
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, 60, width - 10, 60);

    // mousePressEvent turns a click into a row with these two values, so they have to match the 63
    // and 17 the row loop draws with.
    m_tableTop = 63;
    m_rowHeight = 17;
    double maxVol = 0.0;
    for (const Row& r : m_rows)
        maxVol = std::max(maxVol, r.volRatio);
    // When no ratio is above zero the scale becomes 1, which keeps the bar's division from
    // dividing by zero.
    const double volScale = maxVol > 0 ? maxVol : 1.0;
    QFont body = p.font();
    body.setPointSizeF(9);
    body.setWeight(QFont::Normal);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    QFont profile = body;
    profile.setPointSizeF(8.5);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = 63 + 17 * i;
        // A row is drawn only if it fits whole above the bottom 17 px, where the footer goes.
        if (y + 17 > height - 17)
            break;
        const Row& r = m_rows[i];
        dense::flashRow(p, edges(10, width - 11, y, y + 16), i, m_flashes.endMs(r.symbol),
                        m_flashes.direction(r.symbol), now);
        const auto cell = [&](int x1, int x2, const QString& shown, const QColor& c, Qt::Alignment align) {
            p.setPen(c);
            text(x1, x2, y, y + 16, align, shown);
        };
        // The text direction is forced left to right while the figure is drawn, so its sign stays
        // in front on an Arabic desk, and is then put back. The box itself is still mirrored.
        const auto figure = [&](int x1, int x2, const QString& shown, const QColor& c) {
            p.setPen(c);
            const Qt::LayoutDirection desk = p.layoutDirection();
            p.setLayoutDirection(Qt::LeftToRight);
            p.drawText(side.box(edges(x1, x2, y, y + 16)), side.align(Qt::AlignRight | Qt::AlignVCenter), shown);
            p.setLayoutDirection(desk);
        };
        p.setFont(bold);
        cell(10, 73, r.symbol, kAccent, Qt::AlignLeft);
        if (!r.benchmarkMoves) {
            // A benchmark that never moved measures nothing against it: beta 0 would read as a
            // name with no market risk and a hedge of 0 as no hedge needed. Alpha is still the
            // name's own drift.
            figure(152, 233, numtext::asprintf("%+.2f%%", r.alpha), r.alpha >= 0 ? kLong : kShort);
            p.setFont(body);
            for (const auto& [x1, x2] : {std::pair{74, 147}, {238, 303}, {308, 399}, {404, 469}})
                figure(x1, x2, numtext::missing(), kTextDimmed);
            p.setFont(profile);
            cell(profileStart, profileEnd, numtext::missing(), kTextDimmed, Qt::AlignLeft);
            continue;
        }
        // Beta 1.0 takes the long colour, 0.5 the moderate one, 0.2 is muted, and anything below
        // zero takes the short colour.
        const QColor bc = r.beta < 0 ? kShort : (r.beta >= 1 ? kLong : (r.beta >= 0.5 ? kChart4 : kTextMuted));
        figure(74, 147, numtext::asprintf("%+.3f", r.beta), bc);
        figure(152, 233, numtext::asprintf("%+.2f%%", r.alpha), r.alpha >= 0 ? kLong : kShort);
        dense::heatCell(p, side.box(edges(238, 307, y, y + 16)), std::clamp(r.r2, 0.0, 1.0));
        // figure() draws in the painter's current font, so a strong fit is made bold here and the
        // body font is set again right after.
        p.setFont(r.r2 >= 0.6 ? bold : body);
        figure(238, 303, numtext::asprintf("%.2f", r.r2), kTextPrimary);
        p.setFont(body);
        // The volume bar grows the way the row reads.
        side.paintTurned(p, edges(310, 401, y, y + 16), [&](const QRect& bar) {
            // The largest ratio fills the bar: with ratios of 0.8 and 1.6 the bars are half and
            // full.
            dense::dataBar(p, bar, std::clamp(r.volRatio / volScale, 0.0, 1.0), kTextMuted);
        });
        figure(308, 399, numtext::asprintf("%.2fx", r.volRatio), r.volRatio >= 1.25 ? kAccent : kTextMuted);
        figure(404, 469, numtext::asprintf("%+.2f", r.hedge), r.hedge >= 0 ? kLong : kShort);
        p.setFont(profile);
        cell(profileStart, profileEnd, profileOf(r.beta), kTextMuted, Qt::AlignLeft);
    }
    const QString note =
        m_hidden == 0
            ? tr_("Beta = OLS slope; Alpha = ann. intercept; R2 = fit; Hedge = benchmark short per $1 long - computed, "
                  "|Beta| desc")
            : tr_("Beta = OLS slope; Alpha = ann. intercept; R2 = fit; Hedge = benchmark short per $1 long - %1: too "
                  "few bars shared with %2")
                  .arg(trCountArg("%1 symbol hidden", "%1 symbols hidden", m_hidden), bench);
    dense::legendFooter(p, rect(), note,
                        {{tr_("hi-beta/up"), kLong}, {tr_("hedge/down"), kShort}, {tr_("moderate"), kChart4}}, true);
}

void BetaTrackerWindow::mousePressEvent(QMouseEvent* event) {
    // The row height is a divisor below, so a value under 1 is turned away first.
    if (event->button() != Qt::LeftButton || m_rowHeight < 1)
        return;
    const int y = int(std::lround(event->position().y()));
    // This test has to come before the division, which rounds toward zero: a click at y 50 would
    // give -13 / 17 = 0 and select the first row.
    if (y < m_tableTop)
        return;
    const int index = (y - m_tableTop) / m_rowHeight;
    // A click at y 100 gives 37 / 17 = 2, the third row. Clicks below the last row, or on an empty
    // table, do nothing.
    if (index < m_rows.size() && m_bus)
        m_bus->setSymbol(m_rows[index].symbol);
}

} // namespace quorvane
