/*
 * Shows the coming expirations as a list with the date, the label and the days left, and keeps
 * that count right between replies. A reply goes through read into m_events, and a successful
 * adoption also arms a timer for the next New York midnight. paintFeed works the days out again at
 * each paint from the stored count and the reply's time, so the stored rows stay as they were
 * read. The midnight timer therefore has to ask for a repaint and arm itself again, without
 * touching the rows.
 */
#include "panels/scanners/OpexWindow.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTime>
#include <QTimer>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "market/NewYorkClock.h"
#include "panels/scanners/ServiceFeed.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

OpexWindow::OpexWindow(EngineHandle* engine, QWidget* parent) : FeedPanel(*feedSpec("opex"), engine, parent) {
    // The calendar is asked every six hours; its days still turn at midnight, so that an
    // expiration reads "today" from the first minute of its day.
    m_dayTurn = new QTimer(this);
    // The distance to midnight differs at each arming, so the timer fires once and its handler
    // computes the next wait.
    m_dayTurn->setSingleShot(true);
    connect(m_dayTurn, &QTimer::timeout, this, [this] {
        markContentDirty();
        armDayTurn();
    });
    // adoptReply arms m_dayTurn, so the timer has to exist before the feed is started.
    startFeed();
}

void OpexWindow::armDayTurn() {
    const int64_t now = fixedOrWallNowMs();
    // The date is moved on by one day instead of adding 24 hours, because a New York day lasts 23
    // or 25 hours when the clocks change.
    const int64_t midnight = newYorkMs(newYorkDate(now).addDays(1), QTime(0, 0));
    // At least a second is waited, so 200 ms before midnight the timer fires 800 ms after it, past
    // the turn. On a 25-hour day the upper bound can fire it early, which costs one extra repaint
    // before it is armed again.
    m_dayTurn->start(int(std::clamp<int64_t>(midnight - now, 1000, 86400000)));
}

int OpexWindow::daysLeft(const Ev& e, int64_t repliedMs, int64_t nowMs) {
    // kNoDay is the largest int and has to pass through untouched: with a day taken off, paintFeed
    // would no longer recognise it and would print a huge count.
    if (repliedMs <= 0 || e.days == kNoDay)
        return e.days;
    // A count of 3 from a reply received on Monday reads 2 once one New York midnight has gone by.
    return e.days - newYorkDaysTurned(repliedMs, nowMs);
}

std::optional<QList<OpexWindow::Ev>> OpexWindow::read(const QByteArray& body) {
    return readReplyRows<Ev>(body, "events", [](const QJsonObject& o, Ev& e) {
        e.date = o.value(QLatin1String("date")).toString();
        // The date is the one field an event must have. A missing label or kind becomes an empty
        // text, and an empty kind is drawn muted.
        if (e.date.isEmpty())
            return false;
        e.label = o.value(QLatin1String("label")).toString();
        e.kind = o.value(QLatin1String("kind")).toString();
        // An expiration sent without its day count is counted from its date on the desk's New
        // York day; read as 0 every such expiration said "today".
        const QJsonValue days = o.value(QLatin1String("days"));
        const QDate date = QDate::fromString(e.date, QStringLiteral("yyyy-MM-dd"));
        // A count that was sent wins over the date. Without one, 2026-03-20 read on 2026-03-17
        // gives 3, and a text that is no date gives kNoDay.
        e.days = days.isDouble()  ? days.toInt()
                 : date.isValid() ? int(newYorkDate(fixedOrWallNowMs()).daysTo(date))
                                  : kNoDay;
        return true;
    });
}

QString OpexWindow::dateText(const QString& date) {
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? uiDate(d, QStringLiteral("ddd MMM d")) : date;
}

// The words are matched exactly, case included. paintFeed also takes kTextMuted to mean an
// unlisted kind and then draws the label in regular weight, so a listed kind needs another colour.
QColor OpexWindow::kindColour(const QString& kind) {
    if (kind == QLatin1String("quad"))
        return kShort;
    if (kind == QLatin1String("monthly"))
        return kAccent;
    if (kind == QLatin1String("vix"))
        return kLong;
    return kTextMuted;
}

bool OpexWindow::adoptReply(const QByteArray& body, bool* live) {
    // A refused reply returns before the timer is touched, so an earlier arming stays in force.
    if (!adoptRows(read(body), m_events, live))
        return false;
    armDayTurn();
    return true;
}

QString OpexWindow::headerStatus() const {
    if (m_events.isEmpty() || !feed()->isLive())
        return status();
    return dense::freshnessStatus(feed()->lastGood(), true, feed()->lastError()).text;
}

QColor OpexWindow::headerStatusColour() const {
    // The same test as in headerStatus, so that the text and its colour change together.
    if (m_events.isEmpty() || !feed()->isLive())
        return kTextMuted;
    return dense::freshnessStatus(feed()->lastGood(), true, feed()->lastError()).colour;
}

QString OpexWindow::emptyStateText() const {
    if (!m_events.isEmpty())
        return {};
    return offlineOr(QStringLiteral(QT_TR_NOOP("Awaiting calendar\u2026")));
}

void OpexWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int PH = rect.height();
    const QFont base = wire::baseFont();
    p.setFont(base);
    p.fillRect(rect, kBg);
    const int H = dense::panelHeader(p, W, QStringLiteral("EXPIRATION CALENDAR"), headerStatus(), headerStatusColour());
    if (m_events.isEmpty()) {
        dense::honestEmpty(p, wire::box(16, H, W - 17, PH - 1), emptyStateText());
        return;
    }
    int y = dense::sectionBanner(p, 10, H + 4, W - 20, QStringLiteral("UPCOMING EXPIRATIONS"), 15);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const QFont regular = wire::font(base, 8.5, 400);
    const QFont bold = wire::font(base, 8.5, 700);
    const int64_t now = fixedOrWallNowMs();
    for (int i = 0; i < m_events.size(); ++i, y += 19) {
        // The rows stop short of the bottom to leave the legend its place: in a panel 300 high,
        // the last row starts at 264 or above.
        if (y > PH - 36)
            break;
        const Ev& e = m_events[i];
        const int days = daysLeft(e, feed()->lastGoodMs(), now);
        dense::zebraRow(p, side.box(wire::box(10, y, W - 11, y + 18)), i);
        // A date wider in the trader's language than its column ("الأربعاء 17 فبراير") is set
        // smaller to fit; at the column's size it read as the missing mark.
        const QString date = dateText(e.date);
        wire::cell(p, side, wire::box(10, y, 97, y + 18), date, days == 0 ? kAccent : kTextPrimary,
                   dense::fittedFont(regular, date, 87));
        const QColor kind = kindColour(e.kind);
        wire::cell(p, side, wire::box(102, y, W - 75, y + 18), e.label, kind, kind == kTextMuted ? regular : bold);
        // kNoDay is tested first because it is an ordinary int that would otherwise be printed as
        // a number of days.
        wire::cell(p, side, wire::box(W - 70, y, W - 19, y + 18),
                   days == kNoDay ? wire::dash()
                   : days == 0    ? tr_("today")
                                  : trCountArg("%1d", "%1d", days),
                   kTextMuted, regular, Qt::AlignRight);
    }
    p.setFont(base);
    dense::legendFooter(
        p, rect, QStringLiteral("options-expiration calendar \u00b7 computed"),
        {{QStringLiteral("quad"), kShort}, {QStringLiteral("monthly"), kAccent}, {QStringLiteral("VIX"), kLong}});
}

} // namespace quorvane
