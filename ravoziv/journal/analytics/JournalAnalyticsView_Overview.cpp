// The overview board (equity curves with series chips, the month's P&L calendar, the edge
// tables by tag and by symbol, the R distribution) and the playbook board's setup table.
#include "journal/analytics/JournalAnalyticsView.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "journal/JournalTagNames.h"
#include "journal/JournalTagPalette.h"
#include "journal/TradeStore.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/TagChipDelegate.h"
#include "render/dense.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Works on a copy, so the painter's own font changes only when the result is handed to setFont.
QFont ovFont(const QFont& base, double points, int weight = QFont::Normal) {
    QFont f = base;
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Zero and NaN both fail the two comparisons and come out in the neutral text colour.
QColor ovSignColour(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextPrimary; }

// An index outside the palette falls back to entry 3, the one the ALL chip also uses, so a tag
// with a bad colour index still draws.
QColor ovTagColour(int colorIndex) {
    return QColor::fromRgb(kJournalTagPalette[colorIndex >= 0 && colorIndex < kJournalTagPaletteSize ? colorIndex : 3]);
}

// The key, not the position, says which figure a column shows: drawEdgeTable switches on it,
// compares it with the sorted column and stores it in the header's hit. Both tables share keys 0
// to 5 and differ after that.
struct EdgeColumn {
    int key;
    const char* header;
    int width; // 0: the rest
};

// Order matters: a narrow board draws only the first six entries, so the columns that may be
// dropped have to stand last.
constexpr EdgeColumn kTagSymbolColumns[8] = {{0, "TAG", 0},    {1, "TRD", 30}, {2, "WIN%", 36}, {3, "NET", 56},
                                             {4, "AVG R", 44}, {5, "PF", 32},  {6, "MAX+", 50}, {7, "MAX-", 50}};
constexpr EdgeColumn kSetupColumns[8] = {{0, "SETUP", 0},  {1, "TRD", 34}, {2, "WIN%", 40}, {3, "NET", 60},
                                         {4, "EXP R", 48}, {5, "PF", 36},  {8, "ΣR", 48},   {9, "MAX DD", 58}};

// A drawdown written as the loss it was, each currency apart ("-$120 -€50"); empty when the
// book never fell from a peak.
QString drawdownText(const MoneyByCurrency& fall) {
    MoneyByCurrency loss;
    loss.add(-fall.dollars, QString());
    for (auto it = fall.foreign.cbegin(); it != fall.foreign.cend(); ++it)
        loss.add(-it.value(), it.key());
    // Callers test the text for empty and put a dash in its place.
    return loss.leaning() == -1 ? fmtSignedCompact(loss) : QString();
}

} // namespace

// Draws from top to bottom: banner with its note, the row of chips, then the chart. The chips come
// before both empty-chart returns, so they can still be clicked when no series is selected.
void JournalAnalyticsView::drawEquityBoard(QPainter& p, const QRect& r) {
    // Every return below has to restore the painter, or this board's font and pen would leak into
    // whatever is painted next.
    p.save();
    const int X = r.left(), Y = r.top(), Wd = r.width(), Ht = r.height();
    dense::sectionBanner(p, X, Y, Wd, tr_("EQUITY CURVES — CUMULATIVE NET P&L"), 15);
    const int B = Y + 15;
    const QList<double>& overall = equityCurves_.equity;
    if (!overall.isEmpty()) {
        p.setFont(ovFont(p.font(), 8));
        QString note;
        QColor colour = kTextDimmed;
        if (mistakesCost_.count < 1) {
            note = tr_("no trades tagged Mistake");
        } else {
            const MoneyByCurrency& cost = mistakesCost_.costMoney;
            note = trCount("MISTAKES %1 · %2 TRD", "MISTAKES %1 · %2 TRD", mistakesCost_.count)
                       .arg(fmtSignedCompact(cost))
                       .arg(mistakesCost_.count);
            colour = ovSignColour(cost.sign());
        }
        // Money the curves leave out is put in front of the mistakes note, while the colour stays
        // the one chosen for the mistakes.
        if (equityCurves_.apart.foreignHeld())
            note = tr_("%1 NOT IN CURVES").arg(fmtSignedCompact(equityCurves_.apart)) + QStringLiteral("  ·  ") + note;
        p.setPen(colour);
        p.drawText(QRect(X, Y, Wd - 4, 15), Qt::AlignRight | Qt::AlignVCenter, note);
    }
    // The curve without mistakes counts only when it has a point for every point of the overall
    // curve, because the thinning further down picks the same indices from both.
    const bool exMistakes = mistakesCost_.exMistakesCurve.size() == overall.size() && mistakesCost_.count > 0;
    // The widget's font, not the 8 point one set on the painter for the note. Painting and
    // measuring a chip both use it, so the fit test below agrees with what is drawn.
    const QFont chipFont = font();
    int x = X + 4;
    // Paints a chip, records the same rectangle as its click target and moves x past it with a gap
    // of 4, so the order of calls is the order on screen.
    const auto chip = [&](const JournalTag& tag, bool selected, int value) {
        const int w = TagChipDelegate::paintChip(&p, x, B + 3, 16, tag, selected, chipFont);
        hits_.append({QRect(x, B + 3, w, 16), SeriesChip, value});
        x += w + 4;
    };
    JournalTag all;
    all.id = 0;
    all.name = tr_("ALL");
    all.colorIndex = 3;
    // The values -1 and -2 mark the two fixed series in the hit list; the other chips carry their
    // tag's id there.
    chip(all, showAllCurve_, -1);
    if (exMistakes) {
        JournalTag ex;
        ex.name = tr_("EX-MISTAKES");
        ex.colorIndex = 0;
        chip(ex, showExMistakesCurve_, -2);
    }
    for (const int id : std::as_const(equityTagCandidates_)) {
        const JournalTag* tag = store().tagById(id);
        // A candidate id the store no longer knows gets neither a chip nor, in the series loop
        // below, a curve.
        if (!tag)
            continue;
        // Stops at the first chip that would cross the right edge, even if a later one is
        // narrower. The series loop has no such test, so a selected tag without a visible chip
        // still has its curve drawn.
        if (x + TagChipDelegate::chipWidth(*tag, chipFont) > X + Wd - 5)
            break;
        chip(*tag, equitySelection_.contains(id), id);
    }
    // The chart starts 38 below the top of the board (15 of banner, 23 of chips) and its height
    // leaves 3 free at the bottom.
    const QRect chart(X + 2, B + 23, Wd - 4, Ht - 41);
    if (overall.isEmpty()) {
        dense::honestEmpty(p, chart, tr_("no closed trades in range"));
        p.restore();
        return;
    }
    struct Series {
        QList<double> values;
        QColor colour;
        QString name;
    };
    // Puts the starting zero in front, so a curve of 50, 20 is drawn as 0, 50, 20 and the first
    // trade shows as a move. Each series is therefore one point longer than its stored curve.
    const auto withZero = [](const QList<double>& curve) {
        QList<double> v;
        v.reserve(curve.size() + 1);
        v << 0.0;
        v += curve;
        return v;
    };
    // The first series appended becomes the chart's main line and decides which points survive the
    // thinning; that is ALL when shown, then the curve without mistakes, then the tags in
    // candidate order.
    QList<Series> series;
    if (showAllCurve_)
        series.append({withZero(overall), kTextSecondary, tr_("ALL")});
    if (showExMistakesCurve_ && exMistakes)
        series.append({withZero(mistakesCost_.exMistakesCurve), ovTagColour(0), tr_("EX-MISTAKES")});
    for (const int id : std::as_const(equityTagCandidates_)) {
        if (!equitySelection_.contains(id))
            continue;
        const JournalTag* tag = store().tagById(id);
        const auto curve = equityCurves_.byTag.constFind(id);
        if (!tag || curve == equityCurves_.byTag.cend())
            continue;
        series.append({withZero(*curve), ovTagColour(tag->colorIndex), shownTagName(tag->name)});
    }
    if (series.isEmpty()) {
        dense::honestEmpty(p, chart, tr_("select a series chip above"));
        p.restore();
        return;
    }
    // A curve longer than the chart is wide is drawn from the extremes of each pixel's share of
    // it (the same points of every series and label), so a large book paints in one pass.
    QStringList labels = equityLabels_;
    // The first series speaks for the length of all of them: the kept indices are applied to every
    // list, so a shorter one would be read past its end.
    const qsizetype points = series.first().values.size();
    // Two points for each pixel of width, a low and a high. The floor of 2 keeps room / 2 at 1 or
    // more, so the division below cannot be by zero.
    const qsizetype room = std::max<qsizetype>(2 * chart.width(), 2);
    if (points > room) {
        const QList<double>& main = series.first().values;
        // Rounds up, so the buckets never outnumber the pixels. With a chart 300 wide and 1000
        // points, room is 600 and the bucket (1000 + 299) / 300 = 4, giving 250 buckets and at
        // most 500 kept points before the last one is added.
        const qsizetype bucket = (points + room / 2 - 1) / (room / 2);
        QList<qsizetype> keep;
        keep.reserve(room + 2);
        for (qsizetype start = 0; start < points; start += bucket) {
            const qsizetype end = std::min(points, start + bucket);
            qsizetype lo = start, hi = start;
            for (qsizetype i = start + 1; i < end; ++i) {
                if (main[i] < main[lo])
                    lo = i;
                if (main[i] > main[hi])
                    hi = i;
            }
            // The two extremes go in by index, not by value, so the line still runs forward in
            // time. In a flat bucket the strict comparisons leave lo and hi equal and one point is
            // enough.
            keep << std::min(lo, hi);
            if (lo != hi)
                keep << std::max(lo, hi);
        }
        // The last point may be no extreme of its bucket; without this the curve would not end on
        // the final total.
        if (keep.last() != points - 1)
            keep << points - 1;
        // Serves both the number lists and the labels; decay strips the const reference so that
        // out is a fresh list of the same type.
        const auto pick = [&keep](const auto& list) {
            std::decay_t<decltype(list)> out;
            out.reserve(keep.size());
            for (const qsizetype i : keep)
                out << list[i];
            return out;
        };
        for (Series& s : series)
            s.values = pick(s.values);
        // Labels are thinned only when there is one for each point, the leading zero included;
        // otherwise the indices would not fit them.
        if (labels.size() == points)
            labels = pick(labels);
    }
    dense::ProChartOpts opts;
    opts.color = series.first().colour;
    opts.name = series.first().name;
    opts.format = [](double v) { return dense::fmtCompactDollars(v); };
    opts.baseline = 0;
    opts.showMa = false;
    opts.showBand = false;
    opts.changePanels = false;
    opts.labels = labels;
    // Starts at 1 because the first series is passed to proChart as the main values.
    for (qsizetype i = 1; i < series.size(); ++i)
        opts.series.append({series[i].values, series[i].colour, series[i].name});
    dense::proChart(p, QRectF(chart), series.first().values, opts);
    p.restore();
}

// Sums the month first, for the header and for the strongest tint, then lays out a grid of Monday
// to Friday with a week column beside it. Weekend trades have no cell of their own and show only
// in the week and month sums.
void JournalAnalyticsView::drawCalendarBoard(QPainter& p, const QRect& r) {
    p.save();
    const int X = r.left(), Y = r.top(), Wd = r.width(), Yb = r.bottom();
    dense::sectionBanner(p, X, Y, Wd, tr_("P&L CALENDAR"), 15);
    const int B = Y + 15;
    p.setFont(ovFont(p.font(), 8, QFont::Bold));
    p.setPen(kTextMuted);
    // A right-to-left desk reads the month from the right: the arrows and the month's name at the
    // right edge, its sum at the left, Monday's column at the right and the week's at the left.
    // Turned by the painter alone, the sum was drawn over the arrows.
    const dense::TableSpan side = dense::tableSpan(p, X, Wd);
    // The click targets below use these already mirrored boxes, so in either reading direction a
    // click lands on the arrow that is seen.
    const QRect prev = side.box(QRect(X + 4, B, 16, 16)), next = side.box(QRect(X + 21, B, 16, 16));
    // Only the glyphs swap in a mirrored layout, so that each arrow points outward from its own
    // side; the hit kinds stay with their boxes.
    p.drawText(prev, Qt::AlignCenter, side.mirrored ? QStringLiteral(">") : QStringLiteral("<"));
    p.drawText(next, Qt::AlignCenter, side.mirrored ? QStringLiteral("<") : QStringLiteral(">"));
    hits_.append({prev, PrevMonth, 0});
    hits_.append({next, NextMonth, 0});
    const QDate first = calendarMonth_.isValid() ? calendarMonth_ : journalToday();
    p.setPen(kAccent);
    p.drawText(side.box(QRect(X + 42, B, Wd / 2, 16)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               uiDate(first, QStringLiteral("MMMM yyyy")).toUpper());
    int monthTrades = 0;
    double scale = 0;
    // Each total in its currencies: a day of +$50 and -€50 is no flat day.
    MoneyByCurrency monthMoney;
    // Relies on the map being ordered by date: it starts at the first entry not before the given
    // day and stops at the first one outside the month. The year is tested as well, since with no
    // trades in between the next entry could be the same month a year later.
    for (auto it = dayAggregates_.lowerBound(first);
         it != dayAggregates_.cend() && it.key().month() == first.month() && it.key().year() == first.year(); ++it) {
        monthTrades += it->trades;
        monthMoney.add(it->netMoney);
        // The largest single day of the month, gain or loss, which gets the full tint.
        scale = std::max(scale, std::abs(it->net));
    }
    // With no trades, or only flat days, the scale would be zero and the tint would divide by it.
    if (!(scale > 0))
        scale = 1;
    if (monthTrades == 0) {
        p.setPen(kTextDimmed);
        p.drawText(side.box(QRect(X + 4, B, Wd - 8, 16)), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("NO TRADES"));
    } else {
        p.setPen(ovSignColour(monthMoney.sign()));
        p.drawText(side.box(QRect(X + 4, B, Wd - 8, 16)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   trCount("%1 · %2 TRD", "%1 · %2 TRD", monthTrades).arg(fmtSignedWhole(monthMoney)).arg(monthTrades));
    }
    // The week column takes 16 percent of the width, at least 56, and five equal day columns share
    // the rest; the 18 covers the left margin of 4, five gaps of 2 and 4 at the right. For a width
    // of 400, K is 64, J is 318 / 5 = 63 and the week column starts at X + 329.
    const int K = std::max(Wd * 16 / 100, 56);
    const int J = (Wd - K - 18) / 5;
    const int P = J + 2;
    const int weekX = X + 4 + 5 * P;
    const QFont small = ovFont(p.font(), 7);
    p.setFont(small);
    p.setPen(kTextDimmed);
    for (int j = 0; j < 5; ++j)
        p.drawText(side.box(QRect(X + 4 + j * P, B + 17, J, 12)), Qt::AlignCenter, uiDayName(j + 1));
    p.drawText(side.box(QRect(weekX, B + 17, K, 12)), Qt::AlignCenter, tr_("WEEK"));
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // Goes back to the Monday on or before the given day, as dayOfWeek counts Monday as 1: for a
    // first that falls on a Wednesday (3) it subtracts two days.
    const QDate gridStart = first.addDays(1 - first.dayOfWeek());
    // The index of the last row, not the number of rows. A month of 31 days beginning on a
    // Saturday has 35 days from gridStart to its end, so S is 5 and there are six rows.
    const int S = int(gridStart.daysTo(last) / 7);
    // Shares the height under the headings among S + 1 rows, less the gaps of 2 between them. With
    // 200 from B to the bottom and S at 4, that is (200 - 8 - 31) / 5 = 32. Rows shrink no further
    // than 24.
    const int h = std::max((Yb - B - 2 * S - 31) / (S + 1), 24);
    const QDate today = journalToday();
    const QFont bold8 = ovFont(p.font(), 8, QFont::Bold);
    const auto inMonth = [&](const QDate& d) { return d.month() == first.month() && d.year() == first.year(); };
    // Sets its font and pen on every call, because the cells switch between this small font and
    // the bold one for the sums.
    const auto dayNumber = [&](const QRect& cell, const QString& text, const QColor& colour) {
        p.setFont(small);
        p.setPen(colour);
        p.drawText(cell.adjusted(3, 1, -2, 0), side.align(Qt::AlignLeft | Qt::AlignTop), text);
    };
    const auto tradeCount = [&](const QRect& cell, int n) {
        p.setFont(small);
        p.setPen(kTextMuted);
        p.drawText(cell.adjusted(3, 0, -3, -1), side.align(Qt::AlignRight | Qt::AlignBottom),
                   trCountArg("%1 TRD", "%1 TRD", n));
    };
    for (int i = 0; i <= S; ++i) {
        const int top = B + 29 + i * (h + 2);
        // With the minimum height of 24 the rows may not all fit. One that would cross the bottom
        // is left out with its week sum, though the month's sum above still includes its trades.
        if (top + h - 1 > Yb)
            break;
        const QDate monday = gridStart.addDays(7 * i);
        for (int j = 0; j < 5; ++j) {
            const QDate d = monday.addDays(j);
            const QRect cell = side.box(QRect(X + 4 + j * P, top, J, h));
            if (!inMonth(d)) {
                p.fillRect(cell, kBg);
                continue;
            }
            p.fillRect(cell, kBgCard);
            const auto agg = dayAggregates_.constFind(d);
            if (agg == dayAggregates_.cend()) {
                dayNumber(cell, QString::number(d.day()), kTextDimmed);
            } else {
                // Direction comes from the sign across currencies, while the strength below comes
                // from the single net figure.
                const int way = agg->netMoney.sign();
                QColor tint = way > 0 ? kLong : way < 0 ? kShort : kTextMuted;
                // Alpha runs from 40 to 125, so even a flat day with trades is tinted. A day at
                // half the month's largest gets 42 + 40 = 82.
                tint.setAlpha(int(std::min(std::abs(agg->net) / scale, 1.0) * 85) + 40);
                p.fillRect(cell, tint);
                dayNumber(cell, QString::number(d.day()), kTextMuted);
                p.setFont(bold8);
                p.setPen(kTextPrimary);
                p.drawText(cell, Qt::AlignCenter, fmtSignedWhole(agg->netMoney));
                tradeCount(cell, agg->trades);
            }
            if (d == today) {
                p.save();
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(kAccent, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                // A one pixel pen draws a rectangle one pixel wider and higher than its size, so
                // both are cut by one to keep the frame inside the cell.
                p.drawRect(QRect(cell.left(), cell.top(), cell.width() - 1, cell.height() - 1));
                p.restore();
            }
        }
        const QRect week = side.box(QRect(weekX, top, K, h));
        p.fillRect(week, kBgCard);
        // Counts the rows of this month from 1; it is not the week number of the year.
        dayNumber(week, QStringLiteral("W%1").arg(i + 1), kTextDimmed);
        int weekTrades = 0;
        MoneyByCurrency weekMoney;
        // Runs over all seven days so that weekend trades count, and skips days of the
        // neighbouring months so that a week split between two months adds only its own part to
        // each.
        for (int k = 0; k < 7; ++k) {
            const QDate d = monday.addDays(k);
            const auto agg = dayAggregates_.constFind(d);
            if (inMonth(d) && agg != dayAggregates_.cend()) {
                weekTrades += agg->trades;
                weekMoney.add(agg->netMoney);
            }
        }
        if (weekTrades > 0) {
            p.setFont(bold8);
            p.setPen(ovSignColour(weekMoney.sign()));
            p.drawText(week, Qt::AlignCenter, fmtSignedWhole(weekMoney));
            tradeCount(week, weekTrades);
        }
    }
    p.restore();
}

// One routine for three tables: kind picks the sort state, the column set, the hit kind of the
// headers and how names read. The figures come ready made in the rows; only their order, text and
// colour are settled here.
void JournalAnalyticsView::drawEdgeTable(QPainter& p, const QRect& r, const QString& caption,
                                         const QList<EdgeRow>& rows, int kind) {
    p.save();
    const int X = r.left(), Y = r.top(), Wd = r.width(), Yb = r.bottom();
    dense::sectionBanner(p, X, Y, Wd, caption, 15);
    const int B = Y + 15;
    if (rows.isEmpty()) {
        // Beside a symbol table of the range's trades, "no closed trades" would deny them: the
        // tag table says that none of them carries a tag.
        const bool untagged = kind == EdgeByTag && !edgeBySymbol_.isEmpty();
        dense::honestEmpty(p, QRect(X, B, Wd, Yb - B),
                           kind == EdgeByPlaybook ? tr_("no trades linked to a playbook setup yet")
                           : untagged             ? tr_("no tagged trades in range")
                                                  : tr_("no closed trades in range"));
        p.restore();
        return;
    }
    const SortState sort = kind == EdgeByTag ? tagSort_ : kind == EdgeBySymbol ? symbolSort_ : playbookSort_;
    const int hitKind = kind == EdgeByTag ? TagSort : kind == EdgeBySymbol ? SymbolSort : PlaybookSort;
    // A tag or a playbook node the journal seeded reads in the trader's language, and the name
    // column is sorted as it reads.
    const auto shownName = [kind](const QString& stored) {
        return kind == EdgeByTag        ? shownTagName(stored)
               : kind == EdgeByPlaybook ? PlaybookModel::shownLabel(stored)
                                        : stored;
    };
    // The sort runs on a copy, so the caller's list keeps its order.
    QList<EdgeRow> sorted = rows;
    sortRows(&sorted, sort.column, sort.descending, shownName);
    const EdgeColumn* table = kind == EdgeByPlaybook ? kSetupColumns : kTagSymbolColumns;
    // Narrow boards drop the last two columns to leave room for names. At 395 the six tag columns
    // take 198 and leave 189 for the name; at 396 all eight take 298 and leave 90.
    const int count = Wd <= 395 ? 6 : 8;
    struct Column {
        int key;
        QString header;
        int width;
    };
    QList<Column> columns;
    // Built before the columns because the widths of translated headers are measured with it.
    const QFont headerFont = [&] {
        QFont f = p.font();
        f.setPointSizeF(7);
        return f;
    }();
    const QFontMetrics hfm(headerFont);
    const bool english = currentLocale() == QLatin1String("en");
    int fixed = 0;
    for (int i = 0; i < count; ++i) {
        QString header = QString::fromUtf8(table[i].header);
        if (i == 0 && kind == EdgeBySymbol)
            header = QStringLiteral("SYMBOL");
        Column c{table[i].key, tr_(header), table[i].width};
        // A translated header can be longer than the fixed width. It is measured with the sort
        // mark attached, so the column does not change width when it becomes the sorted one.
        if (i > 0 && !english)
            c.width = std::max(c.width, hfm.horizontalAdvance(c.header + QStringLiteral(" v")) + 6);
        if (i > 0)
            fixed += c.width;
        columns << c;
    }
    // The name column takes what is left after a margin of 4 on each side, but at least 54.
    columns[0].width = std::max(Wd - 8 - fixed, 54);
    // A right-to-left desk reads the table from the right: the name column at the right edge,
    // each cell's text turned with it. Turned by the painter alone, the names stood at the right
    // end of their column, run into the counts ("TRDالرمز").
    const dense::TableSpan side = dense::tableSpan(p, X, Wd);
    const auto cellAlign = [&side](int key) {
        return side.align((key == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    };
    p.setFont(headerFont);
    int x = X + 4;
    for (const Column& c : std::as_const(columns)) {
        const bool isSort = c.key == sort.column;
        p.setPen(isSort ? kAccent : kTextDimmed);
        const QString text =
            isSort ? c.header + (sort.descending ? QStringLiteral(" v") : QStringLiteral(" ^")) : c.header;
        const QRect cell = side.box(QRect(x, B, c.width, 13));
        p.drawText(cell, cellAlign(c.key), text);
        // The hit carries the column's key, the same value that sort.column is compared with.
        hits_.append({cell, hitKind, c.key});
        x += c.width;
    }
    QFont rowFont = p.font();
    rowFont.setPointSizeF(8);
    p.setFont(rowFont);
    const QFontMetrics rfm(rowFont);
    // Rows are 15 high under the header. With 100 from B to the bottom, (100 - 16) / 15 gives 5;
    // on a very low board the floor of 0 keeps the count from going negative.
    const int capacity = std::max((Yb - B - 16) / 15, 0);
    const int shown = int(std::min<qsizetype>(capacity, sorted.size()));
    const auto dash = [] { return std::make_pair(QStringLiteral("—"), kTextDimmed); };
    for (int i = 0; i < shown; ++i) {
        const EdgeRow& row = sorted[i];
        const int top = B + 14 + 15 * i;
        dense::zebraRow(p, QRect(X, top, Wd, 15), i, 0, 0);
        // The footer in drawPlaybookBoard prints this same limit of 5 to the reader, so the two
        // have to change together.
        const bool thin = kind == EdgeByPlaybook && row.trades < 5;
        x = X + 4;
        for (const Column& c : std::as_const(columns)) {
            // Each cell is 4 narrower than its column, which keeps neighbouring figures apart.
            const QRect cell = side.box(QRect(x, top, c.width - 4, 15));
            x += c.width;
            std::pair<QString, QColor> v;
            switch (c.key) {
            case 0: {
                // Symbol rows ignore any colour of their own; tag and setup rows use theirs when
                // it is valid.
                const QColor nameColour = kind != EdgeBySymbol && row.color.isValid() ? row.color : kTextSecondary;
                v = {rfm.elidedText(shownName(row.label), Qt::ElideRight, cell.width()), nameColour};
                break;
            }
            case 1:
                v = {QString::number(row.trades), kTextMuted};
                break;
            case 2:
                // NaN has to be caught first: it fails the test against 50 and would be coloured
                // as a losing rate. Exactly 50 counts as winning.
                v = std::isnan(row.winRate)
                        ? dash()
                        : std::make_pair(QStringLiteral("%1%").arg(numtext::number(row.winRate, 'f', 0)),
                                         row.winRate >= 50 ? kLong : kShort);
                break;
            case 3:
                v = {fmtSignedCompact(row.netMoney), ovSignColour(row.netMoney.sign())};
                break;
            case 4:
            case 8: {
                // Average and summed R differ only in their source. NaN is dimmed explicitly,
                // because ovSignColour would give it the ordinary text colour.
                const double value = c.key == 4 ? row.avgR : row.sumR;
                v = {fmtR(value), std::isnan(value) ? kTextDimmed : ovSignColour(value)};
                break;
            }
            case 5:
                if (const ProfitFactorText pf = fmtProfitFactor(row.profitFactors); pf.text.isEmpty())
                    v = dash();
                else
                    v = {pf.text, pf.leaning > 0 ? kLong : pf.leaning < 0 ? kShort : kTextMuted};
                break;
            case 6:
                v = row.bestWinMoney.leaning() != 0 ? std::make_pair(fmtSignedCompact(row.bestWinMoney), kLong) : dash();
                break;
            case 7:
                v = row.worstLossMoney.leaning() != 0 ? std::make_pair(fmtSignedCompact(row.worstLossMoney), kShort)
                                                      : dash();
                break;
            case 9:
                if (const QString fall = drawdownText(row.maxDrawdownMoney); !fall.isEmpty())
                    v = {fall, kShort};
                else
                    v = dash();
                break;
            default:
                break;
            }
            // A setup of fewer than five trades shows only its name, count and net.
            if (thin && c.key != 0 && c.key != 1 && c.key != 3)
                v = dash();
            p.setPen(v.second);
            p.drawText(cell, cellAlign(c.key), v.first);
        }
    }
    if (shown < sorted.size()) {
        QFont f = p.font();
        f.setPointSizeF(7);
        p.setFont(f);
        p.setPen(kTextDimmed);
        p.drawText(side.box(QRect(X + 4, B + 14 + 15 * shown, Wd - 8, 12)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   trCountArg("+%1 MORE", "+%1 MORE", sorted.size() - shown));
    }
    p.restore();
}

// Six tiles on top, a footer at the bottom and the histogram in what remains between them. The
// footer is drawn before the histogram because the position it returns fixes the height of the
// bars.
void JournalAnalyticsView::drawRBoard(QPainter& p, const QRect& r) {
    p.save();
    const int X = r.left(), Y = r.top(), Wd = r.width(), Ht = r.height();
    dense::sectionBanner(p, X, Y, Wd, tr_("R DISTRIBUTION · EXPECTANCY"), 15);
    const int B = Y + 15;
    const TradeStats& t = stats_.totals;
    // Averages over the trades that have an R, not over all trades: 6R over 12 such trades is 0.5.
    // With none it is NaN, which mutes the tile.
    const double expectancy = t.countR >= 1 ? t.sumR / t.countR : std::nan("");
    const QList<QRect> cells = dense::gridLayout(QRect(X, B, Wd, 96), 2, 3, 2, 3);
    // The tiles are addressed by index, so they are drawn only if the layout returned exactly the
    // six expected cells.
    if (cells.size() == 6) {
        const QString dashText = QStringLiteral("—");
        dense::statTile(p, cells[0], tr_("EXPECTANCY"), fmtR(expectancy),
                        std::isnan(expectancy) ? kTextMuted : ovSignColour(expectancy));
        // Trades that are neither a win nor a loss stay out of the rate: 6 wins and 4 losses give
        // 60.0% however many others there are.
        dense::statTile(p, cells[1], tr_("WIN %"),
                        t.wins + t.losses > 0
                            ? QStringLiteral("%1%").arg(numtext::number(t.wins * 100.0 / (t.wins + t.losses), 'f', 1))
                            : dashText,
                        kTextPrimary);
        dense::statTile(p, cells[2], tr_("AVG WIN R"), fmtR(stats_.avgWinR),
                        std::isnan(stats_.avgWinR) ? kTextMuted : kLong);
        dense::statTile(p, cells[3], tr_("AVG LOSS R"), fmtR(stats_.avgLossR),
                        std::isnan(stats_.avgLossR) ? kTextMuted : kShort);
        if (const QString fall = drawdownText(stats_.maxDrawdownMoney); !fall.isEmpty())
            dense::statTile(p, cells[4], tr_("MAX DRAWDOWN"), fall, kShort);
        else
            dense::statTile(p, cells[4], tr_("MAX DRAWDOWN"), dashText, kTextMuted);
        dense::statTile(p, cells[5], tr_("STREAK W/L"),
                        t.trades >= 1
                            ? QStringLiteral("%1W · %2L").arg(stats_.longestWinStreak).arg(stats_.longestLossStreak)
                            : dashText,
                        kTextPrimary);
    }
    QString footer = tr_("R = NET P&L ÷ BRACKET RISK");
    if (rHistogram_.noR > 0)
        footer += QStringLiteral(" · ") + trCountArg("%1 NO-R EXCLUDED", "%1 NO-R EXCLUDED", rHistogram_.noR);
    const int F = dense::legendFooter(p, QRect(X + 2, Y, Wd - 4, Ht), footer, {}, true);
    const QRect area(X + 6, B + 100, Wd - 12, F - 15 - (B + 100) + 1);
    const bool empty = std::all_of(rHistogram_.bins.cbegin(), rHistogram_.bins.cend(), [](int n) { return n == 0; });
    if (empty) {
        dense::honestEmpty(p, area, tr_("no R data — bracket stops define risk"));
        p.restore();
        return;
    }
    const int Hh = F - B - 100;
    // Below this height the bars are skipped and only the tiles and footer remain; at 44 the
    // tallest bar still has 9 pixels.
    if (Hh < 44) {
        p.restore();
        return;
    }
    QFont f = p.font();
    f.setPointSizeF(7);
    p.setFont(f);
    // The floor of 1 keeps the divisor of the bar heights above zero.
    const int cmax = std::max(1, *std::max_element(rHistogram_.bins.cbegin(), rHistogram_.bins.cend()));
    // Eight bars with seven gaps of 4 and a margin of 6 on each side: 28 + 12 = 40.
    const int Lw = (Wd - 40) / 8;
    // The 35 is the 26 under the bars for the labels plus 9 for the count above, so the count over
    // the tallest bar starts exactly at the top of the area, B + 100.
    const int P = Hh - 35;
    const int A = B + 100 + Hh - 26;
    for (int i = 0; i < 8; ++i) {
        const int x = X + 6 + i * (Lw + 4);
        // The first four buckets are coloured as losses and the last four as wins, so the order of
        // the bins matters here and for the divider below.
        const QColor colour = i < 4 ? kShort : kLong;
        const int n = rHistogram_.bins[size_t(i)];
        if (n > 0) {
            // Multiplies before dividing to keep integer precision, and gives a rare bucket at
            // least 2 pixels: 1 trade against a peak of 200 with P at 60 would otherwise round to
            // 0.
            const int h = std::max(n * P / cmax, 2);
            QColor fill = colour;
            fill.setAlpha(130);
            p.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.setBrush(fill);
            p.drawRect(QRect(x, A - h + 1, Lw, h));
            p.setPen(kTextMuted);
            p.drawText(QRect(x, A - h - 9, Lw, 10), Qt::AlignCenter, QString::number(n));
        }
        p.setPen(kTextDimmed);
        p.drawText(QRect(x, F - 26, Lw, 11), Qt::AlignCenter, numtext::leftToRight(RHistogram::bucketLabel(i)));
    }
    // The middle of the gap between the fourth and fifth bars: the fourth ends at 4 * Lw + 12 past
    // the margin and the fifth starts at 4 * Lw + 16.
    const int zx = X + 6 + 4 * Lw + 14;
    p.setPen(QPen(kBorderStrong, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawLine(zx, B + 102, zx, F - 26);
    p.restore();
}

// The footer goes first here too, since the table may only reach down to the position it returns.
void JournalAnalyticsView::drawPlaybookBoard(QPainter& p, const QRect& r) {
    p.save();
    const int F =
        dense::legendFooter(p, QRect(r.left() + 2, r.top(), r.width() - 4, r.height()),
                            tr_("YOUR setups · YOUR fills · n<%1 = dashes · an audit, not a signal").arg(5), {}, true);
    // Leaves 4 free above the footer, and the table gets a height of at least 40 even when the
    // footer takes nearly the whole board.
    drawEdgeTable(p, QRect(r.left(), r.top(), r.width(), std::max(F - r.top(), 44) - 4),
                  tr_("EDGE — BY PLAYBOOK SETUP"), edgeByPlaybook_, EdgeByPlaybook);
    p.restore();
}

} // namespace quorvane
