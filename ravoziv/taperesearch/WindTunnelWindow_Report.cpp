// The wind tunnel's report under its strip: status, rule, span, verdict, look-ahead line, the
// horizon table, where it fired by New York hour, the summed 15-bar moves and the firing list,
// and the clicks and wheel on that list. Every y below the strip is measured from the strip's
// bottom; rectangles are written by their inclusive edges.
#include "taperesearch/WindTunnelWindow.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "taperesearch/ResearchText.h"

namespace quorvane {
namespace {

namespace tunnel = studies::tunnel;

// Both corners are inside the rectangle, so a row from 10 to W - 11 is W - 20 pixels wide and one
// from y to y + 13 is 14 pixels high.
QRect tunnelEdges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// These four are fixed and do not follow the theme. The last three lie behind the verdict, whose
// text colour verdictTextOn picks by their darkness.
const QColor kPanelBg(0x10, 0x11, 0x14);
const QColor kBetterBg(0x0f, 0x22, 0x3d);
const QColor kWorseBg(0x3a, 0x12, 0x12);
const QColor kNoiseBg(0x14, 0x16, 0x1a);

// Changes the painter's own font and leaves it changed, so a section that sets bold has to set
// normal again before the next one draws.
void tunnelFont(QPainter& p, QFont::Weight weight) {
    QFont f = p.font();
    f.setWeight(weight);
    f.setPointSizeF(8);
    p.setFont(f);
}

} // namespace

QColor verdictTextOn(const QColor& background) {
    // The verdict backgrounds are dark in both themes; the light theme's primary text is dark
    // too and would vanish on them, so it gives way to a light text there.
    if (kTextPrimary.lightnessF() < 0.5 && background.lightnessF() < 0.5)
        return QColor(0xe8, 0xea, 0xee);
    return kTextPrimary;
}

namespace {

QColor tunnelSign(double x) { return research::signColour(x, kTextDimmed); }

QString grouped(qint64 n) { return research::englishGrouped(n); }

// The text rectangle of column c in a row at y: the first left-aligned from x = 12, the
// others right-aligned inside their column, the last reaching W - 10.
QRect tunnelCell(const QList<int>& widths, int c, int y, int height, int W) {
    // s becomes the left edge of column c: the 10 pixel margin plus the widths before it. With
    // widths of 78, column 1 starts at 88 and its text box runs from 90 to 161.
    int s = 10;
    for (int k = 0; k < c; ++k)
        s += widths[k];
    // widths[0] + 5 is the column's end at 10 + widths[0] less the same 5 pixel gap that the other
    // columns keep.
    if (c == 0)
        return tunnelEdges(12, y, widths[0] + 5, y + height - 1);
    // The last column's own width is never read, which is why the tables here pass 0 for it; it
    // takes whatever is left up to W - 10.
    const int right = c == widths.size() - 1 ? W - 10 : s + widths[c] - 5;
    return tunnelEdges(s + 2, y, right, y + height - 1);
}

} // namespace

// Draws the header and the rule in every state, then either a note or the whole report. The row
// rectangles that clicks are tested against are rebuilt as part of this painting.
void WindTunnelWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect, kBgCard);
    // A language switch repaints the panel; the choosers above it follow it here.
    if (m_choosersLocale != currentLocale())
        writeChooserTexts();
    // Cleared before the early returns below, so that a paint without a firing list leaves no rows
    // of an earlier one to be clicked.
    m_rowRects.clear();
    m_rowFirings.clear();
    p.save();
    // From here y = 0 is the strip's bottom, while H stays the full height of the panel. A y of H
    // - 55 therefore lands at H - 3 of the panel, and the distances from H further down all
    // include these 52 pixels.
    p.translate(0, kStripHeight);
    const QColor statusColour = m_state == Done ? kLong : m_state == NoAnswer ? kTextMuted : kWarning;
    const int h = dense::panelHeader(p, W, tr_("Study Wind Tunnel"), statusText(), statusColour, QString());
    tunnelFont(p, QFont::Normal);
    // Both are required because paintReport reads m_outcome without a test of its own.
    const bool done = m_state == Done && m_outcome;
    // A finished report is labelled from the snapshot, so changing the choosers afterwards does
    // not relabel results that belong to the earlier rule. The four texts go in through a single
    // arg call, so a percent marker inside a study's name is not taken for a place to fill.
    const QString rule =
        QStringLiteral("%1 %2 \u00b7 %3 \u203a %4")
            .arg(done ? m_snapshot.symbol : m_symbol, done ? m_snapshot.timeframe : m_timeframe,
                 done ? m_snapshot.studyName : m_studyName, done ? ruleText(m_snapshot.rule) : specText());
    p.setPen(kTextSecondary);
    p.drawText(tunnelEdges(10, h + 5, W - 11, h + 18), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(rule, Qt::ElideRight, W - 20));
    if (!done) {
        QString note;
        if (m_state == Idle)
            note = tr_("Pick the line and the moment it fires, then RUN. The study runs on this chart's symbol and "
                       "timeframe over recorded bars, and each firing is measured against every bar.");
        else if (m_state == Reading || m_state == Computing)
            note = tr_("Reading the recorded tape and running the study on it\u2026");
        else
            note = m_error.text();
        // The note's box ends at H - 97, just above the band from H - 94 that the footnote takes
        // in a full report.
        dense::honestEmpty(p, tunnelEdges(10, h + 20, W - 11, H - 97), note);
        // Undoes the shift by the strip's height; each way out of this method needs its own
        // restore to match the save.
        p.restore();
        return;
    }
    paintReport(p, W, H, h);
    p.restore();
}

// Lays the report out from top to bottom: each block's height is settled first and gives the y of
// the next, and only the footnote hangs from the bottom. It needs m_outcome to be set and the
// painter already shifted below the strip; h is the y that the panel header returned.
void WindTunnelWindow::paintReport(QPainter& p, int W, int H, int h) {
    const tunnel::Report& r = m_outcome->report;
    // The split share is taken as 0 when no bar was tested, which keeps the division from running
    // on zero.
    QString span =
        trCount("%1 \u2192 %2 \u00b7 %3 bar \u00b7 buy/sell split on %4",
                "%1 \u2192 %2 \u00b7 %3 bars \u00b7 buy/sell split on %4", qint64(r.barsTested))
            .arg(whenText(m_outcome->fromSec, QStringLiteral("d MMM yyyy")),
                 whenText(m_outcome->toSec, QStringLiteral("d MMM yyyy")), grouped(qint64(r.barsTested)),
                 research::pctOneDecimal(r.barsTested > 0 ? double(r.splitBars) / double(r.barsTested) : 0.0));
    span += QStringLiteral(" \u00b7 ") + (m_snapshot.firstHand ? tr_("first-hand recorded tape") : tr_("vendor bars"));
    if (m_snapshot.leftOut != 0)
        span += QStringLiteral(" \u00b7 ") +
                trCountArg("%1 bar left out (a second feed's fill-ins, or another instrument's prices)",
                           "%1 bars left out (a second feed's fill-ins, or another instrument's prices)",
                           m_snapshot.leftOut, grouped(m_snapshot.leftOut));
    // The span is measured in a box two lines high before it is drawn, because its length changes
    // with the language and with the note on bars left out.
    const QRect spanBox = tunnelEdges(10, h + 20, W - 11, h + 47);
    const int wrapped = p.fontMetrics().boundingRect(spanBox, Qt::TextWordWrap | Qt::AlignLeft, span).height();
    // One line takes 14 pixels and anything taller than 16 gets 28, so the verdict starts at h +
    // 37 or h + 51.
    const int l = wrapped > 16 ? 28 : 14;
    p.setPen(kTextMuted);
    p.drawText(tunnelEdges(10, h + 20, W - 11, h + 20 + l - 1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, span);
    const int y1 = h + 23 + l;
    // Without firings there is nothing to judge or to list, so the verdict, the tables and the
    // footnote are all skipped.
    if (r.firings.empty()) {
        dense::honestEmpty(p, tunnelEdges(10, y1, W - 11, H - 97),
                           tr_("It never fired on these bars. Check the line and the value it has to cross."));
        return;
    }

    // The verdict, on the 15-bar horizon.
    const tunnel::Dist& f15 = r.fired[1];
    const tunnel::Dist& a15 = r.all[1];
    // Values 1 to 3 are better, worse and within noise; any other value means that there are too
    // few firings to judge.
    const int v = tunnel::verdictOf(f15, a15);
    QString verdict;
    QColor verdictBg = kNoiseBg;
    if (v >= 1 && v <= 3) {
        // arg fills the lowest marker still open, so the calls must stay in the order of the
        // numbers: 15, the mean, the count, then the last three together. trCount only chooses the
        // wording by f15.n; the count itself is filled in here.
        verdict =
            trCount("+%1 BARS: %2 points your way on average over %3 firing (95%: %4 to %5), all bars %6",
                    "+%1 BARS: %2 points your way on average over %3 firings (95%: %4 to %5), all bars %6", f15.n)
                .arg(15)
                .arg(research::signedPts(f15.mean))
                .arg(f15.n)
                .arg(research::signedPts(f15.ciLow), research::signedPts(f15.ciHigh), research::signedPts(a15.mean)) +
            QStringLiteral(" \u00b7 ") +
            (v == 1   ? tr_("BETTER THAN ALL BARS")
             : v == 2 ? tr_("WORSE THAN ALL BARS")
                      : tr_("WITHIN NOISE OF ALL BARS"));
        verdictBg = v == 1 ? kBetterBg : v == 2 ? kWorseBg : kNoiseBg;
    } else {
        // The 30 is only text here; whether the firings were enough was already decided by
        // verdictOf.
        verdict = trCount("+%1 BARS: %2 separate firing, too few to judge (it takes %3)",
                          "+%1 BARS: %2 separate firings, too few to judge (it takes %3)", f15.n)
                      .arg(15)
                      .arg(f15.n)
                      .arg(30);
    }
    // Bold has to be set before the width is measured below, since the same words run wider in
    // bold.
    tunnelFont(p, QFont::Bold);
    // W - 32 is the width of the text box from 16 to W - 17. A verdict that does not fit on one
    // line there gets a banner of 32 pixels instead of 20.
    const int b = p.fontMetrics().horizontalAdvance(verdict) > W - 32 ? 32 : 20;
    p.fillRect(tunnelEdges(10, y1, W - 11, y1 + b - 1), verdictBg);
    p.setPen(verdictTextOn(verdictBg));
    p.drawText(tunnelEdges(16, y1 + 2, W - 17, y1 + b - 3), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
               verdict);
    // The look-ahead line and what follows would otherwise be drawn in bold.
    tunnelFont(p, QFont::Normal);

    // Whether the study looks ahead.
    const int y2 = y1 + b + 4;
    const uint32_t rerun = m_outcome->lookAheadRuns, differed = m_outcome->lookAheadDiffered;
    // Only the warning is long enough to be given two lines; the two other messages get one.
    const int lookHeight = differed > 0 ? 28 : 14;
    QString look;
    // No re-run is told apart from no difference: both have differed at 0, but the first says
    // nothing about the study. In the second message the count fills both places of %1, as all the
    // samples agreed.
    if (rerun == 0)
        look = tr_("LOOK-AHEAD CHECK: no firing could be re-run on its own history.");
    else if (differed == 0)
        look = trCountArg("LOOK-AHEAD CHECK: %1 of %1 sampled firing came out the same on only the bars up to it.",
                          "LOOK-AHEAD CHECK: %1 of %1 sampled firings came out the same on only the bars up to them.",
                          rerun);
    else
        look = trCount("LOOK-AHEAD: %1 of %2 sampled firings came out different on only the bars up to them. The study "
                       "repaints or depends on how much history is loaded, so these results overstate what you would "
                       "have seen live.",
                       "LOOK-AHEAD: %1 of %2 sampled firings came out different on only the bars up to them. The study "
                       "repaints or depends on how much history is loaded, so these results overstate what you would "
                       "have seen live.",
                       differed)
                   .arg(differed)
                   .arg(rerun);
    p.setPen(differed > 0 ? kWarning : kTextMuted);
    p.drawText(tunnelEdges(10, y2, W - 11, y2 + lookHeight - 1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, look);

    // The table hands back the y below its last row, and both the side panels and the firing list
    // are placed from that same t.
    const int t = paintHorizonTable(p, W, y2 + lookHeight + 4);
    paintSidePanels(p, W, t);
    paintFiringList(p, W, H, t);

    // The length of 15 bars, worked out in one division: seconds * 15 / 60 is seconds / 4, and
    // seconds * 15 / 3600 is seconds / 240. Bars of 60 seconds give 15 minutes, bars of 300 give
    // 75 minutes and bars of 3600 give 15 hours.
    const QString horizon = m_snapshot.barSeconds > 3599
                                ? trCountArg("%1 hour", "%1 hours", m_snapshot.barSeconds / 240)
                                : trCountArg("1 minute", "%1 minutes", m_snapshot.barSeconds / 4);
    p.setPen(kTextDimmed);
    // Placed from the bottom edge, not from t, so it stays put while the firing list takes the
    // room in between.
    p.drawText(tunnelEdges(10, H - 94, W - 11, H - 55), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               tr_("Moves are points from the close of the bar that fired, signed so + went your way; the %1-bar "
                   "horizon is %2. MFE and MAE are the median best and worst move inside it. Each horizon counts one "
                   "firing at a time and skips session breaks; ALL BARS is every bar of the same sample, read the "
                   "same way. Live book, tape and gamma are not available on past bars.")
                   .arg(15)
                   .arg(horizon));
}

// Draws one row per horizon, the firings' figures beside those of all bars, and returns the y just
// below the rows.
int WindTunnelWindow::paintHorizonTable(QPainter& p, int W, int y3) {
    const tunnel::Report& r = m_outcome->report;
    // At W = 800 a column is 78 pixels. Below 52 the columns stop shrinking, so that the figures
    // keep their room on a narrow panel.
    const int c = std::max((W - 20) / 10, 52);
    // The fourth column is 14 pixels wider because it holds two percentages, the low and the high
    // end of the range.
    const QList<int> widths{c, c, c, c + 14, c, c, c, c, c, 0};
    QList<Qt::Alignment> aligns(10, Qt::AlignRight);
    aligns[0] = Qt::AlignLeft;
    // A right-to-left desk reads each horizon from the right: its name there, the MAE at the left.
    const dense::TableSpan side = dense::tableSpan(p, 10, W - 20);
    // The headers, the widths, the alignments and the cells below are matched by position only, so
    // a column added or moved has to change in all four.
    const int y0 =
        dense::columnHeaders(p, 10, y3, W - 20,
                             {tr_("AFTER"), tr_("FIRINGS"), tr_("YOUR WAY"), tr_("95% RANGE"), tr_("ALL BARS"),
                              tr_("MEDIAN"), tr_("ALL BARS"), tr_("MEAN"), tr_("MFE"), tr_("MAE")},
                             widths, -1, false, aligns, 0, 0, side.mirrored);
    tunnelFont(p, QFont::Normal);
    const auto twoDecimals = [](double x) {
        // A value that is not finite is shown as a dash instead of as a number.
        return std::isfinite(x) ? numtext::number(x, 'f', 2) : QStringLiteral("\u2014");
    };
    for (int j = 0; j < 3; ++j) {
        const int y = y0 + 15 * j;
        // The same index picks the same horizon in fired, all and kHorizons, which is what makes
        // the two sides of a row comparable.
        const tunnel::Dist& F = r.fired[size_t(j)];
        const tunnel::Dist& A = r.all[size_t(j)];
        dense::zebraRow(p, tunnelEdges(10, y, W - 11, y + 13), j, 0, 0);
        // The firings' median and mean are coloured by their sign, while the figures of all bars
        // stay muted as the yardstick. With no firing the 95% range is a dash, as there is no
        // sample to take a range from.
        const struct {
            QString text;
            QColor colour;
        } cells[10] = {
            {trCountArg("+%1 bar", "+%1 bars", tunnel::kHorizons[size_t(j)]), kTextSecondary},
            {QString::number(F.n), kTextSecondary},
            {research::pctOneDecimal(F.winRate), kTextPrimary},
            {F.n < 1
                 ? QStringLiteral("\u2014")
                 : research::pctOneDecimal(F.winLow) + QStringLiteral("\u2013") + research::pctOneDecimal(F.winHigh),
             kTextMuted},
            {research::pctOneDecimal(A.winRate), kTextMuted},
            {research::signedPts(F.median), tunnelSign(F.median)},
            {research::signedPts(A.median), kTextMuted},
            {research::signedPts(F.mean), tunnelSign(F.mean)},
            {twoDecimals(F.mfe), kTextSecondary},
            {twoDecimals(F.mae), kTextSecondary},
        };
        // tunnelCell always counts from the left; side.box and side.align then turn the cell to
        // agree with the headers, which were given side.mirrored.
        for (int k = 0; k < 10; ++k) {
            p.setPen(cells[k].colour);
            p.drawText(side.box(tunnelCell(widths, k, y, 14, W)),
                       side.align((k == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter), cells[k].text);
        }
    }
    // Three rows at a pitch of 15 pixels.
    return y0 + 45;
}

// Draws two panels side by side below the horizon table: firings by hour on the left, the running
// sum on the right.
void WindTunnelWindow::paintSidePanels(QPainter& p, int W, int t) {
    const tunnel::Report& r = m_outcome->report;
    // Takes off the two outer margins and the gap, 10 pixels each. At W = 800 each panel is 385
    // wide, from 10 to 394 and from 405 to 789.
    const int half = (W - 30) / 2;
    p.setPen(kTextMuted);
    p.drawText(tunnelEdges(10, t + 8, half + 9, t + 20), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("WHERE IT FIRED \u00b7 NEW YORK HOUR \u00b7 COLOUR = +%1 BARS").arg(15));
    p.drawText(tunnelEdges(half + 20, t + 8, W - 11, t + 20), Qt::AlignLeft | Qt::AlignVCenter,
               tr_("+%1 BARS, ONE FIRING AT A TIME, SUMMED (POINTS)").arg(15));

    // Where it fired, by the New York hour of the bar's close.
    const QRect hours = tunnelEdges(10, t + 24, half + 9, t + 91);
    p.fillRect(hours, kPanelBg);
    const int x1 = hours.left(), y1 = hours.top(), x2 = hours.right(), y2 = hours.bottom();
    // Whole pixels per hour: a panel of 385 gives 16, and the pixel left over stays empty at the
    // right.
    const int k = (x2 - x1 + 1) / 24;
    // At least 1, so the bar heights below never divide by zero.
    const int largest = std::max(1, *std::max_element(r.hourCount.begin(), r.hourCount.end()));
    // The largest finite mean in size, whatever its sign, sets the strongest colour. Means that
    // are not finite are passed over so that they cannot spoil the scale.
    double m = 0;
    for (double mean : r.hourMean)
        if (std::isfinite(mean))
            m = std::max(m, std::fabs(mean));
    for (int j = 0; j < 24; ++j) {
        const int x = x1 + j * k;
        const int count = r.hourCount[size_t(j)];
        if (count > 0) {
            // The fullest hour gets the whole 66 pixels; 3 firings against a largest of 4 give
            // 49.5, rounded to 50. The floor of 2 keeps an hour with a single firing visible
            // beside a very full one.
            const int height = std::max(2, int(std::lround(double(count) * (y2 - y1 - 1) / largest)));
            QColor colour = kTextDimmed;
            const double mean = r.hourMean[size_t(j)];
            // An hour without a finite mean keeps the dimmed colour. The others go from 0.35 to
            // full opacity, so a mean half as large as the largest is drawn at 0.675 and a small
            // one can still be seen.
            if (std::isfinite(mean) && m > 0) {
                colour = mean >= 0 ? kLong : kShort;
                colour.setAlphaF(float(0.35 + 0.65 * std::min(std::fabs(mean) / m, 1.0)));
            }
            p.fillRect(QRect(x + 1, y2 - height + 1, k - 2, height), colour);
        }
        // Each label may run over the width of three hours, which is why only every third hour has
        // one.
        if (j % 3 == 0) {
            p.setPen(kTextDimmed);
            p.drawText(tunnelEdges(x, y2 + 1, x + 3 * k, y2 + 12), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(j));
        }
    }

    // The 15-bar moves summed one firing at a time.
    const QRect box = tunnelEdges(half + 20, t + 24, W - 11, t + 101);
    p.fillRect(box, kPanelBg);
    const std::vector<double>& curve = r.curve;
    // One point makes no line, and xOf would divide by n - 1 = 0. Leaving here comes before the
    // save below, so the painter's stack stays even.
    if (curve.size() < 2)
        return;
    const int cx1 = box.left(), cy1 = box.top(), cx2 = box.right(), cy2 = box.bottom();
    // Zero is always taken into the range, so the dashed zero line lies inside the box even when
    // the whole curve is on one side of it.
    const double lo = std::min(0.0, *std::min_element(curve.begin(), curve.end()));
    const double hi = std::max(0.0, *std::max_element(curve.begin(), curve.end()));
    // A curve that stays at zero has no height of its own; a range of 1 avoids the division by
    // zero and draws it flat.
    const double range = hi - lo < 1e-9 ? 1.0 : hi - lo;
    // y grows downwards, so the value is subtracted: lo lands at cy2 - 3 and hi at cy1 + 2.
    const auto yOf = [&](double v) { return (cy2 - 3) - (v - lo) / range * (cy2 - cy1 - 5); };
    const size_t n = curve.size();
    // The first point lies at cx1 + 2 and the last at cx2 - 1, with the rest evenly spaced by
    // their place in the curve and not by time.
    const auto xOf = [&](size_t i) { return cx1 + 2 + double(i) * (cx2 - cx1 - 3) / double(n - 1); };
    p.save();
    p.setPen(QPen(kBorder, 1, Qt::DashLine));
    p.drawLine(QPointF(cx1, yOf(0)), QPointF(cx2, yOf(0)));
    QPainterPath path(QPointF(xOf(0), yOf(curve[0])));
    for (size_t i = 1; i < n; ++i)
        path.lineTo(xOf(i), yOf(curve[i]));
    // The line and the figure in the corner both take their colour from the final sum, not from
    // the way there.
    const QColor colour = tunnelSign(curve.back());
    QPen pen(colour, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(pen);
    // With a brush set, drawPath would also fill the area that the open curve encloses.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(colour);
    p.drawText(tunnelEdges(cx1 + 4, cy1 + 2, cx2 - 4, cy1 + 14), Qt::AlignLeft | Qt::AlignTop,
               research::signedPts(curve.back()));
    p.restore();
}

// Draws as many firings as fit above the footnote and notes each row's rectangle with its firing,
// which mousePressEvent reads later.
void WindTunnelWindow::paintFiringList(QPainter& p, int W, int H, int t) {
    const std::vector<tunnel::Firing>& firings = m_outcome->report.firings;
    const int banner =
        dense::sectionBanner(p, 10, t + 110, W - 20, tr_("FIRINGS, NEWEST FIRST \u00b7 CLICK ONE TO REPLAY IT"), 15);
    // The time gets two sixths of the width and the price and the first two moves one each; the
    // last move takes the rest.
    const int e = (W - 20) / 6;
    const QList<int> widths{2 * e, e, e, e, 0};
    // Read from the right on a right-to-left desk: the firing's time there, its 60-bar move at the left.
    const dense::TableSpan side = dense::tableSpan(p, 10, W - 20);
    const int r0 = dense::columnHeaders(p, 10, banner, W - 20,
                                        {tr_("CLOSED"), tr_("PRICE"), QStringLiteral("+%1").arg(5),
                                         QStringLiteral("+%1").arg(15), QStringLiteral("+%1").arg(60)},
                                        widths, -1, false,
                                        {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight},
                                        0, 0, side.mirrored);
    const Qt::Alignment rightCell = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const int count = int(firings.size());
    // The 96 pixels keep the rows clear of the footnote, which starts at H - 94.
    const int room = H - r0 - 96;
    const int n = room / 15;
    // wheelEvent holds the first row only at 0 or above; the far end is limited here, where the
    // number of rows that fit is known. With 40 firings and room for 13, the first row stops at
    // 27, and a list that fits entirely goes back to 0.
    m_firstRow = std::clamp(m_firstRow, 0, std::max(count - n, 0));
    if (room <= 14)
        return;
    tunnelFont(p, QFont::Normal);
    for (int j = 0; j < n && m_firstRow + j < count; ++j) {
        const int y = r0 + 15 * j;
        // Counts back from the end of the vector to put the newest on top. With 40 firings and the
        // list moved on by 3, the top row shows index 36.
        const int number = count - 1 - (m_firstRow + j);
        const tunnel::Firing& f = firings[size_t(number)];
        const QRect row = tunnelEdges(10, y, W - 11, y + 13);
        dense::zebraRow(p, row, j, 0, 0);
        p.setPen(kTextSecondary);
        p.drawText(side.box(tunnelCell(widths, 0, y, 14, W)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   whenText(f.time, QStringLiteral("ddd dd MMM yyyy HH:mm")) + QLatin1Char(' ') +
                       displaySuffixQ(long(f.time)));
        p.drawText(side.box(tunnelCell(widths, 1, y, 14, W)), rightCell, numtext::number(f.close, 'f', 2));
        const double moves[3] = {f.move5, f.move15, f.move60};
        for (int c = 0; c < 3; ++c) {
            p.setPen(tunnelSign(moves[c]));
            p.drawText(side.box(tunnelCell(widths, 2 + c, y, 14, W)), rightCell, research::signedPts(moves[c]));
        }
        // Rows are painted in coordinates shifted below the strip, but mouse positions are the
        // widget's own, so the strip's height is added back. Both vectors grow together, as a
        // row's index is used for the two of them.
        m_rowRects.push_back(row.translated(0, kStripHeight));
        m_rowFirings.push_back(number);
    }
}

void WindTunnelWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Rows are 14 pixels high at a pitch of 15, so a press on the line between two of them matches
    // neither and goes on to the base handler.
    for (size_t i = 0; i < m_rowRects.size(); ++i)
        if (m_rowRects[i].contains(at)) {
            replayFiring(m_rowFirings[i]);
            event->accept();
            return;
        }
    QWidget::mousePressEvent(event);
}

void WindTunnelWindow::wheelEvent(QWheelEvent* event) {
    if (!m_outcome)
        return;
    // Three rows per wheel event, towards older firings when the wheel turns down. Going too far
    // is allowed for the moment, as the repaint asked for below brings the value back into range.
    m_firstRow = std::max(0, m_firstRow + (event->angleDelta().y() < 0 ? 3 : -3));
    markContentDirty();
    event->accept();
}

} // namespace quorvane
