/*
 * Draws one named list of the penny-scanner reply as a narrow table and passes a clicked row's
 * symbol on. A reply comes in through adoptReply, which has read() pick out the list under
 * m_listKey and hands the result to adoptRows together with m_rows. paintFeed then draws from
 * m_rows alone and registers each drawn row as a click area, so what can be clicked is what was
 * last painted. With no rows it paints the text of emptyStateText instead of the table.
 */
#include "panels/scanners/ScannerPanelWindow.h"

#include <QJsonDocument>
#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"

namespace quorvane {

namespace {

// Zero is neither gain nor loss and stays muted; NaN ends up there too, as both comparisons are
// false for it.
QColor listSignColour(double value) {
    if (value > 0)
        return kLong;
    if (value < 0)
        return kShort;
    return kTextMuted;
}

// When the probe finds no translation it gives an empty text, and the English heading stands in.
QString listHeading(const char* english) {
    const QString text = QString::fromLatin1(english);
    const QString translated = trProbe(text);
    return translated.isEmpty() ? text : translated;
}

} // namespace

ScannerPanelWindow::ScannerPanelWindow(EngineHandle* engine, const QString& listKey, const QString& title,
                                       QWidget* parent)
    : FeedPanel(*feedSpec("scannerPreset"), engine, parent), m_listKey(listKey), m_title(title) {
    // The feed starts last because replies are read through m_listKey, which has to be set by
    // then.
    startFeed();
}

std::optional<QList<ScannerPanelWindow::Row>> ScannerPanelWindow::read(const QByteArray& body, const QString& listKey) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    // A reply without a usable list under the key gives nothing, which is kept apart from a list
    // that is there but empty.
    if (!replyList(doc.object(), listKey))
        return std::nullopt;
    return PennyScannerWindow::readList(doc.object(), listKey);
}

bool ScannerPanelWindow::adoptReply(const QByteArray& body, bool* live) {
    return adoptRows(read(body, m_listKey), m_rows, live);
}

QString ScannerPanelWindow::emptyStateText() const {
    if (!m_rows.isEmpty())
        return {};
    return status().startsWith(QLatin1String("OFFLINE")) ? status() : QStringLiteral(QT_TR_NOOP("Awaiting\u2026"));
}

void ScannerPanelWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    const QFont base = wire::baseFont();
    // The band and the columns are placed left to right once; an Arabic desk reads them from the
    // right, and a click finds a row where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    // Takes coordinates as laid out from left to right and turns them to the desk's reading side.
    // The click areas use the same boxes as the drawing.
    const auto place = [&side](int x1, int y1, int x2, int y2) { return side.box(wire::box(x1, y1, x2, y2)); };
    p.fillRect(rect, kBgCard);
    p.fillRect(wire::box(0, 0, W - 1, 23), kBgInput);
    dense::titleWithStatus(p, side, wire::box(8, 0, W - 9, 23),
                           {m_title.toUpper(), wire::font(base, 9.5, 700, 106), kAccent, trStatus(headerStatus()),
                            wire::font(base, 8, 400), headerStatusColour()});
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect, emptyStateText(), 9);
        return;
    }
    p.setFont(wire::font(base, 8, 700));
    p.setPen(kColHeaderAmber);
    // A head longer in the trader's language than its narrow slot is set smaller, not cut.
    dense::fittedCaption(p, place(8, 28, 61, 41), side.align(Qt::AlignLeft | Qt::AlignVCenter), listHeading("Sym"));
    // Fixed slots at any width: Last, Chg%, Gap%, Float, RVOL.
    constexpr int kSlotLeft[5] = {66, 114, 166, 218, 274};
    constexpr int kSlotRight[5] = {109, 161, 213, 269, 313};
    constexpr const char* kSlotHeading[5] = {"Last", "Chg%", "Gap%", "Float", "RVOL"};
    for (int c = 0; c < 5; ++c)
        dense::fittedCaption(p, place(kSlotLeft[c], 28, kSlotRight[c], 41),
                             side.align(Qt::AlignRight | Qt::AlignVCenter), listHeading(kSlotHeading[c]));
    p.fillRect(place(8, 43, 318, 43), kBorder);
    // The boxes are placed already, so each row's cells are drawn left to right: a signed change
    // keeps its sign in front ("+12%") on an Arabic desk.
    const Qt::LayoutDirection desk = p.layoutDirection();
    p.setLayoutDirection(Qt::LeftToRight);
    const Qt::Alignment left = side.align(Qt::AlignLeft);
    const Qt::Alignment right = side.align(Qt::AlignRight);

    const QFont regular = wire::font(base, 8.5, 400);
    const QFont bold = wire::font(base, 8.5, 700);
    for (int i = 0; i < m_rows.size(); ++i) {
        // Rows are 16 high with a step of 17, starting under the heading rule. At a height of 200
        // the last start allowed is 183, so row 8 at 182 is drawn and row 9 at 199 ends the loop.
        const int top = 46 + 17 * i;
        if (top > H - 17)
            break;
        const int bottom = top + 16;
        const Row& r = m_rows[i];
        const QRect band = place(8, top, 317, bottom);
        wire::zebra(p, band, i);
        const auto at = [&](int c) { return place(kSlotLeft[c], top, kSlotRight[c], bottom); };
        wire::cell(p, place(8, top, 61, bottom), r.symbol, kTextPrimary, bold, left);
        wire::cell(p, at(0), numtext::asprintf("%.2f", r.price), kTextPrimary, regular, right);
        wire::cell(p, at(1), numtext::asprintf("%+.0f%%", r.chgPct), listSignColour(r.chgPct), regular, right);
        // The has-flags decide between figure and dash, so a real 0 is still printed as a number.
        wire::cell(p, at(2), r.hasGap ? numtext::asprintf("%+.0f%%", r.gapPct) : wire::dash(),
                   r.hasGap ? listSignColour(r.gapPct) : kTextMuted, regular, right);
        // A float under 20 million gets the accent; exactly 20 million does not.
        wire::cell(p, at(3), r.hasFloat ? dense::fmtCompactCount(r.floatShares) : wire::dash(),
                   r.hasFloat && r.floatShares < 20000000.0 ? kAccent : kTextMuted, regular, right);
        // The accent tests the raw ratio, not the printed one: 2.6 prints as "3x" but stays muted.
        wire::cell(p, at(4), r.hasRvol ? numtext::asprintf("%.0fx", r.rvol) : wire::dash(),
                   r.hasRvol && r.rvol >= 3.0 ? kAccent : kTextMuted, regular, right);
        // Only rows that were drawn reach this point, so a row cut off by the height cannot be
        // clicked.
        addHit(band, r.symbol);
    }
    // The painter belongs to the caller, so its reading direction is put back.
    p.setLayoutDirection(desk);
}

} // namespace quorvane
