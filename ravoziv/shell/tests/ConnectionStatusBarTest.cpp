// The per-feed lamp row: lamp states from state words (negations first), the combined state of
// a set of feeds, the captions and tooltips of feeds that report again, and the cue and log
// transitions across the start-up grace on a driven clock.
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QLabel>

#include <optional>
#include <vector>

#include "Sandbox.h"
#include "core/Logging.h"
#include "shell/ConnectionStatusBar.h"

using namespace quorvane;

// The states are 1 for connected (green), 2 for in progress (amber) and 3 for down; 0 appears
// further down for feeds that have not reported. Text that is not recognised, empty text included,
// counts as 3.
TEST(ConnectionStatusBar, StateWordsPickTheLamp) {
    // Plain substring matching would fail here: "Disconnected" contains "connected", and
    // "delivered" contains "live". A negation counts when it applies to the connection, so
    // "Connected, no depth" stays 1, and "Reconnecting…" is 2 while "reconnected" is 1.
    const struct {
        const char* text;
        int state;
    } cases[] = {
        {"Live", 1},
        {"Connected", 1},
        {"reconnected", 1},
        {"Disconnected", 3},
        {"Offline", 3},
        {"socket error", 3},
        {"Connecting…", 2},
        {"listening on 9001", 2},
        {"Market depth: ok", 3},
        {"", 3},
        {"LIVE (delayed)", 1},
        {"Market depth: live", 1},
        // Negations and look-alike words must not light the lamp green.
        {"Not connected", 3},
        {"not yet connected", 3},
        {"No connection", 3},
        {"Unable to connect", 3},
        {"can't connect to gateway", 3},
        {"never connected", 3},
        {"Order delivered", 3},
        {"Market depth: delivered", 3},
        {"Connection failed", 3},
        {"connection lost", 3},
        {"connection refused", 3},
        {"Reconnecting…", 2},
        {"Connected, no depth", 1},
        {"not listening", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionStatusBar::ledStateFor(QString::fromUtf8(c.text)), c.state) << c.text;
}

// The best state is the lowest number other than 0, so states 3 and 2 together give 2, and one
// feed at 1 brings the whole set to 1.
TEST(ConnectionStatusBar, AggregateTakesTheBestKnownFeed) {
    ConnectionStatusBar row;
    EXPECT_EQ(row.aggregateState({}), 0);
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr")}), 0) << "feeds that never reported are ignored";
    row.setStatus(QStringLiteral("ibkr"), QStringLiteral("IBKR"), QStringLiteral("Offline"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr")}), 3);
    row.setStatus(QStringLiteral("tastytrade"), QStringLiteral("TASTY"), QStringLiteral("Connecting…"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr"), QStringLiteral("tastytrade")}), 2);
    row.setStatus(QStringLiteral("crypto-data"), QStringLiteral("CRYPTO"), QStringLiteral("Live"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr"), QStringLiteral("tastytrade")}), 2)
        << "only the named feeds count";
    row.setStatus(QStringLiteral("ibkr"), QStringLiteral("IBKR"), QStringLiteral("Connected"));
    EXPECT_EQ(row.aggregateState({QStringLiteral("ibkr"), QStringLiteral("tastytrade")}), 1);
}

// The first caption is kept in capitals, "mt5" as "MT5". A later name changes the tooltip but not
// the label or the position in the row.
TEST(ConnectionStatusBar, FeedsKeepTheirFirstCaptionAndPlace) {
    ConnectionStatusBar row;
    row.setStatus(QStringLiteral("mt"), QStringLiteral("mt5"), QStringLiteral("Offline"));
    row.setStatus(QStringLiteral("oanda"), QStringLiteral("Oanda"), QStringLiteral("Live"));
    row.setStatus(QStringLiteral("mt"), QStringLiteral("MetaTrader"), QStringLiteral("Live"));
    EXPECT_EQ(row.feedOrder(), (QStringList{QStringLiteral("mt"), QStringLiteral("oanda")}));
    // This is a copy of the feed's entry, but its label and lamp pointers still lead to the
    // widgets in the row.
    const ConnectionStatusBar::Feed mt = row.feeds().value(QStringLiteral("mt"));
    EXPECT_EQ(mt.label->text(), QStringLiteral("MT5"));
    EXPECT_EQ(mt.label->toolTip(), QStringLiteral("MetaTrader — Live"));
    EXPECT_EQ(mt.led->toolTip(), mt.label->toolTip());
    EXPECT_EQ(mt.state, 1);
    // Checks the colour really painted, at one point inside the lamp. The mask drops the alpha
    // byte so that just red, green and blue are compared.
    EXPECT_EQ(mt.led->grab().toImage().pixel(4, 4) & 0xffffff, 0x22c55eu);
}

namespace {

// The log lines written since the last call.
struct LogTail {
    // The offset in bytes up to which the log has been handed out. Each call reads the whole file
    // and returns what lies beyond it; a file that cannot be opened gives nothing and sets the
    // offset back to 0.
    qsizetype seen = 0;
    QByteArray next() {
        QFile f(QString::fromStdString(quorvane::logFilePath()));
        const QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QByteArray fresh = all.mid(seen);
        seen = all.size();
        return fresh;
    }
};

// Turns a cue into the word used in the step tables, with "none" when nothing rang.
const char* cueName(std::optional<ConnectionStatusBar::Cue> cue) {
    if (!cue)
        return "none";
    switch (*cue) {
    case ConnectionStatusBar::Cue::Connect:
        return "connect";
    case ConnectionStatusBar::Cue::Reconnect:
        return "reconnect";
    case ConnectionStatusBar::Cue::Disconnect:
        return "disconnect";
    }
    return "?";
}

// Settle steps carry "-" as their key and concern no feed, so their droppedOnce value is not
// checked.
struct Step {
    qint64 atMs;
    const char* key;
    const char* detail; // nullptr: the start-up settles at this time
    const char* cue;    // "none", "connect", "reconnect" or "disconnect"
    const char* log;    // fragment of the one line logged, or nullptr for no line
    bool droppedOnce;   // of the feed after the step
};

// Plays the steps on one status row with a clock set by hand, and checks the cue, the log line and
// the drop flag after each. Times in a table must not go backwards, as they stand for one
// start-up.
void runSteps(const std::vector<Step>& steps) {
    quorvane::testkit::Sandbox sandbox;
    qint64 now = 0;
    // The clock reads the local `now` by reference, so it has to be taken out again before this
    // function returns.
    ConnectionStatusBar::setClockForTesting([&now] { return now; });
    quorvane::initLogging();
    LogTail log;
    // Skips whatever starting the log wrote, so the first step sees its own lines alone.
    log.next();
    ConnectionStatusBar row;
    std::optional<ConnectionStatusBar::Cue> rung;
    int rings = 0;
    QObject::connect(&row, &ConnectionStatusBar::cueRequested, &row, [&](const QString&, ConnectionStatusBar::Cue cue) {
        rung = cue;
        ++rings;
    });
    for (const Step& step : steps) {
        const std::string what =
            std::to_string(step.atMs) + " ms, " + step.key + ": " + (step.detail ? step.detail : "start-up settles");
        now = step.atMs;
        // Cleared before each step, so a cue left from the step before cannot pass for a new one.
        rung.reset();
        rings = 0;
        if (step.detail)
            row.setStatus(QString::fromLatin1(step.key), QStringLiteral("FEED"), QString::fromUtf8(step.detail));
        else
            ConnectionStatusBar::notifyStartupSettled();
        EXPECT_STREQ(cueName(rung), step.cue) << what;
        // The name comparison sees just the last cue, so a double ring needs this separate check.
        EXPECT_LE(rings, 1) << what;
        const QByteArray lines = log.next();
        if (step.log) {
            // Counting line breaks catches a second line that the fragment check alone would let
            // through.
            EXPECT_EQ(lines.count('\n'), 1) << what << "\n" << lines.constData();
            EXPECT_TRUE(lines.contains(step.log)) << what << "\n" << lines.constData();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << what << "\n" << lines.constData();
        }
        if (step.detail)
            EXPECT_EQ(row.feeds().value(QString::fromLatin1(step.key)).droppedOnce, step.droppedOnce) << what;
    }
    quorvane::shutdownLogging();
    ConnectionStatusBar::setClockForTesting({});
}

} // namespace

// The first lamp at 0 mutes cues for 90 s, so 90000 is the first moment that rings. The settle at
// 100000 mutes them for another 30 s, until 130000. A drop that was muted does not set
// droppedOnce: the second feed drops at 100500 and so comes back at 131500 as "connect", while the
// first feed had a ringing drop at 90500 and returns as "reconnect".
TEST(ConnectionStatusBar, CuesAndLogLinesAcrossTheFirstLampGraceAndTheSettleTail) {
    runSteps({
        {0, "ibkr", "Offline", "none", nullptr, false}, // a first report never rings or logs
        {1000, "ibkr", "Connected", "none", "feed-cue: ibkr connected (grace=muted)", false},
        {2000, "ibkr", "Disconnected", "none", "feed-cue: ibkr DISCONNECTED (grace=muted)", false},
        {3000, "ibkr", "Connected", "none", "feed-cue: ibkr connected (grace=muted)", false},
        {89999, "ibkr", "Connecting…", "none", nullptr, false}, // amber never rings, 1 to 2 is not logged
        {90000, "ibkr", "Connected", "connect", "feed-cue: ibkr connected (grace=off, cue rings)", false},
        {90500, "ibkr", "Not connected", "disconnect", "feed-cue: ibkr DISCONNECTED (grace=off, cue rings)", true},
        {91000, "ibkr", "Live", "reconnect", "feed-cue: ibkr reconnected (grace=off, cue rings)", true},
        {92000, "ibkr", "Live", "none", nullptr, true},
        {93000, "ibkr", "Offline", "disconnect", "feed-cue: ibkr DISCONNECTED (grace=off, cue rings)", true},
        {93500, "ibkr", "error again", "none", nullptr, true}, // 3 to 3
        {95000, "oanda", "Live", "none", nullptr, false},      // another feed's first report
        {100000, "-", nullptr, "none",
         "feed-cue: startup settled 100000ms after first LED paint — grace tail 30000ms armed", false},
        // The settle restarts the reference: 30 s of grace again.
        {100500, "oanda", "Offline", "none", "feed-cue: oanda DISCONNECTED (grace=muted)", false},
        {129999, "ibkr", "Connected", "none", "feed-cue: ibkr reconnected (grace=muted)", true},
        {130000, "ibkr", "Order delivered", "disconnect", "feed-cue: ibkr DISCONNECTED (grace=off, cue rings)", true},
        {131000, "-", nullptr, "none", nullptr, false}, // a second settle does nothing
        {131500, "oanda", "Live", "connect", "feed-cue: oanda connected (grace=off, cue rings)", false},
    });
}

// The settle at 5000 replaces the 90 s grace with 30 s from that moment, so cues are muted at
// 34999 and ring at 35000. The return is a "connect" because the drop before it was muted.
TEST(ConnectionStatusBar, AnEarlySettleShortensTheGrace) {
    runSteps({
        {0, "mt", "Live", "none", nullptr, false},
        {5000, "-", nullptr, "none", "feed-cue: startup settled 5000ms after first LED paint", false},
        {34999, "mt", "Offline", "none", "feed-cue: mt DISCONNECTED (grace=muted)", false},
        {35000, "mt", "Live", "connect", "feed-cue: mt connected (grace=off, cue rings)", false},
    });
}

// With no lamp painted there is no start to measure from, so the log shows -1. The grace still
// runs from the settle, 700 + 30000 = 30700, and the first lamp at 800 does not start it again.
TEST(ConnectionStatusBar, ASettleBeforeAnyLampLogsMinusOne) {
    runSteps({
        {700, "-", nullptr, "none", "feed-cue: startup settled -1ms after first LED paint", false},
        {800, "alpaca", "Live", "none", nullptr, false},
        {30699, "alpaca", "Offline", "none", "feed-cue: alpaca DISCONNECTED (grace=muted)", false},
        {30700, "alpaca", "Live", "connect", "feed-cue: alpaca connected (grace=off, cue rings)", false},
    });
}
