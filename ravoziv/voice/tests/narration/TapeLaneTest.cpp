// The tape lane: its governor, the cash-session pace, the held-back absorption, the notes of
// what was not said, and the exact words of every line.
#include <gtest/gtest.h>

#include "NarrationTestKit.h"

#include <limits>

#include "voice/tape/TapeLane.h"

using namespace quorvane;
using namespace quorvane::tape;

namespace {

// price and fromPrice get the same value, so a sweep built here has no distance of its own: the
// tick count a spoken line names has to come from the ticks argument. Kind is a plain int, which
// lets a test pass a value that is no known kind.
Event event(int kind, bool buyer, double size, double price, int ticks = 0, int64_t timeMs = 0) {
    Event e;
    e.kind = kind;
    e.buyer = buyer;
    e.size = size;
    e.price = e.fromPrice = price;
    e.ticks = ticks;
    e.timeMs = timeMs;
    return e;
}

// The thresholds are filled in before reset(), the same order the below-zero case further down
// uses when it builds its lane by hand.
Lane nqLane() {
    Lane lane;
    measuredDefaults(QStringLiteral("NQ"), &lane.thresholds);
    lane.reset();
    return lane;
}

} // namespace

TEST(TapeLane, GovernorFloorsAndCaps) {
    struct Step {
        int64_t now;
        bool busy;
        int64_t other;
        bool allowed;
    };
    // In the cash session the floor is 20 s with its end included: 19,999 ms after the first line
    // is refused, 20,000 ms is allowed. That second answer also shows that a refused ask does not
    // restart the floor. At 1045000 the governor's own last line is 25 s old, but another line
    // spoken at 1030000 is only 15 s old, so the later of the two counts.
    const std::vector<Step> busy = {{1000000, true, 0, true}, {1019999, true, 0, false}, {1020000, true, 0, true},
                                    {1045000, true, 1030000, false}};
    // Outside the cash session the floor is 45 s: 30 s after the first line is still refused, 45 s
    // exactly is allowed.
    const std::vector<Step> quiet = {{1000000, false, 0, true}, {1030000, false, 0, false}, {1045000, false, 0, true}};
    for (const auto* steps : {&busy, &quiet}) {
        // Each sequence needs a fresh governor, because allow() does more than answer: a yes is
        // remembered and counts against later asks.
        Governor g;
        for (const Step& s : *steps)
            EXPECT_EQ(g.allow(s.now, s.busy, s.other), s.allowed) << s.now;
    }
    // The asks come 20 s apart, so the floor never refuses one. All hundred span 1,980 s, well
    // inside an hour, which leaves the cap of 20 lines as the only reason for a no.
    Governor cap;
    int allowed = 0;
    for (int i = 0; i < 100; ++i)
        allowed += cap.allow(1000000 + int64_t(i) * 20000, true, 0) ? 1 : 0;
    EXPECT_EQ(allowed, 20);
    EXPECT_TRUE(cap.allow(1000000 + 3600000, true, 0)) << "the window restarts an hour after its first line";
}

TEST(TapeLane, Words) {
    // A fraction is rounded to a whole lot first, so 19.5 reads as twenty. 999 is still spelled
    // out, while 1500 is left in digits.
    const std::pair<double, const char*> lots[] = {{51, "fifty-one"},          {80, "eighty"},   {120, "one hundred twenty"},
                                                   {500, "five hundred"},      {1500, "1500"},   {0, "zero"},
                                                   {19.5, "twenty"},           {999, "nine hundred ninety-nine"}};
    for (const auto& [n, words] : lots)
        EXPECT_EQ(lotWords(n), QLatin1String(words)) << n;
    // A price is rounded to its tick, then named by the last two digits before the point: 30824.25
    // gives twenty-four, and 30803.75 gives "oh three" so the leading zero is heard. When those
    // digits are 00 the name widens, to the hundreds for 30800 and to the thousands for 31000.
    // Trailing zeros after the point are dropped, so 30824.5 ends in "point five".
    const std::tuple<double, double, const char*> prices[] = {
        {30819, 0.25, "the nineteen"},
        {30824.25, 0.25, "the twenty-four point two five"},
        {30824.5, 0.25, "the twenty-four point five"},
        {30803.75, 0.25, "the oh three point seven five"},
        {30800, 0.25, "the eight hundred"},
        {7800, 0.25, "the seventy-eight hundred"},
        {31000, 0.25, "the thirty-one thousand"},
        {64.37, 0.01, "the sixty-four point three seven"},
        {30819.1, 1, "the nineteen"},
        // No thousands to name: a round hundred thousand, a million, a coin under a dollar.
        {100000, 1, "the one hundred thousand"},
        {700000, 0.5, "the seven hundred thousand"},
        {1000000, 1, "the one million"},
        {12000000, 1, "the twelve million"},
        {0.35, 0.01, "the zero point three five"},
        // Crude below zero: the same last digits, the sign in front of them.
        {-40.32, 0.01, "the minus forty point three two"},
        {-37.63, 0.01, "the minus thirty-seven point six three"},
        {-5, 0.01, "the minus oh five"},
        {-0.35, 0.01, "the minus zero point three five"},
    };
    for (const auto& [price, tick, words] : prices)
        EXPECT_EQ(tapePriceWords(price, tick), QLatin1String(words)) << price;
    // An empty string is the answer for a number that cannot be spoken, so a caller can tell it
    // from zero, which has a word.
    EXPECT_TRUE(tapePriceWords(std::numeric_limits<double>::quiet_NaN(), 0.25).isEmpty());
    EXPECT_TRUE(lotWords(std::numeric_limits<double>::infinity()).isEmpty());
    // Finite, yet no count: nothing is said rather than an integer made up by the cast.
    for (const double hostile : {1e300, -1e300, 1e16, std::numeric_limits<double>::max()}) {
        EXPECT_TRUE(lotWords(hostile).isEmpty()) << hostile;
        EXPECT_TRUE(tapePriceWords(hostile, 0.25).isEmpty()) << hostile;
    }
}

TEST(TapeLane, Lines) {
    struct Row {
        Event e;
        bool holding;
        const char* line;
    };
    const Row rows[] = {
        {event(Event::Sweep, true, 51, 30819, 10), false, "Fifty-one lot buyer swept ten ticks, up to the nineteen."},
        {event(Event::Sweep, false, 20, 30803.75, 1), false, "Twenty lot seller swept one tick, down to the oh three point seven five."},
        {event(Event::Block, false, 80, 30824.25), false, "Eighty lot seller hit the bid at the twenty-four point two five."},
        {event(Event::Block, true, 41, 30800), false, "Forty-one lot buyer lifted the offer at the eight hundred."},
        {event(Event::Absorption, false, 98, 30824.25), false,
         "Ninety-eight lots hit the bid at the twenty-four point two five, and it has not gone through."},
        {event(Event::Absorption, true, 98, 30824.25), true, "It is holding."},
        {event(Event::Sweep, true, 104, 7786.25, 3), false,
         "One hundred four lot buyer swept three ticks, up to the eighty-six point two five."},
        {event(Event::Block, false, 51, 30824), false, "Fifty-one lot seller hit the bid at the twenty-four."},
        {event(7, false, 51, 30824), false, ""},
    };
    // The last row passes kind 7, which matches no event kind and must give an empty line rather
    // than some default wording.
    for (const Row& r : rows)
        EXPECT_EQ(composeLine(r.e, 0.25, r.holding), QLatin1String(r.line)) << r.line;
    EXPECT_EQ(composeLine(event(Event::Sweep, false, 40, -40.32, 22), 0.01, false),
              QLatin1String("Forty lot seller swept twenty-two ticks, down to the minus forty point three two."));
}

TEST(TapeLane, HoldingFollowUp) {
    const Event block = event(Event::Block, false, 80, 30824.25, 0, 1000000);
    struct Row {
        const char* name;
        Event earlier;
        Event absorption;
        bool holding;
    };
    // Each row that fails changes one thing against the first: the earlier kind, the time, the
    // side or the price. The window is 90,000 ms measured between the two event times, end
    // included, so 1090000 still follows the block at 1000000 and 1090001 does not.
    const Row rows[] = {
        {"after its block", block, event(Event::Absorption, false, 98, 30824.25, 0, 1015000), true},
        {"after a sweep", event(Event::Sweep, false, 80, 30824.25, 4, 1000000),
         event(Event::Absorption, false, 98, 30824.25, 0, 1015000), false},
        {"too late", block, event(Event::Absorption, false, 98, 30824.25, 0, 1090001), false},
        {"at 90 s", block, event(Event::Absorption, false, 98, 30824.25, 0, 1090000), true},
        {"the other side", block, event(Event::Absorption, true, 98, 30824.25, 0, 1015000), false},
        {"a tick away", block, event(Event::Absorption, false, 98, 30824.5, 0, 1015000), false},
        {"before the block", block, event(Event::Absorption, false, 98, 30824.25, 0, 999999), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isHoldingFollowUp(r.absorption, r.earlier, 0.25), r.holding) << r.name;
}

TEST(TapeLane, HeldAbsorptionWaitsForTheFloor) {
    // A block spoken at 14:26:43, its absorption confirmed 15 s later inside the cash floor:
    // held back, then said as "It is holding." by the first offer after the floor.
    const int64_t blockAt = 1790792803429LL;
    Lane lane = nqLane();
    SpokenList out;
    lane.offer({event(Event::Block, false, 80, 30824.25, 0, blockAt - 99)}, blockAt, true, 30824.5, 0, &out);
    ASSERT_EQ(out.size(), 1);
    // The event times are 15,000 ms apart, with side and price equal, so this counts as the
    // block's follow-up. The offer comes only 15 s after the spoken line, inside the 20 s floor,
    // so it is parked instead of said.
    lane.offer({event(Event::Absorption, false, 98, 30824.25, 0, blockAt + 14901)}, blockAt + 15000, true, 30825, 0, &out);
    EXPECT_EQ(out.size(), 1);
    EXPECT_TRUE(lane.hasPending);
    EXPECT_TRUE(lane.notes.isEmpty()) << "a held absorption leaves no note";
    // An offer without events still matters: it is what gives the held absorption another try. One
    // millisecond short of the floor it stays held.
    lane.offer({}, blockAt + 19999, true, 30825, 0, &out);
    EXPECT_EQ(out.size(), 1);
    lane.offer({}, blockAt + 20071, true, 30825, 0, &out);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[1].text, QLatin1String("It is holding."));
    EXPECT_FALSE(lane.hasPending);

    // The same held absorption dropped because price went through it, or because it went stale.
    struct Row {
        double lastPrice;
        int64_t at;
        const char* note;
    };
    // The first price is 0.75 below the held bid, three ticks of 0.25, and drops it while the
    // floor is still on. The second row comes 44.9 s after the block, when the floor would allow a
    // line, so staleness has to be checked before speaking. Age runs from the event's own time:
    // 30,001 ms there, but only 29,902 ms since it was offered.
    const Row drops[] = {{30823.5, blockAt + 19000, "absorption at 30824.25 went through while it waited"},
                         {30825, blockAt + 14901 + 30001, "absorption at 30824.25 waited 30 s for the floor"}};
    for (const Row& r : drops) {
        Lane l = nqLane();
        SpokenList said;
        l.offer({event(Event::Block, false, 80, 30824.25, 0, blockAt - 99)}, blockAt, true, 30824.5, 0, &said);
        l.offer({event(Event::Absorption, false, 98, 30824.25, 0, blockAt + 14901)}, blockAt + 15000, true, 30825, 0,
                &said);
        l.offer({}, r.at, true, r.lastPrice, 0, &said);
        EXPECT_EQ(said.size(), 1) << r.note;
        EXPECT_FALSE(l.hasPending) << r.note;
        EXPECT_EQ(l.notes, QStringList{QLatin1String(r.note)});
    }

    // Crude below zero: a bid held at -40.32 that price then falls through, and a share's lane,
    // for which a last price below zero is no price and goes through nothing.
    for (const bool belowZero : {true, false}) {
        Lane l;
        l.thresholds.absorbMin = 50;
        l.thresholds.tick = 0.01;
        l.thresholds.belowZero = belowZero;
        l.reset();
        SpokenList said;
        l.offer({event(Event::Block, false, 80, -40.32, 0, blockAt - 99)}, blockAt, true, -40.32, 0, &said);
        l.offer({event(Event::Absorption, false, 98, -40.32, 0, blockAt + 14901)}, blockAt + 15000, true, -40.31, 0,
                &said);
        ASSERT_TRUE(l.hasPending);
        // Four ticks of 0.01 below the held bid, and 19 s after the block, so the floor cannot
        // release the absorption in either lane. Only the reading of the price separates the two
        // outcomes.
        l.offer({}, blockAt + 19000, true, -40.36, 0, &said);
        if (belowZero) {
            EXPECT_FALSE(l.hasPending);
            EXPECT_EQ(l.notes, QStringList{QStringLiteral("absorption at -40.32 went through while it waited")});
        } else {
            EXPECT_TRUE(l.hasPending) << "a share's price below zero is no price to go through";
        }
        EXPECT_EQ(said.size(), 1);
    }
}

TEST(TapeLane, NotesSayWhyALineWasNotSaid) {
    Lane lane = nqLane();
    SpokenList out;
    lane.offer({event(Event::Block, true, 41, 30800)}, 1000000, true, 0, 0, &out);
    lane.offer({event(Event::Sweep, true, 51, 30819, 10)}, 1005000, true, 0, 0, &out);
    EXPECT_EQ(lane.notes, QStringList{QStringLiteral("sweep 51 lots at 30819.00: inside the 20 s floor")});
    // Overnight the same 45 s floor reads the same.
    Lane night = nqLane();
    night.offer({event(Event::Block, true, 41, 30800)}, 1000000, false, 0, 0, &out);
    // A gap of 30 s would pass the cash floor, so this refusal comes from the longer one outside
    // the session. The size keeps its fraction in the note, where a whole count such as 51 is
    // written without one.
    night.offer({event(Event::Block, false, 12.5, 30800)}, 1030000, false, 0, 0, &out);
    EXPECT_EQ(night.notes, QStringList{QStringLiteral("block 12.5 lots at 30800.00: inside the 20 s floor")});

    Lane capped = nqLane();
    for (int i = 0; i < 20; ++i)
        capped.offer({event(Event::Block, true, 41, 30800)}, 1000000 + int64_t(i) * 20000, true, 0, 0, &out);
    // This comes 40 s after the twentieth line, clear of the floor, so the note has to name the
    // cap. The exact match on a single note also shows that the twenty offers before it were not
    // refused.
    capped.offer({event(Event::Block, false, 80, 30824.25)}, 1000000 + 21 * 20000, true, 0, 0, &out);
    EXPECT_EQ(capped.notes, QStringList{QStringLiteral("block 80 lots at 30824.25: hourly cap")});
    // Another narration line moves the floor too.
    Lane shared = nqLane();
    SpokenList said;
    // The lane itself has said nothing yet. The other line at 990000 is 10 s old, and that alone
    // keeps this block inside the floor.
    shared.offer({event(Event::Block, true, 41, 30800)}, 1000000, true, 0, 990000, &said);
    EXPECT_TRUE(said.isEmpty());
}
