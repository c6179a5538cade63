// The morning packet's painting: header, six tiles, the overnight recap, the trader's levels,
// the calendar, event-day and alert columns, positions and working orders, and the footer.
#include "briefing/MorningPacketWindow.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "briefing/BriefingKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/UiPreferences.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace packet_paint {

// Both corners are inclusive, so the width is right - left + 1. span(10, y, W - 11, y + 19) is W -
// 20 wide and 20 high, which is why rows that step by 20 end at y + 19.
QRect span(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

// NaN marks a missing price in the packet and reads as a dash. A zero is a real figure and prints
// as 0.00.
QString priceOrDash(double v) { return std::isnan(v) ? QStringLiteral("\u2014") : numtext::asprintf("%.2f", v); }

// "+" or "-" and the compact amount; two en dashes for every amount while trade-mode labels hide.
QString signedDollars(double x) {
    // Tested before the figure itself, so while labels hide, a missing amount and a real one read
    // the same.
    if (hideTradeModeLabels())
        return QStringLiteral("\u2013\u2013");
    if (!numtext::finite(x))
        return numtext::missing();
    // The amount is formatted from its absolute value and the sign is taken from x, so the minus
    // cannot appear twice.
    return numtext::leftToRight(numtext::signedFigure(x, dense::fmtCompactDollars(std::fabs(x))));
}

// The packet's painters over one span: placed left to right once, an Arabic desk reads every
// section, table and row from the right, its figures with their signs in front.
struct Painter {
    // A reference, not owned: the QPainter must outlive this struct. Font and pen changes made
    // through it stay in force for whatever is drawn next.
    QPainter& p;
    QFont body;
    QFont bold;
    QFont small;
    // Callers give boxes and alignments as laid out left to right; side turns both for the reading
    // direction just before drawing. A box that has already gone through side must not be passed
    // to put, caption or overflow, which would turn it again.
    dense::TableSpan side;

    // One line of text, cut with an ellipsis at the box's width. Without a font the painter's
    // current one is kept, so such a caller depends on the last setFont. The font is set before
    // the text is measured, because the cut is computed from p.font().
    void put(const QRect& box, const QString& text, const QColor& colour, Qt::Alignment align = Qt::AlignLeft,
             const QFont* font = nullptr) {
        if (font)
            p.setFont(*font);
        p.setPen(colour);
        // In a narrow window a box can come out with a negative width; the elision is then given
        // zero.
        p.drawText(side.box(box), int(side.align(align | Qt::AlignVCenter)) | Qt::TextSingleLine,
                   QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, std::max(box.width(), 0)));
    }

    // Captions are drawn without being cut to their width. The small font stays set on the painter
    // afterwards, so a later put without a font would come out at 7 points.
    void caption(int y, int x, int width, const QString& text, bool right) {
        p.setFont(small);
        p.setPen(kTextDimmed);
        p.drawText(side.box(QRect(x, y, width, 12)),
                   int(side.align((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)), text);
    }
    // Writes how many entries did not fit, and only if some are left and the 11 px line has room.
    // With y = 300 a bottom of 310 draws nothing and 311 draws; 9 shown of 12 gives "+3 more".
    void overflow(int x, int y, int width, int bottom, int shown, int total) {
        if (shown >= total || bottom < y + 11)
            return;
        p.setFont(small);
        p.setPen(kTextDimmed);
        p.drawText(side.box(span(x + 4, y, x + width - 5, y + 10)), int(side.align(Qt::AlignLeft | Qt::AlignVCenter)),
                   trCountArg("+%1 more", "+%1 more", total - shown));
    }
};

// A release's time today, its day ahead.
QString whenText(const MorningPacketWindow::CalendarEvent& e) {
    return e.today ? e.typicalTime : uiDate(e.date, QStringLiteral("ddd d"));
}

} // namespace packet_paint
using namespace packet_paint;

// The layout and the bands are computed once at the top, and every section reads its edges from
// them. Each section then asks draws() about its own band's box and skips its painting if refused.
// A section therefore may not depend on something another section computes while painting; shared
// values such as hdr, openLabel and masked are set outside the band tests.
void MorningPacketWindow::paintContent(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    // Taken once per paint, so the bands, the status text and the UTC day all refer to the same
    // instant.
    const int64_t now = fixedOrWallNowMs();
    // Milliseconds to seconds to whole UTC days since the epoch: 1700000000000 gives 19675. The
    // day selects the open label used in both the recap caption and the footer.
    const int64_t utcToday = now / 1000 / 86400;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);

    // Built before the layout, because layoutOf has to know whether the span is mirrored. The
    // three fonts start as the painter's own and get their sizes and weights below.
    Painter k{p, p.font(), p.font(), p.font(), dense::tableSpan(p, 0, W)};
    const Layout L = layoutOf(W, H, k.side.mirrored);
    const Bands bands = bandsOf(L, now);
    notePainted(p, bands);
    // Band 0 is the header, 1 the tiles, 2 the recap's banner and captions, and 3 + i the recap
    // row i. The sections below the recap find their index through tailBand.
    const auto drawsBand = [&](int index) { return draws(bandBox(bands, index)); };
    k.body.setPointSizeF(8.5);
    k.body.setWeight(QFont::Normal);
    // bold and small are copied from body after its size and weight are set. Changed before that
    // point, body would pass the painter's original settings on to neither of them as intended
    // here, so the order of these lines matters.
    k.bold = k.body;
    k.bold.setWeight(QFont::Bold);
    k.small = k.body;
    k.small.setPointSizeF(7);
    const PacketData& d = m_packet;

    const bool ready = L.ready;
    QColor statusColour;
    const QString status = statusText(now, &statusColour);
    // The header's painter returns the height that the tiles and the waiting text are placed from.
    // When the header band is skipped, 22 stands in for it.
    const int hdr =
        drawsBand(0) ? dense::panelHeader(p, W, QStringLiteral("MORNING PACKET"), status, statusColour) : 22;
    // Nothing below may run on a packet that is not ready: every later section reads the packet or
    // the layout made for it.
    if (!ready) {
        dense::honestEmpty(p, k.side.box(span(16, hdr, W - 17, H - 1)),
                           QStringLiteral("Your desk is preparing the morning packet \u2014 awaiting bars, calendar "
                                          "and journal..."));
        return;
    }

    // ---- tiles ----
    if (drawsBand(1)) {
        // The 40 px are two margins of 10 and five gaps of 4. At W = 1000 a tile is 160 wide, the
        // first starts at 10 and the last covers 830 to 989. What the division leaves over stays
        // blank at the far end.
        const int tileW = (W - 40) / 6;
        struct Tile {
            QString caption, value;
            QColor colour;
            QString sub;
            QColor subColour;
        };
        Tile tiles[6];
        tiles[0].caption = d.yesterday.isValid()
                               ? tr_("YDAY P&L  %1").arg(uiDate(d.yesterday, QStringLiteral("MMM d")).toUpper())
                               : tr_("YDAY P&L");
        // NaN is tested ahead of signedDollars, so a day without a result reads as a dash even
        // while amounts are hidden. A net of exactly zero takes the gain colour.
        tiles[0].value = std::isnan(d.yesterdayNet) ? QStringLiteral("\u2014") : signedDollars(d.yesterdayNet);
        tiles[0].colour = std::isnan(d.yesterdayNet) ? kTextMuted : (d.yesterdayNet >= 0 ? kLong : kShort);
        if (d.yesterdayTrades > 0) {
            tiles[0].sub =
                QStringLiteral("%1W/%2L of %3").arg(d.yesterdayWins).arg(d.yesterdayLosses).arg(d.yesterdayTrades);
            tiles[0].subColour = kTextMuted;
        }
        tiles[1].caption = QStringLiteral("STREAK");
        // The sign of the streak carries its side and the figure its length: -3 reads "3L", 4
        // reads "4W", and 0 is no streak.
        tiles[1].value = d.streak == 0 ? QStringLiteral("\u2014")
                                       : QStringLiteral("%1%2").arg(std::abs(d.streak)).arg(d.streak > 0 ? 'W' : 'L');
        tiles[1].colour = d.streak > 0 ? kLong : (d.streak < 0 ? kShort : kTextMuted);
        tiles[2].caption = QStringLiteral("OPEN POSITIONS");
        tiles[2].value = d.openPositions == 0 ? tr_("FLAT") : QString::number(d.openPositions);
        tiles[2].colour = d.openPositions == 0 ? kTextMuted : kTextPrimary;
        if (d.openPositions > 0) {
            tiles[2].sub = signedDollars(d.openNet);
            tiles[2].subColour = d.openNet >= 0 ? kLong : kShort;
        }
        tiles[3].caption = tr_("WORKING ORDERS");
        // -1 means that no order book is attached, while 0 is an attached book with nothing
        // working. The orders section below tests the same value, so the two have to keep
        // agreeing.
        tiles[3].value = d.workingOrders == -1 ? QStringLiteral("\u2014") : QString::number(d.workingOrders);
        tiles[3].colour = d.workingOrders >= 1 ? kTextPrimary : kTextMuted;
        if (d.workingOrders != -1) {
            tiles[3].sub = tr_("FOLLOWED+OPEN");
            tiles[3].subColour = kTextMuted;
        }
        tiles[4].caption = tr_("ALERTS ARMED");
        tiles[4].value = QString::number(d.armedAlerts);
        tiles[4].colour = d.armedAlerts >= 1 ? kTextPrimary : kTextMuted;
        tiles[5].caption = tr_("EVENTS TODAY");
        // Until the calendar has loaded the count is unknown and reads as a dash; a 0 here means a
        // loaded calendar without releases today.
        tiles[5].value = d.calendarLoaded ? QString::number(d.eventsToday) : QStringLiteral("\u2014");
        tiles[5].colour = d.eventsToday >= 1 ? kTextPrimary : kTextMuted;
        if (d.highEventsToday > 0) {
            tiles[5].sub = tr_("%1 HIGH").arg(d.highEventsToday);
            tiles[5].subColour = kShort;
        }
        QFont subFont = k.bold;
        subFont.setPointSizeF(7.5);
        // An Arabic desk reads the tiles from the right, each from its right edge: its note stands
        // at the tile's other end, clear of the value.
        const dense::TableSpan& side = k.side;
        for (int i = 0; i < 6; ++i) {
            const QRect tile = side.box(QRect(10 + i * (tileW + 4), hdr + 4, tileW, 44));
            dense::statTile(p, tile, tiles[i].caption, tiles[i].value, tiles[i].colour);
            // A tile whose sub was never set, such as the streak, gets no note.
            if (!tiles[i].sub.isEmpty()) {
                p.setFont(subFont);
                p.setPen(tiles[i].subColour);
                p.drawText(tile.adjusted(6, 0, -6, -4), int(side.align(Qt::AlignRight | Qt::AlignBottom)),
                           tiles[i].sub);
            }
        }
    }

    // ---- overnight recap ----
    const int y0 = L.y0;
    const bool rangeBars = L.rangeBars;
    const QString openLabel = rthOpenZLabel(utcToday);
    if (drawsBand(2)) {
        dense::sectionBanner(p, k.side.left(10, W - 20), hdr + 54, W - 20,
                             QStringLiteral("OVERNIGHT RECAP \u00b7 PRIOR SESSION (00Z) + GLOBEX"), 15);
        // The caption boxes repeat the x and width pairs of the row cells further down, for
        // example 68 and 86 for the last price. Moving a column means changing both places, or the
        // heading no longer stands over its figures.
        p.fillRect(k.side.box(span(10, y0, W - 11, y0 + 11)), kBgCard);
        k.caption(y0, 16, 52, tr_("SYM"), false);
        k.caption(y0, 68, 86, tr_("LAST"), true);
        k.caption(y0, 162, 72, tr_("vs PDC"), true);
        k.caption(y0, 244, 168, tr_("O/N RANGE (00Z-%1)").arg(openLabel), true);
        k.caption(y0, 422, 90, tr_("PDH"), true);
        k.caption(y0, 512, 72, tr_("dist"), true);
        k.caption(y0, 594, 90, tr_("PDL"), true);
        k.caption(y0, 684, 72, tr_("dist"), true);
        k.caption(y0, 768, 56, tr_("O/N Vx"), true);
        if (rangeBars)
            k.caption(y0, 836, W - 856, tr_("PDL / LAST / PDH"), false);
    }

    const int n = L.rows;
    const int shown = L.shown;
    const bool cut = L.cut;
    for (int i = 0; i < shown; ++i) {
        // Each row is a band of its own, so one symbol's row can be painted while its neighbours
        // are left as they are.
        if (!drawsBand(3 + i))
            continue;
        const int top = y0 + 12 + 20 * i;
        const QRect row = span(10, top, W - 11, top + 19);
        dense::zebraRow(p, k.side.box(row), i);
        // When the list is cut, the last slot gives the count in place of a symbol. With n = 14
        // and shown = 10, nine symbols are painted and the slot reads "+5 more symbols".
        if (cut && i == shown - 1) {
            k.put(span(16, top, W - 21, top + 19), trCountArg("+%1 more symbol", "+%1 more symbols", n - (shown - 1)),
                  kTextDimmed, Qt::AlignLeft, &k.body);
            break;
        }
        const RecapRow& r = d.recap.at(i);
        const auto cellBox = [&](int x, int w) { return QRect(x, top, w, 20); };
        k.put(span(16, top, 67, top + 19), r.symbol, kAccent, Qt::AlignLeft, &k.bold);
        k.put(cellBox(68, 86), priceOrDash(r.last), r.hasData ? kTextPrimary : kTextMuted, Qt::AlignRight, &k.bold);
        // The cells from here to the end of the row pass no font to put and rely on this one; the
        // two cells above asked for bold.
        p.setFont(k.body);
        // pdc > 0 guards the division and is also false for NaN. A last of 102 against a pdc of
        // 100 gives +2.00%; without a usable pair the cell shows a muted dash.
        const bool change = !std::isnan(r.last) && r.pdc > 0;
        const double pct = change ? (r.last / r.pdc - 1) * 100 : 0;
        k.put(cellBox(162, 72),
              change ? numtext::leftToRight(numtext::asprintf("%+.2f%%", pct)) : QStringLiteral("\u2014"),
              change ? (pct >= 0 ? kLong : kShort) : kTextMuted, Qt::AlignRight);
        // Both ends must be known; half a range is shown as a dash.
        const bool range = !std::isnan(r.onl) && !std::isnan(r.onh);
        k.put(cellBox(244, 168),
              range ? numtext::range(priceOrDash(r.onl), priceOrDash(r.onh)) : QStringLiteral("\u2014"), kTextSecondary,
              Qt::AlignRight);
        k.put(cellBox(422, 90), priceOrDash(r.pdh), kTextSecondary, Qt::AlignRight);
        // The level minus the last price, so the sign tells which way the price must move to reach
        // it. With a last of 102, a level of 105 reads +3.00 and one of 99 reads -3.00.
        const auto dist = [](double level, double last) {
            return std::isnan(level) || std::isnan(last)
                       ? QStringLiteral("\u2014")
                       : numtext::leftToRight(numtext::asprintf("%+.2f", level - last));
        };
        k.put(cellBox(512, 72), dist(r.pdh, r.last), kTextMuted, Qt::AlignRight);
        k.put(cellBox(594, 90), priceOrDash(r.pdl), kTextSecondary, Qt::AlignRight);
        k.put(cellBox(684, 72), dist(r.pdl, r.last), kTextMuted, Qt::AlignRight);
        k.put(cellBox(768, 56), std::isnan(r.vx) ? QStringLiteral("\u2014") : numtext::asprintf("%.1fx", r.vx),
              std::isnan(r.vx) ? kTextMuted : (r.vx >= 1.5 ? kAccent : kTextSecondary), Qt::AlignRight);
        // The bar needs a high above the low, or it would have no width to scale by. Its ends are
        // widened to include the last price: with a range of 100 to 108 and a last of 110 it runs
        // from 100 to 110, so the marker cannot fall outside.
        if (rangeBars && !std::isnan(r.pdh) && !std::isnan(r.pdl) && r.pdh > r.pdl && !std::isnan(r.last))
            dense::rangeBar(p, k.side.box(span(836, top + 3, W - 27, top + 16)), std::min(r.last, r.pdl),
                            std::max(r.pdh, r.last), r.last, r.pdc, r.last >= r.pdc ? kLong : kShort);
    }

    // ---- vertical budget below the recap ----
    const int yA = L.yA;
    const int yB = L.yB;
    const int yMEnd = L.yMEnd;
    const int yM = L.yM;
    const int yL = L.yL;
    // The recap's rows take the bands from 3 on, so the index of a section after them is worked
    // out from the layout.
    const auto drawsTail = [&](int which) { return drawsBand(tailBand(L, which)); };

    // ---- the trader's levels ----
    int y = yA;
    // One counter runs through every row of this section and the filler below it, keeping the
    // stripes alternating whatever kind of row comes next.
    int zebra = 0;
    const bool levelsDrawn = drawsTail(LevelsBand);
    // Without an active level, or with 33 px or less between yA and yL, nothing is written here. y
    // then stays at yA and the filler stripes cover the whole area.
    if (levelsDrawn && d.activeLevels > 0 && yL - yA > 33) {
        y = dense::sectionBanner(p, k.side.left(10, W - 20), yA, W - 20,
                                 QStringLiteral("YOUR LEVELS OVERNIGHT \u00b7 HELD OR BROKE"), 15);
        // Active levels exist but none has a row to show, so a single row says so. The singular is
        // a whole sentence of its own rather than an added letter.
        if (d.levels.isEmpty()) {
            const QRect row = span(10, y, W - 11, y + 19);
            dense::zebraRow(p, k.side.box(row), zebra++);
            dense::honestEmpty(p, k.side.box(row),
                               (d.activeLevels == 1
                                    ? QStringLiteral("Your %1 scored level \u2014 none tested overnight")
                                    : QStringLiteral("Your %1 scored levels \u2014 none tested overnight"))
                                   .arg(d.activeLevels));
            y += 20;
        } else {
            const int limit = d.deadLevels > 0 ? yL - 20 : yL;
            int painted = 0;
            for (const LevelRow& l : d.levels) {
                if (y + 20 > limit)
                    break;
                dense::zebraRow(p, k.side.box(span(10, y, W - 11, y + 19)), zebra++);
                k.put(span(14, y, 71, y + 19), l.symbol, kAccent, Qt::AlignLeft, &k.bold);
                k.put(span(74, y, 147, y + 19), numtext::asprintf("%.2f", l.price), kTextPrimary, Qt::AlignLeft,
                      &k.body);
                // Status 2 is broken and 1 is held; any other value reads as tested. The colour on
                // the next lines makes the same choice and must change along with the word.
                const QString word = l.status == 2 ? tr_("BROKE") : (l.status == 1 ? tr_("HELD") : tr_("tested"));
                k.put(span(152, y, 211, y + 19), word, l.status == 2 ? kShort : (l.status == 1 ? kLong : kTextMuted),
                      Qt::AlignLeft, &k.bold);
                // The line grows only by what is known about the level. Two touches and a reaction
                // of 12.4 read "2 tests · 12t react"; a NaN reaction is left out.
                QString details = trCountArg("%1 test", "%1 tests", l.touches);
                if (!std::isnan(l.maxReaction))
                    details +=
                        QStringLiteral(" \u00b7 ") + tr_("%1t react").arg(numtext::asprintf("%.0f", l.maxReaction));
                if (l.retested)
                    details += QStringLiteral(" \u00b7 ") + tr_("retest");
                if (l.partialCover)
                    details += QStringLiteral(" \u00b7 ") + tr_("partial cover");
                k.put(span(216, y, W - 15, y + 19), details, kTextSecondary, Qt::AlignLeft, &k.body);
                y += 20;
                ++painted;
            }
            const int remaining = int(d.levels.size()) - painted;
            if (remaining > 0 && y + 20 <= yL) {
                dense::zebraRow(p, k.side.box(span(10, y, W - 11, y + 19)), zebra++);
                k.put(span(14, y, W - 15, y + 19), trCountArg("+%1 more level", "+%1 more levels", remaining),
                      kTextDimmed, Qt::AlignLeft, &k.body);
                y += 20;
            }
        }
        if (d.deadLevels > 0 && y + 20 <= yL) {
            dense::zebraRow(p, k.side.box(span(10, y, W - 11, y + 19)), zebra++);
            k.put(span(14, y, W - 15, y + 19),
                  trCountArg("%1 dead level \u2014 cleanup", "%1 dead levels \u2014 cleanup", d.deadLevels),
                  kTextDimmed, Qt::AlignLeft, &k.body);
            y += 20;
        }
    }
    // Fills the rest of the area with empty stripes, continuing from wherever y was left. Only
    // whole rows are drawn: 65 px give three stripes and 5 px of background.
    while (levelsDrawn && y + 20 <= yL) {
        dense::zebraRow(p, k.side.box(span(10, y, W - 11, y + 19)), zebra++);
        y += 20;
    }

    // ---- middle row: calendar, event-day edge, armed alerts ----
    const int cw = L.cw;
    if (drawsTail(CalendarBand)) {
        int ry = dense::sectionBanner(p, k.side.left(10, cw), yM, cw,
                                      QStringLiteral("TODAY'S CALENDAR \u00b7 TIMES TYPICAL ET"), 15);
        // A feed that has not loaded is told apart from one that loaded without releases. Only the
        // first replaces the list, with wording that depends on whether an error is recorded.
        if (!d.calendarLoaded) {
            dense::honestEmpty(p, k.side.box(span(10, ry, cw + 9, yB - 7)),
                               m_calendarError.isEmpty() ? QStringLiteral("Awaiting calendar feed...")
                                                         : QStringLiteral("Calendar feed unavailable"));
        } else {
            int idx = 0;
            // This row does not end the section, since releases of later days may still follow. It
            // advances the stripes but is not counted in painted, which holds calendar entries
            // alone.
            if (d.eventsToday == 0) {
                dense::zebraRow(p, k.side.box(span(10, ry, cw + 9, ry + 15)), idx++);
                k.put(span(14, ry, cw + 5, ry + 15), tr_("No market-moving releases today"), kTextMuted, Qt::AlignLeft,
                      &k.body);
                ry += 16;
            }
            int painted = 0;
            bool aheadShown = false;
            // Set when the AHEAD caption used up the last room for a row; the count of further
            // entries is then left out too.
            bool stopped = false;
            // The importance column is as wide as its longer word in the trader's language ("MED"
            // is "MITTEL" on a German desk, and read "MITT…" in the English width); the release's
            // name gives up the room.
            const QFontMetrics boldMetrics(k.bold);
            // The 2 px are slack beside the measured word. The column grows to the left from its
            // fixed right edge: at cw = 300 and a width of 33 it starts at 272.
            const int importanceWidth = std::max(
                {33, boldMetrics.horizontalAdvance(tr_("HIGH")) + 2, boldMetrics.horizontalAdvance(tr_("MED")) + 2});
            const int importanceLeft = cw + 5 - importanceWidth;
            // The time or day column is as wide as its widest entry in the trader's language: a
            // release ahead is told apart by its day ("Do. 18", "jeu. 25"), which the English
            // width cut to "Do. 1…" for the 18th and the 25th alike.
            const QFontMetrics bodyMetrics(k.body);
            // All entries are measured, including those that will not fit, so the column does not
            // shift with the window's height. An entry 50 px wide, starting at 14, puts whenRight
            // at 65 and the name at 68.
            int whenRight = 59;
            for (const CalendarEvent& e : d.events)
                whenRight = std::max(whenRight, 14 + bodyMetrics.horizontalAdvance(whenText(e)) + 1);
            const int nameLeft = whenRight + 3;
            for (const CalendarEvent& e : d.events) {
                // The caption is written once, before the first release that is not today's. This
                // relies on the list holding today's releases first; one placed later would stand
                // under the caption.
                if (!e.today && !aheadShown) {
                    aheadShown = true;
                    k.put(span(14, ry, cw + 5, ry + 13), tr_("AHEAD"), kTextDimmed, Qt::AlignLeft, &k.small);
                    ry += 14;
                    if (ry + 16 > yMEnd) {
                        stopped = true;
                        break;
                    }
                }
                if (ry + 16 > yMEnd)
                    break;
                dense::zebraRow(p, k.side.box(span(10, ry, cw + 9, ry + 15)), idx++);
                k.put(span(14, ry, whenRight, ry + 15), whenText(e), e.today ? kTextMuted : kTextDimmed, Qt::AlignLeft,
                      &k.body);
                // The release as the calendar names it: in the trader's language where the
                // terminal has its row, else as the feed sent it.
                k.put(QRect(nameLeft, ry, std::max(importanceLeft - 4 - nameLeft, 0), 16), trShown(e.name),
                      e.today ? kTextPrimary : kTextDimmed, Qt::AlignLeft, &k.body);
                k.put(span(importanceLeft, ry, cw + 5, ry + 15), e.highImportance ? tr_("HIGH") : tr_("MED"),
                      e.highImportance ? kShort : kAccent, Qt::AlignRight, &k.bold);
                ry += 16;
                ++painted;
            }
            if (!stopped)
                k.overflow(10, ry, cw, yMEnd, painted, int(d.events.size()));
        }
    }
    // The text is fixed and no field of the packet is read. Its box is inset by 8 px on both sides
    // of the middle column.
    if (drawsTail(EdgeBand)) {
        const int x = cw + 18;
        const int ry =
            dense::sectionBanner(p, k.side.left(x, cw), yM, cw, QStringLiteral("YOUR EDGE ON EVENT DAYS"), 15);
        dense::honestEmpty(p, k.side.box(span(cw + 26, ry, 2 * cw + 9, yB - 7)),
                           QStringLiteral("Your event-day P&L ('CPI days, last 6') needs PAST release dates \u2014 the "
                                          "calendar feed is upcoming-only today. This section stays honestly empty "
                                          "until that feed extension lands."));
    }
    if (drawsTail(AlertsBand)) {
        const int x = 2 * cw + 26;
        int ry = dense::sectionBanner(p, k.side.left(x, cw), yM, cw,
                                      QStringLiteral("ARMED ALERTS \u00b7 NEAREST FIRST"), 15);
        if (d.alerts.isEmpty()) {
            dense::honestEmpty(p, k.side.box(span(x, ry, 3 * cw + 25, yB - 7)), QStringLiteral("No armed alerts"));
        } else {
            int painted = 0;
            // Rows are painted in the order of the list and nothing here sorts them, so the packet
            // must hold the nearest alert first for the banner to be true.
            for (const AlertRow& a : d.alerts) {
                if (ry + 16 > yMEnd)
                    break;
                dense::zebraRow(p, k.side.box(span(x, ry, 3 * cw + 25, ry + 15)), painted);
                k.put(span(2 * cw + 30, ry, 2 * cw + 77, ry + 15), a.symbol, kAccent, Qt::AlignLeft, &k.bold);
                k.put(span(2 * cw + 80, ry, 3 * cw - 51, ry + 15), a.description, kTextSecondary, Qt::AlignLeft,
                      &k.body);
                // An unknown distance gets a dimmed dash. In the other case "%.2f" is replaced as
                // plain text within the translated phrase, so each translation has to keep that
                // exact marker.
                if (std::isnan(a.distance))
                    k.put(span(3 * cw - 48, ry, 3 * cw + 21, ry + 15), QStringLiteral("\u2014"), kTextDimmed,
                          Qt::AlignRight, &k.body);
                else
                    k.put(span(3 * cw - 48, ry, 3 * cw + 21, ry + 15),
                          tr_("%.2f pts").replace(QLatin1String("%.2f"), numtext::asprintf("%.2f", a.distance)),
                          kTextPrimary, Qt::AlignRight, &k.body);
                ry += 16;
                ++painted;
            }
            k.overflow(x, ry, cw, yMEnd, painted, int(d.alerts.size()));
        }
    }

    // ---- bottom row: positions and working orders ----
    const int bw = L.bw;
    const bool masked = L.masked;
    if (drawsTail(PositionsBand)) {
        int ry =
            dense::sectionBanner(p, k.side.left(10, bw), yB, bw, QStringLiteral("OPEN POSITIONS \u00b7 JOURNAL"), 15);
        if (d.positions.isEmpty()) {
            dense::honestEmpty(p, k.side.box(span(10, ry, bw + 9, H - 22)),
                               QStringLiteral("Flat \u2014 no open positions"));
        } else {
            int painted = 0;
            for (const PositionRow& pos : d.positions) {
                // The rows of both bottom columns stop at H - 21, which keeps them off the footer.
                // The same edge goes to overflow, so its line obeys the limit too.
                if (ry + 16 > H - 21)
                    break;
                dense::zebraRow(p, k.side.box(span(10, ry, bw + 9, ry + 15)), painted);
                k.put(span(14, ry, 65, ry + 15), pos.symbol, kAccent, Qt::AlignLeft, &k.bold);
                k.put(span(68, ry, 123, ry + 15), pos.direction > 0 ? tr_("LONG") : tr_("SHORT"),
                      pos.direction > 0 ? kLong : kShort, Qt::AlignLeft, &k.bold);
                k.put(span(126, ry, bw - 81, ry + 15),
                      QStringLiteral("%1 @ %2").arg(pos.quantity).arg(priceOrDash(pos.averageEntry)), kTextSecondary,
                      Qt::AlignLeft, &k.body);
                // As in the first tile, NaN is handled before signedDollars. The colour still
                // follows the sign of the result when the amount itself is hidden.
                k.put(span(bw - 78, ry, bw + 5, ry + 15),
                      std::isnan(pos.netPnl) ? QStringLiteral("\u2014") : signedDollars(pos.netPnl),
                      std::isnan(pos.netPnl) ? kTextMuted : (pos.netPnl >= 0 ? kLong : kShort), Qt::AlignRight,
                      &k.bold);
                ry += 16;
                ++painted;
            }
            k.overflow(10, ry, bw, H - 21, painted, int(d.positions.size()));
        }
    }
    if (drawsTail(OrdersBand)) {
        const int x = bw + 18;
        int ry =
            dense::sectionBanner(p, k.side.left(x, bw), yB, bw,
                                 masked ? QStringLiteral("WORKING ORDERS \u00b7 FOLLOWED + OPEN SYMS")
                                        : QStringLiteral("WORKING ORDERS \u00b7 PAPER \u00b7 FOLLOWED + OPEN SYMS"),
                                 15);
        // Tested before the list, because a missing book also has no orders and would otherwise
        // read as an attached but idle one.
        if (d.workingOrders == -1) {
            dense::honestEmpty(p, k.side.box(span(x, ry, 2 * bw + 17, H - 22)),
                               masked ? QStringLiteral("Order book not attached")
                                      : QStringLiteral("Paper book not attached"));
        } else if (d.orders.isEmpty()) {
            dense::honestEmpty(p, k.side.box(span(x, ry, 2 * bw + 17, H - 22)), QStringLiteral("No working orders"));
        } else {
            int painted = 0;
            for (const OrderRow& o : d.orders) {
                if (ry + 16 > H - 21)
                    break;
                dense::zebraRow(p, k.side.box(span(x, ry, 2 * bw + 17, ry + 15)), painted);
                k.put(span(bw + 22, ry, bw + 73, ry + 15), o.symbol, kAccent, Qt::AlignLeft, &k.bold);
                k.put(span(bw + 76, ry, bw + 121, ry + 15), o.buy ? tr_("BUY") : tr_("SELL"), o.buy ? kLong : kShort,
                      Qt::AlignLeft, &k.bold);
                // Price and kind go in with a single arg call, so a percent sign in the first
                // cannot be taken for the place of the second.
                k.put(span(bw + 124, ry, 2 * bw - 53, ry + 15),
                      QStringLiteral("%1 @ %2 %3").arg(o.quantity).arg(priceOrDash(o.price), o.kind), kTextSecondary,
                      Qt::AlignLeft, &k.body);
                if (o.bracketLeg)
                    k.put(span(2 * bw - 48, ry, 2 * bw + 13, ry + 15), tr_("TP/SL leg"), kTextDimmed, Qt::AlignRight,
                          &k.body);
                ry += 16;
                ++painted;
            }
            k.overflow(x, ry, bw, H - 21, painted, int(d.orders.size()));
        }
    }

    // The open label is the one shown in the recap's range caption. While masked, the journal note
    // says practice drills instead of SIM, in step with the orders banner dropping PAPER.
    if (drawsTail(FooterBand))
        dense::legendFooter(
            p, rect,
            tr_("morning packet \u00b7 sessions roll 00Z \u00b7 O/N = 00Z-%1, Vx vs prior days' SAME ELAPSED "
                "window \u00b7 calendar times = typical ET slots \u00b7 journal stats exclude %2")
                .arg(openLabel, masked ? tr_("practice drills") : QStringLiteral("SIM")),
            {{tr_("up/long/buy"), kLong}, {tr_("down/short/high"), kShort}, {tr_("med/chrome"), kAccent}}, true);
}

} // namespace quorvane
