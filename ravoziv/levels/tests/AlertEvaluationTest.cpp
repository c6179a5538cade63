// The alert rules against live prints: one fire per real crossing, a crossing judged on two
// prices of one source, contract months of the rule's root, the re-arm wait; every fire
// committed before anyone hears of it; the stored form read back whole through the engine's
// alerts workspace; and the dealer-book judge's own check set.
#include "HttpService.h"
#include "LocaleScope.h"
#include "Sandbox.h"
#include "WsGateway.h"
#include "data/SnapshotStore.h"
#include "data/feeds/BarFeed.h"
#include "engine_bridge/AlertsV2Workspace.h"
#include "engine_bridge/EngineError.h"
#include "core/fnv1a.h"
#include "engine_bridge/EngineHandle.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/BookAlertTracker.h"
#include "core/Theme.h"
#include "core/Translation.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <limits>
#include <string>

using namespace quorvane;
using quorvane::testkit::Sandbox;
using quorvane::testkit::WsGateway;

namespace {

AlertEntry rule(const char* symbol, AlertEntry::Op op, double threshold, const char* id = nullptr) {
    AlertEntry e;
    e.symbol = QString::fromUtf8(symbol);
    e.op = op;
    e.threshold = threshold;
    if (id)
        e.id = QString::fromUtf8(id);
    return e;
}

// A window that evaluates without an engine (prints only) and remembers every commit.
struct Desk {
    Desk() : window(nullptr, nullptr) {
        window.setClock([this] { return clockMs; });
        window.model()->setClock([this] { return clockMs; });
        // The steady clock runs with the wall clock but for the steps the machine's clock takes.
        window.model()->setSteadyClock([this] { return clockMs - stepped; });
        window.model()->setCommitHook([this] { committed.append(window.model()->toJsonBytes()); });
    }
    AlertsModel& model() { return *window.model(); }
    int firedCount() const {
        int n = 0;
        for (const AlertEntry& e : window.model()->entries())
            n += e.fired ? 1 : 0;
        return n;
    }
    int64_t clockMs = 1765900800000;
    int64_t stepped = 0;
    void stepMachineClock(int64_t by) {
        clockMs += by;
        stepped += by;
    }
    AlertsWindow window;
    QList<QByteArray> committed;
};

// How long a live print takes from the exchange to this machine.
constexpr int64_t kWireMs = 40;

// Arms an NQ rule above 20000 now and sends one NQ print over it, traded `tradedAfterArmingMs`
// after the arming in the exchange's time on a PC `leadMs` ahead of it; the number of fires.
int armAndPrintAfter(Desk& desk, int64_t leadMs, int64_t tradedAfterArmingMs) {
    const int64_t armedAt = desk.clockMs;
    desk.model().addAlert(rule("NQ", AlertEntry::Above, 20000, "fresh"));
    QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
    const int64_t traded = armedAt - leadMs + tradedAfterArmingMs;
    desk.clockMs = std::max(armedAt, traded + leadMs + kWireMs);
    desk.window.onLiveTrade(QStringLiteral("NQ"), 20010, traded * 1000);
    return int(fired.count());
}

} // namespace

TEST(AlertEvaluationTest, PriceRuleAgainstAPrintAndThePreviousPrintOfTheSameSource) {
    struct Case {
        AlertEntry::Op op;
        double p;
        bool hasQ;
        double q;
        bool fires;
    };
    const Case cases[] = {
        {AlertEntry::Above, 5000, false, 0, true},          {AlertEntry::Above, 4999.75, false, 0, false},
        {AlertEntry::Below, 5000, false, 0, true},          {AlertEntry::Below, 5000.25, false, 0, false},
        {AlertEntry::CrossesUp, 5001, false, 0, false},     {AlertEntry::CrossesUp, 5000, true, 4999, true},
        {AlertEntry::CrossesUp, 5001, true, 5000, false},   {AlertEntry::CrossesDown, 4999, true, 5001, true},
        {AlertEntry::CrossesDown, 5000, true, 5000, false}, {AlertEntry::CrossesDown, 4990, false, 0, false},
        {AlertEntry::Op(7), 6000, true, 4000, false},
    };
    for (const Case& c : cases) {
        const AlertEntry e = rule("ES", c.op, 5000);
        EXPECT_EQ(alerteval::priceRuleFires(e, c.p, c.hasQ ? &c.q : nullptr), c.fires)
            << "op " << int(c.op) << " p " << c.p << " q " << (c.hasQ ? c.q : -1);
    }
}

TEST(AlertEvaluationTest, ACrossingFiresOnceAndAOneShotStaysFired) {
    Desk desk;
    desk.model().addAlert(rule("ES", AlertEntry::CrossesUp, 5000, "cross"));
    QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
    // No earlier print: a first print above the line is no crossing.
    for (const double p : {5001.0, 4999.0, 5000.0, 4999.0, 5002.0, 4998.0, 5003.0})
        desk.window.onLiveTrade(QStringLiteral("ES"), p);
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(1).toDouble(), 5000.0);
    EXPECT_TRUE(desk.model().entryAt(0)->fired);
    EXPECT_EQ(desk.model().fireLog().size(), 1);
    EXPECT_EQ(desk.model().entryAt(0)->firedAtMs, desk.clockMs);
    EXPECT_EQ(desk.model().entryAt(0)->firedPrice, 5000.0);
}

// Crude through zero: the prints at and below it reach the rules, a fire keeps its negative
// price in the rule, the log and the stored form, and a share's print at or below zero, which
// only a broken feed sends, still fires nothing.
TEST(AlertEvaluationTest, AFutureCrossesItsLinesAtAndBelowZero) {
    Desk desk;
    desk.model().addAlert(rule("CL", AlertEntry::CrossesDown, -10, "down"));
    desk.model().addAlert(rule("CL", AlertEntry::CrossesUp, -5, "up"));
    desk.model().addAlert(rule("CL", AlertEntry::Below, -37.63, "floor"));
    desk.model().addAlert(rule("AAPL", AlertEntry::Below, 1, "share"));
    QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
    desk.window.onLiveTrade(QStringLiteral("AAPL"), 0);
    desk.window.onLiveTrade(QStringLiteral("AAPL"), -1);
    EXPECT_EQ(fired.count(), 0);
    desk.window.onLiveTrade(QStringLiteral("CLK0"), 18.27);
    desk.window.onLiveTrade(QStringLiteral("CLK0"), 0);
    EXPECT_EQ(fired.count(), 0);
    desk.window.onLiveTrade(QStringLiteral("CLK0"), -10.5);
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(1).toDouble(), -10.5);
    desk.window.onLiveTrade(QStringLiteral("CLK0"), -37.63);
    desk.window.onLiveTrade(QStringLiteral("CLK0"), -5);
    ASSERT_EQ(fired.count(), 3);
    EXPECT_EQ(fired.at(1).at(1).toDouble(), -37.63);
    EXPECT_EQ(fired.at(2).at(1).toDouble(), -5.0);
    EXPECT_TRUE(desk.model().lastFireSummary().contains(QStringLiteral(" @ -5.00 at ")))
        << desk.model().lastFireSummary().toStdString();
    ASSERT_FALSE(desk.committed.isEmpty());
    QHash<QString, double> storedPrice;
    for (const QJsonValue& v : QJsonDocument::fromJson(desk.committed.last()).array())
        storedPrice.insert(v[QStringLiteral("id")].toString(), v[QStringLiteral("firedPrice")].toDouble(0));
    EXPECT_EQ(storedPrice.value(QStringLiteral("down")), -10.5);
    EXPECT_EQ(storedPrice.value(QStringLiteral("floor")), -37.63);
    EXPECT_EQ(storedPrice.value(QStringLiteral("up")), -5.0);
    EXPECT_EQ(storedPrice.value(QStringLiteral("share")), 0.0);
    // A line dragged below zero moves crude's rule there and leaves a share's where it was.
    for (int row = 0; row < desk.model().count(); ++row) {
        const QString id = desk.model().entryAt(row)->id;
        if (id == QLatin1String("floor") || id == QLatin1String("share"))
            desk.model().setThreshold(row, -40);
    }
    for (int row = 0; row < desk.model().count(); ++row) {
        const AlertEntry& e = *desk.model().entryAt(row);
        if (e.id == QLatin1String("floor")) {
            EXPECT_EQ(e.threshold, -40.0);
            EXPECT_FALSE(e.fired);
        } else if (e.id == QLatin1String("share")) {
            EXPECT_EQ(e.threshold, 1.0);
        }
    }
}

TEST(AlertEvaluationTest, PrintsOfTheRootsContractMonthsCountAndTwoRulesFireOnOnePrint) {
    Desk desk;
    desk.model().addAlert(rule("ES", AlertEntry::Above, 5000, "a"));
    desk.model().addAlert(rule("ES", AlertEntry::Above, 5000, "b"));
    desk.model().addAlert(rule("NQ", AlertEntry::Above, 1, "other"));
    QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
    desk.window.onLiveTrade(QStringLiteral("ESZ2025"), 5100); // not a contract month of ES
    desk.window.onLiveTrade(QStringLiteral("E"), 5100);
    EXPECT_EQ(fired.count(), 0);
    desk.window.onLiveTrade(QStringLiteral("ESZ5"), 5000);
    EXPECT_EQ(fired.count(), 2);
    desk.window.onLiveTrade(QStringLiteral("ES"), 5010);
    EXPECT_EQ(fired.count(), 2); // both one-shots stay fired
    EXPECT_EQ(desk.firedCount(), 2);
}

TEST(AlertEvaluationTest, PriceConditionsJoinLeftToRightOnEveryPrint) {
    Desk desk;
    AlertEntry e = rule("ES", AlertEntry::Above, 0, "cond");
    e.cooldownSecs = 1;
    AlertEntry::Condition above;
    above.field = AlertEntry::Price;
    above.op = AlertEntry::Above;
    above.value = 5000;
    AlertEntry::Condition below = above;
    below.op = AlertEntry::Below;
    below.value = 4000;
    below.comb = AlertEntry::Or;
    e.conditions = {above, below};
    desk.model().addAlert(e);
    QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
    struct Step {
        double price;
        bool fires;
    };
    const Step steps[] = {{4500, false}, {3990, true}, {4500, false}, {5010, true}};
    for (const Step& s : steps) {
        desk.clockMs += 5000; // past the one-second re-arm wait
        const int before = int(fired.count());
        desk.window.onLiveTrade(QStringLiteral("ES"), s.price);
        EXPECT_EQ(int(fired.count()) - before, s.fires ? 1 : 0) << s.price;
    }
}

TEST(AlertEvaluationTest, ARearmingRuleWaitsItsIntervalAndNeedsANewCrossing) {
    Desk desk;
    AlertEntry e = rule("ES", AlertEntry::CrossesDown, 5000, "rearm");
    e.cooldownSecs = 60;
    desk.model().addAlert(e);
    QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
    desk.window.onLiveTrade(QStringLiteral("ES"), 5001);
    desk.window.onLiveTrade(QStringLiteral("ES"), 4999);
    ASSERT_EQ(fired.count(), 1);
    EXPECT_FALSE(desk.model().entryAt(0)->fired);
    EXPECT_EQ(desk.model().entryAt(0)->nextEligibleMs, desk.clockMs + 60000);
    desk.clockMs += 30000;
    desk.window.onLiveTrade(QStringLiteral("ES"), 5001);
    desk.window.onLiveTrade(QStringLiteral("ES"), 4999);
    EXPECT_EQ(fired.count(), 1); // inside the wait
    desk.clockMs += 30000;
    desk.window.onLiveTrade(QStringLiteral("ES"), 4998);
    EXPECT_EQ(fired.count(), 1); // eligible again, but no new crossing
    desk.window.onLiveTrade(QStringLiteral("ES"), 5002);
    desk.window.onLiveTrade(QStringLiteral("ES"), 4990);
    EXPECT_EQ(fired.count(), 2);
}

// The stream sends its past again after a reconnect, and a symbol's first subscription may come
// with prints traded before the rule existed. Neither is the market moving now: a re-arming rule
// does not fire twice on the print it already fired on, a replayed print is no previous price of
// a crossing, and a print traded before a rule was added, reset or re-armed fires nothing.
TEST(AlertEvaluationTest, APrintSentAgainOrTradedBeforeTheRuleWasArmedFiresNothing) {
    const auto us = [](int64_t ms) { return ms * 1000; };
    {
        Desk desk;
        const int64_t t0 = desk.clockMs;
        AlertEntry e = rule("ES", AlertEntry::CrossesUp, 5000, "rearm");
        e.cooldownSecs = 60;
        desk.model().addAlert(e);
        QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
        desk.clockMs = t0 + 2000;
        desk.window.onLiveTrade(QStringLiteral("ES"), 4999, us(t0 + 1000));
        desk.window.onLiveTrade(QStringLiteral("ES"), 5001, us(t0 + 2000));
        ASSERT_EQ(fired.count(), 1);
        // Two minutes on the wait is over; the stream reconnects and sends those prints again.
        desk.clockMs = t0 + 120000;
        desk.window.onLiveTrade(QStringLiteral("ES"), 4999, us(t0 + 1000));
        desk.window.onLiveTrade(QStringLiteral("ES"), 5001, us(t0 + 2000));
        EXPECT_EQ(fired.count(), 1) << "a replayed print fired the rule again";
        // The live tape after them crosses anew and fires.
        desk.window.onLiveTrade(QStringLiteral("ES"), 4998, us(t0 + 119000));
        desk.window.onLiveTrade(QStringLiteral("ES"), 5002, us(t0 + 120000));
        ASSERT_EQ(fired.count(), 2);
        EXPECT_EQ(fired.at(1).at(1).toDouble(), 5002.0);
        // A print without a time of its own (an injected one) is judged as it comes.
        desk.clockMs = t0 + 240000;
        desk.window.onLiveTrade(QStringLiteral("ES"), 4990, 0);
        desk.window.onLiveTrade(QStringLiteral("ES"), 5010, 0);
        EXPECT_EQ(fired.count(), 3);
    }
    struct Case {
        const char* what;
        int64_t tradedAfterArmingMs; // the print's trade time against the rule's arming
        bool fires;
    };
    const Case cases[] = {
        {"an hour before", -3600000, false},
        {"five seconds before", -5000, false},
        {"a few milliseconds before, as clocks differ", -20, true},
        {"just after", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk desk;
        const int64_t armedAt = desk.clockMs + 3600000;
        desk.clockMs = armedAt;
        desk.model().addAlert(rule("NQ", AlertEntry::Above, 20000, "fresh"));
        QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
        desk.clockMs = armedAt + 500;
        desk.window.onLiveTrade(QStringLiteral("NQ"), 20010, us(armedAt + c.tradedAfterArmingMs));
        EXPECT_EQ(fired.count(), c.fires ? 1 : 0);
    }
    {
        // A one-shot reset an hour after it fired takes no print from before the reset, also
        // after its rules went through the stored form.
        Desk desk;
        const int64_t t0 = desk.clockMs;
        desk.model().addAlert(rule("CL", AlertEntry::Below, 70, "reset"));
        desk.window.onLiveTrade(QStringLiteral("CL"), 69.5, us(t0 + 100));
        ASSERT_TRUE(desk.model().entryAt(0)->fired);
        desk.clockMs = t0 + 3600000;
        desk.model().setUnfired(0);
        Desk restarted;
        restarted.clockMs = t0 + 3700000;
        restarted.model().loadFromJsonBytes(desk.model().toJsonBytes());
        ASSERT_EQ(restarted.model().count(), 1);
        EXPECT_EQ(restarted.model().entryAt(0)->armedSinceMs, t0 + 3600000);
        QSignalSpy fired(&restarted.model(), &AlertsModel::alertFired);
        restarted.window.onLiveTrade(QStringLiteral("CL"), 69.4, us(t0 + 1800000));
        EXPECT_EQ(fired.count(), 0);
        restarted.window.onLiveTrade(QStringLiteral("CL"), 69.3, us(t0 + 3650000));
        EXPECT_EQ(fired.count(), 1);
    }
}

// A desk PC's clock that runs minutes ahead of the exchange, or behind it: whether a print came
// after the arming is judged in the exchange's time, read off the live prints of another symbol.
TEST(AlertEvaluationTest, APrintAfterTheArmingFiresWhateverTheLeadOfThisMachinesClock) {
    const auto us = [](int64_t ms) { return ms * 1000; };
    // Live prints of YM over three seconds, each arriving kWireMs after it traded.
    const auto liveTape = [&](Desk& desk, int64_t leadMs) {
        for (int i = 0; i < 30; ++i) {
            desk.clockMs += 100;
            desk.window.onLiveTrade(QStringLiteral("YM"), 40000 + i, us(desk.clockMs - leadMs - kWireMs));
        }
    };
    struct Case {
        const char* what;
        int64_t tradedAfterArmingMs; // in the exchange's time
        bool fires;
    };
    const Case cases[] = {
        {"an hour before", -3600000, false},
        {"five seconds before", -5000, false},
        {"a few milliseconds before", -20, true},
        {"just after", 300, true},
        {"a minute after", 60000, true},
    };
    for (const int64_t leadMs : {int64_t(5 * 60000), int64_t(-5 * 60000), int64_t(0)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", clock lead " + std::to_string(leadMs) + " ms");
            Desk desk;
            liveTape(desk, leadMs);
            // The stream sends YM's past again after a reconnect: it reads as old, not as a clock.
            for (int i = 0; i < 5; ++i)
                desk.window.onLiveTrade(QStringLiteral("YM"), 39000, us(desk.clockMs - leadMs - 600000 + i));
            desk.clockMs += 2000;
            EXPECT_EQ(armAndPrintAfter(desk, leadMs, c.tradedAfterArmingMs), c.fires ? 1 : 0);
        }
    }
    {
        // The PC ran five minutes fast until its time sync stepped it back: the old lead leaves with
        // the step, and a print traded before a later arming does not fire.
        Desk desk;
        liveTape(desk, 5 * 60000);
        desk.clockMs -= 5 * 60000;
        liveTape(desk, 0);
        const int64_t armedAt = desk.clockMs;
        desk.model().addAlert(rule("NQ", AlertEntry::Above, 20000, "after the sync"));
        QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
        desk.clockMs += 100;
        desk.window.onLiveTrade(QStringLiteral("NQ"), 20010, us(armedAt - 5000));
        EXPECT_EQ(fired.count(), 0) << "the lead from before the sync was still in force";
        desk.window.onLiveTrade(QStringLiteral("NQ"), 20020, us(armedAt + 50));
        EXPECT_EQ(fired.count(), 1);
    }
    {
        // A rule armed while the PC ran five minutes fast keeps that clock's lead after the sync
        // stepped it back: the next print traded after its arming fires it.
        Desk desk;
        liveTape(desk, 5 * 60000);
        const int64_t armedAt = desk.clockMs;
        desk.model().addAlert(rule("NQ", AlertEntry::Above, 20000, "before the sync"));
        QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
        desk.window.onLiveTrade(QStringLiteral("NQ"), 19990, us(armedAt - 5 * 60000 + 10));
        desk.clockMs -= 5 * 60000;
        liveTape(desk, 0);
        desk.window.onLiveTrade(QStringLiteral("NQ"), 20010, us(desk.clockMs));
        EXPECT_EQ(fired.count(), 1) << "the rule armed before the sync stayed silent";
    }
    {
        // Nothing else streams and the first subscription hands over a burst of earlier prints at
        // once: a burst is no clock, and none of them fires.
        Desk desk;
        const int64_t armedAt = desk.clockMs;
        desk.model().addAlert(rule("NQ", AlertEntry::Above, 20000, "backfill"));
        QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
        desk.clockMs += 50;
        for (const int64_t ago : {600000, 300000, 60000, 5000, 2000})
            desk.window.onLiveTrade(QStringLiteral("NQ"), 20010, us(armedAt - ago));
        EXPECT_EQ(fired.count(), 0);
    }
}

// A PC whose time zone is set wrong shows the right local time while its clock runs whole hours
// off the exchange's: an hour fast, every print read as traded an hour before the arming and no
// price alert ever fired; an hour slow, a print traded before the arming fired. Once the live tape
// has carried that lead for most of two minutes it is the clock; a backfill of older prints that
// comes over for seconds is not.
TEST(AlertEvaluationTest, APcHoursOffTheExchangeTakesThePrintsAfterTheArmingOnceTheTapeShowsIt) {
    const auto us = [](int64_t ms) { return ms * 1000; };
    const struct {
        const char* what;
        int64_t tradedAfterArmingMs; // in the exchange's time
        bool fires;
    } cases[] = {
        {"an hour before", -3600000, false},
        {"five seconds before", -5000, false},
        {"just after", 300, true},
        {"a minute after", 60000, true},
    };
    for (const int64_t leadMs : {int64_t(3600000), int64_t(-3600000), int64_t(5 * 3600000 + 30 * 60000)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", clock lead " + std::to_string(leadMs) + " ms");
            Desk desk;
            // Two minutes of YM's live tape, a print a second.
            for (int i = 0; i < 120; ++i) {
                desk.clockMs += 1000;
                desk.window.onLiveTrade(QStringLiteral("YM"), 40000 + i, us(desk.clockMs - leadMs - kWireMs));
            }
            EXPECT_EQ(armAndPrintAfter(desk, leadMs, c.tradedAfterArmingMs), c.fires ? 1 : 0);
        }
    }
    {
        // Only a backfill streams: prints traded two hours ago, over five seconds. They are no
        // clock, and the rule armed meanwhile takes none of them.
        Desk desk;
        desk.model().addAlert(rule("NQ", AlertEntry::Above, 20000, "backfill"));
        const int64_t armedAt = desk.clockMs;
        QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
        for (int i = 0; i < 50; ++i) {
            desk.clockMs += 100;
            desk.window.onLiveTrade(QStringLiteral("NQ"), 20010 + i, us(armedAt - 7200000 + i * 100));
        }
        EXPECT_FALSE(desk.window.printClockLeadMs().has_value());
        EXPECT_EQ(fired.count(), 0) << "a two-hour-old print fired the rule";
    }
}

// Whoever hears of a fire can rely on the rule's new state and the fire record being committed:
// the commit carries both, and nothing of the fire reaches the stored settings ahead of it (a
// fire log written alone, then a kill, would let the one-shot fire again after the restart).
TEST(AlertEvaluationTest, AFireIsCommittedWholeBeforeItIsAnnounced) {
    Sandbox sandbox;
    QSettings().remove(QStringLiteral("alerts"));
    Desk desk;
    desk.model().addAlert(rule("ES", AlertEntry::Above, 5000, "once"));
    desk.committed.clear();
    bool sawCommitted = false;
    QObject::connect(&desk.model(), &AlertsModel::alertFired, &desk.window, [&] {
        ASSERT_FALSE(desk.committed.isEmpty());
        const QJsonArray stored = QJsonDocument::fromJson(desk.committed.last()).array();
        ASSERT_EQ(stored.size(), 1);
        sawCommitted = stored.at(0).toObject().value("fired").toBool() &&
                       stored.at(0).toObject().value("firedPrice").toDouble() == 5001.0;
    });
    desk.window.onLiveTrade(QStringLiteral("ES"), 5001);
    EXPECT_TRUE(sawCommitted);
    EXPECT_EQ(desk.committed.size(), 1);
    QSettings settings;
    settings.sync();
    EXPECT_FALSE(settings.contains(QStringLiteral("alerts/fireLog")))
        << "the fire log went to the settings ahead of the commit";
    EXPECT_FALSE(settings.contains(QStringLiteral("alerts/entries")));

    // Without a hook the model commits both keys itself, together.
    AlertsModel plain;
    plain.addAlert(rule("NQ", AlertEntry::Above, 1, "plain"));
    plain.setFired(0, 20000, QString());
    QSettings after;
    after.sync();
    EXPECT_EQ(alerts_json::fireLogFromBytes(after.value(QStringLiteral("alerts/fireLog")).toByteArray()).size(), 1);
    EXPECT_TRUE(QJsonDocument::fromJson(after.value(QStringLiteral("alerts/entries")).toByteArray())
                    .array()
                    .at(0)
                    .toObject()
                    .value("fired")
                    .toBool());
}

// The stored rules read back through the engine's alerts workspace, as a restart reads them:
// ids and symbols of any length come from the JSON, and a fired rule keeps its fire.
namespace {

QuorvaneBar closeBar(int64_t timeSec, double close) {
    QuorvaneBar b{};
    b.time = timeSec;
    b.open = b.high = b.low = b.close = close;
    b.volume = 10;
    return b;
}

void ingestClose(EngineHandle& engine, const QString& symbol, int64_t timeSec, double close) {
    const QByteArray key = symbol.toUtf8();
    engine.ingestBars(fnv1a64(key.constData(), size_t(key.size())), {closeBar(timeSec, close)});
}

} // namespace

// The once-a-second pass prices a rule from polled closes only while its symbol has had no
// print, and compares a close only with the previous close: a close that stands above the line
// from the start (yesterday's) fires nothing, and a close never meets a print in a crossing.
TEST(AlertEvaluationTest, PolledClosesAndLivePrintsStayApart) {
    EngineHandle engine;
    AlertsWindow window(&engine, nullptr);
    window.evaluationTimer()->stop();
    int64_t now = 1765900800000;
    window.setClock([&now] { return now; });
    window.model()->setCommitHook([] {});
    // Symbols of this test alone: the engine's series are process-wide.
    const QString quiet = QStringLiteral("ZQPOLL");
    const QString traded = QStringLiteral("ZQLIVE");
    window.model()->addAlert(rule("ZQPOLL", AlertEntry::Above, 5000, "stale-close"));
    window.model()->addAlert(rule("ZQLIVE", AlertEntry::CrossesUp, 5000, "mixed-cross"));
    QSignalSpy fired(window.model(), &AlertsModel::alertFired);

    ingestClose(engine, quiet, 1765800000, 5010); // yesterday's close, above the line
    ingestClose(engine, traded, 1765800000, 5010);
    window.onLiveTrade(traded, 4990); // a print below the line
    window.evaluateAlerts();
    window.evaluateAlerts();
    EXPECT_EQ(fired.count(), 0) << "a standing close or a close against a print fired";

    // A close that moves is a traded reading: the rule on the quiet symbol fires on it.
    ingestClose(engine, quiet, 1765800060, 5012);
    window.evaluateAlerts();
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(0).value<AlertEntry>().id, "stale-close");
    // The traded symbol still crosses only on its own prints.
    ingestClose(engine, traded, 1765800060, 5020);
    window.evaluateAlerts();
    EXPECT_EQ(fired.count(), 1);
    window.onLiveTrade(traded, 5000);
    ASSERT_EQ(fired.count(), 2);
    EXPECT_EQ(fired.at(1).at(0).value<AlertEntry>().id, "mixed-cross");
}

// A quiet symbol's daily series is replaced by a history that ends at the last full session:
// its newest bar is older than the one read before, and its close is yesterday's. That is the
// past read again, not a move of the market: a rule whose line lies between the two closes does
// not fire on it, and a real move after it does.
TEST(AlertEvaluationTest, AHistoryThatEndsEarlierThanTheLastReadingFiresNothing) {
    EngineHandle engine;
    AlertsWindow window(&engine, nullptr);
    window.evaluationTimer()->stop();
    window.model()->setCommitHook([] {});
    const QString quiet = QStringLiteral("ZQBACK");
    window.model()->addAlert(rule("ZQBACK", AlertEntry::Below, 5000, "below"));
    QSignalSpy fired(window.model(), &AlertsModel::alertFired);
    ingestClose(engine, quiet, 1765900800, 5010); // today's bar from the quotes
    window.evaluateAlerts();
    ingestClose(engine, quiet, 1765814400, 4990); // the history, ending yesterday
    window.evaluateAlerts();
    EXPECT_EQ(fired.count(), 0) << "yesterday's close read again fired the rule";
    ingestClose(engine, quiet, 1765900800, 4995); // today's bar again, below the line
    window.evaluateAlerts();
    EXPECT_EQ(fired.count(), 1);
}

// The bar feed's daily history is what a quiet symbol's price rule is polled from. A day the
// service sent without its close (the day's bar before its first trade) read as a close of 0 and
// fired "price below" on a market far above the line; it is a day left out, and the rule fires on
// the close a later answer brings.
TEST(AlertEvaluationTest, ADailyBarWithoutItsCloseFiresNoPriceRule) {
    Sandbox sandbox;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    const auto answer = [](const QByteArray& todayClose) {
        return testkit::HttpReply::json(
            R"({"symbol":"ZQDAY","ohlc":[{"time":1765814400,"open":5020,"high":5030,"low":5012,"close":5020,"volume":900},)"
            R"({"time":1765900800,"open":5015,"high":5018,"low":5008,"close":)" +
            todayClose + R"(,"volume":40}]})");
    };
    service.queueReplies(QStringLiteral("/api/chart"), {answer("5010"), answer("null"), answer("4990")});
    EngineHandle engine;
    BarFeed feed(&engine);
    AlertsWindow window(&engine, nullptr);
    window.evaluationTimer()->stop();
    window.model()->setCommitHook([] {});
    window.model()->addAlert(rule("ZQDAY", AlertEntry::Below, 5000, "below"));
    QSignalSpy fired(window.model(), &AlertsModel::alertFired);
    const QString symbol = QStringLiteral("ZQDAY");
    for (int minute = 1; minute <= 3; ++minute) {
        SCOPED_TRACE(minute);
        feed.ensureSymbol(symbol);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return service.requestsFor(QStringLiteral("/api/chart")).size() == minute && feed.inFlight().isEmpty();
            },
            5000));
        window.evaluateAlerts();
        if (minute < 3)
            EXPECT_EQ(fired.count(), 0) << "a day without its close fired the rule";
    }
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(0).value<AlertEntry>().id, "below");
}

// A price alert on a symbol that never trades here (mistyped, renamed, a contract past its
// expiry) cannot fire. The panel says so in its Basis cell, in amber, until a print or a close
// of the symbol arrives; a symbol with a close is priced, and a disarmed rule is not flagged.
TEST(AlertEvaluationTest, APriceAlertOnASymbolWithNoPrintAndNoCloseSaysItIsNotEvaluated) {
    EngineHandle engine;
    AlertsWindow window(&engine, nullptr);
    window.evaluationTimer()->stop();
    window.model()->setCommitHook([] {});
    AlertsModel& m = *window.model();
    m.addAlert(rule("ZQQUIET", AlertEntry::Above, 50, "closed"));
    m.addAlert(rule("ZQNONE", AlertEntry::Below, 50, "disarmed"));
    m.setArmed(0, false);
    m.addAlert(rule("ZQNONE", AlertEntry::Above, 100, "never"));
    ingestClose(engine, QStringLiteral("ZQQUIET"), 1765800000, 40);
    window.evaluateAlerts();
    const auto cell = [&](const char* id, int role) {
        for (int row = 0; row < m.count(); ++row)
            if (m.entryAt(row)->id == QLatin1String(id))
                return m.data(m.index(row, AlertsModel::ColBasis), role);
        return QVariant();
    };
    EXPECT_EQ(cell("never", Qt::DisplayRole).toString(), QStringLiteral("last price \u00b7 no prints"));
    EXPECT_EQ(cell("never", Qt::ForegroundRole).value<QColor>(), kLedReconnecting);
    EXPECT_TRUE(cell("never", Qt::ToolTipRole).toString().startsWith(
        QStringLiteral("No print and no close of ZQNONE has reached the terminal, so this alert is NOT being evaluated.")))
        << cell("never", Qt::ToolTipRole).toString().toStdString();
    EXPECT_EQ(cell("disarmed", Qt::DisplayRole).toString(), QStringLiteral("last price"));
    EXPECT_EQ(cell("closed", Qt::DisplayRole).toString(), QStringLiteral("last price"));
    EXPECT_NE(cell("closed", Qt::ForegroundRole).value<QColor>(), kLedReconnecting);

    // The first print of the symbol clears it at the next pass.
    window.onLiveTrade(QStringLiteral("ZQNONE"), 90);
    window.evaluateAlerts();
    EXPECT_EQ(cell("never", Qt::DisplayRole).toString(), QStringLiteral("last price"));
    EXPECT_TRUE(m.unpricedSymbols().isEmpty());
}

// An indicator rule edited while its batch job runs on the pool does not fire from that job's
// verdict; the same job with the rule untouched fires.
TEST(AlertEvaluationTest, AVerdictOfAnEditedRuleIsDroppedOnThePool) {
    for (const bool edit : {true, false}) {
        SCOPED_TRACE(edit ? "edited mid-job" : "untouched");
        EngineHandle engine;
        AlertsWindow window(&engine, nullptr);
        window.evaluationTimer()->stop();
        window.model()->setCommitHook([] {});
        const QString symbol = edit ? QStringLiteral("ZQRSIA") : QStringLiteral("ZQRSIB");
        std::vector<QuorvaneBar> bars;
        for (int i = 0; i < 40; ++i)
            bars.push_back(closeBar(1765000000 + i * 86400, 100.0 + (i % 5)));
        engine.ingestBars(AlertsWindow::alertBarSeed(symbol, QStringLiteral("1D")), bars);
        AlertEntry e = rule(symbol.toUtf8().constData(), AlertEntry::Above, 0, "rsi");
        AlertEntry::Condition rsi;
        rsi.field = AlertEntry::Rsi;
        rsi.op = AlertEntry::Above;
        rsi.value = -1; // holds whenever RSI has a value
        e.conditions = {rsi};
        window.model()->addAlert(e);
        QSignalSpy fired(window.model(), &AlertsModel::alertFired);
        window.evaluateAlerts();
        ASSERT_NE(window.indicatorJobInFlight(), 0u);
        if (edit) {
            AlertEntry changed = *window.model()->entryAt(0);
            changed.conditions[0].value = -2;
            ASSERT_TRUE(window.model()->updateById(changed));
        }
        QElapsedTimer waited;
        waited.start();
        while (window.indicatorJobInFlight() != 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_EQ(window.indicatorJobInFlight(), 0u);
        EXPECT_EQ(fired.count(), edit ? 0 : 1);
    }
}

TEST(AlertEvaluationTest, IndicatorConditionsWaitForTheirWarmUp) {
    struct Case {
        const char* what;
        AlertEntry::Field field;
        int bars;
        bool verdict;
    };
    const Case cases[] = {
        {"RSI on 14 bars", AlertEntry::Rsi, 14, false},
        {"RSI on 15 bars", AlertEntry::Rsi, 15, true},
        {"VWAP on 4 bars", AlertEntry::Vwap, 4, false},
        {"VWAP on 5 bars", AlertEntry::Vwap, 5, true},
    };
    for (const Case& c : cases) {
        alerteval::IndicatorJob job;
        job.alertId = QStringLiteral("warm");
        job.fingerprint = QStringLiteral("f");
        AlertEntry::Condition cond;
        cond.field = c.field;
        cond.op = AlertEntry::Above;
        cond.value = -1; // holds whenever the indicator has a value
        job.conditions = {cond};
        for (int i = 0; i < c.bars; ++i)
            job.bars.push_back(closeBar(1765000000 + i * 300, 100.0 + (i % 3)));
        const std::vector<alerteval::IndicatorVerdict> verdicts = alerteval::evaluateIndicatorJobs({job});
        EXPECT_EQ(!verdicts.empty(), c.verdict) << c.what;
    }
}

// An index carries no volume: its VWAP and its volume are not there, so "below" never fires on
// the 0 they once read, while the same rules on a series with volume fire, and an "or" with a
// condition that has a reading still does.
TEST(AlertEvaluationTest, AReadingAnIndexDoesNotHaveNeverFires) {
    struct Case {
        const char* what;
        double volume;
        std::vector<AlertEntry::Field> fields; // joined by "or"
        bool fires;
        const char* study = ""; // the study line of a Study condition (its first output)
    };
    const Case cases[] = {
        {"VWAP below on an index", 0, {AlertEntry::Vwap}, false},
        {"volume below on an index", 0, {AlertEntry::Volume}, false},
        {"VWAP below with volume", 10, {AlertEntry::Vwap}, true},
        {"volume below with volume", 10, {AlertEntry::Volume}, true},
        {"VWAP or price on an index", 0, {AlertEntry::Vwap, AlertEntry::Price}, true},
        {"OBV study below on an index", 0, {AlertEntry::Study}, false, "obv"},
        {"volume study below on an index", 0, {AlertEntry::Study}, false, "volume"},
        {"OBV study below with volume", 10, {AlertEntry::Study}, true, "obv"},
        // The VWAP study weighs bars without volume alike: an index has one.
        {"VWAP study below on an index", 0, {AlertEntry::Study}, true, "vwap"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineHandle engine;
        AlertsWindow window(&engine, nullptr);
        window.evaluationTimer()->stop();
        window.model()->setCommitHook([] {});
        const QString symbol = QStringLiteral("ZQIDX%1").arg(n++);
        std::vector<QuorvaneBar> bars;
        for (int i = 0; i < 40; ++i) {
            QuorvaneBar b = closeBar(1765000000 + i * 86400, 5000.0 + (i % 5));
            b.volume = c.volume;
            bars.push_back(b);
        }
        engine.ingestBars(AlertsWindow::alertBarSeed(symbol, QStringLiteral("1D")), bars);
        AlertEntry e = rule(symbol.toUtf8().constData(), AlertEntry::Above, 0, "idx");
        for (const AlertEntry::Field field : c.fields) {
            AlertEntry::Condition cond;
            cond.field = field;
            cond.op = AlertEntry::Below;
            cond.value = 1e9;
            cond.comb = AlertEntry::Or;
            cond.studyTypeId = QString::fromLatin1(c.study);
            cond.studyOutput = 0;
            e.conditions.append(cond);
        }
        window.model()->addAlert(e);
        QSignalSpy fired(window.model(), &AlertsModel::alertFired);
        window.evaluateAlerts();
        QElapsedTimer waited;
        waited.start();
        while (window.indicatorJobInFlight() != 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_EQ(window.indicatorJobInFlight(), 0u);
        EXPECT_EQ(fired.count(), c.fires ? 1 : 0);
    }
}

// A symbol holding "&", "/" or "#" reaches the chart route as the trader armed it: unencoded,
// "M&M" split the query into "M" and a stray item, and "ES#" cut the rest off as a fragment.
TEST(AlertEvaluationTest, IntradaySeriesAreAskedForTheSymbolAsArmed) {
    Sandbox sandbox;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setReply(QStringLiteral("/api/chart"), testkit::HttpReply::json(R"({"ohlc":[]})"));
    EngineHandle engine;
    AlertsWindow window(&engine, nullptr);
    window.evaluationTimer()->stop();
    window.model()->setCommitHook([] {});
    window.setClock([] { return int64_t(1765900800000); });
    const QStringList symbols{QStringLiteral("M&M"), QStringLiteral("BRK/B"), QStringLiteral("ES#")};
    for (const QString& symbol : symbols) {
        AlertEntry e = rule(symbol.toLatin1().constData(), AlertEntry::Above, 0);
        e.timeframe = QStringLiteral("5m");
        AlertEntry::Condition c;
        c.field = AlertEntry::Rsi;
        c.value = 50;
        e.conditions = {c};
        window.model()->addAlert(e);
    }
    window.evaluateAlerts();
    ASSERT_TRUE(service.waitForRequests(int(symbols.size())));
    QStringList asked;
    for (const testkit::HttpRequestRecord& r : service.requestsFor(QStringLiteral("/api/chart"))) {
        asked.append(r.queryItem(QStringLiteral("symbol")));
        EXPECT_EQ(r.queryItem(QStringLiteral("resolution")), QStringLiteral("5m")) << r.target.toStdString();
    }
    asked.sort();
    QStringList expected = symbols;
    expected.sort();
    EXPECT_EQ(asked, expected);
}

// Intraday rules fetch their own bar series from the chart route of the kit's service: one
// series and one fetcher per symbol and timeframe, not asked again within 30 s; a symbol without
// intraday bars is never fetched and shows -1, while its daily rule reads the daily series.
TEST(AlertEvaluationTest, IntradaySeriesAreSharedThrottledAndRefusedWhereThereAreNone) {
    Sandbox sandbox;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // One whole bar with a time; two whose times name no instant and three without one of their
    // prices (null, a text, left out) are left out, never read at a price of 0.
    service.setReply(QStringLiteral("/api/chart"),
                     testkit::HttpReply::json(R"({"ohlc":[{"time":1765900500,"open":1,"high":2,"low":1,"close":2},)"
                                              R"({"time":1e300,"open":1,"high":2,"low":1,"close":2},)"
                                              R"({"time":-1e300,"open":1,"high":2,"low":1,"close":2},)"
                                              R"({"time":1765900560,"open":1,"high":2,"low":null,"close":2},)"
                                              R"({"time":1765900620,"open":1,"high":2,"low":1,"close":"2"},)"
                                              R"({"time":1765900680,"open":1,"high":2,"low":1}]})"));
    EngineHandle engine;
    AlertsWindow window(&engine, nullptr);
    window.evaluationTimer()->stop();
    window.model()->setCommitHook([] {});
    int64_t now = 1765900800000;
    window.setClock([&now] { return now; });
    const auto indicator = [](const char* symbol, const char* tf, AlertEntry::Field field) {
        AlertEntry e = rule(symbol, AlertEntry::Above, 0);
        e.timeframe = QString::fromLatin1(tf);
        AlertEntry::Condition c;
        c.field = field;
        c.value = 50;
        e.conditions = {c};
        return e;
    };
    window.model()->addAlert(indicator("ZQBARS", "5m", AlertEntry::Rsi));
    window.model()->addAlert(indicator("ZQBARS", "5m", AlertEntry::Vwap));
    window.model()->addAlert(indicator("DXY", "5m", AlertEntry::Rsi));
    window.model()->addAlert(indicator("DXY", "1D", AlertEntry::Rsi));
    window.evaluateAlerts();
    ASSERT_TRUE(service.waitForRequests(1));
    window.evaluateAlerts();
    now += 10000;
    window.evaluateAlerts();
    QCoreApplication::processEvents();
    QList<testkit::HttpRequestRecord> asked = service.requestsFor(QStringLiteral("/api/chart"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryItem("symbol"), "ZQBARS");
    EXPECT_EQ(asked[0].queryItem("resolution"), "5m");
    EXPECT_EQ(window.barFetchCount(), 1);
    now += 25000;
    window.evaluateAlerts();
    ASSERT_TRUE(service.waitForRequests(2));
    asked = service.requestsFor(QStringLiteral("/api/chart"));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(window.barFetchCount(), 1);
    // The served series arrived: the next pass counts its one bar with a time.
    QElapsedTimer served;
    served.start();
    while (window.model()->barBasisCounts().value(AlertsModel::barBasisKey("ZQBARS", "5m")) < 1 &&
           served.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        window.evaluateAlerts();
    }
    EXPECT_EQ(window.model()->barBasisCounts().value(AlertsModel::barBasisKey("ZQBARS", "5m")), 1);
    const QHash<QString, int32_t>& counts = window.model()->barBasisCounts();
    EXPECT_EQ(counts.value(AlertsModel::barBasisKey("DXY", "5m"), 99), -1);
    EXPECT_TRUE(counts.contains(AlertsModel::barBasisKey("DXY", "1D")));
    EXPECT_GE(counts.value(AlertsModel::barBasisKey("DXY", "1D")), 0);
    for (const auto& r : asked)
        EXPECT_NE(r.queryItem("symbol"), "DXY");
}

TEST(AlertPersistenceTest, TheStoredRulesComeBackWholeThroughTheWorkspace) {
    struct Row {
        const char* symbol;
        const char* id;
    };
    const Row rows[] = {{"ABCDEFGHIJKLMNOP", "id-sixteen-bytes"},    // 16 bytes
                        {"ABCDEFGHIJKLMNOPQ", "id-seventeen-bytes"}, // 17 bytes
                        {"日経225先物ミニ", "日本語の識別子-ÿ-0123456789"},
                        {"ES", "short"}};
    AlertsModel source;
    source.setCommitHook([] {});
    for (const Row& r : rows) {
        AlertEntry e = rule(r.symbol, AlertEntry::CrossesDown, 4321.5, r.id);
        e.note = QStringLiteral("note of %1").arg(QString::fromUtf8(r.id));
        e.cooldownSecs = 0;
        source.addAlert(e);
    }
    source.setFired(1, 4321.25, QStringLiteral("crossed on the open"));
    AlertEntry rearm = rule("NQ", AlertEntry::Below, 100, "rearm");
    rearm.cooldownSecs = 30;
    rearm.nextEligibleMs = 1765900860000;
    rearm.firedAtMs = 1765900830000;
    rearm.firedPrice = 99.5;
    source.addAlert(rearm);
    AlertEntry off = rule("CL", AlertEntry::Above, 80, "disarmed");
    off.armed = false;
    source.addAlert(off);

    const QByteArray stored = source.toJsonBytes();
    const QByteArray wrapped =
        QJsonDocument(QJsonObject{{"alerts", QJsonDocument::fromJson(stored).array()}}).toJson(QJsonDocument::Compact);
    AlertsV2Workspace workspace = AlertsV2Workspace::computeFromJson(wrapped);
    AlertsModel restored;
    restored.setRowsFromWorkspace(workspace, wrapped);
    workspace.release();
    ASSERT_EQ(restored.count(), source.count());
    for (int i = 0; i < source.count(); ++i) {
        const AlertEntry& a = *source.entryAt(i);
        const AlertEntry& b = *restored.entryAt(i);
        SCOPED_TRACE(a.id.toStdString());
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.symbol, a.symbol);
        EXPECT_EQ(b.op, a.op);
        EXPECT_EQ(b.threshold, a.threshold);
        EXPECT_EQ(b.note, a.note);
        EXPECT_EQ(b.armed, a.armed);
        EXPECT_EQ(b.fired, a.fired);
        EXPECT_EQ(b.firedAtMs, a.firedAtMs);
        EXPECT_EQ(b.firedPrice, a.firedPrice);
        EXPECT_EQ(b.firedDetail, a.firedDetail);
        EXPECT_EQ(b.cooldownSecs, a.cooldownSecs);
        EXPECT_EQ(b.nextEligibleMs, a.nextEligibleMs);
        EXPECT_EQ(b.created.toMSecsSinceEpoch(), a.created.toMSecsSinceEpoch());
        EXPECT_EQ(b.armedSinceMs, a.armedSinceMs);
    }
}

// A fire log another build or a cut-short write left unreadable loaded as no fire at all, and
// the next fire wrote its one-line log over the trader's history. The stored text is kept aside
// unchanged first; the log after it holds the new fire, and a new start reads it back.
TEST(AlertPersistenceTest, AnUnreadableFireLogIsKeptAsideBeforeTheNextFireIsWritten) {
    testkit::Sandbox sandbox;
    const QByteArray cutShort = R"([{"symbol":"ES","what":"ES >= 5850.00","price":5850.25,"whenMs":17659008)";
    QSettings().setValue(QStringLiteral("alerts/fireLog"), cutShort);
    {
        AlertsModel model;
        EXPECT_TRUE(model.fireLog().isEmpty());
        model.addAlert(rule("NQ", AlertEntry::Above, 21000, "nq"));
        model.setFired(0, 21000.5, QString());
    }
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QStringList kept = data.entryList({QStringLiteral("alerts-fire-log.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << "the unreadable log is kept aside";
    EXPECT_EQ(testkit::Sandbox::readFile(data.filePath(kept.first())), cutShort);
    AlertsModel restarted;
    ASSERT_EQ(restarted.fireLog().size(), 1);
    EXPECT_EQ(restarted.fireLog().first().symbol, "NQ");
}

// Stored rules that parse but hold a value of the wrong kind (a quoted threshold, a null) were
// refused whole by the engine: the panel started empty and its first save wrote every rule
// away. They are read by the panel as far as each stands; a price rule that lost its threshold
// would read as "above 0" and fire at the first print, so it comes back kept and disarmed, while
// rules that need no threshold (a regime flip, indicator conditions) and whole rules stay armed.
TEST(AlertPersistenceTest, APriceRuleWithoutAStoredThresholdComesBackDisarmed) {
    const QByteArray stored = R"json({"alerts":[
        {"id":"gone","symbol":"ES","op":"above","armed":true,"fired":false,"created_ms":1765800000000},
        {"id":"text","symbol":"ES","op":"above","threshold":"5000","armed":true,"fired":false,"created_ms":1765800000000},
        {"id":"null","symbol":"ES","op":"below","threshold":null,"armed":true,"fired":false,"created_ms":1765800000000},
        {"id":"flip","symbol":"ES","op":"above","armed":true,"fired":false,"book_metric":"gamma_regime","created_ms":1765800000000},
        {"id":"rsi","symbol":"ES","op":"above","armed":true,"fired":false,"created_ms":1765800000000,
         "conditions":[{"field":"RSI(14)","op":"above","value":70,"comb":"AND"}]},
        {"id":"whole","symbol":"ES","op":"above","threshold":5000,"armed":true,"fired":false,"created_ms":1765800000000}
    ]})json";
    // The engine takes the stored form strictly and refuses the quoted number and the null; the
    // panel reads the rules itself rather than start empty and save that over them.
    EXPECT_THROW(AlertsV2Workspace::computeFromJson(stored), EngineError);
    SnapshotStore::instance().clear();
    Desk desk;
    QSignalSpy readAsTheyStand(&desk.window, &AlertsWindow::storedRulesReadAsTheyStand);
    SnapshotStore::instance().ingestAlertsJson(stored);
    ASSERT_TRUE(WsGateway::waitFor([&] { return readAsTheyStand.count() == 1; }, 5000));
    SnapshotStore::instance().clear();
    ASSERT_EQ(desk.model().count(), 6);
    QStringList armed;
    for (const AlertEntry& e : desk.model().entries())
        if (e.armed)
            armed << e.id;
    EXPECT_EQ(armed, (QStringList{"flip", "rsi", "whole"}));
    QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
    desk.window.onLiveTrade(QStringLiteral("ES"), 4990);
    EXPECT_EQ(fired.count(), 0) << "a rule without its threshold fired at the first print";
    desk.window.onLiveTrade(QStringLiteral("ES"), 5001);
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(0).value<AlertEntry>().id, "whole");

    // The same through the plain reader the morning packet uses.
    AlertsModel plain;
    plain.loadFromJsonBytes(QJsonDocument(QJsonDocument::fromJson(stored).object().value("alerts").toArray()).toJson());
    QStringList plainArmed;
    for (const AlertEntry& e : plain.entries())
        if (e.armed)
            plainArmed << e.id;
    EXPECT_EQ(plainArmed, armed);
}

TEST(AlertPersistenceTest, StoredTimesThatNameNoInstantAreDropped) {
    struct Case {
        const char* what;
        QJsonValue value;
        int64_t expected;
    };
    const double big = 9007199254740992.0; // 2^53
    const Case cases[] = {
        {"ordinary", QJsonValue(1765900800000.0), 1765900800000},
        {"fraction cut", QJsonValue(12.9), 12},
        {"exactly 2^53", QJsonValue(big), int64_t(9007199254740992)},
        {"past 2^53", QJsonValue(big * 2), 0},
        {"minus past 2^53", QJsonValue(-big * 2), 0},
        {"infinite", QJsonValue(std::numeric_limits<double>::infinity()), 0},
        {"text", QJsonValue(QStringLiteral("1765900800000")), 0},
        {"missing", QJsonValue(QJsonValue::Undefined), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alerts_json::exactMs(c.value), c.expected) << c.what;

    QJsonObject o{{"id", "x"}, {"symbol", "ES"}, {"firedAtMs", 1e300}, {"next_eligible_ms", -1e300}};
    const AlertEntry e = alerts_json::ruleFromJson(o);
    EXPECT_EQ(e.firedAtMs, 0);
    EXPECT_EQ(e.nextEligibleMs, 0);

    QJsonArray log;
    for (int i = 0; i < 250; ++i)
        log.append(QJsonObject{{"symbol", "ES"}, {"what", QString::number(i)}, {"whenMs", double(i + 1)}});
    log.append(QJsonObject{{"symbol", "ES"}, {"what", "far"}, {"whenMs", 1e300}});
    const QList<AlertFireRecord> records =
        alerts_json::fireLogFromBytes(QJsonDocument(log).toJson(QJsonDocument::Compact));
    ASSERT_EQ(records.size(), AlertsModel::kFireLogCap);
    EXPECT_EQ(records.last().whenMs, 250); // the record without a time is dropped
    EXPECT_EQ(records.first().what, "50");
}

// The feed state each symbol with dealer-book rules shows: live while its snapshot is at most
// five minutes old, stale when older, unstamped or stamped in the future, nothing before one.
TEST(BookAlertTrackerTest, EachBookSymbolShowsHowFreshItsSnapshotIs) {
    AlertsWindow window(nullptr, nullptr);
    window.evaluationTimer()->stop();
    window.model()->setCommitHook([] {});
    const int64_t now = 1765900800000;
    window.setClock([now] { return now; });
    struct Case {
        const char* symbol;
        int64_t ageMs; // -1: no snapshot; 0 stamp: unstamped
        bool unstamped;
        int32_t state;
    };
    const Case cases[] = {{"ZA", 299000, false, 1},
                          {"ZB", 301000, false, 2},
                          {"ZC", 0, true, 2},
                          {"ZD", -5000, false, 2},
                          {"ZE", -1, false, 0}};
    for (const Case& c : cases) {
        AlertEntry e = rule(c.symbol, AlertEntry::Above, 10);
        e.bookMetric = AlertEntry::CallWallMove;
        window.model()->addAlert(e);
    }
    for (const Case& c : cases) {
        if (c.ageMs == -1)
            continue;
        BookSnapshot s;
        s.symbol = QString::fromLatin1(c.symbol);
        s.asOfMs = c.unstamped ? 0 : now - c.ageMs;
        s.receivedMs = now;
        s.callWall = 6350;
        window.onGammaBook(s);
    }
    window.publishBookState();
    const QHash<QString, AlertsModel::BookFeed>& feeds = window.model()->bookFeeds();
    for (const Case& c : cases)
        EXPECT_EQ(feeds.value(QString::fromLatin1(c.symbol)).state, c.state) << c.symbol;
    EXPECT_EQ(window.model()->armedBookSymbols().size(), 5);
}

// A rule held on a stale book says in its basis tip how many minutes old the book is, in the form
// the trader's language gives that count.
TEST(BookAlertTrackerTest, AStaleBookSaysItsAgeInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int minutes;
        const char* age; // the part of the tip that carries the count
    };
    const Said cases[] = {
        {"en", 5, "is 5 minutes old"},
        {"de", 5, "sind 5 Minuten alt"},
        {"de", 11, "sind 11 Minuten alt"},
        {"ar", 5, "\u0647\u0648 5 \u062f\u0642\u0627\u0626\u0642 \u2014"},
        {"ar", 11, "\u0647\u0648 11 \u062f\u0642\u064a\u0642\u0629\u064b \u2014"},
        {"ar", 100, "\u0647\u0648 100 \u062f\u0642\u064a\u0642\u0629 \u2014"},
        {"ja", 11, "\u306f 11 \u5206\u524d"},
    };
    const int64_t now = 1765900800000;
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.minutes));
        setCurrentLocale(QString::fromLatin1(c.locale));
        AlertsWindow window(nullptr, nullptr);
        window.evaluationTimer()->stop();
        window.model()->setCommitHook([] {});
        window.setClock([now] { return now; });
        window.model()->setClock([now] { return now; });
        AlertEntry e = rule("ES", AlertEntry::Above, 10);
        e.bookMetric = AlertEntry::CallWallMove;
        window.model()->addAlert(e);
        BookSnapshot s;
        s.symbol = QStringLiteral("ES");
        s.asOfMs = now - c.minutes * 60000LL - 1000;
        s.receivedMs = now;
        s.callWall = 6350;
        window.onGammaBook(s);
        window.publishBookState();
        ASSERT_EQ(window.model()->bookFeeds().value(QStringLiteral("ES")).state, 2);
        const QString tip =
            window.model()->data(window.model()->index(0, AlertsModel::ColBasis), Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QString::fromUtf8(c.age))) << tip.toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}

TEST(BookAlertTrackerTest, TheTrackersOwnCheckSetPasses) { EXPECT_EQ(testBookAlertRails(), 0); }

TEST(BookAlertTrackerTest, AgeAtTheEdgeIsFreshAndRetainForgets) {
    BookAlertTracker tracker;
    AlertEntry wall = rule("ES", AlertEntry::Above, 10, "wall");
    wall.bookMetric = AlertEntry::CallWallMove;
    const int64_t t0 = 1765900800000;
    const auto snap = [](int64_t asOf, int64_t received, double callWall) {
        BookSnapshot s;
        s.symbol = QStringLiteral("ES");
        s.asOfMs = asOf;
        s.receivedMs = received;
        s.callWall = callWall;
        s.regime = QStringLiteral("positive");
        return s;
    };
    EXPECT_FALSE(tracker.observe(wall, snap(t0, t0, 6350)).fired);
    EXPECT_FALSE(tracker.observe(wall, snap(t0 + 60000, t0 + 60000 + BookAlertTracker::kStaleMs, 6375)).fired);
    EXPECT_EQ(tracker.pendingHolds("wall"), 1); // exactly 300 000 ms old is fresh
    const BookVerdict second = tracker.observe(wall, snap(t0 + 120000, t0 + 120000, 6377));
    EXPECT_TRUE(second.fired);
    EXPECT_TRUE(second.detail.contains("6350.00")) << second.detail.toStdString();
    EXPECT_EQ(tracker.pendingHolds("nobody"), 0);
    tracker.retain({});
    EXPECT_EQ(tracker.track("wall"), nullptr);
}

// The lead of this machine's clock over the prints' trade times: a PC whose clock runs whole
// hours off is learnt from a tape that keeps showing it, while one print stamped hours off among a
// live tape's prints is a bad print and leaves the lead where the tape has it.
TEST(PrintClockLeadTest, OnePrintStampedHoursOffIsNoClock) {
    const int64_t t0 = 1'800'000'000'000;
    constexpr int64_t kHour = 3'600'000;
    struct Case {
        const char* what;
        int64_t tapeLeadMs;    // the live tape's trade times behind this machine's clock
        int64_t outlierLeadMs; // one print among them, 130 s in
        int64_t expectLeadMs;
    } cases[] = {
        {"a right clock and one print five hours ahead", 0, -5 * kHour, 0},
        {"a right clock and one print five hours behind", 0, 5 * kHour, 0},
        {"a PC an hour fast and one print five hours ahead", kHour, -4 * kHour, kHour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerteval::PrintClockLead lead;
        for (int64_t s = 0; s <= 260; ++s) {
            const int64_t local = t0 + s * 1000;
            lead.note(local, local - c.tapeLeadMs);
            if (s == 130)
                lead.note(local + 300, local + 300 - c.outlierLeadMs);
            if (s >= 120) {
                const std::optional<int64_t> l = lead.leadMs(local + 500);
                ASSERT_TRUE(l.has_value()) << s << " s in";
                EXPECT_LT(std::llabs(*l - c.expectLeadMs), 1000) << s << " s in: " << *l;
            }
        }
    }
}

// A five-minute snooze or cooldown is five minutes whichever way the machine's clock is set
// while it runs: set back an hour it held the rule for 65 minutes, set forward it let the next
// print fire at once.
TEST(AlertEvaluationTest, ASnoozeOrCooldownWaitsItsMinutesThroughAClockStep) {
    for (const bool snooze : {true, false})
        for (const int64_t step : {-3600000LL, 3600000LL}) {
            SCOPED_TRACE(std::string(snooze ? "snooze " : "cooldown ") + std::to_string(step));
            Desk desk;
            AlertEntry e = rule("ES", AlertEntry::Above, 5000, "wait");
            e.cooldownSecs = snooze ? 0 : 300;
            desk.model().addAlert(e);
            QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
            if (snooze) {
                desk.model().snooze(0, 300);
            } else {
                desk.window.onLiveTrade(QStringLiteral("ES"), 5001);
                ASSERT_EQ(fired.count(), 1);
            }
            const qsizetype before = fired.count();
            desk.stepMachineClock(step);
            desk.clockMs += 299000;
            desk.window.onLiveTrade(QStringLiteral("ES"), 5001);
            EXPECT_EQ(fired.count(), before) << "a second before the wait is over";
            desk.clockMs += 2000;
            desk.window.onLiveTrade(QStringLiteral("ES"), 5001);
            EXPECT_EQ(fired.count(), before + 1) << "a second after";
        }
}

// The machine's clock set back an hour while a snooze or a rule's cooldown ran, and the terminal
// started again: the rule takes the prints traded after its wait ended once the next run has read
// the clock's hour behind the exchange off the tape, whether the quit came before the wait's end
// or after it. The arming kept the wall instant the snooze was to end at before the step, an hour
// ahead of this machine's clock, and the rule took no print for that hour.
TEST(AlertEvaluationTest, AWaitAcrossAClockSetBackArmsTheRuleAtItsEndAfterARestart) {
    const auto us = [](int64_t ms) { return ms * 1000; };
    constexpr int64_t kBack = -3600000;
    const struct {
        const char* name;
        bool cooldown;
        int64_t runAfterTheStepMs;
    } cases[] = {{"quit inside the snooze", false, 60000},
                 {"quit after the snooze ended", false, 301000},
                 {"quit inside the cooldown", true, 60000},
                 {"quit after the cooldown ended", true, 301000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk before;
        AlertEntry e = rule("ES", AlertEntry::Above, 5000, "waiting");
        e.cooldownSecs = c.cooldown ? 300 : 0;
        before.model().addAlert(e);
        if (c.cooldown) {
            QSignalSpy first(&before.model(), &AlertsModel::alertFired);
            before.clockMs += 1000;
            before.window.onLiveTrade(QStringLiteral("ES"), 5001, us(before.clockMs - kWireMs));
            ASSERT_EQ(first.count(), 1);
        } else {
            before.model().snooze(0, 300);
        }
        before.stepMachineClock(kBack);
        before.clockMs += c.runAfterTheStepMs;
        before.model().refreshTransientStatus();
        const QByteArray file = before.model().toJsonBytes();

        Desk after;
        after.clockMs = before.clockMs + 1000;
        after.model().loadFromJsonBytes(file);
        ASSERT_EQ(after.model().count(), 1);
        QSignalSpy fired(&after.model(), &AlertsModel::alertFired);
        // Two and a half minutes of YM on this machine's clock, an hour behind the exchange's.
        for (int i = 0; i < 150; ++i) {
            after.clockMs += 1000;
            after.window.onLiveTrade(QStringLiteral("YM"), 40000 + i, us(after.clockMs - kBack - kWireMs));
        }
        after.clockMs += 90000;
        after.model().refreshTransientStatus();
        after.window.onLiveTrade(QStringLiteral("ES"), 5001, us(after.clockMs - kBack - kWireMs));
        EXPECT_EQ(fired.count(), 1);
    }
}

// The machine's clock set back an hour with a rule armed and waiting for nothing: once the tape
// has shown the clock an hour behind the exchange, every print read an hour before the arming, and
// the rule took no print for that hour, in the same run and after a restart. A print traded before
// the arming still fires nothing.
TEST(AlertEvaluationTest, ARuleArmedBeforeAClockSetBackTakesThePrintsAfterItsArming) {
    const auto us = [](int64_t ms) { return ms * 1000; };
    constexpr int64_t kBack = -3600000;
    const struct {
        const char* name;
        bool restart;
        bool tapeAtArming;   // a lead was known when the rule was armed
        bool cooldownEnded;  // the rule fired and waited out its cooldown before the step
    } cases[] = {{"same run", false, false, false},
                 {"after a restart", true, false, false},
                 {"same run, the tape streaming at the arming", false, true, false},
                 {"after a restart, the tape streaming at the arming", true, true, false},
                 {"same run, a cooldown over before the step", false, false, true},
                 {"after a restart, a cooldown over before the step", true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Desk> before(std::in_place);
        const auto tape = [&](Desk& desk, int seconds, int64_t leadMs) {
            for (int i = 0; i < seconds; ++i) {
                desk.clockMs += 1000;
                desk.window.onLiveTrade(QStringLiteral("YM"), 40000 + i, us(desk.clockMs - leadMs - kWireMs));
                desk.window.evaluateAlerts(); // the evaluation timer's tick, once a second
            }
        };
        if (c.tapeAtArming)
            tape(*before, 5, 0);
        AlertEntry e = rule("ES", AlertEntry::Above, 5000, "armed");
        e.cooldownSecs = c.cooldownEnded ? 60 : 0;
        before->model().addAlert(e);
        const int64_t armedAt = before->clockMs;
        before->window.evaluateAlerts();
        QSignalSpy first(&before->model(), &AlertsModel::alertFired);
        if (c.cooldownEnded) {
            before->clockMs += 1000;
            before->window.onLiveTrade(QStringLiteral("ES"), 5001, us(before->clockMs - kWireMs));
            ASSERT_EQ(first.count(), 1);
            tape(*before, 70, 0);
            ASSERT_EQ(before->model().entryAt(0)->nextEligibleMs, 0) << "the cooldown is over";
        }
        before->stepMachineClock(kBack);
        tape(*before, 2, kBack);
        std::optional<Desk> after;
        if (c.restart) {
            after.emplace();
            after->clockMs = before->clockMs + 1000;
            after->model().loadFromJsonBytes(before->model().toJsonBytes());
            ASSERT_EQ(after->model().count(), 1);
            before.reset();
        }
        Desk& desk = c.restart ? *after : *before;
        QSignalSpy fired(&desk.model(), &AlertsModel::alertFired);
        // Two and a half minutes of YM on this machine's clock, an hour behind the exchange's.
        tape(desk, 150, kBack);
        if (!c.cooldownEnded) {
            desk.window.onLiveTrade(QStringLiteral("ES"), 5001, us(armedAt - 5000));
            EXPECT_EQ(fired.count(), 0) << "a print traded before the arming";
        }
        desk.window.onLiveTrade(QStringLiteral("ES"), 5001, us(desk.clockMs - kBack - kWireMs));
        EXPECT_EQ(fired.count(), 1) << "a print traded after the step";
    }
}

// The file keeps a wait's end as a wall-clock instant: a terminal started again waits out what
// is left, also after the clock was set back an hour in the run before, and a file an earlier
// build wrote waits as it says.
TEST(AlertEvaluationTest, ASnoozeLeftOverAQuitIsWaitedOutAfterTheNextStart) {
    const int64_t t0 = 1765900800000;
    const QByteArray earlier =
        QByteArrayLiteral(R"([{"id":"wait","symbol":"ES","op":"above","threshold":5000,"armed":true,"fired":false,)") +
        QByteArrayLiteral(R"("created_ms":1765900000000,"note":"","timeframe":"1D","next_eligible_ms":)") +
        QByteArray::number(t0 + 240000) + QByteArrayLiteral("}]");
    const struct {
        const char* name;
        int64_t stepBeforeQuit;
        bool fromEarlierBuild;
    } cases[] = {{"as it ran", 0, false}, {"after a set-back", -3600000, false}, {"an earlier build's file", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = earlier;
        int64_t wallAtQuit = t0;
        if (!c.fromEarlierBuild) {
            Desk before;
            before.clockMs = t0 - 60000;
            before.model().addAlert(rule("ES", AlertEntry::Above, 5000, "wait"));
            before.model().snooze(0, 300);
            before.stepMachineClock(c.stepBeforeQuit);
            before.clockMs += 60000;
            file = before.model().toJsonBytes();
            wallAtQuit = before.clockMs;
        }
        Desk after;
        after.clockMs = wallAtQuit + 1000;
        after.model().loadFromJsonBytes(file);
        ASSERT_EQ(after.model().count(), 1);
        QSignalSpy fired(&after.model(), &AlertsModel::alertFired);
        after.window.onLiveTrade(QStringLiteral("ES"), 5001);
        EXPECT_EQ(fired.count(), 0) << "inside the four minutes left";
        after.clockMs += 238000;
        after.window.onLiveTrade(QStringLiteral("ES"), 5001);
        EXPECT_EQ(fired.count(), 0) << "a second before they are over";
        after.clockMs += 2000;
        after.window.onLiveTrade(QStringLiteral("ES"), 5001);
        EXPECT_EQ(fired.count(), 1) << "a second after";
    }
}
