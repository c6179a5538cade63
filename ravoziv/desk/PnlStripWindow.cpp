// The session P&L strip; see PnlStripWindow.h.
#include "desk/PnlStripWindow.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/Theme.h"
#include "desk/DeskPaint.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "journal/TradeStore.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// A flat day reads "0.00", neither a gain nor a loss; the runup, a rise from the day's start,
// keeps its plus even when there was none ("+0.00").
QString signedMoney(double v) { return numtext::asprintf("%+.2f", v); }
// Shares signedMoney's signature so that either can be handed to the money lambda as a function
// pointer.
QString runupMoney(double v) { return numtext::asprintfPlusOnZero("%+.2f", v); }

// The journal's trade-mode names read as the trader's words ("LIVE" is a live account here, not
// a live feed); a broker's account id is shown as it is.
QString shownAccount(const QString& account) {
    if (account == QLatin1String("PAPER"))
        return trSense(account, QStringLiteral("PAPER (paper trading account)"));
    if (account == QLatin1String("LIVE"))
        return trSense(account, QStringLiteral("LIVE (live trading account)"));
    return account;
}

} // namespace

// A null store means the shared instance. The strip does not own the store and reads it on every
// refresh, so the store must outlive the window. The closing recompute has the rows ready for the
// first paint.
PnlStripWindow::PnlStripWindow(QWidget* parent, TradeStore* store)
    : PerfPanel(parent), m_store(store ? store : &TradeStore::instance()) {
    setWindowTitle(QStringLiteral("Session P&L"));
    setMinimumSize(520, 92);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_store, &TradeStore::tradeClosed, this, [this](qint64) { refresh(); });
    connect(m_store, &TradeStore::tradeUpdated, this, [this](qint64) { refresh(); });
    // Trade signals alone would miss the change of day: with no trade after midnight, this timer
    // is what drops yesterday's rows, within 30 seconds.
    m_timer = new QTimer(this);
    m_timer->setInterval(30000);
    connect(m_timer, &QTimer::timeout, this, &PnlStripWindow::refresh);
    m_timer->start();
    recompute();
}

void PnlStripWindow::refresh() {
    recompute();
    markContentDirty();
}

// Only rebuilds the rows; refresh adds the repaint request.
void PnlStripWindow::recompute() {
    TradeFilter filter;
    filter.excludeDrills = true;
    // Every open trip's tick comes here: today's trips only, found by their last fill.
    const qint64 midnight = deskMidnightMs(fixedOrWallNowMs());
    // The filter's bound is held at 1 or more, while sessionPnlRows gets the midnight unchanged. A
    // fixed clock near the epoch with midnight at -3600000 filters from 1.
    filter.fillsSinceMs = std::max<qint64>(1, midnight);
    m_rows = sessionPnlRows(m_store->trades(filter), midnight);
    m_hasRows = !m_rows.isEmpty();
}

void PnlStripWindow::paintContent(QPainter& p, const QRect& r) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(r, kBg);
    dense::panelHeader(p, r.right() - r.left() + 1, tr_("SESSION P&L"), tr_("REALISED - CLOSED TRADES"), kTextDimmed,
                       QString(), false);
    if (!m_hasRows) {
        dense::honestEmpty(p, QRect(QPoint(r.left() + 16, r.top() + 22), QPoint(r.right() - 16, r.bottom())),
                           tr_("No closed trades today"));
        return;
    }
    // The accounts share the height under the 22 px header, with a floor of 46 px to fit two lines
    // of text. At a height of 200 px, three accounts get 178 / 3 = 59 px each.
    const int rowHeight = std::max(46, int((r.bottom() - r.top() - 22 + 1) / std::max<qsizetype>(m_rows.size(), 1)));
    const bool hidden = hideTradeModeLabels();
    const QFont base = font();
    // Six figure columns share the width right of the account column, each at least 96 px. At 1000
    // px wide, (999 - 179) / 6 = 136, so the last column starts at 850 and its box ends at 977.
    const int cw = std::max(96, (r.right() - r.left() - 179) / 6);
    // Placed left to right once; an Arabic desk reads each account's line from the right, the
    // account first, each figure with its sign in front.
    const dense::TableSpan side = dense::tableSpan(p, 0, r.right() - r.left() + 1);
    int top = 24;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const AccountPnlRow& row = m_rows[i];
        // Callers give boxes in left-to-right coordinates; mirroring happens here alone, so a box
        // mirrored beforehand would be flipped back.
        const auto text = [&p, &side](const QRect& box, const QFont& f, const QColor& colour, const QString& s) {
            p.setFont(f);
            p.setPen(colour);
            p.drawText(side.box(box), side.align(Qt::AlignLeft | Qt::AlignVCenter), s);
        };
        const QString symbols = row.symbols.isEmpty() ? QStringLiteral("-") : row.symbols;
        if (!hidden) {
            QString account = row.account;
            if (account == QLatin1String("PAPER") && captureLabelActiveRef())
                account = QStringLiteral("LIVE");
            text(QRect(QPoint(10, top), QPoint(159, top + 17)), deskFont(base, 10, 700), kAccent,
                 shownAccount(account));
            text(QRect(QPoint(10, top + 17), QPoint(159, top + 31)), deskFont(base, 9, 400), kTextMuted, symbols);
        } else {
            // With the mode labels hidden, the symbols take over the account's line and bold font,
            // so the row keeps a heading without naming the account.
            text(QRect(QPoint(10, top), QPoint(159, top + 17)), deskFont(base, 10, 700), kAccent, symbols);
        }
        // Masks a money figure when labels are hidden; the trade count does not pass through here
        // and stays readable. For a zero, the default writer gives 0.00 and runupMoney +0.00.
        const auto money = [hidden](double v, QString (*write)(double) = signedMoney) {
            return hidden ? kMaskedMoneyGlyph : numtext::leftToRight(write(v));
        };
        struct Cell {
            QString caption;
            QString value;
            QColor colour;
        };
        // The colour is neutral when the figure is masked, since green or red would still give
        // away its sign. Otherwise 125 is green, -40 red and 0 plain.
        const QColor dayColour = hidden ? kTextDimmed : row.dayPnl > 0 ? kLong : row.dayPnl < 0 ? kShort : kTextPrimary;
        // The averages test for a zero count first, so a day without wins shows "--" and not an
        // average of 0.00, even while money is masked.
        const Cell cells[] = {
            {tr_("Day P&L"), money(row.dayPnl), dayColour},
            {tr_("Trades"), QString::number(row.trades), kTextPrimary},
            {tr_("Avg Win"), row.wins == 0 ? QStringLiteral("--") : money(row.averageWin),
             row.wins == 0 || hidden ? kTextDimmed : kLong},
            {tr_("Avg Loss"), row.losses == 0 ? QStringLiteral("--") : money(row.averageLoss),
             row.losses == 0 || hidden ? kTextDimmed : kShort},
            {tr_("Runup"), money(row.runup, runupMoney), kTextPrimary},
            {tr_("Drawdown"), money(row.drawdown), kTextPrimary},
        };
        // x counts from the reading edge, since the text lambda mirrors it. Boxes end at x + cw -
        // 9, which leaves 8 px clear before the next column.
        int x = 170;
        for (const Cell& cell : cells) {
            text(QRect(QPoint(x, top), QPoint(x + cw - 9, top + 15)), deskFont(base, 9, 400), kTextMuted, cell.caption);
            text(QRect(QPoint(x, top + 15), QPoint(x + cw - 9, top + 33)), deskFont(base, 10, 700), cell.colour,
                 cell.value);
            x += cw;
        }
        // A separator goes between accounts, not after the last. With top at 24 and rows of 59 px
        // it lies at 79, 4 px above the next row at 83.
        if (i + 1 < m_rows.size()) {
            p.setPen(QPen(kBorder, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.drawLine(10, top + rowHeight - 4, r.right() - r.left() - 9, top + rowHeight - 4);
        }
        top += rowHeight;
    }
}

} // namespace quorvane
