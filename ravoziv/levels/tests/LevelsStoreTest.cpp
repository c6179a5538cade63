// The memory-only levels store, the drawing history's steps and the drawing style presets in
// the settings.
#include "Sandbox.h"
#include "levels/DrawingHistory.h"
#include "levels/DrawingStylePresets.h"
#include "levels/LevelsStore.h"

#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

LevelObject storeLevel(const char* symbol, double price, LevelKind kind = LevelKind::Horizontal) {
    LevelObject o;
    o.symbol = QString::fromLatin1(symbol);
    o.kind = kind;
    o.price1 = price;
    return o;
}

class LevelsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { LevelsStore::instance().clearForTest(); }
    void TearDown() override { LevelsStore::instance().clearForTest(); }
    Sandbox sandbox;
};

} // namespace

TEST_F(LevelsStoreTest, MintsIdsKeepsCreationOrderAndUpdatesInPlace) {
    LevelsStore& store = LevelsStore::instance();
    QSignalSpy changed(&store, &LevelsStore::levelsChanged);
    const int64_t a = store.upsert(storeLevel("ES", 5000));
    const int64_t b = store.upsert(storeLevel("ES", 5010));
    const int64_t n = store.upsert(storeLevel("NQ", 20000));
    EXPECT_GE(a, 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(2).at(0).toString(), "NQ");

    LevelObject edit = store.byId(a);
    const int64_t created = edit.createdMs;
    edit.price1 = 4990;
    EXPECT_EQ(store.upsert(edit), a);
    const QList<LevelObject> es = store.forSymbol("ES");
    ASSERT_EQ(es.size(), 2);
    EXPECT_EQ(es[0].id, a);
    EXPECT_EQ(es[0].price1, 4990);
    EXPECT_EQ(es[0].createdMs, created);
    EXPECT_EQ(es[1].id, b);
    EXPECT_EQ(store.forSymbol("NQ").front().id, n);
    EXPECT_TRUE(store.forSymbol("es").isEmpty()); // symbols compare exactly
}

TEST_F(LevelsStoreTest, RefusesBadObjectsWithoutLosingAnything) {
    LevelsStore& store = LevelsStore::instance();
    store.upsert(storeLevel("ES", 5000));
    struct Row {
        const char* what;
        LevelObject obj;
    };
    LevelObject noSymbol = storeLevel("", 5000);
    LevelObject nan = storeLevel("ES", std::nan(""));
    LevelObject badKind = storeLevel("ES", 5000, LevelKind(99));
    const Row rows[] = {{"no symbol", noSymbol}, {"not a number", nan}, {"unknown kind", badKind}};
    for (const Row& row : rows)
        EXPECT_EQ(store.upsert(row.obj), 0) << row.what;
    EXPECT_EQ(store.forSymbol("ES").size(), 1);
}

TEST_F(LevelsStoreTest, RemoveBatchReportsRemovedIdsAndAnnouncesOnce) {
    LevelsStore& store = LevelsStore::instance();
    const int64_t a = store.upsert(storeLevel("ES", 1));
    const int64_t b = store.upsert(storeLevel("ES", 2));
    const int64_t c = store.upsert(storeLevel("ES", 3));
    QSignalSpy changed(&store, &LevelsStore::levelsChanged);
    QSet<int64_t> removed;
    store.removeBatch({a, 999, c}, &removed);
    EXPECT_EQ(removed, (QSet<int64_t>{a, c}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.forSymbol("ES").size(), 1);
    EXPECT_FALSE(store.remove(a));
    EXPECT_EQ(store.byId(a).id, 0);

    // With the notification off nothing is announced; a deleted object comes back under its id
    // and in its creation place.
    LevelObject back;
    back.symbol = "ES";
    back.id = a;
    back.price1 = 1;
    back.createdMs = 1;
    store.setNotificationsEnabled(false);
    changed.clear();
    EXPECT_EQ(store.upsert(back), a);
    EXPECT_TRUE(store.remove(b));
    EXPECT_EQ(changed.count(), 0);
    store.setNotificationsEnabled(true);
    ASSERT_EQ(store.forSymbol("ES").size(), 1);
    EXPECT_EQ(store.forSymbol("ES").front().id, a);
    EXPECT_GT(store.upsert(storeLevel("ES", 9)), c); // new ids never reuse an old one
}

TEST(DrawingHistoryTest, GroupsUndoAndRedoAsOneStep) {
    DrawingHistory h;
    LevelObject a = storeLevel("ES", 10);
    a.id = 1;
    h.recordCreate(a);
    LevelObject unsaved = storeLevel("ES", 11);
    h.recordCreate(unsaved); // id 0: ignored
    h.openGroup();
    for (int id = 2; id <= 4; ++id) {
        LevelObject o = storeLevel("ES", id * 10.0);
        o.id = id;
        h.recordDelete(o);
    }
    h.closeGroup();
    LevelObject c = storeLevel("ES", 50);
    c.id = 5;
    h.recordCreate(c);
    EXPECT_EQ(h.undoList().size(), 5);

    QList<DrawingUndoAction> step = h.undoStep();
    ASSERT_EQ(step.size(), 1);
    EXPECT_EQ(step[0].kind, DrawingUndoAction::Delete);
    EXPECT_EQ(step[0].id, 5);

    step = h.undoStep();
    ASSERT_EQ(step.size(), 3);
    EXPECT_EQ(step[0].kind, DrawingUndoAction::Restore);
    EXPECT_EQ(step[0].object.id, 4); // popping order
    EXPECT_EQ(step[2].object.id, 2);
    EXPECT_EQ(h.redoList().size(), 4);

    step = h.redoStep();
    ASSERT_EQ(step.size(), 3);
    EXPECT_EQ(step[0].kind, DrawingUndoAction::Delete);
    EXPECT_EQ(step[0].id, 2);

    // A new change empties the redo list.
    LevelObject e = storeLevel("NQ", 1);
    LevelObject e2 = e;
    e.id = e2.id = 7;
    e2.price1 = 2;
    h.recordEdit(e, e2);
    EXPECT_TRUE(h.redoList().isEmpty());
    EXPECT_EQ(h.nextStepSymbol(false), "NQ");
    step = h.undoStep();
    ASSERT_EQ(step.size(), 1);
    EXPECT_EQ(step[0].object.price1, 1);
    EXPECT_EQ(h.redoStep().front().object.price1, 2);
    h.clear();
    EXPECT_TRUE(h.undoStep().isEmpty());
    EXPECT_TRUE(h.nextStepSymbol(true).isEmpty());
}

TEST_F(LevelsStoreTest, StylePresetsInTheSettings) {
    EXPECT_TRUE(DrawingStylePresets::all().isEmpty());
    EXPECT_EQ(DrawingStylePresets::active(), DrawingStylePreset{});
    QSettings().setValue(
        "chart/drawing_style_presets",
        R"([{"name":"Bold","colorIndex":4,"lineWidth":3,"lineStyle":1},7,{"name":""},{"name":"Thin"}])");
    QList<DrawingStylePreset> all = DrawingStylePresets::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1], (DrawingStylePreset{"Thin", -1, 0, 0}));
    DrawingStylePresets::addOrReplace({"bold", 6, 2, 2});
    DrawingStylePresets::addOrReplace({"  ", 6, 2, 2});
    all = DrawingStylePresets::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], (DrawingStylePreset{"bold", 6, 2, 2}));
    DrawingStylePresets::setActiveName("bold");
    EXPECT_EQ(DrawingStylePresets::active().lineWidth, 2);
    DrawingStylePresets::setActiveName("missing");
    EXPECT_EQ(DrawingStylePresets::active(), DrawingStylePreset{});
    QSettings().setValue("chart/drawing_style_presets", "not json");
    EXPECT_TRUE(DrawingStylePresets::all().isEmpty());
}
