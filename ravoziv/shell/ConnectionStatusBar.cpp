// Per-feed lamp row; see ConnectionStatusBar.h.
#include "shell/ConnectionStatusBar.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "core/Logging.h"

namespace quorvane {
namespace {

// Shared by every row of the process, as the feeds' sessions are.
QElapsedTimer& firstLampClock() {
    static QElapsedTimer clock;
    return clock;
}

QElapsedTimer& settleClock() {
    static QElapsedTimer clock;
    return clock;
}

const char* lampColour(int state) {
    switch (state) {
    case 1:
        return "#22c55e";
    case 2:
        return "#f59e0b";
    default:
        return "#ef4444";
    }
}

} // namespace

ConnectionStatusBar::ConnectionStatusBar(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 6, 0);
    m_row->setSpacing(4);
}

int ConnectionStatusBar::ledStateFor(const QString& text) {
    const QString t = text.toLower();
    if (t.contains(QLatin1String("offline")) || t.contains(QLatin1String("disconnect")) ||
        t.contains(QLatin1String("error")))
        return 3;
    if (t.contains(QLatin1String("live")) || t.contains(QLatin1String("connected")))
        return 1;
    if (t.contains(QLatin1String("connect")) || t.contains(QLatin1String("listen")))
        return 2;
    return 3;
}

int ConnectionStatusBar::aggregateState(const QStringList& keys) const {
    bool amber = false;
    bool red = false;
    for (const QString& key : keys) {
        const auto it = m_feeds.constFind(key);
        if (it == m_feeds.constEnd())
            continue;
        if (it->state == 1)
            return 1;
        amber = amber || it->state == 2;
        red = red || it->state == 3;
    }
    return amber ? 2 : red ? 3 : 0;
}

void ConnectionStatusBar::setStatus(const QString& key, const QString& label, const QString& detail) {
    Feed& feed = m_feeds[key];
    if (!feed.led) {
        feed.led = new QFrame(this);
        feed.led->setFixedSize(8, 8);
        feed.label = new QLabel(label.toUpper(), this);
        feed.label->setContentsMargins(3, 0, 8, 0);
        m_row->addWidget(feed.led);
        m_row->addWidget(feed.label);
        m_order.append(key);
    }
    const int next = ledStateFor(detail);
    if (!firstLampClock().isValid())
        firstLampClock().start();
    const bool grace = settleClock().isValid() ? settleClock().elapsed() < kPostSettleGraceMs
                                               : firstLampClock().elapsed() < kFirstLampGraceMs;
    if (feed.state != 0 && feed.state != next) {
        const char* graceText = grace ? "muted" : "off, cue rings";
        if (next == 1)
            logFormatted(LogLevel::Info, "feed-cue: {} {} (grace={})", key.toStdString(),
                         feed.droppedOnce ? "reconnected" : "connected", graceText);
        else if (next == 3 && feed.state == 1)
            logFormatted(LogLevel::Info, "feed-cue: {} {} (grace={})", key.toStdString(), "DISCONNECTED", graceText);
        if (!grace && next == 3 && feed.state == 1)
            feed.droppedOnce = true;
        // The connect, reconnect and disconnect cues of the sound engine ring here.
    }
    feed.state = next;
    feed.led->setStyleSheet(QStringLiteral("QFrame{background:%1;border:none;}").arg(QLatin1String(lampColour(next))));
    const QString tip = QStringLiteral("%1 — %2").arg(label, detail);
    feed.led->setToolTip(tip);
    feed.label->setToolTip(tip);
}

void ConnectionStatusBar::notifyStartupSettled() {
    if (settleClock().isValid())
        return;
    settleClock().start();
    const qint64 sinceFirst = firstLampClock().isValid() ? firstLampClock().elapsed() : -1;
    logFormatted(LogLevel::Info, "feed-cue: startup settled {}ms after first LED paint — grace tail {}ms armed",
                 sinceFirst, kPostSettleGraceMs);
}

} // namespace quorvane
