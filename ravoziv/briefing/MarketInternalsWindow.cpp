// Market internals; see MarketInternalsWindow.h. Fetches at construction, on every show and
// every 15 s while shown; repaints itself whole.
#include "briefing/MarketInternalsWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "briefing/BriefingKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "shell/ToastManager.h"
#include "core/numtext.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace market_internals {

// The repaint interval while a row flashes, about 30 frames a second. It doesn't set how long a
// flash lasts; that comes from dense::flashUntil.
constexpr int kInternalsFlashMs = 33;
// Three minutes. It is compared with the age of the quotes themselves, not with the time since the
// last reply.
constexpr int64_t kQuoteStaleMs = 180000;
// The edges of the Arms zones. Low is risk-on, because the ratio falls below 1 when rising shares
// take more than their proportional part of the volume. Zones, alerts, the ARMS row and the footer
// text all read these two constants.
constexpr double kRiskOn = 0.8;
constexpr double kRiskOff = 1.2;

// Zero and NaN both give 0, since neither comparison holds for them.
int signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// A history grows by one reading; an unforced append of the value it already ends with is
// skipped, and at most kHistory readings stay.
void append(QList<double>& history, double value, bool forced) {
    // A forced append skips this test, so a reading with newer quotes extends the trend even at an
    // unchanged value and the line keeps moving through a flat market.
    if (!forced && !history.isEmpty() && std::fabs(history.last() - value) <= 1e-9)
        return;
    history.append(value);
    while (history.size() > MarketInternalsWindow::kHistory)
        history.removeFirst();
}

} // namespace market_internals
using namespace market_internals;

// Counts one screener reply. An unchanged stock is priced but is neither an advancer nor a
// decliner, so the two needn't add up to priced: changes of +1.0, 0 and -0.5 give priced 3,
// advancers 1, decliners 1. Missing keys leave the counts at zero, which the caller then handles
// as a thin sample.
BreadthCount BreadthCount::of(const QJsonObject& root) {
    BreadthCount c;
    for (const QJsonValue& v : root.value(QLatin1String("stocks")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue change = o.value(QLatin1String("changePercent"));
        if (!change.isDouble() || !std::isfinite(change.toDouble()))
            continue;
        ++c.priced;
        const double pct = change.toDouble();
        if (pct == 0)
            continue;
        const bool up = pct > 0;
        (up ? c.advancers : c.decliners) += 1;
        // A stock with no usable volume still counts as an advancer or decliner. Only the volume
        // sums leave it out, which is why volumeCount is kept apart from priced and can be
        // smaller.
        const QJsonValue volume = o.value(QLatin1String("volume"));
        if (volume.isDouble() && volume.toDouble() > 0 && std::isfinite(volume.toDouble())) {
            ++c.volumeCount;
            (up ? c.upVolume : c.downVolume) += volume.toDouble();
        }
    }
    const QJsonValue state = root.value(QLatin1String("marketState"));
    c.marketState = state.isString() ? state.toString() : QString();
    const QJsonValue quote = root.value(QLatin1String("quoteAsOfMs"));
    // The bound keeps the cast inside the int64_t range, as converting an out-of-range double is
    // undefined. A value that fails the test leaves quoteMs at its default.
    if (quote.isDouble() && std::isfinite(quote.toDouble()) && std::fabs(quote.toDouble()) < 9.0e15)
        c.quoteMs = int64_t(quote.toDouble());
    return c;
}

// Every divisor in arms() must be above zero, and advancers too, since none would give a ratio of
// 0 that reads as extreme risk-on. The sample floor applies to the stocks with volume, not to all
// priced ones.
bool BreadthCount::armsValid() const {
    // Volumes summed past the double range are no ratio.
    return std::isfinite(upVolume) && std::isfinite(downVolume) && upVolume > 0 && downVolume > 0 &&
           volumeCount >= MarketInternalsWindow::kMinPriced && decliners > 0 && advancers > 0;
}

// Call only when armsValid() holds, or it may divide by zero. With 60 advancers, 40 decliners, 300
// up volume and 100 down volume it is (60/40) / (300/100) = 1.5 / 3 = 0.5, which is risk-on.
double BreadthCount::arms() const { return (double(advancers) / double(decliners)) / (upVolume / downVolume); }

MarketInternalsWindow::MarketInternalsWindow(QWidget* parent)
    : QWidget(parent), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_flashTimer(new QTimer(this)), m_status(QStringLiteral("Loading\u2026")) {
    setMinimumSize(880, 320);
    // Qt no longer clears the background with this set, so paintEvent must cover the whole
    // rectangle; its first fill with kBg does so.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &MarketInternalsWindow::onScreenerFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &MarketInternalsWindow::onScreenerFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        // The timer keeps running while the window is hidden, but its ticks then fetch nothing.
        // showEvent fetches at once, so a reopened window needn't wait for the next tick.
        if (isVisible())
            refresh();
    });
    m_refreshTimer->start(kRefreshMs);
    // Only the interval is set here. An accepted reply starts the timer and onFlashTick stops it,
    // so an idle window isn't repainted at this rate.
    m_flashTimer->setInterval(kInternalsFlashMs);
    connect(m_flashTimer, &QTimer::timeout, this, &MarketInternalsWindow::onFlashTick);
    refresh();
}

void MarketInternalsWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), briefing::kServiceTimeoutMs); }

void MarketInternalsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// Each unit runs past its natural end before the next takes over, and division truncates: 89999 ms
// is "89s", 90000 is "1m", 5400000 is "1h 30m" and 172800000 is "2d 0h". A negative age, from a
// quote time ahead of this clock, shows "--".
QString MarketInternalsWindow::compactAge(int64_t ms) {
    if (ms < 0)
        return QStringLiteral("--");
    if (ms < 90000)
        return QStringLiteral("%1s").arg(ms / 1000);
    if (ms < 5400000)
        return QStringLiteral("%1m").arg(ms / 60000);
    if (ms < 172800000)
        return QStringLiteral("%1h %2m").arg(ms / 3600000).arg((ms % 3600000) / 60000);
    return QStringLiteral("%1d %2h").arg(ms / 86400000).arg((ms % 86400000) / 3600000);
}

// Both edges belong to the outer zones: 0.80 gives -1, 1.20 gives 1, and 0.81 to 1.19 gives 0.
int MarketInternalsWindow::armsZone(double arms) { return arms <= kRiskOn ? -1 : (arms >= kRiskOff ? 1 : 0); }

// The held readings and histories stay on screen after a failure. m_status matters only until the
// first accepted reply; after that headerStatus turns a non-empty m_error into STALE.
void MarketInternalsWindow::onScreenerFailed(const QString& message) {
    m_error = message;
    if (!m_hasData)
        m_status = QStringLiteral("OFFLINE \u2014 %1").arg(message);
    update();
}

// A reply goes one of three ways: unreadable, too thin, or accepted. Only an accepted one touches
// the readings, the histories and the alerts, so a bad reply never mixes with the last good one.
void MarketInternalsWindow::onScreenerFetched(const QByteArray& body) {
    QString failure;
    const auto root = briefing::replyOrFailure(body, &failure);
    if (!root) {
        m_error = failure;
        if (!m_hasData)
            m_status = QStringLiteral("OFFLINE \u2014 %1").arg(failure);
        update();
        return;
    }
    const BreadthCount c = BreadthCount::of(*root);
    const int64_t now = fixedOrWallNowMs();
    if (c.priced < kMinPriced) {
        m_thinCount = c.priced;
        // The fetch itself worked, so an older error must go: headerStatus tests the error first
        // and would show STALE instead of the thin count.
        m_error.clear();
        if (!m_hasData)
            m_status = QStringLiteral("THIN SAMPLE");
        update();
        return;
    }
    // -1 means the latest readable reply was not thin. Zero can't serve, as a reply with no priced
    // stocks at all is a thin count of 0.
    m_thinCount = -1;
    m_marketState = c.marketState;
    m_quoteMs = c.quoteMs;
    m_sessionKnown = !c.marketState.isEmpty();
    m_regular = c.marketState.compare(QLatin1String("REGULAR"), Qt::CaseInsensitive) == 0;
    m_advancers = c.advancers;
    m_decliners = c.decliners;
    m_priced = c.priced;
    m_volumeCount = c.volumeCount;
    m_ad = double(c.advancers - c.decliners);
    // When the ratio can't be formed, m_arms keeps its old value, so readers must check
    // m_armsValid before using it.
    const bool armsNow = c.armsValid();
    if (armsNow)
        m_arms = c.arms();
    // The first accepted reply has nothing to be compared with and doesn't flash. m_armsValid
    // still describes the previous reply here, so Arms flashes only between two valid readings; it
    // must not be updated before this block.
    if (m_hasData) {
        if (armsNow && m_armsValid && std::fabs(m_arms - m_prevArms) > 1e-9) {
            m_armsFlashEnd = dense::flashUntil(now);
            m_armsFlashDir = m_arms > m_prevArms ? 1 : -1;
        }
        if (std::fabs(m_ad - m_prevAd) > 1e-9) {
            m_adFlashEnd = dense::flashUntil(now);
            m_adFlashDir = m_ad > m_prevAd ? 1 : -1;
        }
    }
    m_prevAd = m_ad;
    if (armsNow)
        m_prevArms = m_arms;
    m_armsValid = armsNow;
    if ((m_armsFlashEnd != 0 || m_adFlashEnd != 0) && !m_flashTimer->isActive())
        m_flashTimer->start();

    // Decides whether this reply adds a trend point. Entering the regular session starts both
    // trends afresh. Otherwise a newer quote time adds a point even at the same value, and a
    // repeated or older one adds none: quotes at 1000, 1000 and 2000 ms give two points. Without a
    // quote time, append() decides by value alone.
    if (m_sessionKnown) {
        bool forced = false;
        bool appendNow = true;
        if (m_regular && !m_prevRegular) {
            m_armsHistory.clear();
            m_adHistory.clear();
            m_lastAppendedQuoteMs = 0;
            if (m_quoteMs > 0) {
                m_lastAppendedQuoteMs = m_quoteMs;
                forced = true;
            }
        } else if (m_quoteMs > 0) {
            if (m_quoteMs > m_lastAppendedQuoteMs) {
                m_lastAppendedQuoteMs = m_quoteMs;
                forced = true;
            } else {
                appendNow = false;
            }
        }
        if (appendNow) {
            // An invalid Arms leaves no point while A/D still gets one, so the two histories can
            // differ in length and must not be paired by index.
            if (m_armsValid)
                append(m_armsHistory, m_arms, forced);
            append(m_adHistory, m_ad, forced);
        }
    } else {
        // With no session state a point can't be assigned to a session, so the trends are dropped.
        // Zeroing the quote time lets the next known reply with a quote time add a point again.
        m_armsHistory.clear();
        m_adHistory.clear();
        m_lastAppendedQuoteMs = 0;
    }
    // Set after the test above, which needs the previous reply's state. An unknown session counts
    // as not regular, so a return from it to regular also starts the trends anew.
    m_prevRegular = m_regular;

    m_hasData = true;
    m_status = QStringLiteral("LIVE");
    m_lastAcceptedMs = now;
    m_error.clear();
    evaluateAlerts(m_steady());
    update();
}

// The cooldowns are waits, so on the steady clock: a wall clock set back would silence the
// toasts for the hours it stepped, one set forward would let them repeat at once.
void MarketInternalsWindow::evaluateAlerts(int64_t now) {
    // A toast that has never been shown counts as cooled. Arms and A/D keep separate stamps, so
    // one doesn't silence the other.
    const auto cooled = [now](const std::optional<int64_t>& last) { return !last || now - *last > kToastCooldownMs; };
    // Outside the regular session the baselines are dropped, so the first regular reading is
    // recorded without being compared with one from an earlier session.
    if (!m_regular || m_priced < kMinPriced) {
        m_alertsSeeded = false;
        m_armsZoneSeeded = false;
        return;
    }
    const int s = signOf(m_ad);
    // The first reading only sets the baseline: opening at +40 raises no toast, a later -5 does.
    if (!m_alertsSeeded) {
        m_adSign = s;
        m_alertsSeeded = true;
        if (m_armsValid) {
            m_armsZone = armsZone(m_arms);
            m_armsZoneSeeded = true;
        }
        return;
    }
    if (m_armsValid) {
        const int z = armsZone(m_arms);
        if (m_armsZoneSeeded && z != m_armsZone && cooled(m_lastArmsToastMs)) {
            m_lastArmsToastMs = now;
            const char* word = z < 0 ? "buying breadth" : (z > 0 ? "selling breadth" : "back to neutral");
            ToastManager::instance().push(z != 0 ? ToastManager::Warn : ToastManager::Info, tr_("Breadth"),
                                          trCount("Arms %1 \u2014 %2 (%3 large cap, not the NYSE-wide index)",
                                                  "Arms %1 \u2014 %2 (%3 large caps, not the NYSE-wide index)",
                                                  m_priced)
                                              .arg(numtext::number(m_arms, 'f', 2), tr_(word))
                                              .arg(m_priced));
        }
        // The zone moves on even when the cooldown held the toast back, so a missed change isn't
        // announced late; the next toast needs another change of zone.
        m_armsZone = z;
        m_armsZoneSeeded = true;
    } else {
        // After a gap in valid readings the next one sets a new baseline instead of being compared
        // with a zone from before the gap.
        m_armsZoneSeeded = false;
    }
    // Zero leaves the last sign in place, so +12, 0, -3 is still seen as one flip from positive to
    // negative. If the baseline itself was zero, the first signed reading is stored without a
    // toast.
    if (s == 0)
        return;
    if (s != m_adSign && m_adSign != 0 && cooled(m_lastAdToastMs)) {
        m_lastAdToastMs = now;
        ToastManager::instance().push(ToastManager::Info, tr_("Breadth"),
                                      tr_("A/D flipped %1 \u2014 %2 adv / %3 decl of %4")
                                          .arg(s > 0 ? tr_("positive") : tr_("negative"))
                                          .arg(m_advancers)
                                          .arg(m_decliners)
                                          .arg(m_priced));
    }
    m_adSign = s;
}

// Runs until both flashes are over. The update before the stop paints one last frame, without
// which a row could stay tinted until the next repaint.
void MarketInternalsWindow::onFlashTick() {
    const int64_t now = fixedOrWallNowMs();
    if (dense::flashRunning(m_armsFlashEnd, now)) {
        update();
        return;
    }
    update();
    if (!dense::flashRunning(m_adFlashEnd, now))
        m_flashTimer->stop();
}

// The first matching case wins, so the order is a ranking: no data, failed fetch, thin reply,
// session state, then quote age. The colour pointer may be null.
QString MarketInternalsWindow::headerStatus(int64_t now, QColor* colour) const {
    QColor c = kTextMuted;
    QString text;
    if (!m_hasData) {
        text = m_status;
    } else if (!m_error.isEmpty()) {
        text = QStringLiteral("STALE");
        c = kLedReconnecting;
    } else if (m_thinCount != -1) {
        text = tr_("THIN FETCH \u00b7 %1 of %2").arg(m_thinCount).arg(kMinPriced);
        c = kLedReconnecting;
    } else if (!m_regular && !m_sessionKnown) {
        text = QStringLiteral("SESSION UNKNOWN");
    } else if (!m_regular) {
        // A quote time of 0 means unknown. Without this test the age would be counted from 1970.
        text = m_quoteMs == 0 ? QStringLiteral("PRIOR CLOSE")
                              : QStringLiteral("PRIOR CLOSE \u00b7 %1").arg(compactAge(now - m_quoteMs));
    } else if (m_quoteMs == 0) {
        // Must come before the staleness test, where a time of 0 would always look stale.
        text = QStringLiteral("FORMING \u00b7 QUOTE AGE UNKNOWN");
    } else if (now - m_quoteMs > kQuoteStaleMs) {
        // Exactly 180000 ms still passes as fresh; 180001 shows "QUOTES STALE · 3m".
        text = QStringLiteral("QUOTES STALE \u00b7 %1").arg(compactAge(now - m_quoteMs));
        c = kLedReconnecting;
    } else {
        const dense::StatusText fresh = dense::freshnessStatus(m_quoteMs, true, QString(), now);
        text = fresh.text;
        c = kLedLive;
    }
    if (colour)
        *colour = c;
    return text;
}

void MarketInternalsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    // The right-hand columns hang from P, not w. The floor of 520 keeps the trend column from
    // collapsing: it then runs from 280 to 355.
    const int P = std::max(w, 520);
    const QRect r = rect();
    const int64_t now = fixedOrWallNowMs();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(r, kBg);
    QColor statusColour;
    const QString status = headerStatus(now, &statusColour);
    const int H = dense::panelHeader(p, w, QStringLiteral("MARKET INTERNALS"), status, statusColour);
    // Nothing below may run without data. The thin count comes before the offline text because it
    // tells the reader more exactly why the panel is empty.
    if (!m_hasData) {
        QString note;
        if (m_thinCount != -1)
            note = trCount("Only %1 symbol priced \u2014 below the %2-symbol floor this panel prints a breadth "
                           "number at. Nothing shown rather than a ratio off a handful of names.",
                           "Only %1 symbols priced \u2014 below the %2-symbol floor this panel prints a breadth "
                           "number at. Nothing shown rather than a ratio off a handful of names.",
                           m_thinCount)
                       .arg(m_thinCount)
                       .arg(kMinPriced);
        else
            note = m_status.startsWith(QLatin1String("OFFLINE")) ? m_status : tr_("Awaiting breadth data...");
        dense::honestEmpty(p, briefing::edges(r.left() + 16, r.top() + H, r.right() - 16, r.bottom()), note);
        return;
    }
    // QT_TR_NOOP only marks the words for the translators; the translation happens in tr_ when
    // they are drawn. The bias words in the rows work the same way.
    const QString session = m_regular        ? QStringLiteral(QT_TR_NOOP("SESSION FORMING"))
                            : m_sessionKnown ? QStringLiteral(QT_TR_NOOP("LAST SESSION'S CLOSE"))
                                             : QStringLiteral(QT_TR_NOOP("SESSION UNKNOWN"));
    const int y0 = dense::sectionBanner(
        p, 10, H + 4, w - 20, tr_("BREADTH  \u00b7  n=%1 US LARGE CAPS  \u00b7  %2").arg(m_priced).arg(tr_(session)),
        15, true);
    // An Arabic desk reads the table from the right: the metric at the right edge and the read at
    // the left, each value left to right in its turned column with its sign in front ("-5"); the
    // trend keeps time running left to right in its place.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const auto text = [&](const QRect& box, Qt::Alignment align, const QString& shown) {
        p.drawText(side.box(box), int(side.align(align)), shown);
    };
    p.setFont(uiFont(8, QFont::Bold));
    p.setPen(kAccent);
    text(briefing::edges(10, y0, 101, y0 + 17), Qt::AlignLeft | Qt::AlignVCenter, tr_("Metric"));
    text(briefing::edges(106, y0, 189, y0 + 17), Qt::AlignRight | Qt::AlignVCenter, tr_("Value"));
    text(briefing::edges(194, y0, 275, y0 + 17), Qt::AlignRight | Qt::AlignVCenter, tr_("Bias"));
    text(briefing::edges(280, y0, P - 165, y0 + 17), Qt::AlignCenter, tr_("Trend"));
    text(briefing::edges(P - 154, y0, P - 11, y0 + 17), Qt::AlignLeft | Qt::AlignVCenter, tr_("Read"));
    p.setPen(kBorder);
    p.drawLine(10, y0 + 18, w - 10, y0 + 18);

    // history points at the window's own lists, so a Row must not outlive this paint.
    struct Row {
        QString label, value, bias, note;
        QColor valueColour, biasColour;
        const QList<double>* history;
        int64_t flashEnd;
        int flashDir;
    };
    QList<Row> rows;
    {
        const QColor c = m_ad > 0 ? kLong : (m_ad < 0 ? kShort : kTextSecondary);
        // The plus flag shows the sign on gains too: 60 advancers and 55 decliners give "+5", and
        // a balanced market gives "+0".
        rows.append({QStringLiteral("A/D"), numtext::asprintf("%+.0f", m_ad),
                     m_ad > 0
                         ? QStringLiteral(QT_TR_NOOP("RISK-ON"))
                         : (m_ad < 0 ? QStringLiteral(QT_TR_NOOP("RISK-OFF")) : QStringLiteral(QT_TR_NOOP("NEUTRAL"))),
                     tr_("%1 adv / %2 decl").arg(m_advancers).arg(m_decliners), c, c, &m_adHistory, m_adFlashEnd,
                     m_adFlashDir});
    }
    // Without a valid ratio the row is left out altogether, and everything below moves up by its
    // 26 px.
    if (m_armsValid) {
        const QColor c = m_arms < kRiskOn ? kLong : (m_arms > kRiskOff ? kShort : kTextSecondary);
        const int zone = armsZone(m_arms);
        rows.append({QStringLiteral("ARMS"), numtext::asprintf("%.2f", m_arms),
                     zone < 0   ? QStringLiteral(QT_TR_NOOP("RISK-ON"))
                     : zone > 0 ? QStringLiteral(QT_TR_NOOP("RISK-OFF"))
                                : QStringLiteral(QT_TR_NOOP("NEUTRAL")),
                     tr_("(A/D) / (up/dn vol), n=%1").arg(m_volumeCount), c,
                     zone < 0 ? kLong : (zone > 0 ? kShort : kTextSecondary), &m_armsHistory, m_armsFlashEnd,
                     m_armsFlashDir});
    }
    const int rowsTop = y0 + 21;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        const int top = rowsTop + 26 * i;
        dense::flashRow(p, QRect(10, top, w - 20, 26), i, row.flashEnd, row.flashDir, now);
        p.setFont(uiFont(9, QFont::Bold));
        p.setPen(kAccent);
        text(briefing::edges(14, top, 101, top + 25), Qt::AlignLeft | Qt::AlignVCenter, row.label);
        p.setFont(uiFont(12, QFont::Bold));
        p.setPen(row.valueColour);
        {
            const Qt::LayoutDirection desk = p.layoutDirection();
            p.setLayoutDirection(Qt::LeftToRight);
            text(briefing::edges(106, top, 189, top + 25), Qt::AlignRight | Qt::AlignVCenter, row.value);
            // Restored at once, since the translated text drawn after it depends on the painter's
            // direction.
            p.setLayoutDirection(desk);
        }
        p.setFont(uiFont(8, QFont::Bold));
        p.setPen(row.biasColour);
        // The bias word is set smaller where it is longer than its 81 px: the Arabic "RISK-ON"
        // ran over the value beside it.
        dense::fittedCaption(p, side.box(briefing::edges(194, top, 275, top + 25)),
                             side.align(Qt::AlignRight | Qt::AlignVCenter), tr_(row.bias));
        const QRect box = side.box(briefing::edges(284, top + 4, P - 165, top + 21));
        p.fillRect(box, kBgChart);
        dense::sparkline(p, QRectF(box), *row.history, row.valueColour);
        p.setFont(uiFont(8));
        p.setPen(kTextMuted);
        // The read is a fixed 141 px: "(A/D) / (up/dn vol), n=131" is wider, and ran out of the
        // row and the panel (past the left edge on an Arabic desk). It is set smaller to fit.
        dense::fittedCaption(p, side.box(briefing::edges(P - 154, top, P - 13, top + 25)),
                             side.align(Qt::AlignLeft | Qt::AlignVCenter), row.note);
    }
    const int yE = rowsTop + 26 * int(rows.size());
    p.setPen(kBorder);
    p.drawLine(10, yE + 10, w - 10, yE + 10);
    p.setFont(uiFont(8, QFont::Bold));
    p.setPen(kTextDimmed);
    text(briefing::edges(12, yE + 17, w - 13, yE + 29), Qt::AlignLeft | Qt::AlignVCenter, tr_("NOT SOURCED"));
    // Keeps the bottom of the panel clear for the legend footer. If too little height is left
    // above it, the note is dropped instead of being drawn over the footer.
    const int noteBottom = r.bottom() - 23;
    if (noteBottom > yE + 31) {
        p.setFont(uiFont(8));
        p.setPen(kTextMuted);
        p.drawText(side.box(briefing::edges(12, yE + 31, w - 13, noteBottom)),
                   int(side.align(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap))),
                   tr_("NYSE TICK. It is an exchange-calculated uptick/downtick census over every NYSE issue, and no "
                       "feed I hold publishes it \u2014 so there is no row for it here. I'd rather run two rows I can "
                       "source than three with one permanently dark."));
    }
    // The thresholds are formatted from the constants, so the legend follows when they change.
    dense::legendFooter(p, r,
                        tr_("Arms risk-on <= %1, risk-off >= %2 \u00b7 derived from my equity screener universe, not "
                            "an exchange breadth index")
                            .arg(numtext::number(kRiskOn, 'f', 2), numtext::number(kRiskOff, 'f', 2)),
                        {{tr_("risk-on"), kLong}, {tr_("risk-off"), kShort}}, true);
}

} // namespace quorvane
