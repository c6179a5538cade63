/*
 * Shows a market session's state with a countdown to its next change, fed by a JSON service. A
 * one-second timer drives it: each tick asks for a repaint and, when due, a fetch through the
 * panel's fetcher, whose two signals lead to onStatus or onStatusFailed. Those two write the
 * members that paintEvent reads, and painting itself never fetches. A failure leaves the last good
 * status in place, so the panel keeps counting down from it under a changed badge. The time comes
 * from fixedOrWallNowMs, both for deciding that a change has come and for drawing.
 */
#include "trading/panels/MarketClockWindow.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimeZone>
#include <QTimer>

#include <cmath>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

const char* const kClockPath = "/api/panels/market-status";
constexpr int kClockTimeoutMs = 9000;
constexpr int kClockPollTicks = 30;
// The three key-value rows under the countdown; the smallest height holds the last of them
// whole, with the margin the band keeps under the header.
constexpr int kRowsTop = 139;
constexpr int kRowHeight = 18;
constexpr int kRowCount = 3;
// Comes to 139 + 3 * 18 + 8 = 201 pixels, so adding a row raises the window's minimum height with
// it.
constexpr int kSmallestHeight = kRowsTop + kRowCount * kRowHeight + 8;

// Works on a copy, so the base font stays as it was. The spacing is a percentage: 100 leaves the
// letters as they are, 106 sets them 6% wider.
QFont clockFont(const QFont& base, int weight, double pt, double spacing) {
    QFont f = base;
    f.setWeight(QFont::Weight(weight));
    f.setPointSizeF(pt);
    quorvane::setTracking(f, QFont::PercentageSpacing, spacing);
    return f;
}

} // namespace

MarketClockWindow::MarketClockWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setWindowTitle(QStringLiteral("Market Clock"));
    setMinimumSize(300, kSmallestHeight);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // rectangle itself, also on the path that returns early.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &MarketClockWindow::onStatus);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &MarketClockWindow::onStatusFailed);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MarketClockWindow::onTick);
    m_timer->start(1000);
    poll();
}

void MarketClockWindow::poll() { m_fetcher->fetch(QLatin1String(kClockPath), kClockTimeoutMs); }

void MarketClockWindow::onTick() {
    const int taken = m_ticks++;
    // The change the countdown ran to has come: the session it brought is asked for at once, once
    // per change, or the panel said "open" for up to 30 s after the close.
    const bool changeCame = isVisible() && m_nextChangeMs > 0 && fixedOrWallNowMs() >= m_nextChangeMs &&
                            m_askedAtChangeMs != m_nextChangeMs;
    // The count is compared as it stood before this tick, so 29 marks the 30th tick. If the answer
    // still names the same past change, m_askedAtChangeMs blocks a fetch on every tick and the
    // next one waits for the full count.
    if (taken >= kClockPollTicks - 1 || changeCame) {
        m_ticks = 0;
        if (changeCame)
            m_askedAtChangeMs = m_nextChangeMs;
        // A hidden window restarts its count without fetching; showEvent fetches when it comes
        // back.
        if (isVisible())
            poll();
    }
    update();
}

void MarketClockWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restarts the count, so a scheduled fetch doesn't follow close behind this one.
    m_ticks = 0;
    poll();
}

void MarketClockWindow::onStatus(const QByteArray& body) {
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    // Text that doesn't parse, a JSON array and an empty object all end here, with the earlier
    // status untouched.
    if (o.isEmpty()) {
        m_failure = QStringLiteral("bad json");
        update();
        return;
    }
    m_failure.clear();
    m_state = o.value(QStringLiteral("state")).toString();
    m_detail = o.value(QStringLiteral("detail")).toString();
    m_label = o.value(QStringLiteral("next_change_label")).toString();
    const QJsonValue next = o.value(QStringLiteral("next_change_ms"));
    // A missing or non-numeric time becomes 0, which stands for no known change: countdown shows a
    // dash and onTick sees nothing to wait for.
    const double v = next.isDouble() ? next.toDouble() : 0.0;
    m_nextChangeMs = std::isfinite(v) ? int64_t(std::trunc(v)) : 0;
    m_live = o.value(QStringLiteral("data_state")).toString() == QLatin1String("live");
    // An answer without a state takes the panel back to its waiting text, even if an earlier one
    // had a state.
    m_hasStatus = !m_state.isEmpty();
    update();
}

void MarketClockWindow::onStatusFailed(const QString& message) {
    // An empty m_failure means no failure, so a failure without a message needs a text of its own.
    m_failure = message.isEmpty() ? QStringLiteral("failed") : message;
    update();
}

MarketClockWindow::Countdown MarketClockWindow::countdown(int64_t nextChangeMs, int64_t nowMs) {
    const int64_t remaining = nextChangeMs > 0 ? nextChangeMs - nowMs : 0;
    if (nextChangeMs <= 0 || remaining < 1)
        return {QStringLiteral("\u2014"), kTextMuted};
    // 59999 ms left is drawn in kShort, 60000 in kAccent and 300000 in kTextPrimary.
    const QColor c = remaining < 60000 ? kShort : (remaining < 300000 ? kAccent : kTextPrimary);
    // Hours don't wrap at a day: 90061000 ms gives 25:01:01. Part seconds are dropped, so the last
    // 999 ms read 00:00:00 before the dash.
    const long long h = remaining / 3600000;
    const long long m = (remaining / 1000 % 3600) / 60;
    const long long s = remaining / 1000 % 60;
    return {QString::asprintf("%02lld:%02lld:%02lld", h, m, s), c};
}

void MarketClockWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int w = width();
    p.fillRect(rect(), kBg);

    QString badge = QStringLiteral("\u2026");
    QColor badgeColour = kTextMuted;
    // Failure is tested before live, since m_live still holds the last good answer's value. A
    // failure before any status keeps the ellipsis.
    if (m_hasStatus && !m_failure.isEmpty()) {
        badge = QStringLiteral("STALE");
        badgeColour = kLedReconnecting;
    } else if (m_hasStatus && m_live) {
        badge = QStringLiteral("LIVE");
        badgeColour = kLedLive;
    } else if (m_hasStatus) {
        badge = QStringLiteral("WARMING UP");
        badgeColour = kTextMuted;
    }
    dense::panelHeader(p, w, QStringLiteral("MARKET SESSION"), badge, badgeColour);
    // Kept once, so each later font is built from this one and not from the font set just before
    // it.
    const QFont base = p.font();

    if (!m_hasStatus) {
        p.setFont(clockFont(base, 400, 9.5, 100));
        p.setPen(kTextMuted);
        p.drawText(QRect(0, 22, w, height() - 22), Qt::AlignCenter, tr_("awaiting session status\u2026"));
        return;
    }
    const QColor accent =
        m_state == QLatin1String("closed") ? kShort : (m_state == QLatin1String("open") ? kLong : kAccent);

    const QRect band(10, 30, w - 20, 42);
    QColor wash = accent;
    wash.setAlphaF(0.16f);
    p.fillRect(band, wash);
    p.fillRect(QRect(10, 30, 3, 42), accent);
    dense::statusDot(p, 26, band.center().y(), accent, 4);
    p.setFont(clockFont(base, 700, 12, 106));
    p.setPen(kTextPrimary);
    p.drawText(QRect(40, 30, w - 59, 42), Qt::AlignLeft | Qt::AlignVCenter, m_detail);

    // The feed names the next change with an English word ("Open", "Close"): shown translated.
    const QString shownLabel = m_label.isEmpty() ? QString() : tr_(m_label);
    // Read once per paint, so the countdown and both clock rows show the same instant.
    const int64_t now = fixedOrWallNowMs();
    const Countdown cd = countdown(m_nextChangeMs, now);
    p.setFont(clockFont(base, 400, 8, 116));
    p.setPen(kAccentDim);
    p.drawText(QRect(10, 82, w - 20, 13), Qt::AlignCenter,
               m_label.isEmpty() ? tr_("NEXT SESSION CHANGE") : tr_("UNTIL %1").arg(shownLabel.toUpper()));
    p.setFont(clockFont(base, 700, 12, 102));
    p.setPen(cd.colour);
    p.drawText(QRect(10, 95, w - 20, 36), Qt::AlignCenter, cd.text);

    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
    const struct {
        QString key;
        QString value;
        QColor colour;
    } rows[kRowCount] = {
        {QStringLiteral("NEXT CHANGE"), m_label.isEmpty() ? QStringLiteral("\u2014") : shownLabel, accent},
        {QStringLiteral("NOW (%1)").arg(displayZoneHeaderToken().toUpper()),
         uiDateTime(displayDateTime(utc), QStringLiteral("ddd HH:mm:ss")), kTextPrimary},
        {QStringLiteral("UTC"), utc.toString(QStringLiteral("HH:mm:ss")), kTextMuted},
    };
    for (int i = 0; i < kRowCount; ++i) {
        const QRect row(10, kRowsTop + kRowHeight * i, w - 20, kRowHeight);
        dense::zebraRow(p, row, i);
        dense::kvRow(p, row, rows[i].key, rows[i].value, rows[i].colour);
    }
}

} // namespace quorvane
