#include "panels/scanners/CorpActionsFeedWindow.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimeZone>

#include <optional>

#include "core/DeskDay.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

QColor corpActionColour(const QString& kind) {
    if (kind == QLatin1String("mna") || kind == QLatin1String("cusip"))
        return kAccent;
    if (kind == QLatin1String("dist") || kind == QLatin1String("fwdsplit"))
        return kLong;
    if (kind == QLatin1String("revsplit"))
        return kShort;
    return kTextMuted;
}

// The kinds of action the service writes by name; a ratio or an amount is written in
// ("3:1 split", "Div $0.06").
constexpr wire::SensedWord kCorpActionWords[] = {
    {"Merger", "Merger (corporate action)"},
    {"Renamed", "Renamed (corporate action)"},
    {"Rights", "Rights (corporate action)"},
};

// An action the service dates by its day alone (an effective or ex-date) keeps that day; a
// time of day is read on the desk's clock, and one stamped on another of the desk's days says
// that day, not an hour that would read as today's.
QString actionTime(const QString& sent, int64_t nowMs) {
    QDate day = QDate::fromString(sent.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (const std::optional<wire::ServiceStamp> stamp = wire::serviceStamp(sent, nowMs); stamp && !stamp->bare) {
        if (deskDateOf(stamp->utcMs) != deskDateOf(nowMs))
            day = deskDateOf(stamp->utcMs);
    }
    return day.isValid() ? uiDate(day, QStringLiteral("MMM d")) : wire::serviceClockOrWord(sent, nowMs);
}

} // namespace

CorpActionsFeedWindow::CorpActionsFeedWindow(EngineHandle* engine, QWidget* parent)
    : FeedPanel(*feedSpec("corpActions"), engine, parent) {
    startFeed();
}

std::optional<QList<CorpActionsFeedWindow::Row>> CorpActionsFeedWindow::read(const QByteArray& body) {
    return readReplyRows<Row>(body, "rows", [](const QJsonObject& o, Row& r) {
        r.action = o.value(QLatin1String("action")).toString();
        r.company = o.value(QLatin1String("company")).toString();
        if (r.action.isEmpty() && r.company.isEmpty())
            return false;
        r.symbol = o.value(QLatin1String("symbol")).toString();
        r.kind = o.value(QLatin1String("kind")).toString();
        r.time = o.value(QLatin1String("time")).toString();
        return true;
    });
}

bool CorpActionsFeedWindow::adoptReply(const QByteArray& body, bool* live) {
    return adoptRows(read(body), m_rows, live);
}

QString CorpActionsFeedWindow::emptyStateText() const {
    if (!m_rows.isEmpty())
        return {};
    return offlineOr(QStringLiteral(QT_TR_NOOP("No corporate actions today")));
}

void CorpActionsFeedWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("CORPORATE ACTIONS"), headerStatus(), headerStatusColour());
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect, emptyStateText(), 9.5);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right, and a
    // click finds the row where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    wire::heading(p, side, 10, 51, tr_("Time"));
    wire::heading(p, side, 56, 115, tr_("Symbol"));
    wire::heading(p, side, 120, 193, tr_("Action"));
    wire::heading(p, side, 198, W - 15, tr_("Company"));
    wire::rule(p, wire::kRuleY, W);
    const QFont base = wire::baseFont();
    const QFont regular = wire::font(base, 9, 400);
    const QFont bold = wire::font(base, 9, 700);
    // The service stamps an action on New York's clock; the desk reads it on its own.
    const int64_t now = fixedOrWallNowMs();
    for (int i = 0; i < m_rows.size() && wire::rowFits(i, H); ++i) {
        const Row& r = m_rows[i];
        const QRect band = wire::rowBand(i, W);
        wire::zebra(p, band, i);
        const int top = band.top();
        const int bottom = band.bottom();
        // "12月15日" is wider than "Dec 15": the day keeps its column by a smaller size.
        const QString time = actionTime(r.time, now);
        wire::cell(p, side, wire::box(10, top, 51, bottom), time, kTextMuted, dense::fittedFont(regular, time, 42));
        if (r.symbol.isEmpty())
            wire::cell(p, side, wire::box(56, top, 115, bottom), wire::dash(), kTextMuted, regular);
        else
            wire::cell(p, side, wire::box(56, top, 115, bottom), r.symbol, kTextPrimary, bold);
        // A kept row may have no action: its cell stays empty rather than showing a dash.
        // A word longer in the trader's language ("Neue CUSIP") takes a smaller size before it
        // is cut.
        if (!r.action.isEmpty()) {
            const QString action = wire::shownServiceWord(r.action, kCorpActionWords);
            wire::cell(p, side, wire::box(120, top, 193, bottom), action, corpActionColour(r.kind),
                       dense::fittedFont(bold, action, 74, 7.5), Qt::AlignLeft, 74);
        }
        wire::cell(p, side, wire::box(198, top, W - 15, bottom), r.company, kTextPrimary, regular, Qt::AlignLeft,
                   W - 214);
        addHit(band, r.symbol);
    }
}

} // namespace quorvane
