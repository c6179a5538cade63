// The desk's trade record: its JSON form and the journal note.
#include <QJsonObject>

#include <gtest/gtest.h>

#include "trading/autodesk/AutoDeskCore.h"
#include "trading/autodesk/DeskTrade.h"

using namespace quorvane;

namespace {

// Gives a long trade that is still open: the exit fields and the result keep their defaults, and
// each test fills in what it needs. The gap between entry and level is what noteFor puts into
// words.
DeskTrade tradeAt(double entry, double level, const char* label) {
    DeskTrade t;
    t.seq = 1;
    t.date = "2026-09-08";
    t.session = "cash";
    t.levelKey = "ib_low";
    t.label = QString::fromUtf8(label);
    t.levelPx = level;
    t.isLong = true;
    t.qty = 1;
    t.entryPx = entry;
    return t;
}

} // namespace

TEST(DeskTradeTest, JsonRoundTripWholeSecondsAndDefaults) {
    DeskTrade t = tradeAt(6501, 6500, "the put wall");
    t.entryAt = 1788097260123; // a millisecond part
    t.exitAt = 1788097860000;
    t.exitPx = 6487;
    t.stopPx = 6488;
    t.slipPts = 1;
    t.targetPx = 6507;
    t.result = "stop";
    t.isLong = false;
    const QJsonObject o = t.toJson();
    // Times are written as UTC text in whole seconds, so the 123 ms are gone and reading back
    // gives a value ending in 260000.
    EXPECT_EQ(o.value("entryAt").toString(), "2026-08-30T13:41:00Z");
    EXPECT_EQ(o.value("side").toString(), "short");
    const DeskTrade back = DeskTrade::fromJson(o);
    EXPECT_EQ(back.entryAt, 1788097260000);
    EXPECT_EQ(back.exitAt, 1788097860000);
    EXPECT_DOUBLE_EQ(back.stopPx, 6488);
    EXPECT_DOUBLE_EQ(back.slipPts, 1);
    EXPECT_DOUBLE_EQ(back.targetPx, 6507);
    EXPECT_FALSE(back.isLong);

    DeskTrade open = tradeAt(6501, 6500, "the put wall");
    // An open trade has exitAt 0, which is written as an empty string and read back as 0, not as a
    // date in 1970.
    EXPECT_EQ(open.toJson().value("exitAt").toString(), "");
    EXPECT_EQ(DeskTrade::fromJson(open.toJson()).exitAt, 0);

    QJsonObject bare;
    // The side is matched exactly: "SHORT" in capitals is not "short", so the trade reads as long.
    // The missing session and quantity become "cash" and 1.
    bare.insert("side", "SHORT");
    const DeskTrade b = DeskTrade::fromJson(bare);
    EXPECT_EQ(b.session, "cash");
    EXPECT_TRUE(b.isLong);
    EXPECT_EQ(b.qty, 1);
}

TEST(DeskTradeTest, NotesAndPointsInWords) {
    DeskTrade t = tradeAt(30702.50, 30700.50, "the opening half-hour low");
    // The distance is 30702.50 - 30700.50 = 2, spelt "two points". With no result set, the note
    // ends after the desk's name.
    EXPECT_EQ(AutoDeskCore::noteFor(t, QString()),
              "Long 1 at 30702.50, two points in front of the opening half-hour low (30700.50), cash session. "
              "Veylor desk, paper.");
    EXPECT_TRUE(AutoDeskCore::noteFor(t, "positive").contains("cash session, positive gamma. Veylor"));
    EXPECT_TRUE(
        AutoDeskCore::noteFor(tradeAt(6501, 6500, "the put wall"), QString()).contains("one point in front of"));
    // An entry exactly on the level has its own wording, "at the put wall", in place of a distance
    // of zero points.
    EXPECT_TRUE(AutoDeskCore::noteFor(tradeAt(6500, 6500, "the put wall"), QString())
                    .startsWith("Long 1 at 6500.00, at the put wall (6500.00), cash session."));

    // Whole numbers are spelt out up to ten and written as figures beyond, fractions get two
    // decimals, and only 1 takes the singular.
    const struct {
        double x;
        const char* words;
    } words[] = {{1, "one point"},     {2, "two points"},    {10, "ten points"}, {12, "12 points"},
                 {2.5, "2.50 points"}, {0.5, "0.50 points"}, {0, "0 points"}};
    for (const auto& w : words)
        EXPECT_EQ(AutoDeskCore::pointsInWords(w.x), QString::fromLatin1(w.words)) << w.x;

    DeskTrade stopped = tradeAt(6501, 6500, "the put wall");
    // Ten times 60000 ms gives the "10 min" of the note, and 6488 - 6501 gives the -13.00 points.
    stopped.entryAt = 1788097260000;
    stopped.exitAt = stopped.entryAt + 10 * 60000;
    stopped.exitPx = 6488;
    stopped.pts = -13;
    stopped.result = "stop";
    EXPECT_TRUE(AutoDeskCore::noteFor(stopped, QString()).endsWith(" Stopped at 6488.00: -13.00 pts in 10 min."));
    // Only the result changes here, which shows that it picks the closing sentence.
    stopped.result = "flat";
    EXPECT_TRUE(AutoDeskCore::noteFor(stopped, QString()).contains("Flat at the close"));
}
