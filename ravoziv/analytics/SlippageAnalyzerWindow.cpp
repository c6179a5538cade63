// The slippage analyzer; see SlippageAnalyzerWindow.h.
#include "analytics/SlippageAnalyzerWindow.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "analytics/journalstats.h"
#include "analytics/AnalyticsPaint.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/TradeStore.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

using analyticspaint::edges;

namespace {

// The table's figures always show a sign: "+0.00" and "+$0.00" for a symbol without a measured
// fill, as every other row reads its side of the intent price.
QString signedMoney(double v) { return numtext::dollars(numtext::asprintfPlusOnZero("%+.2f", v)); }

// Drag counts against the trader, so a positive value takes kShort and a negative one kLong. Zero,
// and a NaN too since both comparisons fail on it, falls through to the muted colour.
QColor dragColour(double v) { return v > 0 ? kShort : (v < 0 ? kLong : kTextMuted); }

} // namespace

// A null store falls back to the process-wide instance. The flash table is handed a callback that
// repaints this widget.
SlippageAnalyzerWindow::SlippageAnalyzerWindow(QWidget* parent, TradeStore* store)
    : QWidget(parent), m_store(store ? store : &TradeStore::instance()), m_timer(new QTimer(this)),
      m_flashes(this, [this] { update(); }) {
    setMinimumSize(820, 360);
    // Qt no longer erases the background before a paint, so paintEvent has to cover the whole rect
    // itself, which it starts by passing rect() and kBg to beginPaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The trade signals carry an argument that plays no part here: whichever trade moved, the book
    // version alone decides whether the journal is read again.
    const auto again = [this](qint64) { recomputeIfBookMoved(); };
    connect(m_store, &TradeStore::tradeOpened, this, again);
    connect(m_store, &TradeStore::tradeUpdated, this, again);
    connect(m_store, &TradeStore::tradeClosed, this, again);
    connect(m_store, &TradeStore::storeReset, this, &SlippageAnalyzerWindow::recomputeIfBookMoved);
    // Only this clock path asks whether the window is visible; the store signals above go through
    // even while it is hidden.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            recomputeIfBookMoved();
    });
    m_timer->start(kPeriodMs);
    // Fills the rows before the first paint and takes m_recomputes above zero, which
    // recomputeIfBookMoved needs before it may skip a read.
    recompute();
}

void SlippageAnalyzerWindow::recomputeIfBookMoved() {
    // The count test keeps the initial m_bookVersion of 0 from passing for a table already
    // computed. If the store has been destroyed, the QPointer is null and control falls to
    // recompute, which empties the table.
    if (m_store && m_recomputes > 0 && m_store->bookVersion() == m_bookVersion) {
        // The stamp moves although no figure did: the rows still match the book, and paintEvent
        // derives its freshness status from this stamp, so a quiet book would otherwise look
        // stale.
        m_lastComputed = OwnStamp::now();
        update();
        return;
    }
    recompute();
}

// Rebuilds everything from the journal: each usable fill becomes one sample, aggregateSlippage
// folds the samples into rows per symbol, and the new totals go to the flash table. m_flashes is
// deliberately not cleared with the rows, because it needs the earlier totals to tell that one
// moved.
void SlippageAnalyzerWindow::recompute() {
    ++m_recomputes;
    // Taken before the trades are read, so a change arriving after this point leaves the versions
    // unequal and leads to another read instead of being missed.
    if (m_store)
        m_bookVersion = m_store->bookVersion();
    m_rows.clear();
    m_totalDrag = 0.0;
    m_fillCount = 0;
    std::vector<journalstats::SlipSample> samples;
    if (m_store) {
        TradeFilter own;
        own.excludeDrills = true;
        for (const RoundTripTrade& t : m_store->trades(own)) {
            if (t.symbol.isEmpty())
                continue;
            const std::string symbol = t.symbol.toStdString();
            // Entries and exits are measured alike, so a round trip with two entry fills and one
            // exit fill gives three samples. A fill of zero quantity gives none.
            for (const QList<TradeFill>* fills : {&t.entryFills, &t.exitFills})
                for (const TradeFill& f : *fills)
                    if (f.qty != 0)
                        samples.push_back({symbol, journalstats::slipOf(f.price, f.qty, f.intentPrice, t.multiplier)});
        }
    }
    const journalstats::SlipTable table = journalstats::aggregateSlippage(samples);
    for (const journalstats::SlipRow& r : table.rows)
        m_rows.append({QString::fromStdString(r.symbol), r.fills, r.mktFills, r.lmtFills, r.avgBps, r.worstBps,
                       r.avgDollars, r.totalDollars});
    m_totalDrag = table.totalDrag;
    m_fillCount = table.fillCount;
    const int64_t now = fixedOrWallNowMs();
    // More drag flashes short, less flashes long: the flash table's rising side is the fall.
    for (const Row& r : m_rows)
        m_flashes.note(r.symbol, -r.totalDollars, kFlashThreshold, now);
    // The animation timer is started only when there is a flash to show, so a recompute that moved
    // no total costs a single repaint.
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_lastComputed = OwnStamp::now();
    update();
}

void SlippageAnalyzerWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    analyticspaint::beginPaint(p, rect(), kBg);
    const int width = this->width();
    const int height = this->height();
    const int64_t now = fixedOrWallNowMs();
    const QString title = tr_("SLIPPAGE ANALYZER");
    // With no rows there is neither a scale nor a table to draw, so the header says so and the
    // paint ends here.
    if (m_rows.isEmpty()) {
        const int h = dense::securityHeader(p, width, title, QString(), {}, tr_("NO FILLS"), kTextMuted);
        dense::honestEmpty(p, edges(16, width - 17, h, height - 1), tr_("Awaiting paired SUBMITTED -> FILLED..."));
        return;
    }
    const dense::StatusText fresh = dense::freshnessStatus(m_lastComputed, true, QString());
    // A drag that rounds to nothing reads "$0.00", neither a cost nor a gain.
    const QString drag = numtext::dollars(numtext::asprintf("%.2f", m_totalDrag));
    // The returned height places everything below: the banner starts 4 pixels under it, and the
    // columns and rows hang from the banner's y0.
    const int h = dense::securityHeader(
        p, width, title, QString(),
        {{tr_("TOTAL DRAG"), drag, m_totalDrag > 0 ? kShort : (m_totalDrag < 0 ? kLong : QColor())},
         {tr_("FILLS"), QString::number(m_fillCount), QColor()},
         {tr_("SYMBOLS"), QString::number(m_rows.size()), QColor()}},
        fresh.text, fresh.colour);
    const int y0 = dense::sectionBanner(p, 10, h + 4, width - 20, tr_("PER-SYMBOL SLIPPAGE"));
    // Placed left to right once; an Arabic desk reads the table from the right, the symbol first,
    // each figure with its sign in front and each bar growing the way its row reads.
    const dense::TableSpan side = dense::tableSpan(p, 0, width);
    QFont head = p.font();
    head.setPointSizeF(8.5);
    head.setWeight(QFont::Bold);
    p.setFont(head);
    p.setPen(kAccent);
    p.drawText(side.box(edges(10, 92, y0, y0 + 15)), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Symbol"));
    const struct {
        int x1, x2;
        QString text;
    } cols[] = {{96, 148, tr_("Fills")},    {152, 198, tr_("MKT")},   {202, 248, tr_("LMT")},
                {252, 344, tr_("Avg bps")}, {348, 436, tr_("Worst")}, {440, 532, tr_("Avg $")},
                {536, 636, tr_("Total $")}};
    for (const auto& c : cols)
        // A head longer in the trader's language than its column is set smaller, then cut, never
        // run into the next one.
        dense::fittedCaption(p, side.box(edges(c.x1, c.x2, y0, y0 + 15)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                             c.text);
    p.setPen(QPen(kBorder, 1));
    const QRect underHeads = side.box(edges(10, 640, y0 + 16, y0 + 16));
    p.drawLine(underHeads.left(), y0 + 16, underHeads.right(), y0 + 16);

    // The scale is taken over every row, including those cut off at the bottom, so bar lengths
    // don't change with the window's height. Averages of 4 and -2 bps give bars of 1.0 and 0.5,
    // the second in kLong.
    double largestBps = 0.0;
    for (const Row& r : m_rows)
        largestBps = std::max(largestBps, std::fabs(r.avgBps));
    QFont body = p.font();
    body.setPointSizeF(9);
    body.setWeight(QFont::Normal);
    QFont bold = body;
    bold.setWeight(QFont::Bold);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = y0 + 19 + 17 * i;
        // Rows are 17 pixels apart and the last 17 pixels stay free for the footer. With y0 at 60
        // and a height of 360, row 14 starts at 317 and fits, while row 15 would start at 334 and
        // is dropped.
        if (y + 17 > height - 17)
            break;
        const Row& r = m_rows[i];
        // Flashes are looked up by symbol and not by row index, so a flash stays with its symbol
        // when the order changes.
        dense::flashRow(p, side.box(edges(10, 639, y, y + 16)), i, m_flashes.endMs(r.symbol),
                        m_flashes.direction(r.symbol), now);
        // Sets the pen but not the font, so the caller must choose bold or body before each call;
        // a font left over from the previous cell would carry on.
        const auto cell = [&](int x1, int x2, const QString& text, const QColor& c, Qt::Alignment align) {
            p.setPen(c);
            p.drawText(side.box(edges(x1, x2, y, y + 16)), side.align(align | Qt::AlignVCenter), text);
        };
        p.setFont(bold);
        cell(10, 92, r.symbol.left(8), kAccent, Qt::AlignLeft);
        p.setFont(body);
        cell(96, 148, QString::number(r.fills), kTextPrimary, Qt::AlignRight);
        cell(152, 198, QString::number(r.mktFills), r.mktFills > 0 ? kAccentDim : kTextMuted, Qt::AlignRight);
        cell(202, 248, QString::number(r.lmtFills), r.lmtFills > 0 ? kLong : kTextMuted, Qt::AlignRight);
        if (r.lmtFills == 0) {
            // Only market orders: no fill had a price to be measured against, so the symbol's
            // slippage is unknown, not "+0.00" bps and "+$0.00" as if every fill landed on its price.
            for (const auto& [x1, x2] : {std::pair{252, 344}, {348, 436}, {440, 532}, {536, 636}})
                cell(x1, x2, numtext::missing(), kTextDimmed, Qt::AlignRight);
            continue;
        }
        const QColor barColour = r.avgBps > 0 ? kShort : (r.avgBps < 0 ? kLong : kTextMuted);
        side.paintTurned(p, edges(254, 345, y + 1, y + 15), [&](const QRect& bar) {
            // When every average is zero the scale is zero too, and the test avoids dividing 0 by
            // 0. The bar is painted before the figure so that the text lies on top.
            dense::dataBar(p, bar, largestBps > 0 ? std::fabs(r.avgBps) / largestBps : 0.0, barColour);
        });
        // Weight follows size on either side, colour follows direction. An average of 3.2 is
        // normal in kAccent, 6 is bold in kShort, -6 is bold in kLong, and 0.5 is normal and
        // muted.
        p.setFont(std::fabs(r.avgBps) > 5 ? bold : body);
        cell(252, 344, numtext::leftToRight(numtext::asprintfPlusOnZero("%+.2f", r.avgBps)),
             r.avgBps > 5 ? kShort : (r.avgBps > 1 ? kAccent : (r.avgBps < 0 ? kLong : kTextMuted)), Qt::AlignRight);
        // Only the costly side is marked: a worst fill above 10 bps turns bold and kShort,
        // anything else stays muted.
        p.setFont(r.worstBps > 10 ? bold : body);
        cell(348, 436, numtext::leftToRight(numtext::asprintfPlusOnZero("%+.2f", r.worstBps)),
             r.worstBps > 10 ? kShort : kTextMuted, Qt::AlignRight);
        p.setFont(body);
        cell(440, 532, numtext::leftToRight(signedMoney(r.avgDollars)), dragColour(r.avgDollars), Qt::AlignRight);
        // Totals beyond 50 dollars stand out whether they are a cost or a gain, so -80 is bold as
        // well, in kLong.
        p.setFont(std::fabs(r.totalDollars) > 50 ? bold : body);
        cell(536, 636, numtext::leftToRight(signedMoney(r.totalDollars)), dragColour(r.totalDollars), Qt::AlignRight);
    }
    dense::legendFooter(p, rect(), tr_("+bps = worse than submitted - computed from paired fills"),
                        {{tr_("worse"), kShort}, {tr_("better"), kLong}, {tr_("MKT"), kAccentDim}});
}

} // namespace quorvane
