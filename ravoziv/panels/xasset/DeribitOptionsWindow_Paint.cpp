// The crypto options panel's picture and its selector strip; see DeribitOptionsWindow.h.
#include "panels/xasset/DeribitOptionsWindow.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/feeds/ByodFetcher.h"
#include "panels/xasset/OutsidePanelFrame.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// Sets weight, size and tracking together, so a base already altered by an earlier step gives the
// same result for these three. A spacing of 100 percent leaves letters at their natural distance.
QFont deribitFont(const QFont& base, int weight, double points, int spacing = 100) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(points);
    quorvane::setTracking(f, QFont::PercentageSpacing, spacing);
    return f;
}

// A box by its column span and row span, both inclusive, as the layout gives them.
QRect deribitBox(int x0, int x1, int y0, int y1) { return QRect(QPoint(x0, y0), QPoint(x1, y1)); }

// Both bounds are exclusive: 40 and 70 themselves take the plain text colour.
QColor deribitIvColour(double iv) { return iv > 70 ? kShort : iv < 40 ? kLong : kTextPrimary; }

// A line of items joined by " · ", elided to the width. On a right-to-left desk the line reads
// from the right and each item keeps its own order: a painter left to find the direction from
// the letters took "γ" for a left-to-right line, and "500.6K OI" lost its figure to the Arabic
// item before it.
void drawJoined(QPainter& p, const QRect& box, Qt::Alignment align, const QStringList& items, const QFont& font,
                int width, bool mirrored) {
    const QString line = items.join(QStringLiteral(" \u00b7 "));
    // Measured with the font passed in, which must be the one already set on the painter, or the
    // cut would not match the drawn width.
    const QString shown =
        QFontMetrics(font).elidedText(mirrored ? dense::isolatedPieces(line) : line, Qt::ElideRight, width);
    // Kept and put back after drawing, because callers go on painting under a direction they have
    // set themselves.
    const Qt::LayoutDirection desk = p.layoutDirection();
    if (mirrored)
        p.setLayoutDirection(Qt::RightToLeft);
    p.drawText(box, int(align), shown);
    p.setLayoutDirection(desk);
}

} // namespace

QString DeribitOptionsWindow::fmtUsd(double v) {
    // From 1000 up the cents are dropped, so 61234.7 rounds to a whole figure; 12.3 gets two
    // decimals.
    return QStringLiteral("$%1").arg(numtext::number(v, 'f', v >= 1000 ? 0 : 2));
}

QString DeribitOptionsWindow::fmtGamma(double x) {
    if (!numtext::finite(x))
        return numtext::missing();
    // Digits follow the size while the sign is added apart at the end: −12.4 gives −12, 3.26 gives
    // +3.3 and 0.05 gives +0.05. Zero takes a plus.
    const double a = std::fabs(x);
    QString body;
    if (a >= 1000)
        body = dense::fmtCompactCount(a);
    else if (a >= 10)
        body = numtext::asprintf("%.0f", a);
    else if (a >= 0.1)
        body = numtext::asprintf("%.1f", a);
    else
        body = numtext::asprintf("%.2f", a);
    return (x < 0 ? QString(QChar(0x2212)) : QStringLiteral("+")) + body;
}

// Paints the title band, then either the selector with one view below it or a single note. Layout
// here and in the views starts from 0 and takes only width and height from the rect, so the rect
// is expected to begin at the origin.
void DeribitOptionsWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const Ccy& sel = selected();
    const Ccy& other = m_selectedCcy == 0 ? m_eth : m_btc;
    const QString selReason = m_fetcher->staleReason(sel.name, 300000);
    const QString otherReason = m_fetcher->staleReason(other.name, 300000);
    // The band speaks for the selected currency when that one has a stale reason, else for the
    // other if it has one. Trouble with ETH therefore shows while BTC is selected and fresh.
    const Ccy& shown = !selReason.isEmpty() ? sel : !otherReason.isEmpty() ? other : sel;
    const dense::StatusText st = outside::sourceStatus(*m_fetcher, shown.name, shown.hasTerm, 300000);
    // The currency is a code; its state reads in the trader's language beside it.
    const QFont base = outside::paintTitleBand(
        p, rect, {25, 9, 11}, "DERIBIT CRYPTO OPTIONS",
        {QStringLiteral("%1 %2").arg(shown.name, dense::statusTranslation(st.text)), st.colour});

    // One currency with a term is enough to bring up the selector, even when the selected one has
    // none; the trader can then still switch across.
    if (m_btc.hasTerm || m_eth.hasTerm) {
        // With the strip starting at 26 and 16 px high, the view begins at 48.
        const int top = paintSelector(p, rect, 26) + 6;
        if (m_termView)
            paintTerm(p, rect, top);
        else
            paintGamma(p, rect, top);
        return;
    }
    // The chips are not drawn in this state, and an empty rect contains no point, so a click
    // cannot hit where one stood before.
    m_btcRect = m_ethRect = m_gammaRect = m_termRect = QRect();
    QString message;
    // An answer from either currency outranks failures. Unreachable needs a stale reason for both;
    // with one failed and the other still silent, the note says awaiting.
    if (m_btc.answered || m_eth.answered)
        message =
            QStringLiteral(QT_TR_NOOP("Deribit answered, but no live option book came back\n(nothing to read yet)"));
    else if (!selReason.isEmpty() && !otherReason.isEmpty())
        message = QStringLiteral(
            QT_TR_NOOP("Deribit unreachable from this machine\n(BYOD \u2014 works on a venue-reachable network)"));
    else
        message = QStringLiteral(QT_TR_NOOP("Awaiting Deribit\u2026"));
    outside::paintEmptyNote(p, rect, base, 9, message, Qt::TextWordWrap);
}

// Lays out the four chips, keeps their rects for mousePressEvent and returns the first y below the
// strip. It leaves its own font on the painter.
int DeribitOptionsWindow::paintSelector(QPainter& p, const QRect& rect, int t) {
    const int W = rect.width();
    p.fillRect(deribitBox(0, W - 1, t, t + 15), kBgCard);
    p.setPen(kBorder);
    p.drawLine(0, t + 15, W, t + 15);
    const QFont font = deribitFont(p.font(), QFont::Bold, 9, 104);
    p.setFont(font);
    const QFontMetrics fm(font);
    // The 14 px are 7 on each side of the label, the same 7 by which the underline is drawn in
    // further down.
    const auto cell = [&](int x, const QString& label) { return QRect(x, t, fm.horizontalAdvance(label) + 14, 15); };
    const QString labels[4] = {QStringLiteral("BTC"), QStringLiteral("ETH"), tr_("GAMMA"), tr_("IV TERM")};
    m_btcRect = cell(12, labels[0]);
    m_ethRect = cell(m_btcRect.right() + 1, labels[1]);
    // The extra 12 px part the currency pair from the view pair. QRect::right() is the last pixel
    // inside, hence the added 1.
    m_gammaRect = cell(m_ethRect.right() + 1 + 12, labels[2]);
    m_termRect = cell(m_gammaRect.right() + 1, labels[3]);
    // An Arabic desk reads the selector from the right; a click finds the chip where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Turned only after all four are placed, since each chip's position is reckoned from the
    // unturned right edge of the one before.
    for (QRect* placed : {&m_btcRect, &m_ethRect, &m_gammaRect, &m_termRect})
        *placed = side.box(*placed);
    const QRect cells[4] = {m_btcRect, m_ethRect, m_gammaRect, m_termRect};
    // Two independent choices share the strip, so two chips are lit at a time: one currency and
    // one view. The order must match that of labels and cells.
    const bool active[4] = {m_selectedCcy == 0, m_selectedCcy == 1, !m_termView, m_termView};
    for (int i = 0; i < 4; ++i) {
        p.setPen(active[i] ? kTextPrimary : kTextDimmed);
        p.drawText(cells[i], Qt::AlignCenter, labels[i]);
        if (active[i])
            p.fillRect(deribitBox(cells[i].left() + 7, cells[i].right() - 7, t + 12, t + 13), kAccent);
    }
    return t + 16;
}

// Works on the rects left by the latest paint, so what can be clicked is what was last drawn. A
// chip press changes one of the two choices and asks for a repaint; other presses go on to the
// base class.
void DeribitOptionsWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        if (m_btcRect.contains(at)) {
            m_selectedCcy = 0;
        } else if (m_ethRect.contains(at)) {
            m_selectedCcy = 1;
        } else if (m_gammaRect.contains(at)) {
            m_termView = false;
        } else if (m_termRect.contains(at)) {
            m_termView = true;
        } else {
            PerfPanel::mousePressEvent(event);
            return;
        }
        markContentDirty();
        return;
    }
    PerfPanel::mousePressEvent(event);
}

// Draws downwards from t: headline, level chips at t + 23, two summary lines, column heads at t +
// 67 and rungs of 15 px from t + 84. The bottom 28 px belong to the footer, which each way out of
// the method paints.
void DeribitOptionsWindow::paintGamma(QPainter& p, const QRect& rect, int t) {
    // Placed left to right once; an Arabic desk reads the lines, chips and tables from the right.
    // Each text's own letters set its direction, so a figure keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, rect.width());
    const auto cell = [&side](int x0, int x1, int y0, int y1) { return side.box(deribitBox(x0, x1, y0, y1)); };
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    const int W = rect.width();
    const int H = rect.height();
    const Ccy& ccy = selected();
    const CryptoGammaLadder& L = ccy.ladder;
    // After the selector this still has its bold, tracked font. deribitFont sets weight, size and
    // tracking anew, so none of those carry over.
    const QFont base = p.font();
    const QFont body = deribitFont(base, QFont::Normal, 9);
    const QFont bold = deribitFont(base, QFont::Bold, 9);
    const int shownCountMax = int(L.rows.size());
    // The footer captures this by reference and reads it when called, so it must be set before the
    // footer is painted. While it is 0, as with an empty ladder, the note on top strikes stays
    // out.
    int shownCount = 0;

    const auto footer = [&] {
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(cell(12, W - 13, H - 28, H - 16), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   tr_("I read this weaker than the index ladder."));
        QStringList notes{tr_("one venue's OI"), tr_("no-OI strikes absent")};
        if (shownCount < shownCountMax && shownCount >= 1)
            notes.append(tr_("top strikes by |\u03b3|"));
        notes.append(tr_("relative units"));
        p.setPen(kTextDimmed);
        drawJoined(p, cell(12, W - 13, H - 14, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter), notes, body,
                   W - 24, side.mirrored);
    };

    if (L.rows.isEmpty()) {
        QString message;
        // The status set by ingest() picks the sentence. The default branch also serves a currency
        // whose ladder has not been filled yet.
        switch (L.status) {
        case CryptoGammaLadder::NoOptionRows:
            message = tr_("No %1 option rows in the venue's reply");
            break;
        case CryptoGammaLadder::NoMarkIv:
            message = tr_("No %1 row carries a mark IV\n(nothing to price a gamma leg with)");
            break;
        case CryptoGammaLadder::NoLiveExpiry:
            message = tr_("No live %1 expiry in this book\n(all settled, or the dates would not read)");
            break;
        case CryptoGammaLadder::NoOiInBand:
            message = tr_("No %1 strike within \u00b130% of the front forward carries open interest\n(nothing to "
                          "hedge, so nothing to draw)");
            break;
        default:
            message = tr_("Awaiting %1 book\u2026");
            break;
        }
        p.setFont(body);
        p.setPen(kTextMuted);
        // The band's "±30%" keeps its sign in front of its figure on an Arabic desk.
        p.drawText(QRect(12, t, W - 24, std::max(H - 28 - t, 14)), Qt::AlignCenter | Qt::TextWordWrap,
                   numtext::figuresLeftToRight(message.arg(ccy.name)));
        footer();
        return;
    }

    const QFont headline = deribitFont(base, QFont::Bold, 12);
    const QString head = tr_("%1 FWD %2").arg(ccy.name, fmtUsd(L.spot));
    // The headline takes its text width plus 8 but is capped to leave the net figure 68 px. At a
    // width of 360 the cap is 266, so the net box runs from 280 to 347.
    const int R = std::min(std::max(W, 154) - 94, QFontMetrics(headline).horizontalAdvance(head) + 8);
    p.setFont(headline);
    p.setPen(kTextPrimary);
    p.drawText(cell(12, R + 11, t + 2, t + 22), side.align(Qt::AlignLeft | Qt::AlignVCenter), head);
    p.setFont(bold);
    // A total of exactly zero is coloured as long here, and the summary line below words it the
    // same way.
    p.setPen(L.netTotal >= 0 ? kLong : kShort);
    p.drawText(cell(R + 14, W - 13, t + 2, t + 22), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("net \u03b3 %1").arg(fmtGamma(L.netTotal)));

    // The level chips: long labels when they fit, else the short ones.
    struct Chip {
        QString longLabel, shortLabel;
        double value;
        QColor colour;
    };
    const Chip chips[3] = {
        {tr_("+\u03b3 MAJ"), QStringLiteral("+\u03b3"), L.plusMajorStrike, kLong},
        {tr_("\u2212\u03b3 MAJ"), QStringLiteral("\u2212\u03b3"), L.minusMajorStrike, kShort},
        {tr_("ZERO \u03b3"), QStringLiteral("0\u03b3"), L.zeroGammaLevel, kAccent},
    };
    const QFontMetrics bm(bold);
    // A level of 0 stands for none found and shows as a dash; the chip's colour is dimmed by the
    // same test.
    const auto valueText = [](double v) { return v > 0 ? numtext::number(v, 'f', 0) : QStringLiteral("\u2014"); };
    int longLabels = 0, shortLabels = 0, values = 0;
    for (const Chip& c : chips) {
        longLabels += bm.horizontalAdvance(c.longLabel);
        shortLabels += bm.horizontalAdvance(c.shortLabel);
        values += bm.horizontalAdvance(valueText(c.value));
    }
    // The 27 is 5 px after each of three labels and two gaps of at least 6. At a width of 360
    // there are 336 px, so long labels stay while labels and values together take up to 309.
    const bool useShort = W - 24 < longLabels + values + 27;
    const int labels = useShort ? shortLabels : longLabels;
    // What is left over is split between the two gaps. At 360 wide with 301 px of text, 336 − 301
    // − 15 leaves 20, so each gap is 10.
    const int gap = std::max(6, (W - 24 - labels - values - 15) / 2);
    int x = 12;
    for (const Chip& c : chips) {
        const QString label = useShort ? c.shortLabel : c.longLabel;
        const int lw = bm.horizontalAdvance(label) + 5;
        p.setPen(kColHeaderAmber);
        p.drawText(cell(x, x + lw - 1, t + 23, t + 36), side.align(Qt::AlignLeft | Qt::AlignVCenter), label);
        x += lw;
        const QString value = valueText(c.value);
        const int vw = bm.horizontalAdvance(value);
        p.setPen(c.value > 0 ? c.colour : kTextDimmed);
        p.drawText(cell(x, x + vw, t + 23, t + 36), side.align(Qt::AlignLeft | Qt::AlignVCenter), value);
        x += vw + gap;
    }

    // Whole rungs that fit between the column heads and the footer. With a height of 280 and t at
    // 48, 120 px remain and 8 rungs fit; a shorter panel gives 0, not a negative count.
    const int n = std::max(0, (H - 28 - (t + 84)) / 15);
    const int strikeCount = int(L.rows.size());
    shownCount = std::min(n, strikeCount);
    // The strike item names both counts only when the height cuts the ladder; otherwise the total
    // alone is enough.
    QStringList info{L.netTotal >= 0 ? tr_("long \u03b3") : tr_("short \u03b3"),
                     n < strikeCount ? trCount("showing %1 of %2 strike", "showing %1 of %2 strikes", strikeCount)
                                           .arg(QString::number(n), QString::number(strikeCount))
                                     : trCountArg("%1 strike", "%1 strikes", strikeCount),
                     trCountArg("%1 exp", "%1 exp", L.expiriesUsed),
                     tr_("%1 OI").arg(dense::fmtCompactCount(L.totalOi))};
    p.setFont(body);
    p.setPen(kTextMuted);
    drawJoined(p, cell(12, W - 13, t + 39, t + 50), side.align(Qt::AlignLeft | Qt::AlignVCenter), info, body, W - 24,
               side.mirrored);
    QStringList detail;
    if (!L.frontExpiry.isEmpty())
        detail.append(tr_("front %1").arg(L.frontExpiry));
    detail.append(trCountArg("%1 leg", "%1 legs", L.legs));
    if (L.noOiLegs > 0)
        detail.append(trCountArg("%1 no-OI", "%1 no-OI", L.noOiLegs));
    // The range in this text is fixed, while ingest() clamps by kMinSigma and kMaxSigma. A change
    // to those limits needs a change here too.
    if (L.clampedIvLegs > 0)
        detail.append(trCountArg("%1 IV-clamped to 5-200%", "%1 IV-clamped to 5-200%", L.clampedIvLegs));
    p.setPen(kTextDimmed);
    drawJoined(p, cell(12, W - 13, t + 53, t + 64), side.align(Qt::AlignLeft | Qt::AlignVCenter), detail, body, W - 24,
               side.mirrored);

    // Headline, chips and summary are already drawn by now. The hint appears only if more than 12
    // px lie between its top and the footer, so that it does not run into the notes.
    if (n == 0) {
        if (H - 28 - (t + 67) > 12) {
            p.setPen(kTextDimmed);
            p.drawText(cell(12, W - 13, t + 67, t + 79), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       tr_("Panel too short for the ladder \u2014 make it taller"));
        }
        footer();
        return;
    }

    // From 248 px up A equals the panel width and this span starts at 0, just as side does. At 200
    // px it starts at −48, so that its far end still falls on the panel's edge.
    const int A = std::max(W, 248);
    // The ladder is laid out over at least 248 px; narrower, it is cut where its rows end.
    const dense::TableSpan ladder = dense::tableSpan(p, W - A, A);
    const auto rung = [&ladder](int x0, int x1, int y0, int y1) { return ladder.box(deribitBox(x0, x1, y0, y1)); };
    p.setFont(bold);
    p.setPen(kColHeaderAmber);
    p.drawText(cell(12, 69, t + 67, t + 79), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Strike"));
    // The bars grow the way the row reads: the head names the side each sign takes, as drawn.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(rung(78, A - 131, t + 67, t + 79), Qt::AlignCenter,
               ladder.mirrored ? QStringLiteral("+\u03b3  \u00b7  \u2212\u03b3")
                               : QStringLiteral("\u2212\u03b3  \u00b7  +\u03b3"));
    // Back to the automatic direction, which the remaining heads and the rungs expect.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    p.drawText(rung(A - 126, A - 69, t + 67, t + 79), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("Net \u03b3"));
    p.drawText(rung(A - 64, A - 13, t + 67, t + 79), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("OI"));
    p.setPen(kBorder);
    p.drawLine(12, t + 81, W - 12, t + 81);

    // Sorted twice: by size of net to choose, then by strike to show. With nets −9, 2 and 5 at
    // 58000, 60000 and 62000 and room for two, 62000 and 58000 are kept, the higher on top. It
    // works on a copy, as the ladder's own rows stay in rising order.
    QList<CryptoGammaRow> chosen = L.rows;
    // Stable, so among equal sizes the lower strike, which comes first in the ladder, is the one
    // kept.
    std::stable_sort(chosen.begin(), chosen.end(), [](const CryptoGammaRow& a, const CryptoGammaRow& b) {
        return std::fabs(a.net) > std::fabs(b.net);
    });
    chosen = chosen.mid(0, shownCount);
    std::sort(chosen.begin(), chosen.end(),
              [](const CryptoGammaRow& a, const CryptoGammaRow& b) { return a.strike > b.strike; });
    // The nearest strike among the rungs shown, which may not be the nearest in the book. An exact
    // tie goes to the higher strike, as that comes first here.
    int atm = -1;
    for (int i = 0; i < chosen.size(); ++i)
        if (atm < 0 || std::fabs(chosen[i].strike - L.spot) < std::fabs(chosen[atm].strike - L.spot))
            atm = i;
    p.setFont(body);
    for (int i = 0; i < chosen.size(); ++i) {
        const CryptoGammaRow& r = chosen[i];
        const int y0 = t + 84 + 15 * i, y1 = t + 98 + 15 * i;
        dense::zebraRow(p, cell(12, W - 13, y0, y1), i, 0.0, 0.0);
        p.setPen(i == atm ? kAccent : kTextPrimary);
        // The at-the-money marker stands at the row's reading start and points the way the band
        // reads: at the strike's right and pointing left on an Arabic desk.
        const QString strike = numtext::number(r.strike, 'f', 0);
        const QString marked = ladder.mirrored ? strike + QChar(0x25c2) : QChar(0x25b8) + strike;
        p.drawText(cell(12, 69, y0, y1), side.align(Qt::AlignLeft | Qt::AlignVCenter), i == atm ? marked : strike);
        // Guards the division when all nets are zero. The largest net is among the chosen rungs,
        // so the longest bar reaches a full ±1: with −9 as the largest, a net of 5 is drawn at
        // about 0.56.
        if (L.maxAbsNet > 0)
            ladder.paintTurned(p, deribitBox(78, A - 131, y0, y1),
                               [&](const QRect& bar) { dense::divergingBar(p, bar, r.net / L.maxAbsNet); });
        p.setPen(r.net >= 0 ? kLong : kShort);
        p.drawText(rung(A - 126, A - 69, y0, y1), side.align(Qt::AlignRight | Qt::AlignVCenter), fmtGamma(r.net));
        p.setPen(kTextMuted);
        p.drawText(rung(A - 64, A - 13, y0, y1), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   dense::fmtCompactCount(r.oi));
    }
    footer();
}

// Shows the forwards of both currencies whatever the selection, then the selected one's expiries
// as a table. The rows come from ingest() already sorted by days left.
void DeribitOptionsWindow::paintTerm(QPainter& p, const QRect& rect, int t) {
    // Placed left to right once; an Arabic desk reads the lines, chips and tables from the right.
    // Each text's own letters set its direction, so a figure keeps its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, rect.width());
    const auto cell = [&side](int x0, int x1, int y0, int y1) { return side.box(deribitBox(x0, x1, y0, y1)); };
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    const int W = rect.width();
    const int H = rect.height();
    const QFont base = p.font();
    const QFont body = deribitFont(base, QFont::Normal, 9);
    const QFont bold = deribitFont(base, QFont::Bold, 9);
    // The forward and the IV are judged apart: a missing forward leaves a dash after the name, and
    // the IV is drawn only once the currency has a term. That IV is the one of the first table
    // row.
    const auto forwardLine = [&](const Ccy& c, const QFont& font, const QColor& colour, int y0, int y1) {
        p.setFont(font);
        p.setPen(colour);
        p.drawText(cell(12, 181, y0, y1), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   c.spot > 0 ? tr_("%1 FWD %2").arg(c.name, fmtUsd(c.spot)) : QStringLiteral("%1 \u2014").arg(c.name));
        if (c.hasTerm) {
            p.setPen(deribitIvColour(c.frontAtmIv));
            p.drawText(cell(184, W - 11, y0, y1), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       numtext::asprintf("IV %.0f%%", c.frontAtmIv));
        }
    };
    forwardLine(m_btc, deribitFont(base, QFont::Bold, 12), kTextPrimary, t, t + 21);
    forwardLine(m_eth, deribitFont(base, QFont::Bold, 10), kTextMuted, t + 24, t + 39);
    const Ccy& ccy = selected();
    p.setFont(body);
    p.setPen(kTextMuted);
    p.drawText(cell(12, W - 13, t + 46, t + 58), side.align(Qt::AlignLeft | Qt::AlignTop),
               tr_("%1 at-the-money IV term structure").arg(ccy.name));

    // The last three columns share the width beyond 120 px, 28 and 36 percent going to the first
    // two and the rest to OI. At 360 wide C1 is 170 and C2 is 256, so OI runs from 261 to 343.
    const int C1 = 103 + int(0.28 * (W - 120));
    const int C2 = C1 + int(0.36 * (W - 120));
    p.setFont(bold);
    p.setPen(kColHeaderAmber);
    p.drawText(cell(12, 103, t + 62, t + 74), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Expiry"));
    p.drawText(cell(108, C1, t + 62, t + 74), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("DTE"));
    p.drawText(cell(C1 + 5, C2, t + 62, t + 74), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("ATM IV"));
    p.drawText(cell(C2 + 5, W - 17, t + 62, t + 74), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("OI"));
    p.setPen(kBorder);
    p.drawLine(12, t + 76, W - 12, t + 76);

    p.setFont(body);
    for (int i = 0; i < ccy.expiries.size(); ++i) {
        const int y = t + 79 + 16 * i;
        // The lowest row allowed ends at H − 16, just above the footer line. With a height of 280
        // and t at 48 that makes 8 rows; as the soonest come first, the far expiries are the ones
        // cut.
        if (y > H - 31)
            break;
        const Expiry& e = ccy.expiries[i];
        if (i % 2 == 1)
            p.fillRect(cell(12, W - 13, y, y + 15), kZebra);
        p.setPen(kTextPrimary);
        p.drawText(cell(12, 103, y, y + 15), side.align(Qt::AlignLeft | Qt::AlignVCenter), e.code);
        p.setPen(kTextMuted);
        p.drawText(cell(108, C1, y, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   QStringLiteral("%1d").arg(e.dte));
        p.setPen(deribitIvColour(e.atmIv));
        p.drawText(cell(C1 + 5, C2, y, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::asprintf("%.1f%%", e.atmIv));
        p.setPen(e.oi > 0 ? kTextPrimary : kTextDimmed);
        p.drawText(cell(C2 + 5, W - 17, y, y + 15), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   e.oi > 0 ? numtext::number(e.oi, 'f', 0) : QStringLiteral("\u2014"));
    }
    QStringList notes{tr_("Deribit options \u00b7 ATM IV in %, on each expiry's own forward")};
    // Expiries that had marked quotes but no readable date or no forward are absent from the
    // table, so their number is told here. Settled ones are not counted.
    if (ccy.unreadExpiries > 0)
        notes.append(trCountArg("%1 expiry unread", "%1 expiries unread", ccy.unreadExpiries));
    const QFont foot = deribitFont(base, QFont::Normal, 8);
    p.setFont(foot);
    p.setPen(kTextMuted);
    drawJoined(p, cell(12, W - 13, H - 14, H - 2), side.align(Qt::AlignLeft | Qt::AlignVCenter), notes, foot, W - 24,
               side.mirrored);
}

} // namespace quorvane
