// The daily briefing; see DailyBriefingWindow.h. The tiles read at most 30 decimated bars per
// macro symbol every 2 s; the feeds reload every minute while shown and at once on a show.
#include "briefing/DailyBriefingWindow.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QShowEvent>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

#include "briefing/BriefingKit.h"
#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace daily_briefing {

struct MacroSymbol {
    const char* symbol;
    const char* format;
};
constexpr MacroSymbol kMacroSymbols[] = {{"DXY", "%.2f"}, {"10Y", "%.3f%%"}, {"VIX", "%.2f"},
                                         {"GLD", "%.2f"}, {"WTI", "%.2f"},   {"BTC", "%.0f"}};
constexpr int kBriefingTickMs = 2000;

// An earnings row keeps its estimate as "est 1.62" (or "est —"); the figure goes into the
// language's own "est %1".
QString shownEstimate(const QString& estimate) {
    static const QLatin1String kHead("est ");
    return estimate.startsWith(kHead) ? tr_("est %1").arg(numtext::leftToRight(estimate.mid(kHead.size()))) : estimate;
}
constexpr int kBriefingFlashMs = 33;
constexpr int kBriefingFeedTicks = 29;
constexpr int kListed = 5;
constexpr int kEvents = 6;

// A cell placed left to right and drawn where the desk reads it: an Arabic desk reads each row
// from the right (the time, then the release, then its importance), so the box is mirrored and
// its alignment turned absolutely; a right-to-left painter left to turn a left-aligned name by
// itself would push it against the importance word of the box beside it.
void cellText(QPainter& p, const dense::TableSpan& side, const QRect& box, const QString& s, const QColor& c,
              Qt::Alignment a, const QFont& f) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(side.box(box), int(side.align(a | Qt::AlignVCenter)),
               QFontMetrics(f).elidedText(s, Qt::ElideRight, std::max(box.width(), 0)));
}

} // namespace daily_briefing
using namespace daily_briefing;

QList<DailyBriefingWindow::GapperRow> DailyBriefingWindow::gappersOf(const QJsonObject& root) {
    QList<GapperRow> rows;
    for (const QJsonValue& v : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        GapperRow r;
        r.symbol = o.value(QLatin1String("symbol")).toString();
        if (r.symbol.isEmpty())
            continue;
        // A row without its gap says nothing of a gap: it is left out, never listed at +0.00%; so
        // is one whose gap is past any percentage (a fraction near the largest number, times 100).
        const QJsonValue gap = o.value(QLatin1String("gap_pct"));
        r.gapPct = gap.toDouble() * 100;
        if (!gap.isDouble() || !std::isfinite(r.gapPct))
            continue;
        const double rvol = o.value(QLatin1String("rvol")).toDouble(0);
        r.tag = r.gapPct >= 2    ? QStringLiteral("Gap Up")
                : r.gapPct <= -2 ? QStringLiteral("Gap Dn")
                : rvol >= 3      ? QStringLiteral("Unusual Vol")
                                 : QStringLiteral("Mover");
        rows.append(r);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GapperRow& a, const GapperRow& b) { return std::fabs(a.gapPct) > std::fabs(b.gapPct); });
    if (rows.size() > kListed)
        rows.resize(kListed);
    return rows;
}

QList<DailyBriefingWindow::EarningRow> DailyBriefingWindow::earningsOf(const QJsonObject& root) {
    QList<QJsonObject> entries;
    for (const QJsonValue& v : root.value(QLatin1String("entries")).toArray())
        entries.append(v.toObject());
    const auto due = [](const QJsonObject& o) {
        const QJsonValue d = o.value(QLatin1String("days_to_report"));
        return d.isNull() ? 1e9 : d.toDouble(0);
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const QJsonObject& a, const QJsonObject& b) { return due(a) < due(b); });
    QList<EarningRow> rows;
    for (const QJsonObject& o : entries) {
        EarningRow r;
        r.symbol = o.value(QLatin1String("symbol")).toString();
        // A report already out (days below zero) is yesterday's news, not the morning's: it
        // would sort ahead of today's and fill the five places.
        if (r.symbol.isEmpty() || due(o) < 0)
            continue;
        r.when = briefing::reportSlot(o.value(QLatin1String("time_of_day")).toString(), QStringLiteral("\u2014"));
        // No estimate sent (the key left out as well as null) is no estimate, not one of 0.00: a
        // break-even estimate is a figure of its own.
        const QJsonValue eps = o.value(QLatin1String("eps_estimate"));
        r.estimate = !eps.isDouble() || !std::isfinite(eps.toDouble()) ? QStringLiteral("est \u2014")
                                                                       : numtext::asprintf("est %.2f", eps.toDouble());
        rows.append(r);
        if (rows.size() == kListed)
            break;
    }
    return rows;
}

QList<DailyBriefingWindow::EconRow> DailyBriefingWindow::eventsOf(const QJsonObject& root) {
    QList<EconRow> high;
    QList<EconRow> medium;
    for (const QJsonValue& v : root.value(QLatin1String("events")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString impact = o.value(QLatin1String("impact")).toString();
        EconRow r{o.value(QLatin1String("time")).toString(), o.value(QLatin1String("event")).toString(), {}};
        if (impact == QLatin1String("high")) {
            r.impact = QStringLiteral("High");
            high.append(r);
        } else if (impact == QLatin1String("medium")) {
            r.impact = QStringLiteral("Med");
            medium.append(r);
        }
    }
    QList<EconRow> out = high;
    for (const EconRow& r : medium) {
        if (out.size() > kListed)
            break;
        out.append(r);
    }
    if (out.size() > kEvents)
        out.resize(kEvents);
    return out;
}

DailyBriefingWindow::DailyBriefingWindow(EngineHandle* engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_tickTimer(new QTimer(this)), m_flashTimer(new QTimer(this)),
      m_moversFetcher(new PanelDataFetcher(this)), m_earningsFetcher(new PanelDataFetcher(this)),
      m_econFetcher(new PanelDataFetcher(this)) {
    setMinimumSize(820, 540);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_moversFetcher, &PanelDataFetcher::fetched, this, &DailyBriefingWindow::onGappersFetched);
    connect(m_earningsFetcher, &PanelDataFetcher::fetched, this, &DailyBriefingWindow::onEarningsFetched);
    connect(m_econFetcher, &PanelDataFetcher::fetched, this, &DailyBriefingWindow::onEconFetched);
    connect(m_moversFetcher, &PanelDataFetcher::failed, this, [this](const QString& m) {
        m_gappersError = m;
        update();
    });
    connect(m_earningsFetcher, &PanelDataFetcher::failed, this, [this](const QString& m) {
        m_earningsError = m;
        update();
    });
    connect(m_econFetcher, &PanelDataFetcher::failed, this, [this](const QString& m) {
        m_eventsError = m;
        update();
    });
    connect(m_tickTimer, &QTimer::timeout, this, &DailyBriefingWindow::onTick);
    m_tickTimer->start(kBriefingTickMs);
    m_flashTimer->setInterval(kBriefingFlashMs);
    connect(m_flashTimer, &QTimer::timeout, this, &DailyBriefingWindow::onFlashTick);
    recomputeMacro();
    refreshFeeds();
}

void DailyBriefingWindow::refreshFeeds() {
    m_moversFetcher->fetch(QString::fromLatin1(kMoversPath), briefing::kServiceTimeoutMs);
    m_earningsFetcher->fetch(QString::fromLatin1(kEarningsPath), briefing::kServiceTimeoutMs);
    m_econFetcher->fetch(QString::fromLatin1(kCalendarPath), briefing::kServiceTimeoutMs);
}

void DailyBriefingWindow::recomputeMacro() {
    m_tiles.clear();
    if (!m_engine)
        return;
    const int64_t now = fixedOrWallNowMs();
    bool flashStarted = false;
    for (const MacroSymbol& m : kMacroSymbols) {
        const QString symbol = QString::fromLatin1(m.symbol);
        std::vector<QuorvaneBar> bars;
        try {
            bars = m_engine->getDecimatedBars(30, EngineHandle::seedForKey(symbol));
        } catch (const EngineError&) {
            continue;
        }
        if (bars.empty())
            continue;
        const double last = bars.back().close;
        const double first = bars.front().close;
        m_tiles.append({symbol, last, first > 0 ? (last / first - 1) * 100 : 0.0, QString::fromLatin1(m.format)});
        const auto previous = m_previous.constFind(symbol);
        if (previous != m_previous.cend() && std::fabs(*previous - last) > 1e-9) {
            m_flashUntil[symbol] = dense::flashUntil(now);
            m_flashDir[symbol] = last > *previous ? 1 : -1;
            flashStarted = true;
        }
        m_previous[symbol] = last;
    }
    if (flashStarted && !m_flashTimer->isActive())
        m_flashTimer->start();
}

void DailyBriefingWindow::onTick() {
    recomputeMacro();
    const bool reload = m_tickCounter >= kBriefingFeedTicks;
    ++m_tickCounter;
    if (reload) {
        m_tickCounter = 0;
        if (isVisible())
            refreshFeeds();
    }
    update();
}

void DailyBriefingWindow::onFlashTick() {
    const int64_t now = fixedOrWallNowMs();
    for (auto it = m_flashUntil.cbegin(); it != m_flashUntil.cend(); ++it)
        if (dense::flashRunning(it.value(), now)) {
            update();
            return;
        }
    update();
    m_flashTimer->stop();
}

namespace {

// The reply with each text on one line; most replies hold no such character and are read as
// they came, with no copy.
QJsonObject oneLineReply(const QByteArray& body, const QJsonObject& root) {
    return feed::mayBreakLines(body) ? feed::oneLineTexts(root).toObject() : root;
}

} // namespace

void DailyBriefingWindow::onGappersFetched(const QByteArray& body) {
    QString failure;
    const auto root = briefing::replyWithList(body, QStringLiteral("rows"), &failure);
    if (!root) {
        m_gappersError = failure;
        update();
        return;
    }
    m_lastFetch = OwnStamp::now();
    m_gappersError.clear();
    // Each row is one line: a release or a symbol sent with a line break in it reads on that
    // line, as do the two feeds below.
    const QList<GapperRow> rows = gappersOf(oneLineReply(body, *root));
    if (!rows.isEmpty())
        m_gappers = rows;
    update();
}

void DailyBriefingWindow::onEarningsFetched(const QByteArray& body) {
    QString failure;
    const auto root = briefing::replyWithList(body, QStringLiteral("entries"), &failure);
    if (!root) {
        m_earningsError = failure;
        update();
        return;
    }
    m_lastFetch = OwnStamp::now();
    m_earningsError.clear();
    const QList<EarningRow> rows = earningsOf(oneLineReply(body, *root));
    if (!rows.isEmpty())
        m_earnings = rows;
    update();
}

void DailyBriefingWindow::onEconFetched(const QByteArray& body) {
    QString failure;
    const auto root = briefing::replyWithList(body, QStringLiteral("events"), &failure);
    if (!root) {
        m_eventsError = failure;
        update();
        return;
    }
    m_lastFetch = OwnStamp::now();
    m_eventsError.clear();
    const QList<EconRow> rows = eventsOf(oneLineReply(body, *root));
    // An empty calendar keeps the day's releases through a blank answer, but not into the next
    // day: after midnight (a weekend, a holiday, a quiet day) yesterday's releases are no event
    // of today's.
    const QDate today = newYorkDate(m_lastFetch.wallMs);
    if (!rows.isEmpty() || m_eventsDay != today) {
        m_events = rows;
        m_eventsDay = today;
    }
    update();
}

void DailyBriefingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_tickCounter = 0;
    refreshFeeds();
}

void DailyBriefingWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width();
    const int H = height();
    const int64_t now = fixedOrWallNowMs();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect(), kBg);
    const dense::TableSpan side = dense::tableSpan(p, 0, W);

    const bool empty = m_tiles.isEmpty() && m_gappers.isEmpty() && m_earnings.isEmpty() && m_events.isEmpty();
    QString status;
    QColor statusColour = kTextMuted;
    if (empty) {
        status = tr_("Awaiting feeds...");
    } else {
        const QString error =
            !m_gappersError.isEmpty() ? m_gappersError : (!m_earningsError.isEmpty() ? m_earningsError : m_eventsError);
        const dense::StatusText fresh = dense::freshnessStatus(m_lastFetch, true, error);
        // Composed here, so the header cannot find its parts: the freshness word is looked up first.
        status = QStringLiteral("%1  %2").arg(
            dense::statusTranslation(fresh.text),
            // The date of the desk's clock, as every shown time: the machine's own zone could
            // already be tomorrow while the desk's evening is still today.
            uiDate(displayDateTime(QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())).date(),
                   QStringLiteral("ddd MMM d")));
        statusColour = fresh.colour;
    }
    const int h0 = dense::panelHeader(p, W, QStringLiteral("DAILY BRIEFING"), status, statusColour);
    if (empty) {
        dense::honestEmpty(p, side.box(briefing::edges(16, h0, W - 17, H - 1)),
                           QStringLiteral("Awaiting morning feeds..."));
        return;
    }

    int y = h0 + 4;
    if (!m_tiles.isEmpty()) {
        const int t = dense::sectionBanner(p, 10, y, W - 20, QStringLiteral("MACRO SNAPSHOT"), 15);
        const int n = int(m_tiles.size());
        const int w = (W - 4 * n - 16) / n;
        QFont changeFont = uiFont(8, QFont::Bold);
        changeFont.setPointSizeF(7.5);
        for (int i = 0; i < n; ++i) {
            const MacroTile& tile = m_tiles.at(i);
            const QRect r = side.box(QRect(10 + (w + 4) * i, t, w, 40));
            const int64_t until = m_flashUntil.value(tile.symbol);
            if (dense::flashRunning(until, now)) {
                QColor tint = m_flashDir.value(tile.symbol) < 0 ? kShort : kLong;
                tint.setAlpha(int(std::min(1.0, double(until - now) / 400.0) * 120));
                p.fillRect(r, tint);
            }
            // The tile's label is its symbol: shown as the desks write it, never looked up.
            dense::statTile(p, r, tile.symbol, numtext::asprintf(tile.format.toLatin1().constData(), tile.last),
                            kTextPrimary, true);
            p.setFont(changeFont);
            p.setPen(tile.changePct >= 0 ? kLong : kShort);
            p.drawText(r.adjusted(6, 0, -5, -3), int(side.align(Qt::AlignRight | Qt::AlignBottom)),
                       numtext::leftToRight(numtext::asprintfPlusOnZero("%+.2f%%", tile.changePct)));
        }
        y = t + 46;
    }

    const int c = (W - 36) / 3;
    const QFont normal = [] {
        QFont f = uiFont(8);
        f.setPointSizeF(8.5);
        return f;
    }();
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    const auto column = [&](int left, int right, const char* title, const char* emptyText, int count,
                            const std::function<void(int, int)>& row) {
        const int top = dense::sectionBanner(p, side.left(left, c), y, c, QString::fromLatin1(title), 15);
        if (count == 0) {
            dense::honestEmpty(p, side.box(briefing::edges(left, top, right, H - 22)), QString::fromLatin1(emptyText));
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int rt = top + 16 * i;
            if (rt + 16 > H - 21)
                break;
            dense::zebraRow(p, side.box(briefing::edges(left, rt, right, rt + 15)), i);
            row(i, rt);
        }
    };
    column(10, c + 9, "TOP GAPPERS", "No movers", int(m_gappers.size()), [&](int i, int rt) {
        const GapperRow& g = m_gappers.at(i);
        cellText(p, side, briefing::edges(14, rt, 69, rt + 15), g.symbol, kAccent, Qt::AlignLeft, bold);
        cellText(p, side, briefing::edges(70, rt, 127, rt + 15),
                 numtext::leftToRight(numtext::asprintfPlusOnZero("%+.2f%%", g.gapPct)), g.gapPct >= 0 ? kLong : kShort,
                 Qt::AlignRight, normal);
        cellText(p, side, briefing::edges(132, rt, c + 5, rt + 15), tr_(g.tag), kChart4, Qt::AlignRight, normal);
    });
    column(c + 18, 2 * c + 17, "TODAY'S EARNINGS", "None today", int(m_earnings.size()), [&](int i, int rt) {
        const EarningRow& e = m_earnings.at(i);
        cellText(p, side, briefing::edges(c + 22, rt, c + 77, rt + 15), e.symbol, kAccent, Qt::AlignLeft, bold);
        const QColor whenColour =
            e.when == QLatin1String("BMO") ? kLong : (e.when == QLatin1String("AMC") ? kAccent : kTextMuted);
        cellText(p, side, briefing::edges(c + 78, rt, c + 121, rt + 15), e.when, whenColour, Qt::AlignLeft, normal);
        cellText(p, side, briefing::edges(c + 122, rt, 2 * c + 13, rt + 15), shownEstimate(e.estimate), kTextMuted,
                 Qt::AlignRight, normal);
    });
    column(2 * c + 26, 3 * c + 25, "ECON EVENTS", "None scheduled", int(m_events.size()), [&](int i, int rt) {
        const EconRow& e = m_events.at(i);
        // The calendar sends New York's hour: shown on the desk's clock, as the header's date.
        cellText(p, side, briefing::edges(2 * c + 30, rt, 2 * c + 79, rt + 15), wire::serviceClockOrWord(e.time, now),
                 kTextMuted, Qt::AlignLeft, normal);
        cellText(p, side, briefing::edges(2 * c + 80, rt, 3 * c - 19, rt + 15), trShown(e.event), kTextPrimary,
                 Qt::AlignLeft, normal);
        const QColor impactColour = e.impact == QLatin1String("Med")    ? kAccent
                                    : e.impact == QLatin1String("High") ? kShort
                                                                        : kTextMuted;
        // "High" and "Med" rate the release, not a price or a median.
        const QString impact = e.impact == QLatin1String("High") ? trSense(e.impact, QStringLiteral("High importance"))
                               : e.impact == QLatin1String("Med")
                                   ? trSense(e.impact, QStringLiteral("Medium importance"))
                                   : tr_(e.impact);
        cellText(p, side, briefing::edges(3 * c - 18, rt, 3 * c + 21, rt + 15), impact, impactColour, Qt::AlignRight,
                 bold);
    });

    dense::legendFooter(p, rect(), QStringLiteral("morning brief - macro / gappers / earnings / econ - computed"),
                        {{QStringLiteral("up/BMO/buy"), kLong},
                         {QStringLiteral("down/high-impact"), kShort},
                         {QStringLiteral("AMC/med"), kAccent}});
}

} // namespace quorvane
