// Trade milestones: the precedence table, once-a-day ids, the session-close scratch day, the
// accounts that count, the cool-down, and the line reaching the squawk at P2 from a real closed
// trade of the journal.
#include "voicedesk/TradeMilestones.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LocalZone.h"
#include "Sandbox.h"
#include "journal/TradeStore.h"
#include "market/NewYorkClock.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"

using namespace quorvane;

namespace {

// Trades reach TradeMilestones here by two routes. The table tests call its static functions
// through run(), which carries one DayState from trade to trade, so each answer depends on the
// trades before it. The last test drives a live tracker that speaks through the process-wide
// squawk, first by handing it facts directly and then through fills recorded in TradeStore. Two
// hand-moved clocks, one for the squawk and one for the tracker, replace real time there. NaN
// stands for a figure the trade does not have, such as R without a stop.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Rows are written positionally, so the field order must match the tables. Only the day has a
// default: the rows of one case share a day unless a row names its own.
struct T {
    double pnl, r, risk, stop, target, exit;
    // 1 or -1. It decides which side of the target is a hit: the short row exits at 7199, beyond
    // its target of 7200.
    int dir;
    QDate day = QDate(2026, 7, 31);
};

// Returns the id of the last trade only. What earlier trades earned is seen through the state they
// leave behind.
QString run(const std::vector<T>& trades, TradeMilestones::DayState* state) {
    QString last;
    for (const T& t : trades)
        last = TradeMilestones::evaluate(
            TradeMilestones::factsFrom(t.day, t.pnl, t.r, t.risk, t.stop, t.target, t.exit, t.dir), state);
    return last;
}

// Takes every line at once and never reports itself as speaking, so the squawk does not wait on a
// voice.
class Listener : public TtsVoice {
public:
    bool speak(const QString& text, int tier) override {
        said.push_back({text, tier});
        return true;
    }
    void stop() override {}
    bool available(QString* = nullptr) override { return true; }
    bool speaking() const override { return false; }
    std::vector<std::pair<QString, int>> said;
};

} // namespace

TEST(TradeMilestonesTest, PrecedenceAndOnceADay) {
    struct Case {
        const char* name;
        std::vector<T> trades;
        const char* expected; // "!x" means anything but x
    };
    // Several rows satisfy more than one milestone, and the expected id shows which wins: a first
    // win at 1.5 R says one R, and a first win at its target says the target. The day's sum
    // matters too: -400 + 370 leaves -30, which already counts as back to even; another 80 makes
    // +50, a green day; 1000 - 600 + 700 = 1100 passes the earlier high of 1000, so it is
    // recovered.
    const Case cases[] = {
        {"first win without bracket", {{500, kNone, kNone, kNone, kNone, 0, 1}}, "mile_first_win"},
        {"two R", {{200, 2, 100, kNone, kNone, 0, 1}}, "mile_two_r"},
        {"one R", {{150, 1.5, 100, kNone, kNone, 0, 1}}, "mile_one_r"},
        {"three R", {{300, 3, 100, kNone, kNone, 0, 1}}, "mile_three_r"},
        {"second win is not first", {{500, kNone, kNone, kNone, kNone, 0, 1}, {50, kNone, kNone, kNone, kNone, 0, 1}}, ""},
        {"stopped small", {{-100, -1, 100, 7240, kNone, 7240, 1}}, "mile_stopped_small"},
        {"beyond 110 percent", {{-150, -1.5, 100, 7240, kNone, 7238, 1}}, ""},
        {"no stop never small", {{-10, -0.1, 100, kNone, kNone, 0, 1}}, ""},
        {"target run long", {{300, kNone, kNone, kNone, 7256, 7256, 1}}, "mile_target_run"},
        {"target run short", {{300, kNone, kNone, kNone, 7200, 7199, -1}}, "mile_target_run"},
        {"streak of three",
         {{100, kNone, kNone, kNone, kNone, 0, 1}, {100, kNone, kNone, kNone, kNone, 0, 1}, {100, kNone, kNone, kNone, kNone, 0, 1}},
         "mile_streak_three"},
        {"streak capped",
         {{100, kNone, kNone, kNone, kNone, 0, 1},
          {100, kNone, kNone, kNone, kNone, 0, 1},
          {100, kNone, kNone, kNone, kNone, 0, 1},
          {100, kNone, kNone, kNone, kNone, 0, 1}},
         ""}, // the new high was used up by the third win, which spoke the streak
        {"back to even", {{-400, kNone, kNone, kNone, kNone, 0, -1}, {370, kNone, kNone, kNone, kNone, 0, 1}}, "mile_back_to_even"},
        {"green day",
         {{-400, kNone, kNone, kNone, kNone, 0, -1}, {370, kNone, kNone, kNone, kNone, 0, 1}, {80, kNone, kNone, kNone, kNone, 0, 1}},
         "mile_green_day"},
        {"recovered",
         {{1000, kNone, kNone, kNone, kNone, 0, 1}, {-600, kNone, kNone, kNone, kNone, 0, -1}, {700, kNone, kNone, kNone, kNone, 0, 1}},
         "mile_recovered"},
    };
    for (const Case& c : cases) {
        // A fresh state for each row, or an id used up by one case would silence the next.
        TradeMilestones::DayState state;
        EXPECT_EQ(run(c.trades, &state), QString::fromLatin1(c.expected)) << c.name;
    }
    TradeMilestones::DayState state;
    EXPECT_EQ(run({{200, 2, 100, kNone, kNone, 0, 1}}, &state), "mile_two_r");
    // One trade can use up more than the id it returns; a later win that day must not be called
    // the first.
    EXPECT_TRUE(state.said.contains("mile_first_win")) << "used up although not spoken";

    TradeMilestones::DayState roll;
    run({{100, kNone, kNone, kNone, kNone, 0, 1}}, &roll);
    // The new date starts a new day: the first win is available again and the trade count restarts
    // at 1 instead of reaching 2.
    EXPECT_EQ(run({{100, kNone, kNone, kNone, kNone, 0, 1, QDate(2026, 8, 1)}}, &roll), "mile_first_win");
    EXPECT_EQ(roll.day, QDate(2026, 8, 1));
    EXPECT_EQ(roll.trades, 1);
    // A trade without a valid date earns nothing, even though it is a win.
    EXPECT_TRUE(TradeMilestones::evaluate(TradeMilestones::factsFrom(QDate(), 5, kNone, kNone, kNone, kNone, 0, 1), &roll)
                    .isEmpty());
}

TEST(TradeMilestonesTest, ScratchDayAndAccounts) {
    TradeMilestones::DayState scratch;
    // +100 and -100 net to zero over two trades, which makes a scratch day.
    run({{100, kNone, kNone, kNone, kNone, 0, 1}, {-100, kNone, kNone, kNone, kNone, 0, -1}}, &scratch);
    EXPECT_EQ(TradeMilestones::evaluateSessionClose(&scratch), "mile_scratch_day");
    // The close uses the id up, so a second close on the same state is silent.
    EXPECT_EQ(TradeMilestones::evaluateSessionClose(&scratch), "");
    TradeMilestones::DayState green;
    run({{300, kNone, kNone, kNone, kNone, 0, 1}, {-100, kNone, kNone, kNone, kNone, 0, -1}}, &green);
    EXPECT_EQ(TradeMilestones::evaluateSessionClose(&green), "");
    // A net of zero is not enough: one trade at 0 is no scratch day.
    TradeMilestones::DayState single;
    run({{0, kNone, kNone, kNone, kNone, 0, 1}}, &single);
    EXPECT_EQ(TradeMilestones::evaluateSessionClose(&single), "");
    EXPECT_EQ(TradeMilestones::evaluateSessionClose(nullptr), "");
    // Matched without regard to case. Any other name counts, paper accounts included.
    for (const char* account : {"SIM", "sim", "Import", "IMPORT"})
        EXPECT_FALSE(TradeMilestones::accountCounts(QLatin1String(account))) << account;
    for (const char* account : {"PAPER", "U1234567", "LIVE"})
        EXPECT_TRUE(TradeMilestones::accountCounts(QLatin1String(account))) << account;
}

TEST(TradeMilestonesTest, SpeaksAtP2WithACoolDownAndFromTheJournal) {
    testkit::Sandbox sandbox;
    // The tracker speaks through the process-wide squawk: it gets a listening voice and a clock.
    SquawkEngine& squawk = *SquawkEngine::instance();
    auto* voice = new Listener;
    squawk.setVoice(voice);
    qint64 now = 0;
    squawk.setClockForTest([&now] { return now; });
    // Declared after now, so it is destroyed first: the squawk drops the clock that refers to now
    // before now goes out of scope, also when an ASSERT leaves the test early.
    struct Restore {
        SquawkEngine& s;
        ~Restore() {
            s.setVoice(nullptr);
            s.setClockForTest({});
        }
    } restore{squawk};
    TradeMilestones tracker;
    // Kept apart from now so that the cool-down can be stepped to the millisecond without regard
    // to the squawk's queue.
    qint64 clock = 0;
    tracker.setClockForTest([&clock] { return clock; });
    // Jumps the squawk's clock to each armed pump and runs it until none is armed. The limit of 10
    // ends the loop if pumps keep arming.
    auto speakAll = [&] {
        for (int i = 0; i < 10 && squawk.pumpArmedInForTest() >= 0; ++i) {
            now += squawk.pumpArmedInForTest();
            squawk.pumpForTest();
        }
    };
    // A stored setting and the cool-down it must give: 0.5 halves the full 600000 ms to 300000,
    // and a value that is no number gives the full one. QVariant lets the table hold that string.
    struct Scale {
        QVariant value;
        qint64 gapMs;
    };
    for (const Scale sc : {Scale{0.0, 0}, Scale{0.5, 300000}, Scale{QStringLiteral("fast"), 600000}}) {
        QSettings().setValue(QStringLiteral("squawk/cooldown_scale"), sc.value);
        // The setting must be written before this, which makes the squawk take it up.
        squawk.reloadConfig();
        tracker.resetForTest();
        voice->said.clear();
        const auto twoR = TradeMilestones::factsFrom(QDate(2026, 7, 31), 200, 2, 100, kNone, kNone, 0, 1);
        tracker.noteClosedTrade(twoR);
        speakAll();
        ASSERT_EQ(voice->said.size(), 1u);
        EXPECT_EQ(voice->said.back(), std::make_pair(QStringLiteral("Two R on that one."), 2));
        EXPECT_EQ(tracker.lastSpokenId(), "mile_two_r");
        now += 20000;
        // One millisecond short of the gap. Without a gap the clock stands still, since
        // subtracting 1 would move it backwards.
        clock += sc.gapMs > 0 ? sc.gapMs - 1 : 0;
        tracker.noteClosedTrade(twoR);
        speakAll();
        EXPECT_EQ(voice->said.size(), sc.gapMs > 0 ? 1u : 2u) << sc.value.toString().toStdString();
        clock += 1;
        now += 20000;
        tracker.noteClosedTrade(twoR);
        speakAll();
        // The gap runs from the last spoken line: at 0.5 the trade at 299999 ms is silent and does
        // not restart it, so the one at 300000 ms speaks.
        EXPECT_EQ(voice->said.size(), sc.gapMs > 0 ? 2u : 3u) << sc.value.toString().toStdString();
        // Longer than the longest gap of 600000, so no round runs into the cool-down of the one
        // before.
        clock += 1000000;
        now += 20000;
    }

    // From the journal: a counted account's closed trade is spoken; a simulator's is not.
    QSettings().setValue(QStringLiteral("squawk/cooldown_scale"), 0.0);
    squawk.reloadConfig();
    tracker.resetForTest();
    voice->said.clear();
    TradeStore& store = TradeStore::instance();
    // Connected only now, as the rounds above hand their facts over directly. Qt drops the
    // connection when the tracker is destroyed.
    QObject::connect(&store, &TradeStore::tradeClosed, &tracker, &TradeMilestones::onTradeClosed);
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    store.recordFillAt("ES", "BUY", 1, 7200, 0, QString(), 0, "SIM", t0, QString(), "s1", int(FeeSource::Reported), QString());
    store.recordFillAt("ES", "SELL", 1, 7210, 0, QString(), 0, "SIM", t0 + 1000, QString(), "s2", int(FeeSource::Reported), QString());
    speakAll();
    EXPECT_TRUE(voice->said.empty()) << "the simulator does not count";
    store.recordFillAt("ES", "BUY", 1, 7200, 0, QString(), 0, "PAPER", t0 + 2000, QString(), "p1", int(FeeSource::Reported), QString());
    store.recordFillAt("ES", "SELL", 1, 7210, 0, QString(), 0, "PAPER", t0 + 3000, QString(), "p2", int(FeeSource::Reported), QString());
    speakAll();
    ASSERT_EQ(voice->said.size(), 1u);
    // Still the first: the simulator's win did not use the id up.
    EXPECT_EQ(voice->said.back().first, "First green trade of the day.");

    // A trader in Tokyo on New York's Monday: Tokyo's date turns at 10:00 New York, mid-morning.
    // Wins closed at 09:45 and 10:30 are one desk day, so the day's first green trade is said once.
    {
        const testkit::LocalZone machine("Asia/Tokyo");
        const QDate monday(2040, 1, 9);
        voice->said.clear();
        int n = 0;
        for (const QTime close : {QTime(9, 45), QTime(10, 30)}) {
            // In January Tokyo is 14 hours ahead of New York, so these closes fall at 23:45 on
            // Monday and 00:30 on Tuesday by the machine's own date.
            const qint64 closeMs = newYorkMs(monday, close);
            const QString key = QStringLiteral("tokyo-%1").arg(++n);
            store.recordFillAt("ES", "BUY", 1, 7200, 0, QString(), 0, "PAPER", closeMs - 60000, QString(), key + "-in",
                               int(FeeSource::Reported), QString());
            store.recordFillAt("ES", "SELL", 1, 7210, 0, QString(), 0, "PAPER", closeMs, QString(), key + "-out",
                               int(FeeSource::Reported), QString());
            speakAll();
        }
        // Counts this line alone, so another milestone spoken for the second win does not disturb
        // the check.
        int firsts = 0;
        for (const auto& line : voice->said)
            firsts += line.first == QLatin1String("First green trade of the day.");
        EXPECT_EQ(firsts, 1) << "the 10:30 win is not the first of a new day";
    }
}
