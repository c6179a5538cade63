// The automatic gamma alerts: tolerance, side, retirement on the third reply without the level,
// re-arming on its return, disarming.
#include "options/gex/GammaAlertRules.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Checks how gamma levels become price alerts on a plain list, without a window or a feed. The
// helper book builds one reply's levels, and a price of 0 leaves that level out, which is how the
// cases make a level vanish. syncGammaAlerts places or replaces alerts, retireVanishedGammaAlerts
// counts the replies a level is missing from, and disarmGammaAlerts clears a symbol. All three
// work on the same two things, the alert list and a GammaAlertMemory, so each case carries one
// pair through its calls.
QList<RavozivGexLevel> book(double callWall, double putWall = 4400, double flip = 4480, double emHigh = 4550,
                            double emLow = 4410) {
    QList<RavozivGexLevel> l;
    if (callWall > 0)
        l.append({callWall, "CALL WALL", 0});
    if (putWall > 0)
        l.append({putWall, "PUT WALL", 1});
    if (flip > 0)
        l.append({flip, "GEX FLIP", 2});
    // Always present, so each book holds a level that must not be armed.
    l.append({4470, "MAX PAIN", 3});
    if (emHigh > 0)
        l.append({emHigh, "EM+", 5});
    if (emLow > 0)
        l.append({emLow, QString::fromUtf8("EM\u2212"), 6});
    return l;
}

// The pointer leads into the caller's list and may dangle once the list changes, so the cases look
// the alert up again after each call. It is null when no alert has the note.
const PriceAlert* findNote(const QList<PriceAlert>& alerts, const QString& note) {
    for (const PriceAlert& a : alerts)
        if (a.note == note)
            return &a;
    return nullptr;
}

// Goes through the table of armed kinds, so a kind that is never armed gives an empty note.
QString noteOf(int kind) {
    for (const GammaArmKind& k : gammaArmKinds())
        if (k.kind == kind)
            return gammaAutoNote(k);
    return {};
}

} // namespace

TEST(GammaAlertRules, KindsNotesAndSides) {
    ASSERT_EQ(gammaArmKinds().size(), 5);
    EXPECT_EQ(noteOf(0), QString::fromUtf8("\u03b3-auto CALL WALL"));
    EXPECT_EQ(noteOf(6), QString::fromUtf8("\u03b3-auto EM-")) << "an ASCII hyphen in the note";
    EXPECT_TRUE(noteOf(3).isEmpty()) << "max pain is never armed";

    GammaAlertMemory memory;
    QList<PriceAlert> alerts;
    // The book has six levels and max pain is skipped, which leaves five. The result counts the
    // alerts placed by this call, not those in the list.
    EXPECT_EQ(syncGammaAlerts("ES", book(4600, 4400, 4480), 4480, memory, alerts), 5);
    EXPECT_EQ(findNote(alerts, noteOf(0))->op, PriceAlert::Op::Above);
    EXPECT_EQ(findNote(alerts, noteOf(1))->op, PriceAlert::Op::Below);
    EXPECT_EQ(findNote(alerts, noteOf(2))->op, PriceAlert::Op::Above) << "a level exactly at spot is above";
    EXPECT_EQ(findNote(alerts, noteOf(0))->cooldownSec, 600);
    EXPECT_EQ(findNote(alerts, noteOf(0))->timeframe, "1D");
    // Nothing without levels or without a spot.
    EXPECT_EQ(syncGammaAlerts("NQ", {}, 100, memory, alerts), 0);
    EXPECT_EQ(syncGammaAlerts("NQ", book(21000), 0, memory, alerts), 0);
}

TEST(GammaAlertRules, ToleranceKeepsOrReplaces) {
    struct Row {
        double newWall;
        bool replaced;
    };
    // Spot 4480: tolerance 1.792.
    const Row rows[] = {{4501, false}, {4502, true}, {4500, false}, {4498.3, false}, {4498.2, true}};
    for (const Row& r : rows) {
        GammaAlertMemory memory;
        QList<PriceAlert> alerts;
        syncGammaAlerts("ES", book(4500), 4480, memory, alerts);
        const int added = syncGammaAlerts("ES", book(r.newWall), 4480, memory, alerts);
        EXPECT_EQ(added, r.replaced ? 1 : 0) << r.newWall;
        // Within the tolerance the alert keeps its old threshold and does not creep along with the
        // level.
        EXPECT_EQ(findNote(alerts, noteOf(0))->threshold, r.replaced ? r.newWall : 4500) << r.newWall;
        int callAlerts = 0;
        for (const PriceAlert& a : alerts)
            callAlerts += a.note == noteOf(0) ? 1 : 0;
        EXPECT_EQ(callAlerts, 1) << "the old alert is replaced, never duplicated";
    }
}

TEST(GammaAlertRules, HandDeletedAlertStaysGoneUntilTheLevelMoves) {
    GammaAlertMemory memory;
    QList<PriceAlert> alerts;
    syncGammaAlerts("ES", book(4500), 4480, memory, alerts);
    // Only the list loses the alert; the memory still holds 4500 as armed. That is why 4501 places
    // nothing, while 4510, 10 points away, counts as a new level.
    alerts.removeIf([](const PriceAlert& a) { return a.note == noteOf(0); });
    EXPECT_EQ(syncGammaAlerts("ES", book(4501), 4480, memory, alerts), 0);
    EXPECT_EQ(findNote(alerts, noteOf(0)), nullptr);
    EXPECT_EQ(syncGammaAlerts("ES", book(4510), 4480, memory, alerts), 1);
}

TEST(GammaAlertRules, RetiredOnTheThirdReplyWithoutTheLevelAndReArmedOnReturn) {
    GammaAlertMemory memory;
    QList<PriceAlert> alerts;
    syncGammaAlerts("ES", book(4600), 4480, memory, alerts);
    const QList<RavozivGexLevel> noEmHigh = book(4600, 4400, 4480, 0);
    EXPECT_TRUE(retireVanishedGammaAlerts("ES", noEmHigh, memory, alerts).isEmpty());
    EXPECT_TRUE(retireVanishedGammaAlerts("ES", noEmHigh, memory, alerts).isEmpty());
    ASSERT_NE(findNote(alerts, noteOf(5)), nullptr) << "two replies only count";
    EXPECT_EQ(retireVanishedGammaAlerts("ES", noEmHigh, memory, alerts), QStringList({"EM+"}));
    EXPECT_EQ(findNote(alerts, noteOf(5)), nullptr);
    // Retiring must also forget the armed price. If it stayed, the returning level would look like
    // one deleted by hand and would not be placed again.
    EXPECT_FALSE(memory.armedPrices["ES"].contains(5));
    EXPECT_FALSE(memory.missCounts.contains("ES")) << "nothing left to count";
    // The level returns: the next synchronisation places it again.
    EXPECT_EQ(syncGammaAlerts("ES", book(4600), 4480, memory, alerts), 1);
    ASSERT_NE(findNote(alerts, noteOf(5)), nullptr);
}

TEST(GammaAlertRules, AMissingLevelBackInTheNextReplyResetsItsCount) {
    GammaAlertMemory memory;
    QList<PriceAlert> alerts;
    syncGammaAlerts("ES", book(4600), 4480, memory, alerts);
    const QList<RavozivGexLevel> noFlip = book(4600, 4400, 0);
    retireVanishedGammaAlerts("ES", noFlip, memory, alerts);
    retireVanishedGammaAlerts("ES", noFlip, memory, alerts);
    // The flip is back after two misses, so its count starts over and the next two replies without
    // it retire nothing. Without the reset, the first of them would be the third miss.
    retireVanishedGammaAlerts("ES", book(4600), memory, alerts);
    EXPECT_TRUE(retireVanishedGammaAlerts("ES", noFlip, memory, alerts).isEmpty());
    EXPECT_TRUE(retireVanishedGammaAlerts("ES", noFlip, memory, alerts).isEmpty());
    // The returned name is the alert's own label, which differs from the level's "GEX FLIP".
    EXPECT_EQ(retireVanishedGammaAlerts("ES", noFlip, memory, alerts), QStringList({"ZERO-G"}));
}

TEST(GammaAlertRules, DisarmRemovesEveryAutomaticAlertOfTheSymbolOnly) {
    GammaAlertMemory memory;
    QList<PriceAlert> alerts;
    syncGammaAlerts("ES", book(4600), 4480, memory, alerts);
    syncGammaAlerts("NQ", book(21000, 20500, 20800, 21200, 20400), 20800, memory, alerts);
    PriceAlert odd;
    odd.symbol = "ES";
    // Matches no armed kind and shares just the start of the note, so disarming has to go by that
    // prefix and not by the table of kinds.
    odd.note = QString::fromUtf8("\u03b3-auto something else");
    alerts.append(odd);
    PriceAlert mine;
    mine.symbol = "ES";
    mine.note = "my own";
    alerts.append(mine);
    // ES's five placed alerts and the odd one make six. Of the twelve in the list, six remain.
    EXPECT_EQ(disarmGammaAlerts("ES", memory, alerts), 6);
    EXPECT_EQ(alerts.size(), 6) << "NQ's five and the trader's own alert stay";
    EXPECT_FALSE(memory.armedPrices.contains("ES"));
}
