// The exit board (what the exits kept of each trade's best moment), the dealer regime board and
// the levels board with its two scorecard tables, reaction histogram and decay strip.
#include "journal/analytics/JournalAnalyticsView.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Paints the exit, regime and levels boards from figures that recompute has already placed in the
// view's members; the trade store is not read here. A board draws its banner and footer, then fits
// tiles, charts or tables into the height left between them. Figures resting on fewer than five
// trades or decisions are mostly shown as dashes. Each drawing method saves the painter and
// restores it on every way out, early returns included, so fonts and pens do not leak into the
// next one. The scorecard headers also register click areas, which come back as sort state at the
// next paint.
QFont bdFont(const QFont& base, double points) {
    QFont f = base;
    f.setPointSizeF(points);
    return f;
}

// NaN fails both tests and gets the neutral colour, the same as zero.
QColor bdSign(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextPrimary; }

// The rectangle between two inclusive corners.
QRect bdBox(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// Built once and returned by reference, since the tables ask for it for nearly every cell.
const QString& bdDash() {
    static const QString dash = QStringLiteral("—");
    return dash;
}

// Leaves its own pen and no brush on the painter, so callers set the text pen again after it. The
// outline is drawn one pixel smaller because a rectangle stroked with a one-pixel pen comes out
// one pixel wider and taller than its fill.
void bdBar(QPainter& p, const QRect& bar, const QColor& colour) {
    QColor fill = colour;
    fill.setAlpha(130);
    p.fillRect(bar, fill);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
}

} // namespace

// ----------------------------------------------------------------------------- exits

void JournalAnalyticsView::drawExitBoard(QPainter& p, const QRect& r) {
    p.save();
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // The returned y is where the tiles begin, and the charts further down are placed from it too.
    const int y0 =
        dense::sectionBanner(p, left, top, right - left + 1, tr_("EXIT EFFICIENCY · WHAT I LEAVE ON THE TABLE"), 16);
    p.setFont(bdFont(p.font(), 8));
    p.setPen(kTextDimmed);
    p.drawText(bdBox(left, top, right - 4, top + 15), Qt::AlignRight | Qt::AlignVCenter, tr_("live tick capture only"));
    const ExitEfficiency& e = exitEfficiency_;
    const double eff = e.efficiency();
    const QList<QRect> cells = dense::gridLayout(bdBox(left, y0, right, y0 + 49), 1, 5, 2, 3);
    // The tiles are picked by index, so none is drawn unless the layout returned all five cells.
    if (cells.size() == 5) {
        // The tiles differ in when they show a dash: the overall and median efficiency when they
        // are NaN, the money sums when no trade was graded. The graded count itself is shown even
        // at zero.
        const bool none = e.graded < 1;
        dense::statTile(p, cells[0], tr_("EXIT EFFICIENCY"),
                        std::isnan(eff) ? bdDash() : QStringLiteral("%1%").arg(numtext::number(eff * 100, 'f', 0)),
                        std::isnan(eff) ? kTextMuted : kAccent);
        // The part of the summed peaks that was not kept: peaks of 500 with 320 kept show 180.
        dense::statTile(p, cells[1], tr_("LEFT ON TABLE"),
                        none ? bdDash() : dense::fmtCompactDollars(e.peakSum - e.keptSum),
                        none ? kTextMuted : kTextPrimary);
        dense::statTile(p, cells[2], tr_("MEDIAN TRADE"),
                        std::isnan(e.medianEfficiency)
                            ? bdDash()
                            : QStringLiteral("%1%").arg(numtext::number(e.medianEfficiency * 100, 'f', 0)),
                        std::isnan(e.medianEfficiency) ? kTextMuted : kAccent);
        dense::statTile(p, cells[3], tr_("HEAT TAKEN"), none ? bdDash() : dense::fmtCompactDollars(e.heatSum),
                        none ? kTextMuted : kTextPrimary);
        dense::statTile(p, cells[4], tr_("GRADED TRADES"), QString::number(e.graded), none ? kTextMuted : kTextPrimary);
    }
    QString note = tr_("EFFICIENCY = NET KEPT ÷ PEAK FAVORABLE · MFE/MAE marked per tick while the trade was open");
    if (e.noCapture > 0)
        note += QStringLiteral(" · ") + trCountArg("%1 IMPORTED (never tick-marked)", "%1 IMPORTED (never tick-marked)", e.noCapture);
    if (e.noPeak > 0)
        note += QStringLiteral(" · ") + trCountArg("%1 NEVER WENT FAVORABLE", "%1 NEVER WENT FAVORABLE", e.noPeak);
    // Drawn before the charts because its top edge F decides how far down they may reach.
    const int F =
        dense::legendFooter(p, bdBox(left + 2, top, right - 2, bottom), note, {{tr_("GIVEBACK"), kAccent}}, true);
    // The message tells two cases apart: trades passed the filter but none had a usable peak, or
    // there was nothing to grade at all.
    if (e.graded < 1) {
        dense::honestEmpty(p, bdBox(left, y0 + 55, right, F - 7),
                           e.noCapture > 0 || e.noPeak > 0
                               ? tr_("no trade in this filter has a live-captured peak — imported fills "
                                     "carry no excursion")
                               : tr_("trade in this terminal and the excursion capture starts on the "
                                     "first tick"));
        p.restore();
        return;
    }
    const int y1 = y0 + 55;
    // Normally this comes to F - 7, just above the footer, but the charts get at least 60 pixels.
    // With y0 at 20 and F at 300 they run from 75 to 293, which is 219 pixels.
    const int y2 = y0 + 54 + std::max(F - y0 - 61, 60);
    // The histogram takes 42% of the width and the scatter the rest after a gap of four pixels. A
    // board 852 pixels wide gives 356 and 492.
    const int X = int((right - left - 3) * 0.42);
    drawGivebackHistogram(p, bdBox(left, y1, left + X - 1, y2));
    drawExitScatter(p, bdBox(left + X + 4, y1, right, y2));
    p.restore();
}

// Draws six columns whose heights are relative to the fullest bucket, so they show the shape of
// the distribution and not absolute counts. With 33 pixels or less under the banner, only the
// banner is drawn.
void JournalAnalyticsView::drawGivebackHistogram(QPainter& p, const QRect& r) {
    p.save();
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    const int e = dense::sectionBanner(p, left, top, right - left + 1, tr_("GIVEBACK · % OF PEAK"), 15);
    const int d = bottom - e;
    if (d <= 33) {
        p.restore();
        return;
    }
    const auto& buckets = exitEfficiency_.givebackBuckets;
    int scale = *std::max_element(buckets.cbegin(), buckets.cend());
    // A largest count of 0 or 1 gives a scale of 1, so the divisor below is above zero even when
    // every bucket is empty.
    if (scale < 2)
        scale = 1;
    p.setFont(bdFont(p.font(), 8));
    // Six columns with gaps of four pixels. In a chart 356 pixels wide this is (355 - 31) / 6 =
    // 54, and the last column ends 349 pixels from the left edge.
    const int b = (right - left - 31) / 6;
    const int h = d - 27;
    for (int i = 0; i < 6; ++i) {
        const int x = left + 5 + i * (b + 4);
        const QColor c = i < 3 ? kAccentDim : kAccent;
        const int n = buckets[size_t(i)];
        if (n >= 1) {
            // Integer division can round a small count down to nothing, so a bucket that holds a
            // trade gets at least two pixels: 1 of 60 over a height of 100 gives 1 and is raised
            // to 2.
            int k = n * h / scale;
            if (k <= 2)
                k = 2;
            bdBar(p, bdBox(x + 1, bottom - 15 - k, x + b, bottom - 16), c);
            p.setPen(kTextMuted);
            p.drawText(bdBox(x + 1, e + 2 + h - k, x + b, e + 11 + h - k), Qt::AlignCenter, QString::number(n));
        }
        p.setPen(kTextDimmed);
        p.drawText(bdBox(x + 1, bottom - 16, x + b, bottom - 6), Qt::AlignCenter,
                   numtext::leftToRight(ExitEfficiency::bucketLabel(i)));
    }
    p.restore();
}

// Plots each trade's peak to the right and what was kept of it upwards. Both axes end at the
// largest peak, so the dashed line from zero to that corner is where kept equals peak, and a dot
// below it gave something back.
void JournalAnalyticsView::drawExitScatter(QPainter& p, const QRect& r) {
    p.save();
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    const int f = dense::sectionBanner(p, left, top, right - left + 1, tr_("REALIZED vs PEAK · BY TAG"), 15);
    const int ph = bottom - f - 26;
    const int pw = right - left - 39;
    const QList<ExitPoint>& points = exitEfficiency_.points;
    if (ph <= 39 || pw <= 59 || points.isEmpty()) {
        p.restore();
        return;
    }
    // Both start at zero, so the zero line is always within the plot and only a losing trade
    // pushes the floor below it.
    double maxPeak = 0, minKept = 0;
    for (const ExitPoint& pt : points) {
        maxPeak = std::max(maxPeak, pt.peak);
        minKept = std::min(minKept, pt.kept);
    }
    // Without a peak above zero both scales would divide by zero or run backwards.
    if (!(maxPeak > 0)) {
        p.restore();
        return;
    }
    const int x0 = left + 30;
    const auto xOff = [&](double peak) { return int(peak / maxPeak * pw); };
    // Screen y grows downwards, so the scaled value is subtracted from the bottom. With a largest
    // peak of 400, a lowest kept of -100 and a plot height of 200, zero lies 55 pixels above the
    // bottom, 400 lies 215 above it and -100 lies 15 above it.
    const auto yOf = [&](double v) { return bottom - int((v - minKept) / (maxPeak - minKept) * ph) - 15; };
    p.setPen(QPen(kBorder, 1));
    p.drawLine(x0, yOf(0), right - 10, yOf(0));
    p.setPen(QPen(kBorderStrong, 1, Qt::DashLine));
    p.drawLine(x0, yOf(0), x0 + pw, yOf(maxPeak));
    p.setPen(Qt::NoPen);
    for (const ExitPoint& pt : points) {
        // A point without a valid colour is drawn dimmed. The partial transparency keeps
        // overlapping dots visible.
        QColor c = pt.colour.isValid() ? pt.colour : kTextDimmed;
        c.setAlpha(192);
        p.setBrush(c);
        const int cx = x0 + xOff(pt.peak), cy = yOf(pt.kept);
        p.drawEllipse(bdBox(cx - 3, cy - 3, cx + 2, cy + 2));
    }
    p.setFont(bdFont(p.font(), 8));
    p.setPen(kTextDimmed);
    const int half = pw / 2;
    // The axis runs left to right on every desk: its two ends keep their places. Turned by a
    // right-to-left painter, both labels ran into each other at the middle ("0$الذروة$816").
    p.drawText(bdBox(x0, bottom - 13, x0 + half - 1, bottom - 3), Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute,
               tr_("PEAK $0"));
    p.drawText(bdBox(x0 + half, bottom - 13, x0 + 2 * half - 1, bottom - 3),
               Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, dense::fmtCompactDollars(maxPeak));
    p.drawText(bdBox(left + 2, f + 1, right - 38, f + 11), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("NET KEPT ↑   dashed = perfect exit"));
    p.restore();
}

// ----------------------------------------------------------------------------- regime

void JournalAnalyticsView::drawRegimeBoard(QPainter& p, const QRect& r) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), Bm = r.bottom(), W = R - L;
    // Laid out first because its top edge limits how many rows fit.
    const int F = dense::legendFooter(
        p, bdBox(L + 2, T, R - 2, Bm),
        tr_("regime frozen AT ENTRY · never re-derived from today's book · n<%1 = dashes").arg(5), {}, true);
    dense::sectionBanner(p, L, T, W + 1, tr_("EDGE — BY DEALER REGIME"), 15);
    const int H = T + 15;
    // The lower limit of the table: the footer's top, but at least 44 pixels below the board's own
    // top.
    const int Z = std::max(F, T + 44);
    // Counts trades and not rows, because a regime row can be present with no trades. If all are
    // empty, one message replaces a table of dashes.
    int total = 0;
    for (const RegimeEdgeRow& row : std::as_const(edgeByRegime_))
        total += row.row.trades;
    if (total == 0) {
        dense::honestEmpty(p, bdBox(L, H, R, Z - 6), tr_("no closed trades in range"));
        p.restore();
        return;
    }
    static const struct {
        const char* header;
        int width;
    } kColumns[8] = {{"REGIME", 0}, {"TRD", 34}, {"WIN%", 42}, {"NET", 62},
                     {"EXP R", 50}, {"PF", 38},  {"0DTE", 52}, {"WALL DIST", 74}};
    // Below a width of 430 pixels the last two columns, 0DTE and WALL DIST, are left out of the
    // header and the rows alike, since both loop up to count.
    const int count = W + 1 >= 430 ? 8 : 6;
    const QFont headerFont = bdFont(p.font(), 8);
    const QFontMetrics hfm(headerFont);
    const bool english = currentLocale() == QLatin1String("en");
    QList<int> widths;
    int fixed = 0;
    for (int i = 0; i < count; ++i) {
        int w = kColumns[i].width;
        // A translated header can be wider than the fixed width, so outside English each figure
        // column grows to its measured header plus some room.
        if (i > 0 && !english)
            w = std::max(w, hfm.horizontalAdvance(tr_(QString::fromLatin1(kColumns[i].header)) + QStringLiteral(" v")) +
                                6);
        if (i > 0)
            fixed += w;
        widths << w;
    }
    // The name column takes what the figure columns leave, but at least 120 pixels. In English the
    // seven fixed widths add up to 352, so a board 852 pixels wide gives it 851 - 7 - 352 = 492.
    widths[0] = std::max(W - 7 - fixed, 120);
    // A right-to-left desk reads the table from the right, the regime's name at the right edge;
    // turned by the painter alone the names ran into the counts.
    const dense::TableSpan side = dense::tableSpan(p, L, W + 1);
    // Cell positions are worked out left to right throughout. The side object turns the box and
    // the alignment, and both have to go through it or the text would sit at the wrong edge of its
    // cell.
    const auto cellAlign = [&side](int column) {
        return side.align((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    };
    p.setFont(headerFont);
    p.setPen(kTextDimmed);
    int x = L + 4;
    for (int i = 0; i < count; ++i) {
        p.drawText(side.box(bdBox(x, H, x + widths[i] - 1, H + 12)), cellAlign(i),
                   tr_(QString::fromLatin1(kColumns[i].header)));
        x += widths[i];
    }
    const QFont rowFont = bdFont(p.font(), 9);
    const QFontMetrics rfm(rowFont);
    int y = H + 14;
    int drawn = 0;
    for (const RegimeEdgeRow& rr : std::as_const(edgeByRegime_)) {
        // Stops at the first row that would come closer than five pixels to the limit, so the rows
        // do not run into the footer.
        if (y + 17 > Z - 5)
            break;
        const EdgeRow& row = rr.row;
        dense::zebraRow(p, bdBox(L, y, R, y + 16), drawn++, 0, 0);
        p.setFont(rowFont);
        const bool noTrades = row.trades == 0;
        const bool thin = row.trades >= 1 && row.trades <= 4;
        x = L + 4;
        for (int i = 0; i < count; ++i) {
            const QRect cell = side.box(bdBox(x, y, x + widths[i] - 5, y + 16));
            x += widths[i];
            // Each cell starts as a dash, and a case replaces it only when it has a figure. A NaN
            // win rate or an empty profit factor text therefore needs no branch of its own.
            QString text = bdDash();
            QColor colour = kTextDimmed;
            // A regime without trades shows only its count. With one to four trades it also shows
            // the net, which is a plain sum, while rates and averages wait for five: two wins out
            // of three would otherwise read as 67%.
            const bool dashed = i > 0 && (noTrades ? i != 1 : thin && i != 1 && i != 3);
            switch (i) {
            case 0:
                text = rfm.elidedText(tr_(row.label), Qt::ElideRight, cell.width());
                colour = rr.regime == 2 ? kTextDimmed : kTextSecondary;
                break;
            case 1:
                text = QString::number(row.trades);
                colour = noTrades ? kTextDimmed : kTextMuted;
                break;
            case 2:
                // winRate is already a percentage, unlike the exit efficiency, which is a fraction
                // multiplied by 100 when painted. Exactly 50 takes the winning colour.
                if (!std::isnan(row.winRate)) {
                    text = QStringLiteral("%1%").arg(numtext::number(row.winRate, 'f', 0));
                    colour = row.winRate >= 50 ? kLong : kShort;
                }
                break;
            case 3:
                text = fmtSignedCompact(row.netMoney);
                colour = bdSign(row.netMoney.sign());
                break;
            case 4:
                text = fmtR(row.avgR);
                colour = std::isnan(row.avgR) ? kTextDimmed : bdSign(row.avgR);
                break;
            case 5:
                if (const ProfitFactorText pf = fmtProfitFactor(row.profitFactors); !pf.text.isEmpty()) {
                    text = pf.text;
                    colour = pf.leaning > 0 ? kLong : pf.leaning < 0 ? kShort : kTextMuted;
                }
                break;
            case 6:
                // The average is shown only if at least one reading stands behind it. A count of
                // zero leaves the dash, where a printed 0% would look like a measurement.
                if (rr.zeroDteCount > 0) {
                    text = QStringLiteral("%1%").arg(numtext::number(rr.avgZeroDte, 'f', 0));
                    colour = kTextSecondary;
                }
                break;
            case 7:
                if (rr.wallDistCount > 0) {
                    text = numtext::number(rr.medianWallDist, 'f', 1);
                    colour = kTextSecondary;
                }
                break;
            default:
                break;
            }
            // Comes after the switch so that the small-sample rule overrides whatever the case has
            // written.
            if (dashed) {
                text = bdDash();
                colour = kTextDimmed;
            }
            p.setPen(colour);
            p.drawText(cell, cellAlign(i), text);
        }
        y += 17;
    }
    // Lists how many 0DTE and wall readings each regime with trades has, because those two columns
    // can rest on fewer readings than the TRD column suggests. It is drawn only if a line still
    // fits under the last row.
    QStringList parts;
    for (const RegimeEdgeRow& rr : std::as_const(edgeByRegime_))
        if (rr.row.trades >= 1)
            parts << tr_("%1: %2 0DTE · %3 wall").arg(tr_(rr.row.label)).arg(rr.zeroDteCount).arg(rr.wallDistCount);
    if (!parts.isEmpty() && y + 13 <= Z - 5) {
        p.setFont(bdFont(p.font(), 8));
        p.setPen(kTextDimmed);
        p.drawText(bdBox(L + 4, y, R - 4, y + 12), Qt::AlignLeft | Qt::AlignVCenter,
                   tr_("readings — %1").arg(parts.join(QStringLiteral("   "))));
    }
    p.restore();
}

// ----------------------------------------------------------------------------- levels

void JournalAnalyticsView::sortLevelScorecards(QList<LevelScorecard>* rows, int column, bool descending, bool byKind) {
    // A missing list is ignored. Otherwise the cards are sorted in place, and a column outside 0
    // to 5 orders them by touches, most first.
    if (!rows)
        return;
    const auto value = [column](const LevelScorecard& c) -> double {
        switch (column) {
        case 1:
            return c.levelCount;
        case 2:
            return c.totalTouches;
        case 3:
            // An unknown rate counts as a hugely negative number, so it compares like any other
            // value and comes last in a descending sort.
            return std::isnan(c.respectRate) ? -1e18 : c.respectRate;
        case 4:
            return std::isnan(c.breakRate) ? -1e18 : c.breakRate;
        case 5:
            return c.avgReactionTicks;
        default:
            return 0;
        }
    };
    std::stable_sort(rows->begin(), rows->end(), [&](const LevelScorecard& a, const LevelScorecard& b) {
        if (column == 0) {
            const QString x = byKind ? QString::number(a.kind) : a.symbol;
            const QString y = byKind ? QString::number(b.kind) : b.symbol;
            return descending ? x > y : x < y;
        }
        if (column >= 1 && column <= 5) {
            const double x = value(a), y = value(b);
            // Ties go to the card with more touches, whichever way the column is sorted: two cards
            // at 60% with 12 and 8 touches keep the one with 12 first. Two NaN values are tested
            // for separately because NaN does not equal itself.
            if (x == y || (std::isnan(x) && std::isnan(y)))
                return a.totalTouches > b.totalTouches;
            if (std::isnan(x) || std::isnan(y))
                return !std::isnan(x); // an unknown reaction is never first
            return descending ? x > y : x < y;
        }
        return a.totalTouches > b.totalTouches;
    });
}

// Draws one scorecard table, sorted by the given column, and adds a click area for each header.
// Returns the y below the last thing drawn, or the bottom of the given rectangle when there are no
// cards.
int JournalAnalyticsView::drawScorecardTable(QPainter& p, const QRect& r, const QString& title,
                                             const QList<LevelScorecard>& rows, bool byKind, int sortColumn,
                                             bool descending, int hitKind) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), Bm = r.bottom();
    dense::sectionBanner(p, L, T, R - L + 1, title, 15);
    const int H = T + 15;
    if (rows.isEmpty()) {
        dense::honestEmpty(p, bdBox(L, H, R, H + std::max(Bm - H, 20) - 1), tr_("no levels scored yet"));
        p.restore();
        return Bm;
    }
    // Sorting works on a copy, so the member list passed in keeps its order.
    QList<LevelScorecard> sorted = rows;
    sortLevelScorecards(&sorted, sortColumn, descending, byKind);
    static const struct {
        const char* header;
        int width;
    } kColumns[6] = {{"TYPE", 0}, {"LVLS", 40}, {"TCH", 40}, {"RSP%", 48}, {"BRK%", 48}, {"REACT", 52}};
    const QFont headerFont = bdFont(p.font(), 7);
    const QFontMetrics hfm(headerFont);
    const bool english = currentLocale() == QLatin1String("en");
    QList<int> widths;
    QStringList headers;
    int fixed = 0;
    for (int i = 0; i < 6; ++i) {
        const QString header =
            tr_(i == 0 && !byKind ? QStringLiteral("SYMBOL") : QString::fromLatin1(kColumns[i].header));
        headers << header;
        int w = kColumns[i].width;
        // Every figure column leaves room for the sort mark, not just the sorted one, so the
        // widths stay put when another column is clicked.
        if (i > 0 && !english)
            w = std::max(w, hfm.horizontalAdvance(header + QStringLiteral(" v")) + 6);
        if (i > 0)
            fixed += w;
        widths << w;
    }
    // The name column takes the remainder. The English fixed widths add up to 228, so a table 424
    // pixels wide leaves it 423 - 7 - 228 = 188; it does not go under 54.
    widths[0] = std::max(R - L - 7 - fixed, 54);
    // Read from the right on a right-to-left desk, as the edge tables are; clicks follow.
    const dense::TableSpan side = dense::tableSpan(p, L, R - L + 1);
    const auto cellAlign = [&side](int column) {
        return side.align((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    };
    p.setFont(headerFont);
    int x = L + 4;
    for (int i = 0; i < 6; ++i) {
        const bool isSort = i == sortColumn;
        p.setPen(isSort ? kAccent : kTextDimmed);
        const QRect cell = side.box(bdBox(x, H, x + widths[i] - 1, H + 12));
        p.drawText(cell, cellAlign(i),
                   isSort ? headers[i] + (descending ? QStringLiteral(" v") : QStringLiteral(" ^")) : headers[i]);
        // Registers the box the header was painted in. hitKind tells mousePressEvent which table's
        // sort to change, and the value is the column number.
        hits_.append({cell, hitKind, i});
        x += widths[i];
    }
    const QFont rowFont = bdFont(p.font(), 8);
    const QFontMetrics rfm(rowFont);
    // Whole rows of 15 pixels only: 100 pixels under the banner give 84 / 15 = 5 rows. A table too
    // low for any row gets zero and not a negative number.
    const int capacity = std::max((Bm - H - 16) / 15, 0);
    int y = H + 14;
    int shown = 0;
    for (const LevelScorecard& c : std::as_const(sorted)) {
        if (shown >= capacity)
            break;
        dense::zebraRow(p, bdBox(L, y, R, y + 14), shown, 0, 0);
        p.setFont(rowFont);
        // Counts decided touches, not all of them. Three held and one broken make four, so the
        // rates and the reaction stay dashes even though 75% could be computed; levels and touches
        // are still shown.
        const bool thin = c.respectedCount + c.brokenCount < 5;
        x = L + 4;
        for (int i = 0; i < 6; ++i) {
            const QRect cell = side.box(bdBox(x, y, x + widths[i] - 5, y + 14));
            x += widths[i];
            QString text = bdDash();
            QColor colour = kTextDimmed;
            switch (i) {
            case 0:
                text = byKind ? levelKindName(c.kind) : rfm.elidedText(c.symbol, Qt::ElideRight, widths[0] - 4);
                colour = kTextSecondary;
                break;
            case 1:
                text = QString::number(c.levelCount);
                colour = kTextMuted;
                break;
            case 2:
                text = QString::number(c.totalTouches);
                colour = kTextMuted;
                break;
            case 3:
                if (!thin && !std::isnan(c.respectRate)) {
                    text = QStringLiteral("%1%").arg(numtext::number(c.respectRate, 'f', 0));
                    colour = kAccent;
                }
                break;
            case 4:
                if (!thin && !std::isnan(c.breakRate))
                    text = QStringLiteral("%1%").arg(numtext::number(c.breakRate, 'f', 0));
                break;
            case 5:
                // NaN also fails this test, so an unknown average shows a dash just as a zero one
                // does.
                if (!thin && c.avgReactionTicks > 0) {
                    text = QStringLiteral("%1t").arg(numtext::number(c.avgReactionTicks, 'f', 1));
                    colour = kTextPrimary;
                }
                break;
            default:
                break;
            }
            p.setPen(colour);
            p.drawText(cell, cellAlign(i), text);
        }
        y += 15;
        ++shown;
    }
    // Tells the reader that rows were cut off: twelve cards in a table with room for five end with
    // +7 MORE.
    if (shown < sorted.size()) {
        p.setFont(bdFont(p.font(), 7));
        p.setPen(kTextDimmed);
        p.drawText(side.box(bdBox(L + 4, y, R - 4, y + 11)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   trCountArg("+%1 MORE", "+%1 MORE", sorted.size() - shown));
        y += 12;
    }
    p.restore();
    return y;
}

// Draws the measured reactions as six columns relative to the fullest bucket. Reactions of size
// zero are not among these bars; the levels board reports them in its footer.
void JournalAnalyticsView::drawReactionHistogram(QPainter& p, const QRect& r) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), Bm = r.bottom();
    dense::sectionBanner(p, L, T, R - L + 1, tr_("REACTION SIZE · TICKS"), 15);
    const int H = T + 15;
    const QRect plot = bdBox(L + 6, H + 2, R - 6, Bm - 5);
    const auto& counts = reactionDistribution_.buckets;
    int sum = 0, M = 0;
    for (const int n : counts) {
        sum += n;
        M = std::max(M, n);
    }
    // Past this point at least one bucket holds a reaction, so M is at least 1 and can be used as
    // the divisor below.
    if (sum < 1 || Bm - H < 34) {
        dense::honestEmpty(p, plot, tr_("no measured reactions yet"));
        p.restore();
        return;
    }
    p.setFont(bdFont(p.font(), 7));
    const int g = (R - L - 31) / 6;
    const int C = Bm - H - 27;
    // Matched to the buckets by position, so these texts have to change together with the bucket
    // limits used for the counting.
    static const char* const kLabels[6] = {"0-1", "1-2", "2-4", "4-8", "8-16", "16+"};
    for (int i = 0; i < 6; ++i) {
        const int x = plot.left() + i * (g + 4);
        const QColor colour = i < 3 ? kAccentDim : kAccent;
        const int n = counts[size_t(i)];
        if (n >= 1) {
            // With a fullest bucket of 8 and a height of 60, a count of 2 gives 15 pixels. Counts
            // that would round down to less get two pixels so they stay visible.
            const int h = std::max(n * C / M, 2);
            // The bar grows up from a fixed base line, and its count sits in the ten pixels
            // directly above it.
            bdBar(p, bdBox(x, plot.top() + C - h + 10, x + g - 1, plot.top() + C + 9), colour);
            p.setPen(kTextMuted);
            p.drawText(bdBox(x, plot.top() + C - h, x + g - 1, plot.top() + C - h + 9), Qt::AlignCenter,
                       QString::number(n));
        }
        p.setPen(kTextDimmed);
        p.drawText(bdBox(x, plot.bottom() - 11, x + g - 1, plot.bottom() - 1), Qt::AlignCenter,
                   QString::fromLatin1(kLabels[i]));
    }
    p.restore();
}

// Draws one column per age bucket on a fixed scale where 100% fills the height. The columns can
// thus be compared with each other as rates, unlike the two histograms, which stretch to their own
// maximum.
void JournalAnalyticsView::drawDecayStrip(QPainter& p, const QRect& r) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), Bm = r.bottom();
    dense::sectionBanner(p, L, T, R - L + 1, tr_("DECAY · DO LEVELS AGE?"), 15);
    const int H = T + 15;
    const QRect plot = bdBox(L + 6, H + 2, R - 6, Bm - 5);
    if (decayBuckets_.isEmpty() || !(Bm - H - 6 > 27)) {
        dense::honestEmpty(p, plot, tr_("no aged touches yet"));
        p.restore();
        return;
    }
    p.setFont(bdFont(p.font(), 7));
    const int N = int(decayBuckets_.size());
    // The list is not empty here, so N is at least 1. Four buckets in a strip 424 pixels wide get
    // (423 - 24 - 5) / 4 = 98 pixels each, with gaps of six.
    const int g = (R - L - 6 * N - 5) / N;
    const int A = Bm - H - 28;
    for (int i = 0; i < N; ++i) {
        const DecayBucket& b = decayBuckets_[i];
        const int x = plot.left() + i * (g + 6);
        // Needs five decided touches and a known rate. Otherwise the column shows a dash with the
        // touch count, which is a different number from the decisions tested here.
        if (b.respectedCount + b.brokenCount > 4 && !std::isnan(b.respectRate)) {
            const int h = std::max(int(b.respectRate / 100 * A), 2);
            bdBar(p, bdBox(x, plot.top() + A - h + 11, x + g - 1, plot.top() + A + 10), kAccent);
            p.setPen(kAccent);
            p.drawText(bdBox(x, plot.top() + A - h, x + g - 1, plot.top() + A - h + 10), Qt::AlignCenter,
                       QStringLiteral("%1%").arg(numtext::number(b.respectRate, 'f', 0)));
        } else {
            p.setPen(kTextDimmed);
            p.drawText(bdBox(x, plot.top(), x + g - 1, plot.top() + 10), Qt::AlignCenter, bdDash());
            p.drawText(bdBox(x, plot.top() + 11, x + g - 1, plot.top() + 21), Qt::AlignCenter,
                       QStringLiteral("n=%1").arg(b.touchCount));
        }
        p.setPen(kTextDimmed);
        p.drawText(bdBox(x, plot.bottom() - 11, x + g - 1, plot.bottom() - 1), Qt::AlignCenter, b.label);
    }
    p.restore();
}

void JournalAnalyticsView::drawLevelsBoard(QPainter& p, const QRect& r) {
    p.save();
    const int L = r.left(), T = r.top(), R = r.right(), Bm = r.bottom();
    // These totals come from the by-symbol cards alone; the by-type cards do not feed them.
    int levelTotal = 0, touchTotal = 0, held = 0, decided = 0;
    qint64 since = 0;
    for (const LevelScorecard& c : std::as_const(scorecardsBySymbol_)) {
        levelTotal += c.levelCount;
        touchTotal += c.totalTouches;
        held += c.respectedCount;
        decided += c.respectedCount + c.brokenCount;
        // Looks for the earliest start. Zero means no start is known and must not win the
        // comparison: 0, 900 and 400 give 400.
        if (c.scoredSinceMs > 0 && (since == 0 || c.scoredSinceMs < since))
            since = c.scoredSinceMs;
    }
    dense::sectionBanner(p, L, T, R - L + 1, tr_("LEVELS · ANALYSIS SCORECARD"), 16);
    const int B = T + 16;
    p.setFont(bdFont(p.font(), 7));
    p.setPen(kTextDimmed);
    p.drawText(
        bdBox(L, T, R - 4, T + 15), Qt::AlignRight | Qt::AlignVCenter,
        since > 0
            ? tr_("scored since %1").arg(uiDateTime(QDateTime::fromMSecsSinceEpoch(since), QStringLiteral("MMM d")))
            : tr_("scored since each level was drawn"));
    if (!levelsAvailable_ || (levelTotal == 0 && scorecardsByKind_.isEmpty())) {
        dense::honestEmpty(p, bdBox(L, B, R, Bm - 1),
                           tr_("draw + score some levels first — this board grades them honestly"));
        p.restore();
        return;
    }
    const QList<QRect> cells = dense::gridLayout(bdBox(L, B, R, B + 49), 1, 5, 2, 3);
    if (cells.size() == 5) {
        const ArchetypePick& best = bestArchetype_;
        // A negative kind means no type was picked, and a pick with fewer than five decisions is
        // held back in the same way.
        if (best.kind < 0 || best.decided < 5)
            dense::statTile(p, cells[0], tr_("BEST LEVEL TYPE"), bdDash(), kTextMuted);
        else
            dense::statTile(
                p, cells[0], tr_("BEST LEVEL TYPE"),
                QStringLiteral("%1 %2").arg(levelKindName(best.kind),
                                            std::isnan(best.respectRate)
                                                ? bdDash()
                                                : QStringLiteral("%1%").arg(numtext::number(best.respectRate, 'f', 0))),
                kAccent);
        // Pooled over all decisions, not averaged over the symbols: 9 of 10 on one and 1 of 5 on
        // another give 10 / 15, or 67%, where the mean of the two rates would be 55%. Multiplying
        // by 100.0 also keeps the division from being done in integers.
        if (decided > 0)
            dense::statTile(p, cells[1], tr_("RESPECT RATE"),
                            QStringLiteral("%1%").arg(numtext::number(held * 100.0 / decided, 'f', 0)), kAccent);
        else
            dense::statTile(p, cells[1], tr_("RESPECT RATE"), bdDash(), kTextMuted);
        dense::statTile(p, cells[2], tr_("TOTAL LEVELS"), QString::number(levelTotal), kTextPrimary);
        dense::statTile(p, cells[3], tr_("TOTAL TOUCHES"), QString::number(touchTotal), kTextPrimary);
        const int n = loopExpectancy_.trades;
        QString value = bdDash();
        QColor colour = kTextMuted;
        // From one to four trades only the count is shown, so the reader sees that data exists but
        // is too thin for an average; without trades the plain dash stays.
        if (n >= 1 && n <= 4) {
            value = QStringLiteral("— · n=%1").arg(n);
        } else if (n >= 5) {
            // The sign is written before the dollar sign and the amount without it: a net of -240
            // over 6 trades reads -$40 · n=6.
            const double a = loopExpectancy_.netSum / n;
            value = QStringLiteral("%1$%2 · n=%3")
                        .arg(a > 0   ? QStringLiteral("+")
                             : a < 0 ? QStringLiteral("-")
                                     : QString())
                        .arg(numtext::number(std::abs(a), 'f', 0))
                        .arg(n);
            colour = bdSign(a);
        }
        dense::statTile(p, cells[4], tr_("EXPECTANCY AT LEVELS"), value, colour);
    }
    QString note = tr_("RESPECT = held ÷ decided · <%1 decisions = dashes · an audit, not a signal").arg(5);
    if (reactionDistribution_.zeroReaction >= 1)
        note += QStringLiteral(" · ") + trCountArg("%1 NO-REACTION", "%1 NO-REACTION", reactionDistribution_.zeroReaction);
    const int F = dense::legendFooter(p, bdBox(L + 2, T, R - 2, Bm), note,
                                      {{tr_("RESPECT"), kAccent}, {tr_("BREAK"), kTextDimmed}}, true);
    const int top0 = B + 55;
    // Two equal halves with a gap of four pixels: a board 852 pixels wide gives 424 to each side.
    const int half = (R - L - 3) / 2;
    const int P = F - 6;
    // The tables get 55% of the height between the tiles and the footer, but at least 70 pixels.
    // With B at 20 and F at 481 the space is 400 pixels, so they take 220 and run from 75 to 294.
    const int Ht = std::max((P - top0) * 55 / 100, 70);
    drawScorecardTable(p, bdBox(L, top0, L + half - 1, B + Ht + 54), tr_("BY LEVEL TYPE"), scorecardsByKind_,
                       true, levelKindSort_.column, levelKindSort_.descending, LevelKindSort);
    drawScorecardTable(p, bdBox(L + half + 4, top0, R, B + Ht + 54), tr_("BY SYMBOL"), scorecardsBySymbol_,
                       false, levelSymbolSort_.column, levelSymbolSort_.descending, LevelSymbolSort);
    const int top1 = B + Ht + 60;
    // The lower charts take what is left, but at least 40 pixels. In the same example they start
    // at 300 and end at 474, just above the footer.
    const int Hb = std::max(P - top1, 40);
    drawReactionHistogram(p, bdBox(L, top1, L + half - 1, top1 + Hb - 1));
    drawDecayStrip(p, bdBox(L + half + 4, top1, R, top1 + Hb - 1));
    p.restore();
}

} // namespace quorvane
