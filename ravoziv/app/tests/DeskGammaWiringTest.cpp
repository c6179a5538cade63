// The desk's day levels come from the gamma the window's fetch cycle stored, looked up by the
// traded contract's gamma symbol; with nothing stored the desk sees no walls.
#include "app/DeskGammaWiring.h"

#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "trading/autodesk/AutoDeskCore.h"
#include "trading/autodesk/AutoDeskWiring.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Each test registers a gamma source that outlives it, because autoDeskGammaSource() hands out a
// shared slot rather than a member of the fixture.
class DeskGammaWiringTest : public testkit::TerminalFixture {
protected:
    // Empties the slot, so a later test cannot call a source registered for an AppCore that is
    // already gone.
    void TearDown() override { autoDeskGammaSource() = nullptr; }
};

} // namespace

TEST_F(DeskGammaWiringTest, TheDeskReadsTheWallsOfTheWindowsGammaCache) {
    AppCore core(&engine, &dispatcher);
    registerDeskGammaSource(core);
    ASSERT_TRUE(autoDeskGammaSource());
    // Declared after core, so the window is destroyed first, while the core it points to still
    // exists.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;

    const GexCache* cache = autoDeskGammaSource()(window);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache, &GexWindowWiring::of(window)->cycle()->cache()) << "the cycle's own cache, not a copy";
    EXPECT_TRUE(deskSnapshotFromGex(cache, QStringLiteral("ESZ6")).levels.isEmpty()) << "nothing stored yet";

    // A mutable reference to the object the source returned above, so the inserts below reach the
    // desk without registering again.
    GexCache& stored = GexWindowWiring::of(window)->cycle()->cache();
    const QString g = gexSymbolFor(QStringLiteral("ES"));
    GexSummary summary;
    // The padding and capital are deliberate: the snapshot must give "positive", trimmed and in
    // lower case.
    summary.regime = QStringLiteral(" Positive ");
    stored.gexSummaryCache.insert(g, summary);
    stored.gexLevelCache.insert(g, {RavozivGexLevel{6540, QStringLiteral("CALL WALL"), 0},
                                    RavozivGexLevel{6500, QStringLiteral("PUT WALL"), 1}});

    const DaySnapshot snap = deskSnapshotFromGex(autoDeskGammaSource()(window), QStringLiteral("ESZ6"));
    EXPECT_EQ(snap.regime, QStringLiteral("positive"));
    // Stops here on a wrong count, since at(0) and at(1) need both levels; 6540 stays ahead of
    // 6500, as stored.
    ASSERT_EQ(snap.levels.size(), 2);
    EXPECT_EQ(snap.levels.at(0).price, 6540);
    EXPECT_EQ(snap.levels.at(1).price, 6500);
}
