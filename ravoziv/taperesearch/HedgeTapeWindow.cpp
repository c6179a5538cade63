// The hedge tape; see HedgeTapeWindow.h. Rectangles below are written by their inclusive
// edges, as the layout was drawn.
#include "taperesearch/HedgeTapeWindow.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "data/gamma/GexPayload.h"
#include "market/FuturesSymbols.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "taperesearch/ResearchText.h"
#include "selftest/FixedClock.h"

namespace quorvane {
namespace {

// Both corners belong to the rectangle, so edges 10 and 53 give a width of 44, not 43. The layout
// arithmetic below counts on this.
QRect hedgeEdges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// "BUY 1,000" / "SELL 1,000" of a contract count, "0" under half a contract, "—" for no value.
QString contractsText(double x) {
    if (!std::isfinite(x))
        return QStringLiteral("\u2014");
    // Rounds the magnitude half up, because the sign is carried by the word: -2.5 becomes "SELL 3"
    // and 0.4 becomes "0".
    const qint64 n = qint64(std::fabs(x) + 0.5);
    if (n == 0)
        return QStringLiteral("0");
    return (x > 0 ? tr_("BUY") : tr_("SELL")) + QLatin1Char(' ') + research::englishGrouped(n);
}

// The half-contract limit matches the rounding in contractsText, so a figure printed as "0" is
// muted and never coloured as a buy or a sell.
QColor contractsColour(double x) {
    if (!std::isfinite(x) || std::fabs(x) < 0.5)
        return kTextMuted;
    return x > 0 ? kLong : kShort;
}

QString plainRounded(double x) { return QString::number(qlonglong(std::round(x))); }

// Changes the painter's font and leaves it changed for whatever is drawn next.
void hedgeSmallFont(QPainter& p, QFont::Weight weight) {
    QFont f = p.font();
    f.setWeight(weight);
    f.setPointSizeF(8);
    p.setFont(f);
}

const char* const kFooterNote = "Model-implied dealer hedging from our gamma book. Not observed flow.";

} // namespace

HedgeTapeWindow::HedgeTapeWindow(QWidget* parent) : PerfPanel(parent), m_pullTimer(new QTimer(this)) {
    setMinimumSize(420, 360);
    // Qt no longer clears the background under this attribute, so paintContent has to fill its
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The grid moves with the market; it is re-read shown or hidden, so the tape a trader
    // opens later was valued on a fresh curve.
    m_pullTimer->setInterval(kPullMs);
    connect(m_pullTimer, &QTimer::timeout, this, &HedgeTapeWindow::pull);
    m_pullTimer->start();
    // Starts on ES with a multiplier of 50. No projection source exists yet, so the curve stays
    // empty until setProjectionSource or applyProjection is called.
    setSymbol(QStringLiteral("ES"));
}

HedgeTapeWindow::~HedgeTapeWindow() = default;

// Rows and running total must be cleared together, since paintTape works out older totals by
// subtracting rows from the current one. A last print of 0 means "none yet", so the next print
// only sets a starting price.
void HedgeTapeWindow::resetTape() {
    m_rows.clear();
    m_lastPrint = 0;
    m_runningTotal = 0;
    m_curve = HedgeCurve{};
}

void HedgeTapeWindow::setSymbol(const QString& text) {
    const QString root = hedgeRoot(text);
    const QString symbol = text.trimmed().toUpper();
    if (symbol == m_symbol && root == m_root)
        return;
    m_symbol = symbol;
    if (root != m_root) {
        m_root = root;
        // Dollars per point of the full-size contract; a micro shares its root's value, so its
        // tape also counts full-size contracts. With no root the value is 0, which makes onPrint
        // refuse prints before it can divide by it.
        m_dollarsPerPoint = root == QLatin1String("ES") ? 50 : root == QLatin1String("NQ") ? 20 : 0;
        // Contracts of another root have another grid and multiplier: the old tape means
        // nothing there. A roll within one root keeps it.
        resetTape();
    }
    // Reads the new root's grid at once; otherwise a tape just reset would stay without a curve
    // for up to one timer interval.
    if (m_projectionSource && !m_root.isEmpty())
        applyProjection(m_projectionSource(m_root));
    markContentDirty();
}

// An empty source is accepted: it stops the pulls and leaves the current curve in place.
void HedgeTapeWindow::setProjectionSource(ProjectionSource source) {
    m_projectionSource = std::move(source);
    if (m_projectionSource && !m_root.isEmpty())
        applyProjection(m_projectionSource(m_root));
}

// Only later prints use the new curve; rows already on the tape keep the contracts they were
// valued at. An unusable projection empties the curve, and moves then count as off grid until a
// good one arrives.
void HedgeTapeWindow::applyProjection(const GexProjection& projection) {
    m_curve = hedgeCurveFrom(projection);
    markContentDirty();
}

void HedgeTapeWindow::pull() {
    if (m_projectionSource && !m_root.isEmpty())
        applyProjection(m_projectionSource(m_root));
}

void HedgeTapeWindow::onTrades(const QList<TradeTick>& trades) {
    if (m_root.isEmpty())
        return;
    // Rows follow arrival: one clock reading for the whole batch.
    const int64_t now = fixedOrWallNowMs();
    // List order matters, because each print is valued as a move from the one before it.
    for (const TradeTick& t : trades)
        if (t.price > 0 && tradeSymbolMatches(m_symbol, t.symbol))
            onPrint(t.price, now);
}

// Puts the print in its minute's row, values the move from the previous print on the current
// curve, and adds the result to both the row and the running total.
void HedgeTapeWindow::onPrint(double price, int64_t timeMs) {
    // Written as negated comparisons so that a NaN price is refused too.
    if (!(price > 0) || !(m_dollarsPerPoint > 0))
        return;
    // Integer division drops the seconds: 125000 ms becomes 120000.
    const int64_t minute = timeMs / 60000 * 60000;
    // Rows are opened by prints, not by the clock, so a minute without a print leaves no row.
    if (m_rows.isEmpty() || m_rows.back().minuteMs != minute) {
        Row row;
        row.minuteMs = minute;
        // A new row opens at the previous print, so the jump between two minutes counts in the
        // later row, matching the contracts booked there. The very first row opens at its own
        // price and shows no move.
        row.openPrice = row.lastPrice = m_lastPrint > 0 ? m_lastPrint : price;
        m_rows.append(row);
        // Dropping the oldest rows does not lower the running total, which still covers everything
        // since the start.
        if (m_rows.size() > kMaxRows)
            m_rows.remove(0, m_rows.size() - kMaxRows);
    }
    // Taken only after the append and the trim, since either may move the list's storage and leave
    // an earlier reference dangling.
    Row& newest = m_rows.back();
    // A repeated price is no move, so it is not counted as off grid even when it lies outside the
    // grid.
    if (m_lastPrint > 0 && price != m_lastPrint) {
        const double units = hedgeUnits(m_curve, m_lastPrint, price);
        // NaN means an end of the move is off the grid or there is no curve. It is counted rather
        // than added, because one NaN would stay in the running total for good.
        if (!std::isfinite(units)) {
            ++newest.offGridPrints;
        } else {
            // With a flat curve of 5,000 units per point on ES, a rise from 5000 to 5002 gives
            // -10,000 units; divided by 50 that is -200, shown as "SELL 200".
            newest.contracts += units / m_dollarsPerPoint;
            m_runningTotal += units / m_dollarsPerPoint;
        }
    }
    newest.lastPrice = price;
    // Advances after an off-grid print as well, so the move back onto the grid is also unvalued:
    // its starting price has no curve value.
    m_lastPrint = price;
    markContentDirty();
}

QString HedgeTapeWindow::rowForTest(int n) const {
    if (n < 0 || n >= m_rows.size())
        return {};
    // Rows are stored oldest first, so n counts back from the end.
    const Row& r = m_rows[m_rows.size() - 1 - n];
    // The time is UTC here, while the painted tape converts it for display. The last field is the
    // current running total whichever row is asked for.
    return QStringLiteral("%1 | %2 | %3 | %4 | %5")
        .arg(QDateTime::fromMSecsSinceEpoch(r.minuteMs, Qt::UTC).toString(QStringLiteral("HH:mm")),
             numtext::number(r.lastPrice, 'f', 2), research::signedPts(r.lastPrice - r.openPrice),
             r.offGridPrints > 0 ? tr_("OFF GRID") : plainRounded(r.contracts), plainRounded(m_runningTotal));
}

void HedgeTapeWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect, kBg);
    const bool usable = m_curve.spotAxis.size() >= 2 && m_curve.spotAxis.size() == m_curve.unitsPerPoint.size();
    const QString status = m_root.isEmpty() ? QStringLiteral("NOT COVERED")
                           : usable         ? QStringLiteral("MODEL")
                                            : QStringLiteral("NO GRID");
    const int h = dense::panelHeader(p, W, tr_("Hedge Tape"), tr_(status), usable ? kWarning : kTextMuted);
    // Past this return the root is ES or NQ and the curve has at least two points, so the painters
    // below can divide by the multiplier and read the grid's ends without checking.
    if (m_root.isEmpty() || !usable) {
        dense::honestEmpty(p, hedgeEdges(10, h + 5, W - 11, H - 31),
                           m_root.isEmpty() ? tr_("The hedge tape covers ES and NQ (and their micros).")
                                            : tr_("Waiting for the gamma book's projection grid"));
        dense::legendFooter(p, rect, tr_(kFooterNote), {});
        return;
    }
    hedgeSmallFont(p, QFont::Normal);
    // Each painter returns the y from which the next part is placed, so the order of these calls
    // fixes the layout.
    const int section = paintModelLines(p, W, h);
    const int b = paintCurveChart(p, W, section);
    // The chart box ends at b + 73 and its labels at b + 85, so the banner at b + 90 clears both.
    const int tapeTop =
        dense::sectionBanner(p, 10, b + 90, W - 20, tr_("THE TAPE \u00b7 ONE ROW A MINUTE, NEWEST FIRST"), 15);
    // Must stay the same formula as in paintTape, or the headers drift off their columns. At W =
    // 420 it gives 84.
    const int c = std::max(60, (W - 84) / 4);
    const int y0 = dense::columnHeaders(
        p, 10, tapeTop + 1, W - 20, {tr_("TIME"), tr_("LAST"), tr_("MOVE"), tr_("DEALERS"), tr_("SINCE START")},
        {64, c, c, c, 0}, -1, false, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight}, 4,
        6, dense::readsRightToLeft(p));
    paintTape(p, W, H, y0);
    dense::legendFooter(
        p, rect,
        tr_("Model-implied, not observed flow \u00b7 %1 contracts to stay delta-flat \u00b7 IV held, OI frozen")
            .arg(m_root),
        {}, true);
}

// Returns the y for the next section: h + 35 after two lines of text, h + 23 after one.
int HedgeTapeWindow::paintModelLines(QPainter& p, int W, int h) {
    // An Arabic desk reads the model's lines from the right edge, as it reads the tape below.
    const Qt::Alignment leading = dense::tableSpan(p, 0, W).align(Qt::AlignLeft | Qt::AlignVCenter);
    const double P = hedgeGammaAt(m_curve, m_lastPrint);
    if (std::isfinite(P) && m_lastPrint > 0) {
        // The sign flips because a long-gamma book sells into a rise: 5,000 units per point on ES
        // gives -100, worded as "sells 100".
        const double r = -P / m_dollarsPerPoint;
        p.setPen(kTextSecondary);
        // The move's "+1" and "−1" are words of the translation: kept sign first on an Arabic desk.
        p.drawText(hedgeEdges(10, h + 5, W - 11, h + 18), leading,
                   numtext::figuresLeftToRight(
                       tr_("%1 at %2: on +1 pt the book %3 %4 %1, on \u22121 pt the reverse")
                           .arg(m_root, numtext::number(m_lastPrint, 'f', 2), r < 0 ? tr_("sells") : tr_("buys"),
                                research::englishGrouped(qint64(std::floor(std::fabs(r) + 0.5))))));
        const bool longGamma = P >= 0;
        p.setPen(longGamma ? kLong : kShort);
        p.drawText(hedgeEdges(10, h + 19, W - 11, h + 32), leading,
                   longGamma ? tr_("Long gamma here: hedging leans against the move")
                             : tr_("Short gamma here: hedging leans with the move"));
        return h + 35;
    }
    p.setPen(kTextMuted);
    p.drawText(hedgeEdges(10, h + 5, W - 11, h + 18), leading,
               m_lastPrint > 0 ? tr_("Price is outside the model grid (%1 to %2)")
                                     .arg(numtext::number(m_curve.spotAxis.front(), 'f', 0),
                                          numtext::number(m_curve.spotAxis.back(), 'f', 0))
                               : tr_("Waiting for the first print"));
    return h + 23;
}

// Returns the bottom of its banner, not of the chart; the caller adds the chart's height.
int HedgeTapeWindow::paintCurveChart(QPainter& p, int W, int y) {
    const int b = dense::sectionBanner(
        p, 10, y, W - 20, numtext::figuresLeftToRight(tr_("CONTRACTS PER +1 PT ACROSS THE GRID")), 15, true);
    const QRect box = hedgeEdges(56, b + 4, W - 17, b + 73);
    p.fillRect(box, kBgCard);
    const QList<double>& s = m_curve.spotAxis;
    QList<double> r;
    r.reserve(s.size());
    // Same sign and divisor as the sentence above the chart, so both give the same figure at the
    // last print.
    for (double u : m_curve.unitsPerPoint)
        r.append(-u / m_dollarsPerPoint);
    // Zero is forced into the range so the dashed zero line falls inside the box: values from -120
    // to -40 are drawn on a scale from -120 to 0.
    double hi = std::max(0.0, *std::max_element(r.begin(), r.end()));
    double lo = std::min(0.0, *std::min_element(r.begin(), r.end()));
    // Only a curve that is practically zero everywhere gets here; widening the range to about -1
    // to 1 avoids dividing by zero in yOf.
    if (hi - lo < 1e-9) {
        lo -= 1;
        hi += 1;
    }
    const double first = s.front(), last = s.back();
    const auto xOf = [&](double spot) { return box.left() + (spot - first) / (last - first) * box.width(); };
    const auto yOf = [&](double v) { return box.bottom() - (v - lo) / (hi - lo) * box.height(); };
    p.save();
    QPen zero(kBorderStrong, 1, Qt::DashLine);
    p.setPen(zero);
    p.drawLine(QPointF(box.left(), yOf(0)), QPointF(box.right(), yOf(0)));
    QPainterPath path;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QPointF pt(xOf(s[i]), yOf(r[i]));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.setPen(QPen(kAccent, 1.6, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // A flip of 0 means none, and it fails this test because every spot on the grid is above 0.
    const bool flipInside = m_curve.flip > first && m_curve.flip < last;
    if (flipInside) {
        p.setPen(QPen(kTextMuted, 1, Qt::DotLine));
        p.drawLine(QPointF(xOf(m_curve.flip), box.top()), QPointF(xOf(m_curve.flip), box.bottom()));
    }
    if (m_lastPrint >= first && m_lastPrint <= last) {
        p.setPen(QPen(kTextPrimary, 1, Qt::SolidLine));
        p.drawLine(QPointF(xOf(m_lastPrint), box.top()), QPointF(xOf(m_lastPrint), box.bottom()));
    }
    p.setPen(kTextDimmed);
    // The chart keeps its spot grid left to right and its scale at the left on every desk: the
    // scale's figures, the words naming its two ends and the grid's marks stand where it puts them.
    const TextPlaceScope onScale(p, TextPlaceKind::Axis);
    // Rounded before the sign is chosen, so 0.4 reads "0" and not "+0".
    const qint64 hiRounded = qint64(std::round(hi));
    p.drawText(hedgeEdges(10, box.top() - 2, 53, box.top() + 9), Qt::AlignRight | Qt::AlignTop,
               (hiRounded > 0 ? QStringLiteral("+") : QString()) + research::englishGrouped(hiRounded));
    p.drawText(hedgeEdges(10, box.bottom() - 11, 53, box.bottom()), Qt::AlignRight | Qt::AlignBottom,
               research::englishGrouped(qint64(std::round(lo))));
    p.drawText(hedgeEdges(box.left() + 4, box.top() + 1, box.left() + 123, box.top() + 12),
               Qt::AlignLeft | Qt::AlignTop, numtext::figuresLeftToRight(tr_("buys on +1 pt")));
    p.drawText(hedgeEdges(box.left() + 4, box.bottom() - 12, box.left() + 123, box.bottom() - 1),
               Qt::AlignLeft | Qt::AlignBottom, numtext::figuresLeftToRight(tr_("sells on +1 pt")));
    p.drawText(hedgeEdges(box.left(), box.bottom() + 1, box.left() + 59, box.bottom() + 12),
               Qt::AlignLeft | Qt::AlignTop, numtext::number(first, 'f', 0));
    p.drawText(hedgeEdges(box.right() - 60, box.bottom() + 1, box.right() - 1, box.bottom() + 12),
               Qt::AlignRight | Qt::AlignTop, numtext::number(last, 'f', 0));
    if (flipInside) {
        const int fx = int(xOf(m_curve.flip));
        // Laid in the desk's direction: a painter on an image has none of its own, and the "γ"
        // leading the Arabic words would lay them left to right with the figure between.
        if (dense::readsRightToLeft(p))
            p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(hedgeEdges(fx - 60, box.bottom() + 1, fx + 59, box.bottom() + 12), Qt::AlignCenter,
                   tr_("\u03b3 flips %1").arg(numtext::number(m_curve.flip, 'f', 1)));
    }
    p.restore();
    return b;
}

void HedgeTapeWindow::paintTape(QPainter& p, int W, int H, int y0) {
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, hedgeEdges(10, y0, W - 11, H - 31), tr_("Waiting for the first print"));
        return;
    }
    const int c = std::max(60, (W - 84) / 4);
    // Inclusive column edges. At W = 420 the columns start at 10, 74, 158, 242 and 326, and the
    // last ends at 409.
    const int lefts[5] = {10, 74, 74 + c, 74 + 2 * c, 74 + 3 * c};
    const int rights[5] = {73, 73 + c, 73 + 2 * c, 73 + 3 * c, W - 11};
    // A right-to-left desk reads each minute from the right: its time there, the running total at
    // the left, under the headers placed the same way.
    const dense::TableSpan side = dense::tableSpan(p, 10, W - 20);
    const Qt::Alignment rightCell = side.align(Qt::AlignRight | Qt::AlignVCenter);
    // Starts at the current total and is walked back row by row: with a total of -300 and a newest
    // row of -200, the row below shows -100.
    double total = m_runningTotal; // the total through the row being painted
    int top = y0;
    // Stops once a row's bottom edge, top + 15, would pass H - 31, which keeps the rows clear of
    // the footer.
    for (qsizetype k = m_rows.size() - 1, ordinal = 0; k >= 0 && top <= H - 46; --k, ++ordinal, top += 16) {
        const Row& row = m_rows[k];
        dense::zebraRow(p, side.box(hedgeEdges(10, top, W - 11, top + 15)), int(ordinal), 0, 0);
        hedgeSmallFont(p, ordinal == 0 ? QFont::Bold : QFont::Normal);
        const auto cell = [&](int column) {
            return side.box(hedgeEdges(lefts[column] + 4, top, rights[column] - 7, top + 15));
        };
        p.setPen(kTextSecondary);
        p.drawText(
            cell(0), side.align(Qt::AlignLeft | Qt::AlignVCenter),
            displayDateTime(QDateTime::fromMSecsSinceEpoch(row.minuteMs, Qt::UTC)).toString(QStringLiteral("HH:mm")));
        p.setPen(kTextPrimary);
        p.drawText(cell(1), rightCell, numtext::number(row.lastPrice, 'f', 2));
        const double move = row.lastPrice - row.openPrice;
        p.setPen(research::signColour(move, kTextMuted));
        p.drawText(cell(2), rightCell, research::signedPts(move));
        // A single off-grid print hides the row's figure, since the sum would cover only part of
        // the minute's move.
        if (row.offGridPrints > 0) {
            p.setPen(kTextDimmed);
            p.drawText(cell(3), rightCell, tr_("off grid"));
        } else {
            p.setPen(contractsColour(row.contracts));
            p.drawText(cell(3), rightCell, contractsText(row.contracts));
        }
        p.setPen(contractsColour(total));
        p.drawText(cell(4), rightCell, contractsText(total));
        // Subtracted for off-grid rows too, because their valued prints are already in the running
        // total.
        total -= row.contracts;
    }
    // If only the newest row was drawn the font is still bold, and the footer is painted next with
    // the same painter.
    hedgeSmallFont(p, QFont::Normal);
}

} // namespace quorvane
