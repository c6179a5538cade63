// Per-feed lamp row; see ConnectionStatusBar.h.
#include "shell/ConnectionStatusBar.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "core/Logging.h"
#include "core/Translation.h"
#include "shell/PaddedLabel.h"

#include <optional>

namespace quorvane {
namespace {

// Shared by every row of the process, as the feeds' sessions are. -1: not yet.
struct StartupClocks {
    // An empty clock means real time. The two stamps below use -1 as unset because 0 is a valid
    // reading.
    ConnectionStatusBar::Clock clock;
    qint64 firstLampAt = -1;
    qint64 settledAt = -1;
};

StartupClocks& startup() {
    static StartupClocks clocks;
    return clocks;
}

// The real timer starts on the first call, which therefore reads about 0. Later readings count
// from there, so only differences between them carry meaning.
qint64 lampNowMs() {
    if (startup().clock)
        return startup().clock();
    static QElapsedTimer real;
    if (!real.isValid())
        real.start();
    return real.elapsed();
}

// Words that turn the state word after them around ("not connected", "unable to connect").
constexpr const char* kNegations[] = {"not",   "no",    "never", "cannot", "can't",
                                      "can’t", "isn't", "isn’t", "unable", "without"};
// How many words after a negation it still reaches ("not yet connected", "failed to connect").
constexpr int kNegationReach = 3;

// Compares whole words decoded from UTF-8, since two entries hold a curly apostrophe that a
// Latin-1 comparison would miss.
bool isNegation(const QString& word) {
    for (const char* negation : kNegations) {
        if (word == QString::fromUtf8(negation))
            return true;
    }
    return false;
}

// 1, 2 or 3 for a word that names a state by itself, 0 for any other word.
int stateOfWord(const QString& w) {
    // The down words must be tested first: "disconnected" also ends with "connected" and would
    // otherwise light the lamp as live.
    if (w.startsWith(QLatin1String("offline")) || w.startsWith(QLatin1String("disconnect")) ||
        w.startsWith(QLatin1String("error")) || w == QLatin1String("failed") || w == QLatin1String("lost") ||
        w == QLatin1String("refused"))
        return 3;
    if (w == QLatin1String("live") || w.endsWith(QLatin1String("connected")))
        return 1;
    // Reached only by words not already taken as down or live, so "connecting", "reconnecting" and
    // "connection" land here.
    if (w.contains(QLatin1String("connect")) || w.startsWith(QLatin1String("listen")))
        return 2;
    return 0;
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
    QStringList words;
    QString word;
    // The appended blank flushes the last word, which would otherwise be lost. Apostrophes stay
    // inside words so that "can't" still matches the negation list.
    for (const QChar c : text.toLower() + QLatin1Char(' ')) {
        if (c.isLetterOrNumber() || c == QLatin1Char('\'') || c == QChar(0x2019)) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    bool live = false;
    bool amber = false;
    // Starts just beyond the reach, so a state word at the beginning is not taken as negated.
    int sinceNegation = kNegationReach + 1;
    for (const QString& w : words) {
        const int state = stateOfWord(w);
        // One down or negated state word decides the whole text. In "not yet connected", "not"
        // sets the counter to 1 and "yet" raises it to 2, so "connected" is still within 3 and the
        // result is 3.
        if (state == 3 || (state != 0 && sinceNegation <= kNegationReach))
            return 3;
        live = live || state == 1;
        amber = amber || state == 2;
        sinceNegation = isNegation(w) ? 1 : sinceNegation + 1;
    }
    // Live outranks amber whatever the word order. Text without a state word, empty text included,
    // counts as down.
    return live ? 1 : amber ? 2 : 3;
}

// Gives the best state among the keys: one live feed is enough for 1, then amber, then red. Keys
// without a lamp are skipped, and 0 means that none of them had one.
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
    // The first report of a key builds its lamp and fixes its caption and place in the row. A
    // different label later changes only the tooltip.
    if (!feed.led) {
        feed.led = new QFrame(this);
        feed.led->setFixedSize(8, 8);
        auto* caption = new PaddedLabel(label.toUpper(), this);
        caption->setPadding(3, 8);
        feed.label = caption;
        m_row->addWidget(feed.led);
        m_row->addWidget(feed.label);
        m_order.append(key);
    }
    const int next = ledStateFor(detail);
    const qint64 now = lampNowMs();
    StartupClocks& clocks = startup();
    if (clocks.firstLampAt < 0)
        clocks.firstLampAt = now;
    // Settling replaces the first window with the second. With the first lamp at 0 and the settle
    // at 20000, grace ends at 50000 instead of 90000.
    const bool grace = clocks.settledAt >= 0 ? now - clocks.settledAt < kPostSettleGraceMs
                                             : now - clocks.firstLampAt < kFirstLampGraceMs;
    const int previous = feed.state;
    // A previous state of 0 marks the feed's first report, which sets the lamp without a log line
    // or cue.
    if (previous != 0 && previous != next) {
        const char* graceText = grace ? "muted" : "off, cue rings";
        if (next == 1)
            logFormatted(LogLevel::Info, "feed-cue: {} {} (grace={})", key.toStdString(),
                         feed.droppedOnce ? "reconnected" : "connected", graceText);
        else if (next == 3 && previous == 1)
            logFormatted(LogLevel::Info, "feed-cue: {} {} (grace={})", key.toStdString(), "DISCONNECTED", graceText);
    }
    std::optional<Cue> cue;
    if (!grace && previous != 0 && previous != next) {
        if (next == 1) {
            cue = feed.droppedOnce ? Cue::Reconnect : Cue::Connect;
        } else if (next == 3 && previous == 1) {
            // Set only outside the grace, so a feed that drops and returns during start-up is
            // still announced as a first connect.
            feed.droppedOnce = true;
            cue = Cue::Disconnect;
        }
    }
    feed.state = next;
    feed.led->setStyleSheet(QStringLiteral("QFrame{background:%1;border:none;}").arg(QLatin1String(lampColour(next))));
    // The detail stays English for the lamp's reading above; the tooltip shows it translated
    // when the locale has it (feed states such as "Connected"; free error texts stay as given).
    const QString shownDetail = trProbe(detail);
    const QString tip = QStringLiteral("%1 — %2").arg(label, shownDetail.isEmpty() ? detail : shownDetail);
    feed.led->setToolTip(tip);
    feed.label->setToolTip(tip);
    // Emitted last, after the new state is stored, so a directly connected slot that reads the
    // feeds sees it. The reference into the hash is no longer used here, so a slot may add feeds.
    if (cue)
        emit cueRequested(key, *cue);
}

void ConnectionStatusBar::notifyStartupSettled() {
    StartupClocks& clocks = startup();
    // Only the first settle counts; repeated calls cannot extend the grace.
    if (clocks.settledAt >= 0)
        return;
    clocks.settledAt = lampNowMs();
    const qint64 sinceFirst = clocks.firstLampAt >= 0 ? clocks.settledAt - clocks.firstLampAt : -1;
    logFormatted(LogLevel::Info, "feed-cue: startup settled {}ms after first LED paint — grace tail {}ms armed",
                 sinceFirst, kPostSettleGraceMs);
}

// Only the clock is given, so both stamps fall back to -1.
void ConnectionStatusBar::setClockForTesting(Clock clock) { startup() = StartupClocks{std::move(clock)}; }

} // namespace quorvane
