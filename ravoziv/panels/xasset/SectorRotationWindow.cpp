// The sector rotation table; see SectorRotationWindow.h.
#include "panels/xasset/SectorRotationWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "render/dense.h"
#include "render/TraceRun.h"
#include "render/trace.h"
#include "selftest/FixedClock.h"
#include "core/Translation.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Fetches the sector returns once a minute, sorts them by strength against SPY and paints them as
// two blocks of heat cells. onFetched replaces the rows first, then compares the new display order
// with the last one to choose a reveal, a reorder or no animation. startTrace and onTraceTick only
// move a phase from 0 to 1; paintContent turns that phase into milliseconds and works out each
// row's sweep or offset from it. The block order in displayOrder and in paintContent has to stay
// the same, because the animation uses list positions as row positions.
constexpr int kSrRowHeight = 21;

} // namespace

SectorRotationWindow::SectorRotationWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)) {
    setMinimumSize(760, 360);
    // Qt no longer clears the background with this attribute, so paintContent has to fill the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &SectorRotationWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &SectorRotationWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &SectorRotationWindow::refresh);
    m_refreshTimer->start(60000);
    // Comes after the connections, so that no answer to this first request can be missed.
    refresh();
}

bool SectorRotationWindow::traceTimerActive() const { return m_traceTimer && m_traceTimer->isActive(); }

void SectorRotationWindow::refresh() { feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(kPath)); }

void SectorRotationWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    // Asks as soon as the window appears instead of leaving it to the next tick, up to a minute
    // away.
    refresh();
}

// Two passes over m_rows keep the strength order inside each group. The positions in this list are
// the row indices paintContent counts, and they feed m_previousIndex.
QStringList SectorRotationWindow::displayOrder() const {
    QStringList order;
    for (const Row& r : m_rows)
        if (r.cyclical)
            order.append(r.ticker);
    for (const Row& r : m_rows)
        if (!r.cyclical)
            order.append(r.ticker);
    return order;
}

void SectorRotationWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Row> rows;
    for (const QJsonValue& value : root->value(QLatin1String("sectors")).toArray()) {
        const QJsonObject o = value.toObject();
        Row row;
        row.ticker = o.value(QLatin1String("ticker")).toString();
        // The ticker is the key for display order and slide offsets, so an entry without one is
        // dropped.
        if (row.ticker.isEmpty())
            continue;
        row.name = o.value(QLatin1String("name")).toString();
        row.cyclical = o.value(QLatin1String("cyclical")).toBool();
        // A change the reply lacks (null, "n/a", left out) is a gap written "—": read as 0 it
        // was painted "+0.0%" in the neutral heat, and a missing strength sorted as flat.
        row.change1d = feed::figureOrGap(o.value(QLatin1String("change_1d_pct")));
        row.change5d = feed::figureOrGap(o.value(QLatin1String("change_5d_pct")));
        row.change1mo = feed::figureOrGap(o.value(QLatin1String("change_1mo_pct")));
        row.change3mo = feed::figureOrGap(o.value(QLatin1String("change_3mo_pct")));
        row.change6mo = feed::figureOrGap(o.value(QLatin1String("change_6mo_pct")));
        row.rs1mo = feed::figureOrGap(o.value(QLatin1String("rs_1mo_vs_spy")));
        rows.append(row);
    }
    // Sectors of equal strength keep the reply's order; one whose strength is missing goes last.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Any comparison with NaN is false, which would make a gap equal to every number and break
        // the strict ordering the sort requires. With this test 1.2 goes before a gap, a gap never
        // goes before 1.2, and two gaps count as equal.
        if (std::isnan(a.rs1mo) || std::isnan(b.rs1mo))
            return !std::isnan(a.rs1mo) && std::isnan(b.rs1mo);
        return a.rs1mo > b.rs1mo;
    });
    // Replaced even by an empty list, so a valid reply without sectors clears the table, while a
    // failed one leaves it. It has to happen before startTrace, which counts m_rows.
    m_rows = rows;
    m_regime = root->value(QLatin1String("regime")).toString();
    m_spyChange1mo = feed::figureOrGap(root->value(QLatin1String("spy_change_1mo_pct")));
    const bool noData = root->value(QLatin1String("data_state")).toString() == QLatin1String("no_data");
    m_feed.replied(!m_rows.isEmpty() && !noData);

    const QStringList order = displayOrder();
    // An empty reply leaves m_lastOrder alone. When sectors return they are compared with the last
    // order shown, so the reveal does not play a second time.
    if (!order.isEmpty()) {
        if (m_lastOrder.isEmpty()) {
            startTrace(Trace::Reveal);
        } else if (order != m_lastOrder) {
            // Old positions are taken from m_lastOrder before it is overwritten below. A ticker
            // that was added or removed also makes the lists differ and starts a reorder; an
            // unchanged order only repaints the new figures.
            m_previousIndex.clear();
            for (int i = 0; i < m_lastOrder.size(); ++i)
                m_previousIndex.insert(m_lastOrder.at(i), i);
            startTrace(Trace::Reorder);
        }
        m_lastOrder = order;
    }
    markContentDirty();
}

void SectorRotationWindow::onFetchFailed(const QString& error) {
    // The rows are kept, and the feed state is told whether there are any to show beside the
    // error.
    m_feed.failed(error, !m_rows.isEmpty());
    markContentDirty();
}

void SectorRotationWindow::startTrace(Trace kind) {
    m_traceKind = kind;
    // A reveal lasts long enough for the stagger in paintContent, where row i starts at 60 * (i +
    // 1) ms and sweeps for 420. With 11 rows that is 420 + 60 * 12 = 1140 ms, and the last row,
    // starting at 660, is done at 1080. A reorder moves all rows together, so its length does not
    // depend on their number.
    m_traceDurationMs = kind == Trace::Reveal ? 420.0 + 60.0 * double(m_rows.size() + 1) : 620.0;
    double pinned = 1.0;
    // A pinned phase is shown as it is, without starting the timer, so the picture does not depend
    // on the clock.
    if (trace::harnessPinned(&pinned)) {
        m_tracePhase = pinned;
        markContentDirty();
        return;
    }
    m_traceStartMs = fixedOrWallNowMs();
    m_tracePhase = 0.0;
    // Created on the first animation and reused afterwards, so the timeout is connected only once.
    // An animation begun during another takes over the kind, the duration and the start time.
    if (!m_traceTimer) {
        m_traceTimer = new QTimer(this);
        m_traceTimer->setInterval(16);
        connect(m_traceTimer, &QTimer::timeout, this, &SectorRotationWindow::onTraceTick);
    }
    if (!m_traceTimer->isActive())
        m_traceTimer->start();
    markContentDirty();
}

void SectorRotationWindow::onTraceTick() {
    const double elapsed = double(fixedOrWallNowMs() - m_traceStartMs);
    // The phase comes from elapsed time, not from a count of ticks, so late ticks skip ahead
    // without lengthening the animation: 310 ms into a reorder of 620 gives 0.5. The clamp also
    // holds it at 0 if the clock steps back.
    m_tracePhase = std::clamp(elapsed / m_traceDurationMs, 0.0, 1.0);
    if (m_tracePhase >= 1.0 && m_traceTimer)
        m_traceTimer->stop();
    markContentDirty();
}

void SectorRotationWindow::pinTraceForTest(double phase) {
    // A tick still to come would overwrite the pinned phase.
    if (m_traceTimer)
        m_traceTimer->stop();
    m_tracePhase = std::clamp(phase, 0.0, 1.0);
    markContentDirty();
}

void SectorRotationWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();
    const dense::StatusText status = m_feed.header(!m_rows.isEmpty());
    const int headerBottom =
        dense::panelHeader(p, W, QStringLiteral("SECTOR ROTATION \u2014 RS vs SPY"), status.text, status.colour);
    if (m_rows.isEmpty()) {
        const QString note = m_feed.emptyNote(QStringLiteral("Awaiting sector rotation data\u2026"));
        dense::honestEmpty(p, QRect(QPoint(16, headerBottom), QPoint(W - 17, H - 1)), note);
        return;
    }

    // Heat normalised per column.
    double scales[6] = {0.001, 0.001, 0.001, 0.001, 0.001, 0.001};
    // Sets the column order once; scales, cells and headings are indexed by the same k, so a new
    // or moved column has to change in all of them.
    const auto values = [](const Row& r) {
        return std::array<double, 6>{r.change1d, r.change5d, r.change1mo, r.change3mo, r.change6mo, r.rs1mo};
    };
    // Each scale is the largest magnitude in its column: -4.2 and 3.1 give 4.2. Gaps are left out,
    // and the starting 0.001 keeps the scale above zero when a column holds only zeros or gaps.
    for (const Row& r : m_rows) {
        const auto v = values(r);
        for (int k = 0; k < 6; ++k)
            if (std::isfinite(v[size_t(k)]))
                scales[k] = std::max(scales[k], std::fabs(v[size_t(k)]));
    }

    const bool capture = trace::captureMode();
    const double elapsed = capture ? m_traceDurationMs : m_tracePhase * m_traceDurationMs;
    // m_traceKind keeps its last value after an animation ends, so it is the phase that tells
    // whether one is still running. Capture mode draws the final state whatever the phase.
    const bool finished = capture || m_tracePhase >= 1.0 || m_traceKind == Trace::None;
    const bool revealing = !finished && m_traceKind == Trace::Reveal;
    const bool reordering = !finished && m_traceKind == Trace::Reorder;

    // The six columns need 10 + 5 * 64 + 76 = 406 pixels after N, which leaves a margin of 10 at
    // the right. At the minimum width of 760, N is 344 and the cells run from x 354 to 749, where
    // the zebra stripe ends too.
    const int N = W - 416;
    QRect cells[6];
    for (int k = 0; k < 6; ++k)
        cells[k] = QRect(N + 10 + 64 * k, 0, k == 5 ? 76 : 64, kSrRowHeight);
    const char* const headings[6] = {"1D", "5D", "1M", "3M", "6M", "RS 1M"};

    QFont headFont = p.font();
    headFont.setWeight(QFont::Bold);
    headFont.setPointSizeF(7.5);
    QFont bodyFont = p.font();
    bodyFont.setWeight(QFont::Normal);
    bodyFont.setPointSizeF(8.5);
    QFont dotFont = bodyFont;
    dotFont.setPointSizeF(10);
    const QFontMetrics bodyMetrics(bodyFont);
    const QColor revealText = dense::mixc(kTextPrimary, kAccent, 0.6);

    // The columns are placed left to right once; an Arabic desk reads them from the right, the
    // sector at the right edge. Placed, the cells are drawn left to right, so a change keeps its
    // sign in front; the reveal sweeps the way the row reads.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::LayoutDirection direction = p.layoutDirection();

    int y = headerBottom + 4;
    int rowIndex = 0; // reveal and zebra index, counting on across both blocks
    const auto block = [&](const QString& title, bool cyclical) {
        QList<const Row*> rows;
        for (const Row& r : m_rows)
            if (r.cyclical == cyclical)
                rows.append(&r);
        // A block with no rows, or without room above the 17 pixels kept for the footer, draws
        // nothing and leaves y where it was.
        if (rows.isEmpty() || y + 36 > H - 17)
            return;
        // The block before this one left the painter left to right, so the desk's own direction is
        // put back for the banner.
        p.setLayoutDirection(direction);
        y = dense::sectionBanner(p, 10, y, W - 20, title, 15);
        p.setLayoutDirection(Qt::LeftToRight);
        p.setFont(headFont);
        p.setPen(kAccentDim);
        p.drawText(side.box(QRect(28, y, N, 15)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Sector"));
        // The cells are one row high, 21 pixels; adding 15 - 21 to the bottom edge trims them to
        // the 15 of the heading line.
        for (int k = 0; k < 6; ++k)
            p.drawText(side.box(cells[k].translated(0, y).adjusted(0, 0, 0, 15 - kSrRowHeight)), Qt::AlignCenter,
                       // "1D" alone is also the chart's day timeframe, which stays as written.
                       k == 0 ? trSense(QString::fromLatin1(headings[k]), QStringLiteral("1D change"))
                              : tr_(headings[k]));
        y += 15;
        const QColor dotColour = cyclical ? kLong : kChart4;
        for (const Row* r : rows) {
            // Once a row does not fit, the next block cannot fit either, since y only grows and a
            // block needs 36 pixels.
            if (y + kSrRowHeight > H - 17)
                break;
            // Counted before the reveal test, so a row still waiting holds its index and the
            // stagger stays even.
            const int i = rowIndex++;
            double sweep = 1.0;
            if (revealing) {
                sweep = trace::revealAt(elapsed, 60.0 * (i + 1), 420.0);
                if (sweep <= 0.0) {
                    // A row that has not started still takes its height; otherwise the rows below
                    // would jump as it appears.
                    y += kSrRowHeight;
                    continue;
                }
            }
            p.save();
            if (reordering) {
                const double e = trace::revealAt(elapsed, 0.0, 620.0);
                // A ticker without an old position gets its present index and stays in place. One
                // that goes from 5 to 2 starts 3 * 21 = 63 pixels below its new row and closes the
                // distance as e reaches 1. The save and restore around the row keep the shift from
                // adding up.
                const int previous = m_previousIndex.value(r->ticker, i);
                p.translate(0, (1.0 - e) * double(previous - i) * kSrRowHeight);
            }
            dense::zebraRow(p, QRect(QPoint(10, y), QPoint(W - 11, y + 20)), i, 0.0, 0.0);
            p.setFont(dotFont);
            p.setPen(dotColour);
            p.drawText(side.box(QRect(QPoint(12, y), QPoint(25, y + 20))), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       QStringLiteral("\u25cf"));
            p.setFont(bodyFont);
            p.setPen(kTextPrimary);
            p.drawText(
                side.box(QRect(QPoint(26, y), QPoint(N + 7, y + 20))), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                bodyMetrics.elidedText(QStringLiteral("%1  %2").arg(r->ticker, trServiceSentence(r->name)), Qt::ElideRight, N - 20));
            // A cell appears once the sweep passes its middle, measured before mirroring. At width
            // 760 a half sweep is at x 380, just short of the 1D cell's middle at 385.5, so no
            // figure shows yet.
            const double sweepX = 10.0 + double(W - 20) * sweep;
            const auto v = values(*r);
            for (int k = 0; k < 6; ++k) {
                const QRect cell = cells[k].translated(0, y);
                if (sweep < 1.0 && sweepX < double(cell.left() + cell.right()) / 2.0)
                    continue;
                const double value = v[size_t(k)];
                if (std::isnan(value)) {
                    p.setPen(kTextMuted);
                    p.drawText(side.box(cell), Qt::AlignCenter, numtext::missing());
                    continue;
                }
                dense::heatCellSigned(p, side.box(cell).adjusted(1, 1, -1, -1), value, scales[k]);
                p.setPen(revealing ? revealText : kTextPrimary);
                p.drawText(side.box(cell), Qt::AlignCenter, numtext::asprintf("%+.1f%%", value));
            }
            if (revealing && sweep < 1.0) {
                const double from = side.mirrored ? W - 10 : 10, to = side.mirrored ? 10 : W - 10;
                trace::pulseLine(p, QPointF(from, y + 19.5), QPointF(to, y + 19.5), sweep, kAccentDim, kAccent, 1.0);
            }
            p.restore();
            y += kSrRowHeight;
        }
        y += 8;
    };
    // Cyclicals come first, as in displayOrder; swapping the calls would make rows slide from the
    // wrong places.
    block(QStringLiteral("CYCLICALS"), true);
    block(QStringLiteral("DEFENSIVES"), false);
    // The footer and whatever is painted afterwards need the desk's direction again.
    p.setLayoutDirection(direction);

    const QString footer = tr_("SPY 1M %1 \u00b7 %2 \u00b7 RS = sector \u2212 SPY \u00b7 heat normalised per column")
                               .arg(numtext::orMissing(m_spyChange1mo,
                                                       [&] { return numtext::asprintf("%+.1f%%", m_spyChange1mo); }),
                                    m_regime.isEmpty() ? QStringLiteral("\u2014") : tr_(m_regime));
    dense::legendFooter(p, rect, footer, {{tr_("outperform"), kLong}, {tr_("underperform"), kShort}}, true);
}

} // namespace quorvane
