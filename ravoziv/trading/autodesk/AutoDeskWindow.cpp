/*
 * Builds the paper desk's panel and keeps it in step with the desk object, which owns the trades,
 * session states and rules shown here. The constructor creates the widgets, then connects the
 * desk's change signal to refresh() and its log signal to appendLog(). Each refresh() recomputes
 * the figures, record, open trade and level rows from the desk's core, so no totals are stored in
 * the window. Button clicks go the other way, to setArmed() and resetRecord() on the desk. The
 * helpers at the top turn times, reasons, points and dollars into display text. A null desk is
 * allowed: the widgets are still built, but refresh() and the clicks do nothing.
 */
#include "trading/autodesk/AutoDeskWindow.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

#include "core/ShownWords.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"
#include "selftest/FixedClock.h"
#include "trading/autodesk/AutoDesk.h"

namespace quorvane {

namespace {

// Converts epoch milliseconds to New York time on a 24-hour clock. Log lines ask for seconds,
// trade lines for minutes.
QString etClockText(int64_t ms, bool withSeconds) {
    return newYorkDateTime(ms).toString(withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

// A level's reason is kept in English by the desk (its state export and tests read it); the
// composed ones are matched against their pattern so only the fixed words are translated.
QString shownReason(const QString& reason) {
    // These must match the English the desk writes, character for character; a reason that fits no
    // pattern is looked up whole at the end of the function.
    static const char* const kComposed[] = {QT_TR_NOOP("before %1"), QT_TR_NOOP("no new entries after %1"),
                                            QT_TR_NOOP("%1 gamma day"), QT_TR_NOOP("daily stop (%1)"),
                                            QT_TR_NOOP("trade cap (%1)")};
    for (const char* pattern : kComposed) {
        // The pattern is split around its placeholder and the reason must start with one half and
        // end with the other. "before 09:45" has head "before " and an empty tail, so the value is
        // "09:45". The size test is strict, so a reason with nothing in the placeholder's place
        // does not match.
        const QString english = QString::fromLatin1(pattern);
        const qsizetype at = english.indexOf(QLatin1String("%1"));
        const QString head = english.left(at);
        const QString tail = english.mid(at + 2);
        if (reason.size() > head.size() + tail.size() && reason.startsWith(head) && reason.endsWith(tail)) {
            const QString value = reason.mid(head.size(), reason.size() - head.size() - tail.size());
            // Only the regime of "%1 gamma day" is a word; the others carry a time or a count.
            return tr_(pattern).arg(head.isEmpty() ? tr_(value) : value);
        }
    }
    return tr_(reason);
}

// Zero counts as positive and gets a plus sign; a negative number brings its own minus.
QString ptsStr(double x) { return (x >= 0 ? QStringLiteral("+") : QString()) + numtext::number(x, 'f', 2); }

// The sign goes before the dollar symbol and the amount is formatted from its absolute value, so
// -125 reads "-$125" and not "$-125".
QString usdStr(double x) {
    return (x < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + numtext::number(std::abs(x), 'f', 0);
}

// Returns the value label alone, since the caption never changes. The labels are made without a
// parent; Qt gives them one when the row joins a layout installed on a widget.
QLabel* deskFigureColumn(QHBoxLayout* row, const QString& caption, const QFont& big) {
    auto* col = new QVBoxLayout;
    auto* value = new QLabel(QStringLiteral("—"));
    value->setFont(big);
    auto* cap = new QLabel(caption);
    cap->setObjectName(QStringLiteral("auto-desk-caption"));
    col->addWidget(value);
    col->addWidget(cap);
    row->addLayout(col, 1);
    return value;
}

} // namespace

AutoDeskWindow::AutoDeskWindow(AutoDesk* desk, QWidget* parent) : QWidget(parent), m_desk(desk) {
    setObjectName(QStringLiteral("auto-desk-body"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 8, 10, 8);
    box->setSpacing(6);

    auto* top = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("auto-desk-status"));
    // The line grows with what the desk has to say (a trade, a quiet tape): it wraps in a
    // narrow dock rather than widening the panel past it.
    m_status->setWordWrap(true);
    m_arm = new QPushButton(this);
    m_arm->setObjectName(QStringLiteral("auto-desk-arm"));
    m_arm->setCursor(Qt::PointingHandCursor);
    m_reset = new QPushButton(tr_("RESET THE RECORD"), this);
    m_reset->setObjectName(QStringLiteral("auto-desk-reset"));
    m_reset->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_status, 1);
    top->addWidget(m_arm, 0);
    top->addWidget(m_reset, 0);
    box->addLayout(top);

    QFont big = font();
    big.setPointSizeF(big.pointSizeF() + 12);
    big.setWeight(QFont::Bold);
    auto* figures = new QHBoxLayout;
    m_todayPts = deskFigureColumn(figures, tr_("Today, points"), big);
    m_todayWl = deskFigureColumn(figures, tr_("Wins · losses"), big);
    m_todayUsd = deskFigureColumn(figures, tr_("Today, 1 contract"), big);
    box->addLayout(figures);

    m_record = new QLabel(this);
    m_record->setWordWrap(true);
    m_open = new QLabel(this);
    m_open->setWordWrap(true);
    m_levels = new QLabel(this);
    m_levels->setWordWrap(true);
    m_levels->setObjectName(QStringLiteral("auto-desk-levels"));
    m_log = new QTextBrowser(this);
    m_log->setObjectName(QStringLiteral("auto-desk-log"));
    m_log->setReadOnly(true);
    // With links off, a click in the log cannot navigate the browser away and replace its text.
    m_log->setOpenLinks(false);
    m_log->setFrameShape(QFrame::NoFrame);
    auto* foot = new QLabel(tr_("Paper fills on the live tape, at the levels Veylor calls. Simulated results, %1, not "
                                "advice.")
                                .arg(desk ? desk->core.config.costsText() : tr_("no commissions")),
                            this);
    foot->setWordWrap(true);
    foot->setObjectName(QStringLiteral("auto-desk-foot"));
    box->addWidget(m_record);
    box->addWidget(m_open);
    box->addWidget(m_levels);
    box->addWidget(m_log, 1);
    box->addWidget(foot);

    // The armed flag is read at the moment of the click, so the toggle follows the desk's real
    // state and not the button's caption.
    connect(m_arm, &QPushButton::clicked, this, [this] {
        if (m_desk)
            m_desk->setArmed(!m_desk->core.armed);
    });
    connect(m_reset, &QPushButton::clicked, this, &AutoDeskWindow::onReset);
    // Connected after all the widgets exist, because both slots write to them.
    if (desk) {
        connect(desk, &AutoDesk::changed, this, &AutoDeskWindow::refresh);
        // The log here is read by the trader: the line in the desk's language.
        connect(desk, &AutoDesk::logLine, this, [this](const QString&, const QString& shown) { appendLog(shown); });
        appendLog(desk->core.config.describe());
    }
    refresh();
}

void AutoDeskWindow::onReset() {
    if (!m_desk)
        return;
    bool yes = false;
    // When set, confirmReset answers in place of the modal dialog, so a caller can drive the reset
    // without a message box.
    if (confirmReset) {
        yes = confirmReset();
    } else {
        // No is the default button, so pressing Enter straight away keeps the record.
        yes = QMessageBox::question(this, tr_("Reset the record"),
                                    tr_("Clear every desk trade from the record and start the count again from now? "
                                        "The journal keeps its entries. An open trade blocks this until it closes."),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
    if (yes)
        m_desk->resetRecord();
}

void AutoDeskWindow::refresh() {
    if (!m_desk)
        return;
    const AutoDeskCore& core = m_desk->core;
    m_status->setText(m_desk->shownStatusLine());
    m_arm->setText(core.armed ? tr_("DISARM") : tr_("ARM THE DESK"));

    // "Today" is the latest date among the sessions that have begun, not the calendar day: the
    // last day's figures stay up until a session begins with a later date. The dates are compared
    // as text, so their format must sort in time order.
    QString today;
    for (const AutoDeskCore::SessionState& st : core.states)
        if (!st.day.date.isEmpty() && st.day.date > today)
            today = st.day.date;
    if (today.isEmpty()) {
        m_todayPts->setText(QStringLiteral("—"));
        m_todayWl->setText(QStringLiteral("—"));
        m_todayUsd->setText(QStringLiteral("—"));
    } else {
        double p = 0;
        double u = 0;
        int w = 0;
        int l = 0;
        for (const DeskTrade& t : core.trades) {
            // An exit time of 0 marks a trade still open, which has no result to count yet.
            if (t.date != today || t.exitAt == 0)
                continue;
            p += t.pts;
            u += t.usd;
            // A trade that ends at exactly zero points is neither a win nor a loss: +4, 0 and -2
            // show as "1 · 1" and +2.00.
            w += t.pts > 0 ? 1 : 0;
            l += t.pts < 0 ? 1 : 0;
        }
        m_todayPts->setText(ptsStr(p));
        m_todayWl->setText(QStringLiteral("%1 · %2").arg(w).arg(l));
        m_todayUsd->setText(usdStr(u));
    }

    int n = 0;
    int wins = 0;
    double sum = 0;
    double peak = 0;
    double drawdown = 0;
    QStringList dates;
    QHash<QString, double> perDate;
    for (const DeskTrade& t : core.trades) {
        if (t.exitAt == 0)
            continue;
        ++n;
        wins += t.pts > 0 ? 1 : 0;
        sum += t.pts;
        // Drawdown is the deepest fall of the running sum below its highest point, taken in record
        // order. Trades of +5, -3, -4 and +6 give sums of 5, 2, -2 and 4, so the peak is 5 and the
        // drawdown -7. The peak starts at 0, so a losing first trade already counts as drawdown.
        peak = std::max(peak, sum);
        drawdown = std::min(drawdown, sum - peak);
        auto it = perDate.find(t.date);
        if (it == perDate.end()) {
            dates << t.date;
            perDate.insert(t.date, t.pts);
        } else {
            *it += t.pts;
        }
    }
    if (n == 0) {
        m_record->setText(tr_("The record starts with the first closed trade."));
    } else {
        // A day is green when its closed trades add up to more than zero, so +3 and -3 on one date
        // do not make one.
        int green = 0;
        for (const QString& d : dates)
            green += perDate.value(d) > 0 ? 1 : 0;
        // Zero-point trades stay in the divisor and lower the rate. Two wins in three trades give
        // 66.67, shown as 67; n cannot be 0 in this branch.
        const long long rate = std::llround(wins * 100.0 / n);
        // The days and the green days are each counted in their own phrase.
        m_record->setText(tr_("%1: %2, %3 · %4% %5 · %6 pts (%7) · %8 %9")
                              .arg(tr_("Record"), trCountArg("%1 day", "%1 days", qint64(dates.size())),
                                   trCountArg("%1 green", "%1 green", green), QString::number(rate), tr_("wins"),
                                   ptsStr(sum), usdStr(sum * core.config.qty * core.config.pointValue),
                                   tr_("max drawdown"), ptsStr(drawdown)));
    }

    // A negative index means no open trade. The closure below holds its own copy of the trade, so
    // it does not depend on the core's list staying unchanged.
    const int open = core.openTradeIdx();
    if (open >= 0)
        showLocaleText(m_open,
                       LocaleText([trade = core.trades[open]] { return tr_("Open: %1").arg(tradeLine(trade)); }));
    else
        m_open->setText(core.armed ? tr_("Flat.") : QString());

    QStringList lines;
    for (const AutoDeskCore::SessionState& st : core.states) {
        if (today.isEmpty() || st.day.date != today)
            continue;
        // The indexes held in the state are checked against the current config. One out of range
        // falls back to a default session or leg, and the row is still listed.
        const DeskSession session = st.sessionIdx >= 0 && st.sessionIdx < core.config.sessions.size()
                                        ? core.config.sessions[st.sessionIdx]
                                        : DeskSession();
        for (const AutoDeskCore::LevelState& ls : st.levelStates) {
            const DeskLeg leg = ls.legIdx >= 0 && ls.legIdx < session.legs.size() ? session.legs[ls.legIdx] : DeskLeg();
            // The order decides which word wins when several flags are set: a closed session hides
            // everything else, and a level marked done while in a trade reads "in trade". The
            // stored reason appears when no flag applies.
            const QString state = st.closed    ? tr_("session closed")
                                  : ls.inTrade ? tr_("in trade")
                                  : ls.resting ? tr_("resting")
                                  : ls.done    ? tr_("done")
                                               : shownReason(ls.reason);
            // The fraction is touches so far over the leg's maximum, as in 1/2. All values go in
            // through one arg() call, so a percent sign and digit inside a label or reason is not
            // taken for a placeholder.
            lines << QStringLiteral("%1 · %2 %3 · %4/%5 · %6")
                         .arg(session.id, tr_(ls.level.label), numtext::number(ls.level.price, 'f', 2),
                              QString::number(ls.touches), QString::number(leg.maxTouches), state);
        }
    }
    if (!lines.isEmpty())
        m_levels->setText(lines.join(QLatin1Char('\n')));
    else
        m_levels->setText(core.armed ? tr_("No levels yet today.") : QString());
}

void AutoDeskWindow::appendLog(const QString& text) {
    if (text.isEmpty() || !m_log)
        return;
    // The desk's own clock stamps the line when there is a desk, so the log agrees with the time
    // the desk runs on.
    const int64_t now = m_desk ? m_desk->nowMs() : fixedOrWallNowMs();
    const QString line = QStringLiteral("%1  %2").arg(etClockText(now, true), text);
    // Always markup around escaped text: the desk's words show as written, never as tags.
    m_log->append(QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(line.toHtmlEscaped()));
    // append() follows the end only if the view was already there; this brings the newest line
    // into sight even after scrolling up.
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

// Closed trades show exit price, result, points and dollars; an open one shows its level label
// instead. An entry time below 1 leaves the time blank rather than printing the epoch's hour.
QString AutoDeskWindow::tradeLine(const DeskTrade& t) {
    const QString time = t.entryAt >= 1 ? etClockText(t.entryAt, false) : QString();
    const QString side = t.isLong ? tr_("long") : tr_("short");
    if (t.exitAt != 0)
        return tr_("%1  %2 %3 @ %4 → %5 · %6 · %7 pts (%8)")
            .arg(time, side, QString::number(t.qty), numtext::number(t.entryPx, 'f', 2),
                 numtext::number(t.exitPx, 'f', 2), tr_(t.result), ptsStr(t.pts), usdStr(t.usd));
    return tr_("%1  %2 %3 @ %4 · %5 · open")
        .arg(time, side, QString::number(t.qty), numtext::number(t.entryPx, 'f', 2), tr_(t.label));
}

} // namespace quorvane
