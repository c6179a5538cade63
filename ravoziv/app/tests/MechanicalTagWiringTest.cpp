// A live trade closing in the window is tagged after its black box from the walls of the
// window's gamma cache and the trader's levels that price has touched; a simulated close is not.
#include "app/MechanicalTagWiring.h"

#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "levels/LevelsStore.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"

#include "ShellWindows.h"
#include "ClosedTripsLeave.h"
#include "TerminalWorld.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The journal and the levels are the process's own, as in the terminal: the trips and levels
// this test adds leave with it, so a later test of the same process starts with a new trader's
// empty book (a desk's P&L strip would otherwise show this test's LIVE and SIM days).
class MechanicalTagWiringTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        for (const int64_t id : std::as_const(addedLevels))
            LevelsStore::instance().remove(id);
    }
    testkit::ClosedTripsLeave trips;
    QList<int64_t> addedLevels;
};

QStringList tagNames(qint64 id) {
    TradeStore& store = TradeStore::instance();
    RoundTripTrade t;
    QStringList names;
    if (store.trade(id, &t))
        for (int tag : t.tagIds)
            if (const JournalTag* known = store.tagById(tag))
                names << known->name;
    return names;
}

} // namespace

TEST_F(MechanicalTagWiringTest, AClosedLiveTradeIsTaggedFromTheWindowsWallsAndTouchedLevels) {
    AppCore core(&engine, &dispatcher);
    registerJournal(core);
    registerMechanicalTags(core);
    QList<QPair<qint64, QStringList>> afterBlackBox;
    // The black box answers first: the tags come after it.
    tradeStoreReactions(core).closed.fill(TradeClosedReaction::BlackBox, [&](ShellHost&, qint64 id) {
        afterBlackBox.append({id, tagNames(id)});
    });
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.tables().wire.callRange(WireStep::TradeStoreSignals, WireStep::FolderImportAndFrecency, window);

    GexCache& cache = GexWindowWiring::of(window)->cycle()->cache();
    cache.gexLevelCache.insert(
        gexSymbolFor(QStringLiteral("ESZ9")),
        {RavozivGexLevel{4101.0, QStringLiteral("CALL WALL"), 0}, RavozivGexLevel{0, QStringLiteral("empty"), 1}});
    EXPECT_EQ(windowGammaWalls(window, QStringLiteral("ESZ9")), QList<double>{4101.0});

    LevelsStore& levels = LevelsStore::instance();
    LevelObject touched;
    touched.symbol = QStringLiteral("ESZ9");
    touched.price1 = 4099.75;
    const int64_t touchedId = levels.upsert(touched);
    ASSERT_GT(touchedId, 0);
    addedLevels << touchedId;
    LevelTouchRow row;
    row.tsMs = 1000;
    row.price = 4099.75;
    ASSERT_TRUE(levels.recordTouch(touchedId, QStringLiteral("ESZ9"), row));
    LevelObject untouched = touched;
    untouched.price1 = 4100.25;
    const int64_t untouchedId = levels.upsert(untouched);
    ASSERT_GT(untouchedId, 0);
    addedLevels << untouchedId;
    EXPECT_EQ(touchedLevelPrices(QStringLiteral("ESZ9")), QList<double>{4099.75}) << "only levels with a touch";

    TradeStore& store = TradeStore::instance();
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch() - 600000;
    for (const char* account : {"LIVE", "SIM"}) {
        ASSERT_TRUE(store.recordFillAt(QStringLiteral("ESZ9"), QStringLiteral("BUY"), 1, 4100, 0, QStringLiteral("M1"),
                                       0, QString::fromLatin1(account), t0, QString(), QString(), 1));
        ASSERT_TRUE(store.recordFillAt(QStringLiteral("ESZ9"), QStringLiteral("SELL"), 1, 4100.5, 0,
                                       QStringLiteral("M2"), 0, QString::fromLatin1(account), t0 + 60000, QString(),
                                       QString(), 1));
    }
    ASSERT_EQ(afterBlackBox.size(), 2);
    EXPECT_TRUE(afterBlackBox.at(0).second.isEmpty()) << "untagged when the black box ran";
    // ES ticks of 0.25: the wall 4 ticks ahead, the touched level 1 tick away.
    EXPECT_EQ(tagNames(afterBlackBox.at(0).first), (QStringList{"At my level", "Into the wall"}));
    EXPECT_TRUE(tagNames(afterBlackBox.at(1).first).isEmpty()) << "a SIM close is not tagged";
}
