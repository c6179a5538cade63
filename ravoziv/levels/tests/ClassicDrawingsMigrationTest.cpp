// The one-time move of the older chart's price levels: what it moves, and that the store is
// opened only when a saved document holds a level to move (the start's restore runs it before
// the first frame, where opening the store makes the journal's schema for nothing).
#include "Sandbox.h"
#include "levels/ClassicDrawingsMigration.h"
#include "levels/LevelsStore.h"

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;

TEST(ClassicDrawingsMigration, TheStoreIsOpenedOnlyForALevelToMove) {
    struct Case {
        const char* name;
        bool migratedBefore;
        const char* document; // under "drawings/ES"; none when null
        int storeAsked;
        bool ran;
        int symbolsRead, moved, barAnchored;
    };
    const Case cases[] = {
        {"moved long ago", true, R"({"hlevels":[6100]})", 0, false, 0, 0, 0},
        {"never had drawings", false, nullptr, 0, true, 0, 0, 0},
        {"only bar-anchored drawings", false, R"({"trendlines":[{},{}],"fibs":[{}]})", 0, true, 1, 0, 3},
        {"an empty document", false, "", 0, true, 0, 0, 0},
        {"a level to move", false, R"({"hlevels":[6100],"annotated":[{"price":6150,"label":" wall "}]})", 1, true,
         1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox sandbox;
        QSettings settings;
        if (c.migratedBefore)
            settings.setValue(QStringLiteral("chart/classic_drawings_migrated"), true);
        if (c.document)
            settings.setValue(QStringLiteral("drawings/ES"), QByteArray(c.document));
        LevelsStore store(nullptr);
        int asked = 0;
        const ClassicMigrationResult r = migrateClassicDrawings(settings, [&]() -> LevelsStore& {
            ++asked;
            return store;
        });
        EXPECT_EQ(std::min(asked, 1), c.storeAsked);
        EXPECT_EQ(r.ran, c.ran);
        EXPECT_EQ(r.symbolsRead, c.symbolsRead);
        EXPECT_EQ(r.moved, c.moved);
        EXPECT_EQ(r.barAnchoredSkipped, c.barAnchored);
        EXPECT_EQ(store.forSymbol(QStringLiteral("ES")).size(), c.moved);
        EXPECT_TRUE(settings.value(QStringLiteral("chart/classic_drawings_migrated")).toBool())
            << "the move is done once, whatever it found";
    }
}
