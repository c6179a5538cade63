#include "panels/scanners/EarningsCalendarWindow.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "market/NewYorkClock.h"
#include "market/UsMarketCalendar.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/SymbolBus.h"
#include "data/PanelDataFetcher.h"

namespace quorvane {

namespace {

constexpr int kEarningsRowHeight = 18;
constexpr double kMegaCap = 2e11;

const char* const kEarningsFilterSheet =
    "QLabel{color:#a0a5aa;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}"
    "QComboBox{background:#0a0a0c;color:#a0a5aa;border:1px solid #1a1a1e;border-radius:0;font-family:'Tahoma',"
    "'Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;padding:1px 4px;}QComboBox:hover{border:1px solid "
    "#ff6b35;}QComboBox QAbstractItemView{background:#0a0a0c;color:#d0d0d0;selection-background-color:#1a1a1e;}";

QFont earningsFont(double pt, bool bold) {
    QFont f = monoFont(pt, bold);
    f.setPointSizeF(pt);
    return f;
}

} // namespace

EarningsCalendarWindow::EarningsCalendarWindow(SymbolBus* bus, QWidget* parent)
    : FeedPanel(*feedSpec("earningsCalendar"), nullptr, parent), m_bus(bus) {
    m_filter = wire::filterBar(this, QString::fromLatin1(kEarningsFilterSheet),
                               {QStringLiteral("All"), QStringLiteral("Mega-cap only (\u2265$200B)"),
                                QStringLiteral("Next 7 days"), QStringLiteral("Pre-market (BMO)"),
                                QStringLiteral("After-hours (AMC)")},
                               0);
    connect(m_filter, &QComboBox::currentIndexChanged, this, &EarningsCalendarWindow::onFilterChanged);
    // The countdown follows the clock whether or not the panel is shown.
    m_tick = new QTimer(this);
    connect(m_tick, &QTimer::timeout, this, &EarningsCalendarWindow::onTick);
    m_tick->start(1000);
    startFeed();
}

int64_t EarningsCalendarWindow::reportInstant(const QDate& date, bool beforeOpen, bool afterClose) {
    if (!date.isValid())
        return 0;
    if (afterClose) {
        // The close of that day: 13:00 on the exchange's half days.
        const int close = usCashCloseMinute(std::chrono::year_month_day{std::chrono::year{date.year()},
                                                                        std::chrono::month{unsigned(date.month())},
                                                                        std::chrono::day{unsigned(date.day())}});
        return newYorkMs(date, QTime(close / 60, close % 60));
    }
    return newYorkMs(date, beforeOpen ? regularOpenTime() : QTime(0, 0));
}

std::optional<QList<EarningsCalendarWindow::Earnings>> EarningsCalendarWindow::read(const QByteArray& body) {
    const QJsonDocument doc = PanelDataFetcher::replyDocument(body);
    if (!doc.isObject())
        return std::nullopt;
    QList<Earnings> rows;
    const std::optional<QJsonArray> list = replyList(doc.object(), QStringLiteral("entries"));
    if (!list)
        return std::nullopt;
    for (const QJsonValue& v : *list) {
        const QJsonObject o = v.toObject();
        Earnings e;
        e.symbol = o.value(QLatin1String("symbol")).toString();
        if (e.symbol.isEmpty())
            continue;
        e.companyName = o.value(QLatin1String("company_name")).toString();
        const QString when = o.value(QLatin1String("time_of_day")).toString();
        if (when == QLatin1String("BEFOREOPEN") || when == QLatin1String("BMO"))
            e.timing = QStringLiteral("BMO");
        else if (when == QLatin1String("AFTERCLOSE") || when == QLatin1String("AMC"))
            e.timing = QStringLiteral("AMC");
        else
            e.timing = wire::dash();
        e.beforeOpen = e.timing == QLatin1String("BMO");
        e.afterClose = e.timing == QLatin1String("AMC");
        e.reportDate =
            QDate::fromString(o.value(QLatin1String("report_date")).toString(), QStringLiteral("yyyy-MM-dd"));
        e.reportMs = reportInstant(e.reportDate, e.beforeOpen, e.afterClose);
        // A row sent without its day count is counted from its date on the desk's New York day;
        // read as 0 it showed a report weeks away as TODAY, first in the list and due this week.
        const QJsonValue days = o.value(QLatin1String("days_to_report"));
        if (days.isDouble())
            e.daysToReport = days.toInt();
        else if (e.reportDate.isValid())
            e.daysToReport = int(newYorkDate(fixedOrWallNowMs()).daysTo(e.reportDate));
        else
            e.daysToReport = kNoDay;
        e.epsEstimate = o.value(QLatin1String("eps_estimate")).toDouble();
        e.revenueEstimate = o.value(QLatin1String("revenue_estimate")).toDouble();
        e.marketCap = o.value(QLatin1String("market_cap_usd")).toDouble();
        e.megaCap = e.marketCap >= kMegaCap;
        rows.append(e);
    }
    // Within a day the report before the open reads above the one after the close, and a day
    // the service sent in another order reads the same after every refresh.
    std::stable_sort(rows.begin(), rows.end(), [](const Earnings& a, const Earnings& b) {
        return a.daysToReport != b.daysToReport ? a.daysToReport < b.daysToReport : a.reportMs < b.reportMs;
    });
    return rows;
}

bool EarningsCalendarWindow::passes(const Earnings& e, int filter) {
    switch (filter) {
    case MegaCap:
        return e.megaCap;
    case Next7Days:
        return e.daysToReport >= 0 && e.daysToReport <= 7;
    case PreMarket:
        return e.beforeOpen;
    case AfterHours:
        return e.afterClose;
    default:
        return true;
    }
}

QString EarningsCalendarWindow::countdown(const QList<Earnings>& rows, int64_t nowMs) {
    // The soonest report still ahead, wherever its row stands: the service's days and dates can
    // disagree, and NEXT never names a later report over a sooner one.
    const Earnings* next = nullptr;
    for (const Earnings& e : rows)
        if (e.reportMs > nowMs && e.reportMs != 0 && (!next || e.reportMs < next->reportMs))
            next = &e;
    if (!next)
        return {};
    const int64_t left = next->reportMs - nowMs;
    return QStringLiteral("%1 \u00b7 %2d %3h")
        .arg(next->symbol, QString::number(left / 86400000), QString::number((left / 3600000) % 24));
}

int EarningsCalendarWindow::dueThisWeek(const QList<Earnings>& rows) {
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const Earnings& e) { return e.daysToReport >= 0 && e.daysToReport <= 7; }));
}

bool EarningsCalendarWindow::adoptReply(const QByteArray& body, bool* live) {
    if (!adoptRows(read(body), m_rows, live))
        return false;
    m_daysCountedMs = fixedOrWallNowMs();
    // NEXT names the new reply's report from its first paint, not from the next tick: the panel
    // opened on its calendar with NEXT reading the missing mark.
    m_countdown = countdown(m_rows, m_daysCountedMs);
    return true;
}

void EarningsCalendarWindow::onTick() {
    const int64_t now = fixedOrWallNowMs();
    // The service counted the days from its New York day: rows held past midnight (no reply
    // through the night, a feed that keeps failing) count from today, or yesterday's report
    // still reads TODAY.
    if (const int turned = newYorkDaysTurned(m_daysCountedMs, now); turned > 0 && m_daysCountedMs > 0) {
        for (Earnings& e : m_rows)
            if (e.daysToReport != kNoDay)
                e.daysToReport -= turned;
        m_daysCountedMs = now;
    }
    m_countdown = m_rows.isEmpty() ? QString() : countdown(m_rows, now);
    markContentDirty();
}

void EarningsCalendarWindow::onFilterChanged() { markContentDirty(); }

QColor EarningsCalendarWindow::headerStatusColour() const {
    const QString s = status();
    if (s == kFeedLive)
        return kLedLive;
    if (s.startsWith(QLatin1String("OFFLINE")))
        return kShort;
    if (s.startsWith(QLatin1String("STALE")))
        return kWarning;
    return kTextMuted;
}

QString EarningsCalendarWindow::emptyStateText() const {
    if (!m_rows.isEmpty())
        return {};
    return status().startsWith(QLatin1String("OFFLINE"))
               ? QStringLiteral(QT_TR_NOOP("Couldn't reach the earnings feed"))
               : QStringLiteral(QT_TR_NOOP("Awaiting earnings data\u2026"));
}

void EarningsCalendarWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int PH = rect.height();
    const QFont base = wire::baseFont();
    p.setFont(base);
    p.fillRect(rect, kBg);
    const int week = dueThisWeek(m_rows);
    QList<dense::HeaderField> fields;
    if (!m_rows.isEmpty()) {
        fields.append({tr_("THIS WK"), dense::fmtCompactCount(week), week > 0 ? kAccentMag : QColor()});
        fields.append({QStringLiteral("NEXT"), m_countdown, kAccentMag});
    }
    p.save();
    p.translate(0, 28);
    const int H = dense::securityHeader(p, W, QStringLiteral("Earnings Calendar"), QString(), fields, headerStatus(),
                                        headerStatusColour(), QString());
    p.restore();
    m_shown.clear();
    m_painted = 0;
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, wire::box(0, H + 28, W - 1, PH - 1), emptyStateText());
        return;
    }
    const int filter = m_filter ? m_filter->currentIndex() : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (passes(m_rows[i], filter))
            m_shown.append(i);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const int B = dense::sectionBanner(p, 10, H + 36, W - 20, QStringLiteral("UPCOMING EARNINGS"), 15);
    p.setFont(earningsFont(7, false));
    p.setPen(kTextDimmed);
    const auto headingAt = [&](int left, int right, const char* text, Qt::Alignment align) {
        p.drawText(side.box(wire::box(left, B + 2, right, B + 13)), side.align(align | Qt::AlignVCenter), tr_(text));
    };
    headingAt(14, 97, QT_TR_NOOP("DATE"), Qt::AlignLeft);
    headingAt(106, 161, QT_TR_NOOP("SYM"), Qt::AlignLeft);
    headingAt(170, 205, QT_TR_NOOP("WHEN"), Qt::AlignHCenter);
    headingAt(214, 269, QT_TR_NOOP("EPS"), Qt::AlignRight);
    headingAt(278, 341, QT_TR_NOOP("REV"), Qt::AlignRight);
    headingAt(350, W - 15, QT_TR_NOOP("MKT CAP"), Qt::AlignRight);

    m_rowsTop = B + 15;
    m_rowHeight = kEarningsRowHeight;
    for (int i = 0; i < m_shown.size(); ++i) {
        const int top = m_rowsTop + kEarningsRowHeight * i;
        if (top > PH - 35)
            break;
        const int bottom = top + 17;
        const Earnings& e = m_rows[m_shown[i]];
        addHit(QRect(0, top, W, kEarningsRowHeight), e.symbol);
        dense::zebraRow(p, side.box(wire::box(10, top, W - 11, bottom)), i);
        // The report's own date: a local conversion of its New York hour could show another day.
        // One wider in the trader's language than its column is set smaller to fit, never read
        // as the missing mark.
        const bool dated = e.daysToReport != kNoDay;
        const QString date = !dated                   ? wire::dash()
                             : e.daysToReport < 0     ? tr_("reported")
                             : e.daysToReport == 0    ? tr_("TODAY")
                             : e.reportDate.isValid() ? uiDate(e.reportDate, QStringLiteral("ddd MMM d"))
                                                      : wire::dash();
        wire::cell(p, side, wire::box(14, top, 97, bottom), date,
                   e.daysToReport < 0 || !dated ? kTextDimmed : kAccentMag,
                   dense::fittedFont(earningsFont(8, e.daysToReport == 0), date, 83));
        wire::cell(p, side, wire::box(106, top, 161, bottom), e.symbol, e.megaCap ? kAccent : kTextPrimary,
                   earningsFont(8, e.megaCap));
        const bool timed = e.beforeOpen || e.afterClose;
        wire::cell(p, side, wire::box(166, top, 209, bottom), e.timing, timed ? kAccentMag : kTextDimmed,
                   earningsFont(7, timed), Qt::AlignHCenter);
        wire::cell(p, side, wire::box(210, top, 267, bottom),
                   e.epsEstimate == 0.0 ? wire::dash() : numtext::number(e.epsEstimate, 'f', 2),
                   e.epsEstimate == 0.0 ? kTextDimmed : kTextPrimary, earningsFont(8, false), Qt::AlignRight);
        wire::cell(p, side, wire::box(274, top, 339, bottom),
                   e.revenueEstimate <= 0 ? wire::dash() : dense::fmtCompactDollars(e.revenueEstimate), kTextMuted,
                   earningsFont(8, false), Qt::AlignRight);
        wire::cell(p, side, wire::box(346, top, W - 17, bottom),
                   e.marketCap <= 0 ? wire::dash() : dense::fmtCompactDollars(e.marketCap),
                   e.megaCap ? kAccent : kTextSecondary, earningsFont(8, e.megaCap), Qt::AlignRight);
        ++m_painted;
    }
    p.setFont(base);
    dense::legendFooter(
        p, rect,
        QStringLiteral("BMO before open \u00b7 AMC after close \u00b7 orange = mega-cap \u00b7 click row "
                       "\u2192 set workspace"),
        {{QStringLiteral("date/timing"), kAccentMag}, {QStringLiteral("mega-cap"), kAccent}});
}

void EarningsCalendarWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FeedPanel::mousePressEvent(event);
}

// The symbol painted under the press, not the row now at that place: a reply that came after
// the last paint may have reordered the list, and the trader clicked what they saw.
void EarningsCalendarWindow::rowPicked(const QString& symbol) {
    if (m_bus && std::any_of(m_rows.begin(), m_rows.end(), [&](const auto& r) { return r.symbol == symbol; }))
        m_bus->setSymbol(symbol);
}

} // namespace quorvane
