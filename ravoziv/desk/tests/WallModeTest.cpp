// Wall mode records in sandboxed settings: what loads, what is dropped, the round trip and
// resolving a record against the screens connected now.
#include "desk/WallMode.h"

#include "DeskTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

// Exercises wall mode storage through one settings key, "wallMode/screens". One test writes raw
// bytes under that key and counts the records that load; the other saves records, checks the
// stored bytes and loads them back. The round trip then goes on to match a record against a list
// of connected screens, where the result is an index into that list or -1.
WallScreenRecord screen(const char* name, const char* serial, QRect geometry) {
    WallScreenRecord s;
    s.name = QString::fromLatin1(name);
    s.manufacturer = QStringLiteral("Acme");
    s.model = QStringLiteral("M27");
    s.serialNumber = QString::fromLatin1(serial);
    s.geometry = geometry;
    return s;
}

class WallModeRecords : public DeskTest {
protected:
    // Default constructed, so it opens the store named by the application's organization and name
    // at that moment. The DeskTest base is constructed before this member, while SetUp runs after
    // it.
    QSettings settings;
    // Bypasses wallModeSaveArmed, so a test can store bytes that saving would not produce.
    void store(const QByteArray& bytes) { settings.setValue(QStringLiteral("wallMode/screens"), bytes); }
};

} // namespace

TEST_F(WallModeRecords, WhatLoads) {
    // Loading drops bad elements one by one, not the whole array: in the mixed row the 3 is lost
    // and the DP-2 object after it still loads, giving 1.
    const struct {
        const char* name;
        const char* stored;
        int loaded;
    } cases[] = {
        {"nothing stored", "", 0},
        {"not an array", R"({"version":1})", 0},
        {"not JSON", "wall", 0},
        {"no version reads as 1", R"([{"screen":{"serialNumber":"S1"}}])", 1},
        {"version 2 is dropped", R"([{"version":2,"screen":{"serialNumber":"S1"}}])", 0},
        {"a screen of nothing is dropped", R"([{"version":1,"screen":{"name":"","geometry":"x"}}])", 0},
        {"only a serial number loads", R"([{"version":1,"screen":{"serialNumber":"S9"}}])", 1},
        {"a non-object element is an empty record", R"([3,{"version":1,"screen":{"name":"DP-2"}}])", 1},
        {"an empty array", "[]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row overwrites the same key, so nothing needs clearing between rows.
        store(QByteArray(c.stored));
        EXPECT_EQ(wallModeLoadArmed(settings).size(), c.loaded);
    }
}

TEST_F(WallModeRecords, RoundTripAndResolve) {
    WallModeRecord a;
    a.screen = screen("DP-1", "A1", QRect(1920, 0, 1920, 1080));
    WallModeRecord b;
    b.screen = screen("DP-2", "B2", QRect(3840, 0, 2560, 1440));
    b.screen.devicePixelRatio = 2.0;
    ASSERT_TRUE(wallModeSaveArmed(settings, {a, b}));
    const QByteArray stored = settings.value(QStringLiteral("wallMode/screens")).toByteArray();
    EXPECT_FALSE(stored.contains('\n')) << "compact JSON";
    const QList<WallModeRecord> loaded = wallModeLoadArmed(settings);
    // Must stop the test on a wrong size, because the lines below index both elements.
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].screen.serialNumber, QStringLiteral("A1"));
    EXPECT_EQ(loaded[1].screen.geometry, QRect(3840, 0, 2560, 1440));
    EXPECT_DOUBLE_EQ(loaded[1].screen.devicePixelRatio, 2.0);

    // Saving an empty list replaces the two earlier records with an empty array.
    ASSERT_TRUE(wallModeSaveArmed(settings, {}));
    EXPECT_EQ(settings.value(QStringLiteral("wallMode/screens")).toByteArray(), QByteArray("[]"));
    EXPECT_TRUE(wallModeLoadArmed(settings).isEmpty());

    // Against the screens connected now: by serial and model even when the monitor moved.
    const QList<WallScreenRecord> now = {screen("eDP-1", "LAPTOP", QRect(0, 0, 1920, 1200)),
                                         screen("DP-3", "B2", QRect(1920, 0, 2560, 1440))};
    // The record was made for DP-2 at x 3840; the same serial and model now sit on DP-3 at x 1920,
    // the second entry, hence index 1.
    EXPECT_EQ(wallModeResolveScreen(b, now), 1);
    // A record that identifies no screen must not fall back to the first one.
    EXPECT_EQ(wallModeResolveScreen(WallModeRecord{}, now), -1);
}
