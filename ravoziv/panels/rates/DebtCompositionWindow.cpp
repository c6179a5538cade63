// The public debt composition panel; see DebtCompositionWindow.h.
#include "panels/rates/DebtCompositionWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

using rates::span;

namespace {

// The one format for the total, the tiles and the rows, so the same amount reads alike in each
// place; the monthly change has its own signed format in paintContent.
QString billions(double v) { return rates::dollarsBT(v, 0, true); }

// The 9 is only a starting size: setPointSizeF replaces it, which lets callers ask for fractions
// such as 7.5 or 8.5 points.
QFont pointFont(double points, QFont::Weight weight) {
    QFont f = uiFont(9, weight);
    f.setPointSizeF(points);
    return f;
}

} // namespace

// The period is in milliseconds: 6 x 3600 x 1000 = 21600000. This class adds only the reading of a
// document (readDocument) and its drawing (paintContent) to FreshnessPanel; the two meet in the
// member fields.
DebtCompositionWindow::DebtCompositionWindow(EngineHandle* engine, QWidget* parent)
    : FreshnessPanel(engine, kPath, 21600000, parent) {
    // The instrument rows have fixed columns up to x = 174 and only the share bar beyond them
    // stretches: at 360 pixels it runs from 174 to 347.
    setMinimumSize(360, 300);
}

QString DebtCompositionWindow::shownClass(const QString& label) {
    // "Notes" alone is a trader's jotted notes, "Bonds" any bonds: each class has its own sense.
    static const struct {
        // Matched exactly, case included, against what the service sends; senseKey only tells
        // trSense which meaning of the word to translate.
        const char* label;
        const char* senseKey;
    } kClasses[] = {
        {"Bills", "Bills (Treasury bills)"},
        {"Notes", "Notes (Treasury notes)"},
        {"Bonds", "Bonds (Treasury bonds)"},
        {"TIPS", "TIPS (inflation-protected Treasury)"},
        {"FRN", "FRN (Treasury floating-rate note)"},
    };
    for (const auto& c : kClasses)
        if (label == QLatin1String(c.label))
            return trSense(label, QString::fromLatin1(c.senseKey));
    // A class missing from the table still gets its row, under the service's own untranslated
    // name.
    return label;
}

// Pass the service's label, not the result of shownClass: a translated name matches nothing here
// and would come out muted. The bar segment, the row's square and the row's bar all take their
// colour from here, which is what ties a segment to its row.
QColor DebtCompositionWindow::classColor(const QString& label) {
    if (label == QLatin1String("Bills"))
        return QColor(0xff, 0x6b, 0x35);
    if (label == QLatin1String("Notes"))
        return QColor(0x3b, 0x82, 0xf6);
    if (label == QLatin1String("Bonds"))
        return QColor(0xe0, 0x47, 0x9e);
    if (label == QLatin1String("TIPS"))
        return QColor(0x4f, 0x9d, 0xb0);
    if (label == QLatin1String("FRN"))
        return QColor(0x88, 0x8e, 0x99);
    return kTextMuted;
}

// Overwrites each field from this document before giving its verdict, so nothing from the previous
// month survives beside new figures, even when the result is false.
bool DebtCompositionWindow::readDocument(const QJsonObject& root) {
    const QJsonValue total = root.value(QLatin1String("total_b"));
    m_totalPresent = total.isDouble();
    m_total = total.toDouble();
    m_marketable = feed::figureOrGap(root.value(QLatin1String("marketable_b")));
    m_nonMarketable = feed::figureOrGap(root.value(QLatin1String("nonmarketable_b")));
    const QJsonValue bills = root.value(QLatin1String("bill_share_pct"));
    m_billSharePresent = bills.isDouble();
    m_billShare = bills.toDouble();
    const QJsonValue change = root.value(QLatin1String("mom_total_chg_b"));
    m_changePresent = change.isDouble();
    m_momChange = change.toDouble();
    // Without this, each further reply would append its classes after the previous ones.
    m_classes.clear();
    for (const QJsonValue& v : root.value(QLatin1String("classes")).toArray()) {
        const QJsonObject o = v.toObject();
        Cls c;
        c.label = o.value(QLatin1String("label")).toString();
        if (c.label.isEmpty())
            continue;
        // An instrument the month's table lacks a figure for reads as a dash with no bar or
        // segment: $0B or 0.0% of the debt would be believed.
        c.total = feed::figureOrGap(o.value(QLatin1String("total_b")));
        c.share = feed::figureOrGap(o.value(QLatin1String("share_pct")));
        m_classes.append(c);
    }
    m_asOf = root.value(QLatin1String("as_of")).toString();
    // Both conditions count: a document marked "live" but without a numeric total_b is refused, as
    // the total is the panel's headline.
    return root.value(QLatin1String("data_state")).toString() == QLatin1String("live") && m_totalPresent;
}

void DebtCompositionWindow::paintContent(QPainter& p, const QRect& rect) {
    static constexpr Frame kFrame{"DEBT COMPOSITION", "Couldn't reach the debt-composition feed",
                                  "Awaiting public-debt data\u2026", false, true};
    // The sections below hang from y0 at fixed offsets: total at +8, its caption at +40, tiles at
    // +58, bar at +84, banner at +110. Moving one means moving those after it.
    const int y0 = paintFrame(p, rect, kFrame, kBg);
    if (y0 < 0)
        return;
    const int W = rect.width();
    const int H = rect.height();
    // The figures, tiles, bar and rows are placed left to right once; an Arabic desk reads them
    // from the right (the total at the right edge, the first instrument's segment there too).
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Callers give the last pixel, not one past it, hence W - 11 for a right margin of 10.
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(span(x1, y1, x2, y2)); };
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    // A figure keeps its sign before it ("+12B MoM") whichever way the desk reads.
    const Qt::LayoutDirection desk = p.layoutDirection();
    // The direction is put back after each figure; left as it was set, the captions drawn next
    // would lose the desk's reading order.
    const auto figure = [&](const QRect& box, Qt::Alignment align, const QString& text) {
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(box, align, text);
        p.setLayoutDirection(desk);
    };
    int y = y0 + 8;
    p.setFont(uiFont(12, QFont::Bold));
    p.setPen(kTextPrimary);
    figure(cell(10, y, W - 11, y + 31), left, billions(m_total));
    // A missing change is left out altogether, since its stored 0 would read as a month without
    // change.
    if (m_changePresent) {
        p.setFont(uiFont(11, QFont::Bold));
        // Debt is the inverted sense: a rise is the bad colour.
        p.setPen(m_momChange >= 0 ? kShort : kLong);
        figure(cell(10, y + 2, W - 11, y + 23), side.align(Qt::AlignRight | Qt::AlignTop),
               tr_("%1 MoM").arg(numtext::asprintfPlusOnZero("%+.0fB", m_momChange)));
    }
    p.setFont(uiFont(8));
    p.setPen(kTextDimmed);
    p.drawText(cell(10, y + 32, W - 11, y + 43), left, tr_("total US public debt \u00b7 monthly"));

    y = y0 + 58;
    dense::zebraRow(p, cell(10, y, W - 11, y + 17), 0, 0, 0);
    // Whole-number thirds inside the 10-pixel margins: at W = 360, 340 / 3 gives 113 and one pixel
    // is left over.
    const int cw = (W - 20) / 3;
    struct Tile {
        QString label;
        QString value;
        QColor colour;
    };
    const Tile tiles[3] = {
        {tr_("MARKETABLE"), billions(m_marketable), kTextPrimary},
        {tr_("NONMKT"), billions(m_nonMarketable), kTextPrimary},
        {tr_("BILL SHARE"), m_billSharePresent ? numtext::asprintf("%.1f%%", m_billShare) : QStringLiteral("\u2014"),
         m_billSharePresent && m_billShare >= 25 ? kAccent : kTextPrimary},
    };
    // Equal thirds where each tile's label and figure fit whole beside each other; where one does
    // not (the panel's narrowest widths), each tile gets what it needs and an even share of what
    // is left over. In equal thirds at the smallest width "MARKETABLE" ran into "$28.57T".
    const QFont labelFont = pointFont(7.5, QFont::Normal);
    const QFont figureFont = pointFont(8.5, QFont::Bold);
    // These insets mirror the drawing loop below: 6 before the label, 5 between label and figure,
    // 9 after the figure, with 2 to spare. Change them together, and measure with the fonts that
    // are drawn.
    int need[3];
    for (int i = 0; i < 3; ++i)
        need[i] = 6 + QFontMetrics(labelFont).horizontalAdvance(tiles[i].label) + 2 + 5 +
                  QFontMetrics(figureFont).horizontalAdvance(tiles[i].value) + 9;
    int widths[3] = {cw, cw, cw};
    if (std::max({need[0], need[1], need[2]}) > cw) {
        // With cw = 113 there are 339 pixels. Needs of 130, 80 and 90 leave 39, so the tiles
        // become 143, 93 and 103. Needs of 150, 120 and 130 exceed it and are scaled down to 127,
        // 101 and 110; rounding down keeps the sum within 339.
        const int spare = 3 * cw - (need[0] + need[1] + need[2]);
        for (int i = 0; i < 3; ++i)
            widths[i] = spare >= 0 ? need[i] + spare / 3 : need[i] * 3 * cw / (need[0] + need[1] + need[2]);
    }
    // The step adds the width of the tile just drawn before i moves on; the other order would read
    // the next tile's width, and past the array after the last.
    for (int i = 0, tileLeft = 10; i < 3; tileLeft += widths[i], ++i) {
        const int figureRight = tileLeft + widths[i] - 9;
        // The figure's measured width fixes where the label must end, so in a tight tile the label
        // gives way and the figure stays whole.
        const int figureLeft = figureRight - QFontMetrics(figureFont).horizontalAdvance(tiles[i].value);
        p.setFont(labelFont);
        p.setPen(kTextMuted);
        dense::fittedCaption(p, cell(tileLeft + 6, y, std::min(tileLeft + widths[i] - 3, figureLeft - 5), y + 17), left,
                             tiles[i].label);
        p.setFont(figureFont);
        p.setPen(tiles[i].colour);
        figure(cell(tileLeft, y, figureRight, y + 17), right, tiles[i].value);
    }

    // Asks only whether there are classes, so the bar's space is kept even if no share is known.
    // With no classes the banner moves up 26 pixels into that space.
    const bool bar = !m_classes.isEmpty();
    if (bar) {
        int x = 10;
        for (const Cls& c : m_classes) {
            if (!std::isfinite(c.share))
                continue;
            const int w = int(c.share * (W - 20) / 100.0);
            // A tiny class stays visible: at W = 360 a share of 0.2 comes to 0.68 pixels, cut to
            // 0, and is drawn 1 wide.
            const int segment = std::max(w, 1);
            const QRect r = cell(x, y0 + 84, x + segment - 1, y0 + 103);
            p.fillRect(r, classColor(c.label));
            // Narrower segments carry colour alone; at W = 360 a name needs a share of about 8
            // percent.
            if (w >= 27) {
                p.setFont(pointFont(7, QFont::Bold));
                p.setPen(kBgCard);
                p.drawText(r, Qt::AlignCenter,
                           p.fontMetrics().elidedText(shownClass(c.label), Qt::ElideRight, r.width() - 2));
            }
            // Advances by the drawn width, not w, or the next segment would cover a one-pixel one.
            x += segment;
        }
    }
    int r = dense::sectionBanner(p, 10, bar ? y0 + 110 : y0 + 84, W - 20, QStringLiteral("BY INSTRUMENT"), 15) + 1;
    for (qsizetype i = 0; i < m_classes.size(); ++i, r += 18) {
        // A row fills r to r + 17, so the last one allowed ends at H - 18, clear of the footer.
        if (r > H - 35)
            break;
        const Cls& c = m_classes[i];
        const QColor colour = classColor(c.label);
        dense::zebraRow(p, cell(10, r, W - 11, r + 17), int(i), 0, 0);
        p.fillRect(cell(14, r + 6, 20, r + 12), colour);
        p.setFont(pointFont(8.5, QFont::Bold));
        p.setPen(kTextPrimary);
        dense::fittedCaption(p, cell(26, r, 95, r + 17), left, shownClass(c.label));
        figure(cell(96, r, 165, r + 17), right, billions(c.total));
        side.paintTurned(p, span(174, r + 3, W - 13, r + 14),
                         [&](const QRect& box) { dense::dataBar(p, box, c.share / 100.0, colour); });
        p.setFont(pointFont(8.5, QFont::Bold));
        p.setPen(kTextPrimary);
        // Drawn after the bar because the two share the same space; in the other order a long bar
        // could cover the percentage.
        figure(cell(172, r, W - 17, r + 17), right, numtext::asprintf("%.1f%%", c.share));
    }
    // The separator travels with the date, so a document without one leaves no dangling dot in the
    // footer.
    const QString asOf = m_asOf.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + tr_("as of %1").arg(m_asOf);
    dense::legendFooter(p, rect, tr_("marketable debt by instrument \u00b7 share of marketable%1").arg(asOf),
                        {}, true);
}

} // namespace quorvane
