// The desk's rule book: defaults, the JSON form with its range checks, the description.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "trading/autodesk/DeskConfig.h"
#include "trading/autodesk/DeskTrade.h"

using namespace quorvane;

namespace {

// Text that is not a JSON object comes out as an empty object, and an empty object reads as the
// defaults with the flag true. A slip in a literal therefore shows up as default values, not as a
// parse error.
QJsonObject deskDoc(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Times are minutes after New York midnight: 570 is 09:30, 580 is 09:40 and 600 is 10:00. The line
// breaks fall between JSON tokens, where whitespace does not matter.
const char kNqRules[] = R"({"symbol":"NQ","qty":1,"tick":0.25,"pointValue":20,"dailyStopPts":-120,
 "maxTradesPerDay":6,"costPts":0.5,"sessions":[{"id":"cash","from":570,"to":955,"armUntil":955,"legs":[
 {"id":"overnight","levels":["on_high","on_low"],"regime":"any","offsetPts":2,"targetPts":50,"stopPts":120,
  "maxTouches":1,"retouchPts":40,"fromMinute":580},
 {"id":"ib","levels":["ib_high","ib_low"],"regime":"any","offsetPts":2,"targetPts":15,"stopPts":100,
  "maxTouches":1,"retouchPts":40,"fromMinute":600}]}]})";

} // namespace

// Pins a few default fields one by one, then the whole description built from them, so a changed
// default shows up both as a figure and in the prose.
TEST(DeskConfigTest, DefaultsAndTheirDescription) {
    const DeskConfig c = DeskConfig::defaults();
    ASSERT_EQ(c.sessions.size(), 3);
    EXPECT_EQ(c.sessions[0].id, "asia");
    EXPECT_EQ(c.sessionIndex("london"), 1);
    EXPECT_EQ(c.sessionIndex("cash"), 2);
    // The lookup is case-sensitive and answers -1 for an unknown id, so a result must be checked
    // before it is used as an index.
    EXPECT_EQ(c.sessionIndex("Cash"), -1);
    // 475 is 7 * 60 + 55, the "Nothing new after 07:55" of the London text below.
    EXPECT_EQ(c.sessions[1].armUntil, 475);
    EXPECT_EQ(c.sessions[2].legs[0].fromMinute, 580);
    EXPECT_TRUE(c.sessions[2].legs[0].insideRange);
    // The comparison covers the full text, so changing a default offset, target, stop, time or leg
    // order means changing this string too. Asia's last arming minute, 1440, prints as 00:00, and
    // the cash session carries no "Nothing new after" sentence.
    EXPECT_EQ(c.describe(),
              QStringLiteral(
                  "The Asia session from 18:00 ET: the Globex-open half hour's high and low on positive-gamma days "
                  "from 18:30: a limit 1 in front, target 3, stop 12 through; the Globex-open half hour's high and "
                  "low on negative-gamma days from 18:30: a limit 1 in front, target 3, stop 12 through. Nothing new "
                  "after 00:00. London from 03:00 ET: the Asia-session high and low from 03:00: a limit 1 in front, "
                  "target 3, stop 12 through; yesterday's close from 03:00: a limit 1 in front, target 6, stop 8 "
                  "through. Nothing new after 07:55. The cash session from 09:30 ET: the morning call wall and put "
                  "wall from 09:40: a limit 1 in front, target 6, stop 12 through; last night's Globex high and low "
                  "on positive-gamma days from 09:40: a limit 1 in front, target 5, stop 12 through; the gamma flip "
                  "on negative-gamma days from 09:40: a limit 1 in front, target 6, stop 12 through; the first half "
                  "hour's high and low on negative-gamma days from 10:00: a limit 1 in front, target 3, stop 16 "
                  "through; yesterday's high and low on positive-gamma days from 09:30: a limit 1 in front, target 3, "
                  "stop 16 through. 1 × ES on paper, done for the day at -30 pts, no commissions. Arm it and every "
                  "round trip lands in the journal with a note."));
}

// costPts is moved off its default of 0 first; otherwise a reader that ignored the key would still
// give an equal result.
TEST(DeskConfigTest, JsonRoundTripKeepsEveryField) {
    DeskConfig c = DeskConfig::defaults();
    c.costPts = 0.5;
    bool ok = false;
    const DeskConfig back = DeskConfig::fromJson(c.toJson(), &ok);
    EXPECT_TRUE(ok);
    // Comparing the two JSON forms cannot reveal a field that toJson leaves out, since it would be
    // absent on both sides. The direct checks below cover three fields by value.
    EXPECT_EQ(back.toJson(), c.toJson());
    // A session that runs past midnight keeps counting: 1619 is 1440 + 179, or 02:59 the next
    // morning, one minute before London opens at 03:00.
    EXPECT_EQ(back.sessions[0].to, 1619);
    EXPECT_EQ(back.sessions[0].armUntil, 1440);
    EXPECT_DOUBLE_EQ(back.costPts, 0.5);
    bool emptyOk = false;
    // An empty document counts as accepted: it gives the full defaults and leaves the flag true.
    EXPECT_EQ(DeskConfig::fromJson(QJsonObject(), &emptyOk).toJson(), DeskConfig::defaults().toJson());
    EXPECT_TRUE(emptyOk);
}

// Each document goes through fromJson alone, and both the flag and the resulting value are
// checked, because a value can be replaced without the flag turning false.
TEST(DeskConfigTest, RefusedValuesFallBackOneByOne) {
    struct Case {
        const char* json;
        bool ok;
        std::function<void(const DeskConfig&)> check;
    };
    // The flag turns false for a number out of range, such as qty 9, but stays true for qty "2", a
    // string, which is passed over in favour of the default 1. A fraction is cut, not rounded: 2.7
    // gives 2. A symbol is trimmed and upper-cased, and one that is too long gives way to ES
    // without a false flag.
    const Case cases[] = {
        {R"({"costPts":60})", false, [](const DeskConfig& c) { EXPECT_DOUBLE_EQ(c.costPts, 0); }},
        {R"({"qty":9})", false, [](const DeskConfig& c) { EXPECT_EQ(c.qty, 1); }},
        {R"({"qty":"2"})", true, [](const DeskConfig& c) { EXPECT_EQ(c.qty, 1); }},
        {R"({"qty":2.7})", true, [](const DeskConfig& c) { EXPECT_EQ(c.qty, 2); }},
        {R"({"symbol":"  nq "})", true, [](const DeskConfig& c) { EXPECT_EQ(c.symbol, "NQ"); }},
        {R"({"symbol":"TOOLONGSYM"})", true, [](const DeskConfig& c) { EXPECT_EQ(c.symbol, "ES"); }},
        {R"({"legs":[{"id":"x","levels":["on_high"],"regime":"Positive "}]})", true,
         [](const DeskConfig& c) {
             // Legs at the top level of the document, outside a session, replace those of the cash
             // session, while all three default sessions stay. The regime is trimmed and
             // lower-cased before it is matched.
             const DeskSession& s = c.sessions[c.sessionIndex("cash")];
             // ASSERT_EQ leaves only this lambda, which is enough to keep legs[0] from being read
             // on an empty list. It also requires the lambda to return void.
             ASSERT_EQ(s.legs.size(), 1);
             EXPECT_EQ(s.legs[0].regime, "positive");
             EXPECT_EQ(c.sessions.size(), 3);
         }},
        {R"({"legs":[{"id":"x","levels":["on_high"],"regime":"bull"}]})", false,
         [](const DeskConfig& c) { EXPECT_EQ(c.sessions[2].legs[0].regime, "any"); }},
        {R"({"legs":[{"id":"x","levels":[]}]})", false,
         [](const DeskConfig& c) { EXPECT_EQ(c.sessions[2].legs.size(), 5); }},
        {R"({"sessions":[{"id":"s","from":600,"to":600,"legs":[{"id":"x","levels":["on_high"]}]}]})", false,
         [](const DeskConfig& c) { EXPECT_EQ(c.toJson(), DeskConfig::defaults().toJson()); }},
        {R"({"sessions":[{"id":"s","from":600,"to":3000,"legs":[{"id":"x","levels":["on_high"]}]}]})", false,
         [](const DeskConfig& c) {
             // An end of 3000 costs only that field, which becomes 955. In the case before, a
             // session from 600 to 600 has no length and is dropped whole; with no session left,
             // the full defaults return.
             ASSERT_EQ(c.sessions.size(), 1);
             EXPECT_EQ(c.sessions[0].to, 955);
         }},
        {R"({"sessions":[{"id":"s","legs":[{"id":"x","levels":["on_high"],"maxTouches":11,"fromMinute":2000}]}]})",
         false,
         [](const DeskConfig& c) {
             // Missing session times are filled with 570 and 955. The touch count of 11 is
             // replaced by 2, whereas a start minute of 2000 is kept even though it lies past
             // 1440.
             ASSERT_EQ(c.sessions.size(), 1);
             EXPECT_EQ(c.sessions[0].from, 570);
             EXPECT_EQ(c.sessions[0].armUntil, 955);
             EXPECT_EQ(c.sessions[0].legs[0].maxTouches, 2);
             EXPECT_EQ(c.sessions[0].legs[0].fromMinute, 2000);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        // Starting from the opposite of the expected flag makes the case fail if fromJson never
        // writes to it.
        bool ok = !k.ok;
        const DeskConfig c = DeskConfig::fromJson(deskDoc(k.json), &ok);
        EXPECT_EQ(ok, k.ok);
        k.check(c);
    }
}

TEST(DeskConfigTest, NqRuleBookReadsAndDescribesItself) {
    bool ok = false;
    const DeskConfig c = DeskConfig::fromJson(deskDoc(kNqRules), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(c.sessions.size(), 1);
    EXPECT_EQ(c.symbol, "NQ");
    EXPECT_DOUBLE_EQ(c.pointValue, 20);
    const QString d = c.describe();
    // Only the parts that differ from the default book are looked for. They are decoded as UTF-8
    // because the multiplication sign is not ASCII.
    for (const char* part : {"The cash session from 09:30 ET",
                             "last night's Globex high and low from 09:40: a limit 2 in front, target 50, stop 120 "
                             "through",
                             "the first half hour's high and low from 10:00: a limit 2 in front, target 15, stop 100 "
                             "through",
                             "1 × NQ", "done for the day at -120 pts", "0.5 pt per round trip charged"})
        EXPECT_TRUE(d.contains(QString::fromUtf8(part))) << part;
    // Sessions given in a document replace the default three instead of being added to them.
    EXPECT_FALSE(d.contains("London"));
    EXPECT_FALSE(d.contains("Asia session"));
}

// ptsWord drops trailing zeros after the point but keeps those of whole numbers, so 10 stays "10".
// pts keeps two decimals and a sign, with a plus for zero.
TEST(DeskConfigTest, TextHelpers) {
    EXPECT_EQ(desk::ptsWord(6), "6");
    EXPECT_EQ(desk::ptsWord(0.5), "0.5");
    EXPECT_EQ(desk::ptsWord(2.25), "2.25");
    EXPECT_EQ(desk::ptsWord(-30), "-30");
    EXPECT_EQ(desk::ptsWord(10), "10");
    // A value that rounds to zero must lose its minus sign as well, or the text would read "-0".
    EXPECT_EQ(desk::ptsWord(-0.001), "0");
    EXPECT_EQ(desk::pts(4), "+4.00");
    EXPECT_EQ(desk::pts(0), "+0.00");
    EXPECT_EQ(desk::pts(-13), "-13.00");
    EXPECT_EQ(desk::hhmm(0), "00:00");
    EXPECT_EQ(desk::hhmm(1439), "23:59");
    // 6500.125 is exactly 26000.5 ticks, a true tie in binary. Ties go away from zero, so the
    // negative price mirrors the positive one.
    EXPECT_DOUBLE_EQ(desk::roundToTick(6500.125, 0.25), 6500.25);
    EXPECT_DOUBLE_EQ(desk::roundToTick(-6500.125, 0.25), -6500.25);
}
