// Finding a recorded monitor again among the connected ones, carrying windows between
// monitors, and the lenient JSON forms.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>

#include "shell/commands/WallScreenRecord.h"

using namespace quorvane;

namespace {

// Fills in a ratio of 1.0 unless a case passes its own, so only the cases about pixel ratio spell
// one out.
WallScreenRecord screen(const char* name, const char* make, const char* model, const char* serial, QRect geometry,
                        double dpr = 1.0) {
    return WallScreenRecord::of(name, make, model, serial, geometry, dpr);
}

// Both have the same size and meet at x 2560 without a gap, so size cannot tell them apart; only
// the position can.
const QRect kLeft(0, 0, 2560, 1440);
const QRect kRight(2560, 0, 2560, 1440);

} // namespace

// Each expectation is an index into the given list, or -1 for no match. The cases set the clues
// against each other, so the index shows which clue won.
TEST(WallResolveScreen, Passes) {
    // System names swapped between two identical monitors: the serial decides.
    const QList<WallScreenRecord> swapped = {screen("DP-2", "Dell", "U2720Q", "S1", kLeft),
                                             screen("DP-1", "Dell", "U2720Q", "S2", kRight)};
    // The name DP-1 and the geometry kRight both point at index 1; only the serial S1 points at
    // index 0.
    EXPECT_EQ(wallResolveScreen(screen("DP-1", "Dell", "U2720Q", "S1", kRight), swapped), 0);

    // No serial, two of the same make and model: geometry, then name.
    const WallScreenRecord noSerial = screen("DP-2", "Dell", "U2720Q", "", kRight);
    // The name DP-2 belongs to index 0 and kRight to index 1, so the answer 1 can only come from
    // the geometry.
    EXPECT_EQ(wallResolveScreen(noSerial, swapped), 1) << "exact geometry outranks the name";
    const QList<WallScreenRecord> moved = {screen("DP-1", "Dell", "U2720Q", "", QRect(0, 1440, 2560, 1440)),
                                           screen("DP-2", "Dell", "U2720Q", "", QRect(5120, 0, 2560, 1440))};
    // Neither rectangle equals kRight and both are 2560 by 1440, which leaves the name as the only
    // difference.
    EXPECT_EQ(wallResolveScreen(noSerial, moved), 1) << "then the name";

    // A unique make and model wins over geometry.
    const QList<WallScreenRecord> mixed = {screen("A", "LG", "27GL", "", kRight),
                                           screen("B", "Dell", "U2720Q", "", kLeft)};
    // Index 0 sits exactly at kRight but is another make; index 1 is the only Dell U2720Q.
    EXPECT_EQ(wallResolveScreen(noSerial, mixed), 1);

    // No identity strings: a moved monitor under another name, found by size and pixel ratio.
    const WallScreenRecord bare = screen("", "", "", "", kRight, 1.5);
    const QList<WallScreenRecord> one = {screen("HDMI-1", "", "", "", QRect(0, 0, 1920, 1080), 1.5),
                                         screen("HDMI-2", "", "", "", QRect(-2560, 0, 2560, 1440), 1.5)};
    // Both entries share the ratio 1.5, but only index 1 is 2560 by 1440; its position differs
    // from kRight and does not matter at this stage.
    EXPECT_EQ(wallResolveScreen(bare, one), 1);
    const QList<WallScreenRecord> two = {screen("X", "", "", "", QRect(-2560, 0, 2560, 1440), 1.5),
                                         screen("Y", "", "", "", QRect(0, 1440, 2560, 1440), 1.5)};
    // Size and ratio fit both entries equally, and a tie gives -1 rather than the first of them.
    EXPECT_EQ(wallResolveScreen(bare, two), -1) << "two candidates: the window folds";
    const QList<WallScreenRecord> otherRatio = {screen("X", "", "", "", QRect(-2560, 0, 2560, 1440), 1.0)};
    EXPECT_EQ(wallResolveScreen(bare, otherRatio), -1);
    EXPECT_EQ(wallResolveScreen(bare, {}), -1) << "a lost monitor";
    // The entries of this list have empty make, model and serial too, so two empty strings must
    // not count as the same identity.
    EXPECT_EQ(wallResolveScreen(WallScreenRecord{}, one), -1);
}

TEST(WallMapRect, ScalesRoundsAndKeepsAMinimum) {
    struct Row {
        QRect r, from, to, expected;
    };
    const QRect uhd(0, 0, 3840, 2160), hd(0, 0, 1920, 1080);
    // The offset from the old screen's corner and the size are scaled by the ratio of the screens.
    // Going from 3840 to 1920 wide, 100 becomes 50. A size of 200 by 100 would become 100 by 50
    // and is raised to 120 by 90. In the third row the offset 2000 - 1920 = 80 lands at -1920 + 80
    // = -1840. In the last row halves round away from zero: -1.5 to -2 and 150.5 to 151.
    const Row rows[] = {
        {QRect(100, 200, 800, 600), uhd, hd, QRect(50, 100, 400, 300)},
        {QRect(0, 0, 200, 100), uhd, hd, QRect(0, 0, 120, 90)},
        {QRect(2000, 100, 800, 600), QRect(1920, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080),
         QRect(-1840, 100, 800, 600)},
        {QRect(5, 5, 50, 40), hd, hd, QRect(5, 5, 50, 40)},                 // unchanged screen: exact, even tiny
        {QRect(5, 5, 50, 40), QRect(0, 0, 0, 10), hd, QRect(5, 5, 50, 40)}, // degenerate screen
        {QRect(-3, 3, 301, 301), QRect(0, 0, 200, 200), QRect(0, 0, 100, 100), QRect(-2, 2, 151, 151)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(wallMapRect(row.r, row.from, row.to), row.expected) << row.r.x() << "," << row.r.width();
}

TEST(WallKeepOnScreens, AWindowOffTheScreensComesWhollyOntoOneTitleBarFirst) {
    WallScreenRecord left = screen("DP-1", "Dell", "U2720Q", "S1", kLeft);
    WallScreenRecord laptop = screen("eDP-1", "BOE", "0x095f", "", QRect(0, 0, 1920, 1080));
    // The usable area ends at 1040, not 1080, so a window 400 high can start no lower than 640.
    laptop.available = QRect(0, 0, 1920, 1040); // a task bar along the bottom
    const QMargins none;
    // QMargins takes left, top, right, bottom. On the laptop an 800 wide window then starts at
    // 1920 - 4 - 800 = 1116 at most, and the largest content is 1920 - 8 = 1912 by 1040 - 34 =
    // 1006.
    const QMargins titled(4, 30, 4, 4);
    // The rect and the expected result are the content without its frame. The first row spans x
    // 2000 to 3199, across the seam at 2560, and stays because the two screens together cover it.
    const struct {
        const char* what;
        QRect rect;
        QMargins frame;
        WallScreenRecord onto;
        QList<WallScreenRecord> screens;
        QRect expected;
    } rows[] = {
        {"over both connected monitors: kept", QRect(2000, 100, 1200, 800), none, left,
         {left, screen("DP-2", "Dell", "U2720Q", "S2", kRight)}, QRect(2000, 100, 1200, 800)},
        {"past the right edge: moved in, its size kept", QRect(1500, 300, 800, 500), none, laptop, {laptop},
         QRect(1120, 300, 800, 500)},
        {"its frame counts: the title bar and the borders stay on", QRect(1500, 10, 800, 500), titled, laptop,
         {laptop}, QRect(1116, 30, 800, 500)},
        {"over the task bar: lifted above it", QRect(100, 700, 600, 400), none, laptop, {laptop},
         QRect(100, 640, 600, 400)},
        {"above the top: down, the title bar reachable", QRect(100, -200, 600, 400), titled, laptop, {laptop},
         QRect(100, 30, 600, 400)},
        {"wider and taller than the screen: shrunk to it", QRect(-50, 0, 3000, 1200), titled, laptop, {laptop},
         QRect(4, 30, 1912, 1006)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(wallKeepOnScreens(row.rect, row.frame, row.onto, row.screens), row.expected) << row.what;
}

TEST(WallRecords, JsonRoundTripAndLenientReading) {
    WallFloatRecord f;
    f.docks = QStringList{"chartCanvasV3", "domV2#2"};
    f.geometry = QRect(-1840, 100, 800, 600);
    f.screen = screen("DP-1", "Dell", "U2720Q", "S1", kRight, 2.0);
    // A record without this key reads as visible, so false is the value that proves the key is
    // written and read back.
    f.visible = false;
    const WallFloatRecord back = WallFloatRecord::fromJson(f.toJson());
    EXPECT_EQ(back.docks, f.docks);
    EXPECT_EQ(back.geometry, f.geometry);
    EXPECT_EQ(back.screen.serialNumber, "S1");
    EXPECT_EQ(back.screen.geometry, kRight);
    EXPECT_DOUBLE_EQ(back.screen.devicePixelRatio, 2.0);
    EXPECT_FALSE(back.visible);

    // Each key is wrong in its own way: an empty dock name, three numbers for a rectangle, a
    // number for a name and a fraction for a coordinate.
    const QJsonObject sparse{{"docks", QJsonArray{"a", "", "b"}},
                             {"geometry", QJsonArray{1, 2, 3}},
                             {"screen", QJsonObject{{"name", 5}, {"geometry", QJsonArray{1, 2.5, 30, 40}}}}};
    const WallFloatRecord lenient = WallFloatRecord::fromJson(sparse);
    EXPECT_EQ(lenient.docks, (QStringList{"a", "b"}));
    // A list of the wrong length gives up the whole rectangle, while in the screen's list of four
    // below only the fraction 2.5 falls back to 0.
    EXPECT_EQ(lenient.geometry, QRect(0, 0, 0, 0));
    EXPECT_TRUE(lenient.visible);
    EXPECT_EQ(lenient.screen.name, "");
    EXPECT_EQ(lenient.screen.geometry, QRect(1, 0, 30, 40));
    EXPECT_DOUBLE_EQ(lenient.screen.devicePixelRatio, 1.0);
    EXPECT_TRUE(WallScreenRecord{}.isNull());
    // The name was dropped, so the geometry is enough to keep a record from being null.
    EXPECT_FALSE(lenient.screen.isNull());

    const WallScreenRecord live = WallScreenRecord::fromScreen(QGuiApplication::primaryScreen());
    EXPECT_EQ(live.geometry, QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(WallScreenRecord::fromScreen(nullptr).isNull());
}
