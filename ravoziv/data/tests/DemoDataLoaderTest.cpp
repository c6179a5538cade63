// Demo data loader: every JSON file of a folder becomes the "tpo" chart of its base name.
#include "data/DemoDataLoader.h"
#include "data/SnapshotStore.h"

#include "ChartTestData.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testdata;
using quorvane::testkit::Sandbox;

// Points the loader at a missing folder and then at a mixed one, and checks the count it returns
// against the charts left in the store. The store is one instance shared by the whole process, so
// the test clears it before and after.
TEST(DemoDataLoader, LoadsEveryStorableFile) {
    SnapshotStore::instance().clear();
    Sandbox sandbox;
    DemoDataLoader loader(nullptr);
    EXPECT_EQ(loader.loadAll(sandbox.path("missing")), 0);
    EXPECT_EQ(SnapshotStore::instance().chartKeyCount(), 0);

    sandbox.writeFile("snapshots/es.json", payload(bars(3, 1700000000)));
    sandbox.writeFile("snapshots/es.daily.json", payload(bars(3, 1700000000)));
    sandbox.writeFile("snapshots/nq.json", payload(bars(2, 1700000000)));
    sandbox.writeFile("snapshots/nobars.json", R"({"bars":[]})");
    sandbox.writeFile("snapshots/empty.json", "");
    sandbox.writeFile("snapshots/readme.txt", payload(bars(1, 1)));
    // Three files but two charts: es.json and es.daily.json share the base name es. The file
    // without "ohlc", the empty one and the .txt add nothing.
    EXPECT_EQ(loader.loadAll(sandbox.path("snapshots")), 3);
    EXPECT_EQ(SnapshotStore::instance().chartKeyCount(), 2);
    EXPECT_EQ(storedBars(SnapshotStore::instance().rawChartJson("ES", "tpo")).size(), 3);
    EXPECT_EQ(storedBars(SnapshotStore::instance().rawChartJson("NQ", "tpo")).size(), 2);
    SnapshotStore::instance().clear();
}
