// The narrator's pure detectors and its governor, case by case: what fires, when it must not,
// and what it remembers. No sound, squawk or timers are involved.
#include <QSettings>

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>

#include "NarrationTestKit.h"
#include "voice/narration/ShipWatch.h"
#include "voice/narration/ShipWatchChecks.h"
#include "voice/SquawkEngine.h"

using namespace quorvane;

namespace {

// A base time in milliseconds. Cases add small offsets to it, and it is large enough that stepping
// back, as in T - 60000, still gives a positive time.
constexpr qint64 T = 1790000000000LL;

} // namespace

// Every call that returns true is also recorded, so the order of calls matters: each expectation
// below depends on the lines allowed before it.
TEST(ShipWatchGovernor, CategoryGapsCapsAndWindows) {
    ShipWatch w;
    const QString level = QStringLiteral("level");
    EXPECT_TRUE(w.governorAllows(level, QStringLiteral("ES"), T));
    EXPECT_FALSE(w.governorAllows(level, QStringLiteral("ES"), T + 5000));
    // The same moment refuses ES and allows NQ, so two gaps are at work: a short one for the
    // category, already over at 12 s, and a longer one for the symbol, over by 30 s.
    EXPECT_FALSE(w.governorAllows(level, QStringLiteral("ES"), T + 12000));
    EXPECT_TRUE(w.governorAllows(level, QStringLiteral("NQ"), T + 12000));
    EXPECT_TRUE(w.governorAllows(level, QStringLiteral("ES"), T + 30000));
    // Three lines are already allowed (ES, NQ, ES), so the hourly cap leaves room for 17 of the 40
    // tries below.
    int allowed = 3;
    // A new symbol every 12 s keeps both gaps out of the way, so that a refusal can come from the
    // cap alone. The last try is at T + 510000, still inside the hour, so no earlier line drops
    // out of the window.
    for (int i = 0; i < 40; ++i)
        allowed += w.governorAllows(level, QStringLiteral("S%1").arg(i), T + 42000 + i * 12000LL) ? 1 : 0;
    EXPECT_EQ(allowed, 20) << "twenty level lines an hour, whatever the symbol";

    ShipWatch e;
    int econ = 0;
    // Seven calls a millisecond apart show that econ lines have no gap, just a cap of six an hour.
    for (int i = 0; i < 7; ++i)
        econ += e.governorAllows(QStringLiteral("econ"), QString(), T + i) ? 1 : 0;
    EXPECT_EQ(econ, 6);
    // At exactly one hour the line recorded at T has left the window. Those from T + 1 to T + 5
    // still count, which makes five and leaves room for one.
    EXPECT_TRUE(e.governorAllows(QStringLiteral("econ"), QString(), T + 3600000));

    // News keeps no per-symbol gap; an unknown key takes the last row (gap 15 s).
    ShipWatch n;
    EXPECT_TRUE(n.governorAllows(QStringLiteral("news"), QString(), T));
    EXPECT_TRUE(n.governorAllows(QStringLiteral("news"), QString(), T + 25000));
    EXPECT_TRUE(n.governorAllows(QStringLiteral("mystery"), QString(), T));
    // The symbol differs from the one before, so this refusal comes from the category's own gap:
    // 14999 ms is one short of 15 s.
    EXPECT_FALSE(n.governorAllows(QStringLiteral("mystery"), QStringLiteral("X"), T + 14999));
    EXPECT_EQ(ShipWatch::weightOf(QStringLiteral("mystery")), 25);
    EXPECT_EQ(ShipWatch::weightOf(QStringLiteral("econ")), 100);

    // The wall clock stepping back: gaps refuse until it has passed the stored times again.
    ShipWatch back;
    EXPECT_TRUE(back.governorAllows(level, QStringLiteral("ES"), T));
    // NQ has not spoken yet, so the category gap refuses here: the elapsed time is -60000 ms,
    // which is less than any gap.
    EXPECT_FALSE(back.governorAllows(level, QStringLiteral("NQ"), T - 60000));
}

TEST(ShipWatchNarration, CompositionAndAgreement) {
    // One watch serves all rows. The same level line leads in several of them, so narratePure
    // keeps no memory of what it returned before.
    ShipWatch w;
    // The weight comes from the category's row, as weightOf gives it, so the rows below test the
    // real ranking and not numbers made up here.
    auto o = [](const char* cat, const char* sym, const char* text, qint64 at) {
        return Observation{QLatin1String(cat), QLatin1String(sym), QLatin1String(text), ShipWatch::weightOf(QLatin1String(cat)), at};
    };
    struct Row {
        const char* name;
        QList<Observation> batch;
        const char* line;
    };
    // Weight ranks before age: in the first row the level is the oldest of four and still leads.
    // Age decides between equals, as with the two levels. One supporting line at most is joined.
    // The first and last rows have the same categories and symbol and differ in the imbalance's
    // wording, so agreement is read from the text, and rewording a detector's line can change the
    // verdict.
    const Row rows[] = {
        {"the level leads, the imbalance supports, they agree",
         {o("level", "ES", "ES crossed above the call wall.", 99600), o("imbalance", "ES", "ES, bids outweigh offers, four to one.", 99700),
          o("print", "ES", "Heavy buy print.", 99800), o("move", "ES", "ES up one percent on the day.", 99900)},
         "ES crossed above the call wall. ES, bids outweigh offers, four to one. They agree."},
        {"another instrument is never joined",
         {o("level", "ES", "ES crossed above the call wall.", 99900), o("imbalance", "NQ", "NQ, offers outweigh bids, five to one.", 99900)},
         "ES crossed above the call wall."},
        {"the megacaps may explain",
         {o("level", "ES", "ES crossed below the flip.", 99900),
          o("leadership", "MAG7", "Nvidia is leading the megacaps lower, sellers hitting the bid.", 99850)},
         "ES crossed below the flip. Nvidia is leading the megacaps lower, sellers hitting the bid. They agree."},
        {"two of one category never pair",
         {o("level", "ES", "ES crossed above the call wall.", 99800), o("level", "ES", "ES crossed above the flip.", 99900)},
         "ES crossed above the flip."},
        {"older than 8 s is forgotten", {o("level", "ES", "ES crossed above the call wall.", 91999)}, ""},
        {"disagreement is a pass",
         {o("level", "ES", "ES crossed above the call wall.", 99900), o("imbalance", "ES", "ES, offers outweigh bids, four to one.", 99800)},
         "ES crossed above the call wall. ES, offers outweigh bids, four to one. These disagree. This is a pass."},
    };
    // Now is 100000, so the 8 s limit falls at 92000. The observation at 91999 is 8001 ms old and
    // gives an empty line.
    for (const Row& r : rows)
        EXPECT_EQ(w.narratePure(r.batch, 100000), QLatin1String(r.line)) << r.name;
}

TEST(ShipWatchTrades, HeavyPrintsAndLevelCrosses) {
    ShipWatch w;
    const QString es = QStringLiteral("ES");
    // The first print is 400 lots and the rest are 10. Neither the big opener nor the prints after
    // it may speak while the average is still being built.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(w.feedTradePure(es, 5000, i == 0 ? 400 : 10, true, 1000 + i).isEmpty()) << "no line in the first twenty";
    // A fresh watch is needed, because the 400 lots fed above are part of the first one's average.
    ShipWatch v;
    for (int i = 0; i < 20; ++i)
        v.feedTradePure(es, 5000, 10, true, 1000 + i);
    EXPECT_TRUE(v.feedTradePure(es, 5000, 59, true, 2000).isEmpty()) << "59 is below six times 10";
    ShipWatch u;
    for (int i = 0; i < 20; ++i)
        u.feedTradePure(es, 5000, 10, true, 1000 + i);
    // ES has its twenty prints, but this is the first for NQ. Count and average are kept per
    // symbol, so 250 lots stay silent here although they are far above ES's average of 10.
    EXPECT_EQ(u.feedTradePure(QStringLiteral("NQ"), 21234.75, 250, true, 5000), QString());
    // The same 250 lots now follow twenty NQ prints of 10, well over the 60 needed, and are
    // spoken.
    ShipWatch nq;
    for (int i = 0; i < 20; ++i)
        nq.feedTradePure(QStringLiteral("NQ"), 21234, 10, true, 1000 + i);
    EXPECT_EQ(nq.feedTradePure(QStringLiteral("NQ"), 21234.75, 250, true, 5000),
              QLatin1String("the Nasdaq - heavy buy print, 250 at two twelve thirty-four point seven five."));
    // The price is the one that traded, read as the desk reads prices, at every size of tick: six
    // significant figures said 21234.8, 98765.4 and 112.516 for prints that never traded there.
    struct Print {
        const char* symbol;
        double price;
        const char* line;
    };
    const Print prints[] = {
        {"NQM6", 21234.25, "the Nasdaq - heavy sell print, 250 at two twelve thirty-four point two five."},
        {"ZN", 112.515625, "the ten year - heavy sell print, 250 at one twelve point five one five six two five."},
        {"CL", 75.43, "crude - heavy sell print, 250 at seventy-five point four three."},
        {"BTC", 98765.43, "Bitcoin - heavy sell print, 250 at nine eighty-seven sixty-five point four three."},
        {"6E", 1.08345, "the euro - heavy sell print, 250 at one point zero eight three four five."},
    };
    for (const Print& p : prints) {
        // A new watch for each row, so that no average or earlier line carries over. The twenty
        // prints of 10 are bought and the 250 is sold, so the spoken side must come from the heavy
        // print itself.
        ShipWatch w1;
        const QString sym = QString::fromLatin1(p.symbol);
        for (int i = 0; i < 20; ++i)
            w1.feedTradePure(sym, p.price, 10, true, 1000 + i);
        EXPECT_EQ(w1.feedTradePure(sym, p.price, 250, false, 5000), QString::fromUtf8(p.line)) << p.symbol;
    }
    ShipWatch ones;
    bool quiet = true;
    // The 500-lot prints come at i = 25 and i = 75. At i = 25 every earlier print was 1 lot, so
    // 500 is far beyond six times the average and just the 5-lot floor keeps it quiet. Prints are
    // 20 s apart.
    for (int i = 0; i < 100; ++i)
        quiet = quiet && ones.feedTradePure(es, 5000, i % 50 == 25 ? 500 : 1, true, 1000 + i * 20000LL).isEmpty();
    EXPECT_TRUE(quiet) << "an average print below 5 lots never makes a heavy print";
    // A NaN taken into the average would stay there, and every later comparison with it would be
    // false, silencing the symbol for good. The 400 lots that follow prove the average is still a
    // number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(nq.feedTradePure(QStringLiteral("NQ"), 21234, nan, true, 90000).isEmpty());
    EXPECT_FALSE(nq.feedTradePure(QStringLiteral("NQ"), 21234, 400, false, 90000).isEmpty())
        << "a size that is not a number leaves the average alone";

    ShipWatch lv;
    const QString high = QStringLiteral("yesterday's high");
    const QString wall = QStringLiteral("the call wall");
    // Besides the two real levels, the list holds one at price 0 and one without a label. The
    // trades below pass 5005 several times, and no line may come from it.
    lv.setTrackedLevels(es, {TrackedLevel{5000, high}, TrackedLevel{5010, wall}, TrackedLevel{0, QStringLiteral("nothing")},
                             TrackedLevel{5005, QString()}});
    auto line = [](const char* dir, const QString& label) {
        return QStringLiteral("the S and P crossed %1 %2.").arg(QLatin1String(dir), label);
    };
    struct Step {
        double price;
        qint64 at;
        QString line;
    };
    // One watch runs through all steps, so each depends on the sides and times left by those
    // before. At 5011 both levels are crossed but just the high is marked as crossed; the wall
    // keeps its old side and so speaks at 5012. The silent return to 4999 still moves the stored
    // sides below, or the trade at 5001 would not count as a cross.
    const Step steps[] = {
        {4999, T, {}},                                // first sides are only recorded
        {5000, T + 1, {}},                            // a trade at a level changes nothing
        {5011, T + 2, line("above", high)},           // one level speaks per trade...
        {5012, T + 3, line("above", wall)},           // ...the next catches up on the next trade
        {4999, T + 60000, {}},                        // both back below inside their cool-downs
        {5001, T + 100000, line("above", high)},      // 98 s after its last spoken cross
        {5011, T + 150000, line("above", wall)},
        {4990, T + 250000, line("below", high)},      // two levels in one jump: list order first
        {4990, T + 250001, line("below", wall)},
    };
    for (const Step& s : steps)
        EXPECT_EQ(lv.feedLevelCrossPure(es, s.price, s.at), s.line) << s.at - T;
    // The same labels keep their sides; a dropped label forgets its state.
    lv.setTrackedLevels(es, {TrackedLevel{5000, high}});
    // The high's side was left below by the trades at 4990 and survives the new list, so the first
    // trade at 5020 is a cross and speaks at once.
    EXPECT_EQ(lv.feedLevelCrossPure(es, 5020, T + 400000), line("above", high));
    lv.setTrackedLevels(es, {TrackedLevel{5000, high}, TrackedLevel{5010, wall}});
    // For the high this is no change of side, and for the wall it merely records "above". Without
    // that trade the wall could not be crossed downwards two lines later.
    EXPECT_TRUE(lv.feedLevelCrossPure(es, 5020, T + 700000).isEmpty()) << "the re-added label starts without a side";
    EXPECT_EQ(lv.feedLevelCrossPure(es, 4990, T + 700001), line("below", high));
    EXPECT_EQ(lv.feedLevelCrossPure(es, 4990, T + 700002), line("below", wall));
}

TEST(ShipWatchEvents, CountdownsHeadlinesStatementsMoves) {
    ShipWatch w;
    const QString id = QStringLiteral("d|Nonfarm Payrolls");
    const QString name = QStringLiteral("payrolls");
    struct Step {
        int seconds;
        const char* line;
    };
    // The steps are out of time order on purpose. At 400 s it is too early, and at 10 s too late
    // for either line, yet that call does not use them up: the heads-up still comes at 300 and the
    // sixty-second line at 60, once each.
    const Step steps[] = {{400, ""}, {10, ""}, {300, "Heads up. payrolls in 5 minutes."}, {290, ""},
                          {60, "payrolls in sixty seconds."}, {20, ""}};
    for (const Step& s : steps)
        EXPECT_EQ(w.feedEconTminusPure(id, name, s.seconds), QLatin1String(s.line)) << s.seconds;
    // Each new id is a separate event with its own two lines, although the name is the same.
    // Minutes are rounded to the nearest: 80 s is one, 90 s is 2 and 330 s is 6.
    EXPECT_EQ(w.feedEconTminusPure(QStringLiteral("fresh"), name, 80), QLatin1String("Heads up. payrolls in one minute."));
    EXPECT_EQ(w.feedEconTminusPure(QStringLiteral("fresh"), name, 60), QLatin1String("payrolls in sixty seconds."));
    EXPECT_EQ(w.feedEconTminusPure(QStringLiteral("six"), name, 330), QLatin1String("Heads up. payrolls in 6 minutes."));
    EXPECT_EQ(w.feedEconTminusPure(QStringLiteral("two"), name, 90), QLatin1String("Heads up. payrolls in 2 minutes."));
    // Without an id there is nothing to remember the line by, so nothing is said even at 300 s.
    EXPECT_TRUE(w.feedEconTminusPure(QString(), name, 300).isEmpty());

    // The rows share one memory of ids, so the second "a" is silent. Spaces around a headline are
    // trimmed and a full stop is added. An empty id is not spoken.
    const std::tuple<const char*, const char*, const char*> news[] = {
        {"a", "Fed holds rates steady", "Headline. Fed holds rates steady."},
        {"a", "Fed holds rates steady", ""},
        {"b", "Apple unveils new iPhone", ""},
        {"b", "CPI hot again", ""},
        {"c", "CPI hot, analysts see upside", ""},
        {"d", "  Consumer optimism climbs  ", "Headline. Consumer optimism climbs."},
        {"", "Fed cuts", ""},
    };
    for (const auto& [hid, text, line] : news)
        EXPECT_EQ(w.feedNewsHeadlinePure(QLatin1String(hid), QLatin1String(text)), QLatin1String(line)) << text;

    const qint64 now = 1000000000000LL;
    const QString tariff = QStringLiteral("I am announcing a 100% tariff on all Chinese semiconductors.");
    // The text is the same in every row, so id, verdict and time decide. Row p5 repeats p1's words
    // and is still spoken, since repeats are known by id. A post may be up to 5 minutes ahead of
    // now, which allows for clocks that differ, but not 6; 16 minutes old is too late, and a time
    // of 0 counts as no time.
    const std::tuple<const char*, const char*, qint64, const char*> statements[] = {
        {"p1", "SPEAK", now - 60000, "Kelvox on Ostrel. I am announcing a 100% tariff on all Chinese semiconductors."},
        {"p1", "SPEAK", now - 60000, ""},
        {"p2", "SCROLL", now - 60000, ""},
        {"p3", "SPEAK", now - 16 * 60000, ""},
        {"p4", "SPEAK", now + 6 * 60000, ""},
        {"p5", "SPEAK", now + 5 * 60000, "Kelvox on Ostrel. I am announcing a 100% tariff on all Chinese semiconductors."},
        {"p6", "SPEAK", 0, ""},
        {"", "SPEAK", now, ""},
    };
    for (const auto& [sid, verdict, posted, line] : statements)
        EXPECT_EQ(w.feedKelvoxStatementPure(QLatin1String(sid), tariff, QLatin1String(verdict), posted, now), QLatin1String(line))
            << sid;
    // The closing full stop is added just where the text has no end mark of its own.
    EXPECT_EQ(ShipWatch::formatKelvoxSpoken(QStringLiteral("Big day!")), QLatin1String("Kelvox on Ostrel. Big day!"));
    EXPECT_EQ(ShipWatch::formatKelvoxSpoken(QStringLiteral("Big day")), QLatin1String("Kelvox on Ostrel. Big day."));

    const QString speech = QStringLiteral("Happy Sunday to everybody. The weather is beautiful today. I am putting a 50% "
                                          "TARIFF on all steel from Brazil, effective Monday. God bless America.");
    // The speech is 147 characters long, so it fits into 240 and is returned whole.
    EXPECT_EQ(ShipWatch::bestMarketSentencePure(speech, 240), speech);
    // With 100 characters one sentence has to stand for the speech. The one about the tariff is
    // chosen over the earlier greetings, and the short sentence after it is not added, although
    // both would fit.
    EXPECT_EQ(ShipWatch::bestMarketSentencePure(speech, 100),
              QLatin1String("I am putting a 50% TARIFF on all steel from Brazil, effective Monday."));
    // The text is longer than 20 characters and no sentence has anything about markets, so the
    // first one is the fallback.
    EXPECT_EQ(ShipWatch::bestMarketSentencePure(QStringLiteral("No. Keywords. Here at all, none whatsoever."), 20),
              QLatin1String("No."));
    const QString words = QStringLiteral("word ").repeated(60); // 300 characters, no sentence end
    const QString cut = ShipWatch::truncateSpoken(words, 240);
    // The cut at 240 falls right after the 48th "word " with its space. Dropping that space leaves
    // 239 characters and a whole last word.
    EXPECT_EQ(cut.size(), 239);
    EXPECT_TRUE(cut.endsWith(QLatin1String("word")));
    // With no space to go back to, the text is cut hard at the limit.
    EXPECT_EQ(ShipWatch::truncateSpoken(QStringLiteral("x").repeated(300), 240).size(), 240);

    const QString source = QStringLiteral("Happy day. I am putting a 50% TARIFF on all steel from Brazil!!! Thanks.");
    // The match ignores case, outer spaces and the end marks: "tariff." style text is found in a
    // source that shouts and ends in "!!!". What comes back is the extract as given, trimmed, not
    // the source's spelling.
    EXPECT_EQ(ShipWatch::faithfulExtractPure(source, QStringLiteral("  I am putting a 50% tariff on all steel from Brazil.")),
              QLatin1String("I am putting a 50% tariff on all steel from Brazil."));
    // Every word here is in the source and in the same order, but "a 50% TARIFF on" is left out in
    // the middle. An extract must be one unbroken run, or it could change what was said.
    EXPECT_TRUE(ShipWatch::faithfulExtractPure(source, QStringLiteral("I am putting all steel from Brazil")).isEmpty());
    EXPECT_TRUE(ShipWatch::faithfulExtractPure(source, QStringLiteral("Tariff.")).isEmpty()) << "seven characters or fewer";

    // The moves are one sequence through one memory. 1.9 adds too little to the 1.6 just spoken,
    // while 2.1 is a step further. -1.8 speaks although it is smaller in size, because the
    // direction has turned. The last 1.6 is news again, since the move has been down and back in
    // the meantime.
    const std::pair<double, const char*> moves[] = {{1.2, ""}, {1.6, "the S and P up 1.6 percent on the day."}, {1.9, ""},
                                                    {2.1, "the S and P up 2.1 percent on the day."},
                                                    {-1.8, "the S and P down 1.8 percent on the day."}, {1.2, ""},
                                                    {1.6, "the S and P up 1.6 percent on the day."}};
    ShipWatch m;
    for (const auto& [pct, line] : moves)
        EXPECT_EQ(m.feedMovePure(QStringLiteral("es"), QStringLiteral("the S and P"), pct), QLatin1String(line)) << pct;
    EXPECT_TRUE(m.feedMovePure(QStringLiteral("ES"), QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

// The night's Asia session runs from the 18:00 reopen to London's 03:00 across midnight: a print
// in London's session takes out the Asia high only above the whole night's high, the Tokyo open's
// hour before midnight included.
TEST(ShipWatchStructure, TheAsiaRangeIsTheWholeNightAcrossMidnight) {
    ShipWatch w;
    qint64 now = 0;
    // Both clocks read the same variable, so wall time and elapsed time move together when the
    // loop sets it. The lambdas hold a reference to it, so it has to outlive their use by the
    // watch.
    w.setClockForTest([&now] { return now; });
    w.setSteadyClockForTest([&now] { return now; });
    w.setFocusSymbol(QStringLiteral("ES"));
    const auto at = [](int day, int hour, int minute) {
        return QDateTime(QDate(2027, 1, day), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
    };
    // Times are UTC, five hours ahead of New York in January. Monday evening sets the range at
    // 5000 to 5010. Were it restarted at New York's midnight, Tuesday's 5002 and 5004 would be the
    // whole range and the print at 5006 would wrongly take out its high.
    const struct {
        qint64 at;
        double price;
        const char* said; // the take-out line, or none
    } prints[] = {
        {at(5, 1, 0), 5010, nullptr}, // Monday 20:00 New York
        {at(5, 1, 1), 5000, nullptr},
        {at(5, 6, 0), 5002, nullptr}, // Tuesday 01:00
        {at(5, 6, 1), 5004, nullptr},
        {at(5, 9, 0), 5006, nullptr}, // Tuesday 04:00, London: under the night's 5010
        {at(5, 9, 1), 5011, "Took out the Asia high."},
        {at(5, 10, 30), 4999, "Took out the Asia low."}, // past the class gap of the line before
    };
    for (const auto& p : prints) {
        // The clock must be set before the trade goes in, because the watch reads it while
        // handling the trade.
        now = p.at;
        const int before = int(w.pendingTextsForTest().size());
        // The trade's own time is passed in microseconds, hence the factor of 1000.
        w.onTradeEx(QStringLiteral("ES"), p.price, 1, true, p.at * 1000);
        QStringList said = w.pendingTextsForTest().mid(before);
        // Other detectors may queue lines for the same trade. They are dropped here, so the case
        // does not depend on them.
        said.removeIf([](const QString& t) { return !t.startsWith(QLatin1String("Took out")); });
        EXPECT_EQ(said, p.said ? QStringList{QLatin1String(p.said)} : QStringList{}) << p.price;
    }
}

// The flow's turn is said only for a side seen holding on the tape. Worked by hand: five minutes
// of 1-lot sells a second make sellers the regime (silently, the first); two minutes of 1-lot buys
// a second follow, whose net flow passes +0.15 of the total after 97 s (the side waits to be
// confirmed from there) and stops 23 s later, short of the minute's hold. Then the tape is quiet
// for the gap, and buying goes on at a lot a second: the turn is said when the buyers have held
// for a minute of prints, after the flow's two minutes when the gap outlasted them.
TEST(ShipWatchStructure, FlowConfirmsOnlyASideSeenHoldingAcrossAQuietTape) {
    struct Case {
        const char* gap;
        qint64 gapMs;
        int saidAfterS; // seconds of buying after the gap before "Buyers are taking over."
    };
    // Counted in seconds from T, the buyers' side waits from 397 and the buying stops at 420.
    // After 30 s it resumes at 450, and the minute is full at 457, so k is 7. A gap of 61 s ends
    // the hold, which starts again with the first print: 60. After the long gaps the flow itself
    // starts anew, and its 120 s come before the 60 s of hold: 180.
    const Case cases[] = {
        {"30 s, inside the hold", 30000, 7},
        {"61 s, longer than the hold", 61000, 60},
        {"the Globex pause", 3600000, 180},
        {"a weekend", 48 * 3600000LL, 180},
    };
    const QString es = QStringLiteral("ES");
    const qint64 T = 1790000000000LL;
    for (const Case& c : cases) {
        ShipWatch w;
        QStringList said;
        // Each call's result is collected, empty or not; the empty ones are removed before the
        // check, so what remains is what was really said.
        for (int s = 1; s <= 300; ++s)
            said << w.feedFlowRegimePure(es, 1, false, T + s * 1000LL);
        for (int s = 301; s <= 420; ++s)
            said << w.feedFlowRegimePure(es, 1, true, T + s * 1000LL);
        said.removeAll(QString());
        EXPECT_TRUE(said.isEmpty()) << c.gap << ": " << said.join(" | ").toStdString();
        const qint64 resumed = T + 420000 + c.gapMs;
        int at = -1;
        // The loop ends with the first line spoken. If none comes within 400 s, at stays -1 and
        // the comparison below fails.
        for (int k = 0; k < 400 && at < 0; ++k) {
            const QString line = w.feedFlowRegimePure(es, 1, true, resumed + k * 1000LL);
            if (!line.isEmpty()) {
                EXPECT_EQ(line, QLatin1String("Buyers are taking over.")) << c.gap;
                at = k;
            }
        }
        EXPECT_EQ(at, c.saidAfterS) << c.gap;
    }
}

TEST(ShipWatchStructure, ExtremesFlowSessionsAbsorption) {
    ShipWatch w;
    const QString es = QStringLiteral("ES");
    EXPECT_TRUE(w.feedExtremesPure(es, 5000, 1000, 20260902).isEmpty()) << "16:40 belongs to no session";
    w.feedExtremesPure(es, 5000, 100, 20260902); // Asia range 4990..5000
    w.feedExtremesPure(es, 4990, 101, 20260902);
    EXPECT_EQ(w.feedExtremesPure(es, 4995, 300, 20260902), QString()); // inside the Asia range
    // Minutes count from New York's midnight, so 301 is 05:01, in London's session. 5005 passes
    // the Asia high of 5000.
    EXPECT_EQ(w.feedExtremesPure(es, 5005, 301, 20260902), QLatin1String("Took out the Asia high."));
    EXPECT_EQ(w.feedExtremesPure(es, 5006, 303, 20260902), QString()) << "said once per date";
    // 600 is 10:00, the New York session. London's range reached 5006, so 5010 takes out its high.
    // The Asia high is passed as well, but has been said for this date.
    EXPECT_EQ(w.feedExtremesPure(es, 5010, 600, 20260902), QLatin1String("Took out the London high."));
    EXPECT_EQ(w.feedExtremesPure(es, 5011, 601, 20260902), QLatin1String("New session high."));
    EXPECT_EQ(w.feedExtremesPure(es, 5012, 602, 20260902), QString());
    // On the new date no Asia or London print has come yet, so 5010 has no range to take out.
    EXPECT_EQ(w.feedExtremesPure(es, 5010, 600, 20260903), QString()) << "a new date starts its own ranges";

    ShipWatch f;
    EXPECT_TRUE(f.feedFlowRegimePure(es, 10, true, 0).isEmpty());
    EXPECT_TRUE(f.feedFlowRegimePure(es, 0, true, T).isEmpty());

    ShipWatch s;
    // Rows give the minute of New York's day, the weekday with Sunday as 0, the date and the
    // holiday flag. One watch sees them all, so a line said for a date is not repeated. At 18:01
    // Globex opens on Sunday but not on Friday. On the early close, 15:01 and 15:56, where an
    // ordinary day has these lines, stay silent.
    const std::tuple<int, int, int, bool, const char*> sessions[] = {
        {570, 6, 20260905, false, ""},
        {572, 1, 20260907, false, "The cash session is open."},
        {573, 1, 20260907, false, ""},
        {1021, 5, 20260904, false, "Globex is closed for the weekend. Back Sunday at six."},
        {1021, 4, 20260903, false, "Globex pauses for the hour. Back at six."},
        {1081, 0, 20260906, false, "Globex is open. The overnight session has started."},
        {545, 1, 20260907, true, "It is a holiday session. Volume is going to be thin today."},
        {555, 1, 20260907, true, ""},
        {572, 1, 20260907, true, ""},
        {1081, 1, 20260907, true, "Globex is open. The overnight session has started."},
        // The day after Thanksgiving closes at 13:00: its last hour and last five minutes.
        {721, 5, 20261127, false, "Last hour."},
        {776, 5, 20261127, false, "The cash session closes in five minutes."},
        {901, 5, 20261127, false, ""},
        {956, 5, 20261127, false, ""},
        {1081, 5, 20260904, false, ""},
    };
    for (const auto& [minute, day, date, holiday, line] : sessions)
        EXPECT_EQ(s.feedSessionPure(minute, day, date, holiday), QLatin1String(line)) << minute << " " << day;

    // The foreign opens are said when those markets open, on their own clocks: Tokyo and Hong
    // Kong an hour earlier on New York's clock all winter, Europe an hour later in the weeks the
    // two sides of the Atlantic change their clocks apart; and only on their trading days.
    const std::tuple<int, int, int, const char*> opens[] = {
        {1141, 0, 20270103, "Tokyo is open."},
        {1201, 0, 20270103, ""},
        {1231, 0, 20270103, "Hong Kong is open."},
        {1291, 0, 20270103, ""},
        {1201, 0, 20270613, "Tokyo is open."},
        {1291, 0, 20270613, "Hong Kong is open."},
        {181, 2, 20270316, ""},
        {241, 2, 20270316, "Europe is open. London and Frankfurt are trading."},
        {242, 2, 20270316, "US pre-market is open."},
        {181, 2, 20271102, ""},
        {241, 2, 20271102, "Europe is open. London and Frankfurt are trading."},
        {181, 2, 20270330, "Europe is open. London and Frankfurt are trading."},
        {181, 2, 20270105, "Europe is open. London and Frankfurt are trading."},
        // Not on those markets' own holidays: Christmas Day, Good Friday and Easter Monday in
        // London and Frankfurt, New Year's Day in Tokyo, Christmas Day in Hong Kong.
        {181, 5, 20261225, ""},
        {241, 5, 20270326, "US pre-market is open."}, // the holiday flag is the US one, passed false here
        {181, 1, 20270329, ""},
        {1141, 4, 20261231, ""},
        {1231, 4, 20261224, ""},
        {1231, 1, 20261228, "Hong Kong is open."},
    };
    // The date is New York's, while a holiday is checked on the foreign market's own date: the
    // evening of 31 December is already New Year's Day in Tokyo, and that of 24 December is
    // Christmas Day in Hong Kong.
    for (const auto& [minute, day, date, line] : opens) {
        ShipWatch o;
        // On that date two lines fall due at 04:00, and a call returns one. The call at 241 takes
        // the Europe line, so that the pre-market line comes out a minute later.
        if (minute == 242)
            o.feedSessionPure(241, day, date, false);
        EXPECT_EQ(o.feedSessionPure(minute, day, date, false), QLatin1String(line)) << minute << " on " << date;
    }

    ShipWatch a;
    a.setTrackedLevels(es, {TrackedLevel{5000, QStringLiteral("the call wall")}, TrackedLevel{-1, QStringLiteral("bad")}});
    const char* const want[] = {"", "Second", "Third", "Fourth", "Fifth", "Sixth", "Another", "Another"};
    // One pass is one push: the price enters the zone at 4999 and leaves it on the same side at
    // 4996. The first push is counted silently, the second to sixth have their ordinals, and from
    // the seventh on it is "Another".
    for (const char* nth : want) {
        EXPECT_TRUE(a.feedAbsorptionPure(es, 4999, 0).isEmpty());
        const QString line = a.feedAbsorptionPure(es, 4996, 0);
        if (!*nth)
            EXPECT_TRUE(line.isEmpty());
        else
            EXPECT_EQ(line, QStringLiteral("%1 push into the call wall and it has not gone through.").arg(QLatin1String(nth)));
    }
    // Leaving the zone on the far side after the level cross saw the near side is a break, not a push.
    ShipWatch b;
    b.setTrackedLevels(es, {TrackedLevel{5000, QStringLiteral("the call wall")}});
    // The level cross detector stores that price was below 5000, and the absorption detector
    // relies on that side. Without this call it could not tell that 5004 is the far side.
    b.feedLevelCrossPure(es, 4990, T);
    b.feedAbsorptionPure(es, 4999, 0);
    EXPECT_TRUE(b.feedAbsorptionPure(es, 5004, 0).isEmpty());
    b.feedAbsorptionPure(es, 4999, 0);
    // The break at 5004 added nothing to the count. This is therefore push number one, and would
    // say "Second" if the break had been counted.
    EXPECT_TRUE(b.feedAbsorptionPure(es, 4996, 0).isEmpty()) << "the first push is silent";
}

TEST(ShipWatchCross, DivergenceLeadershipDragCross) {
    auto moves = [](std::initializer_list<std::pair<const char*, double>> l) {
        NamedMoves m;
        for (const auto& [n, v] : l)
            m.append({QLatin1String(n), v});
        return m;
    };
    ShipWatch d;
    const NamedMoves group = moves({{"AAPL", 1.5}, {"MSFT", 1.0}, {"NVDA", 0.5}, {"META", -0.5}});
    EXPECT_EQ(d.feedDivergencePure(QStringLiteral("ES"), QStringLiteral("the S and P"), -0.3, group),
              QLatin1String("AAPL is up 1.5 percent and the S and P is down 0.3. They are pulling apart. A turn could be setting up."));
    // An unchanged picture is not repeated, and neither is one at -0.35. At -0.4 the gap has
    // widened enough to speak again.
    EXPECT_TRUE(d.feedDivergencePure(QStringLiteral("ES"), QStringLiteral("the S and P"), -0.3, group).isEmpty());
    EXPECT_TRUE(d.feedDivergencePure(QStringLiteral("ES"), QStringLiteral("the S and P"), -0.35, group).isEmpty());
    EXPECT_FALSE(d.feedDivergencePure(QStringLiteral("ES"), QStringLiteral("the S and P"), -0.4, group).isEmpty());
    // An index at exactly 0 has no direction, so nothing can be pulling away from it.
    EXPECT_TRUE(d.feedDivergencePure(QStringLiteral("NQ"), QStringLiteral("x"), 0, group).isEmpty());
    EXPECT_TRUE(d.feedDivergencePure(QStringLiteral("NQ"), QStringLiteral("x"), -1, moves({{"A", 2}, {"B", 2}})).isEmpty());

    ShipWatch l;
    // Moves are grouped into bands 0.2 wide. 1.3 and 1.35 both fall in band 6, so the second is
    // silent; 1.5 is in band 7 and speaks.
    EXPECT_EQ(l.feedLeadershipPure(moves({{"Nvidia", 1.3}, {"Apple", 0.9}, {"Tesla", -0.3}})),
              QLatin1String("Nvidia is leading the megacaps, buyers lifting the offer."));
    EXPECT_TRUE(l.feedLeadershipPure(moves({{"Nvidia", 1.35}, {"Apple", 0.9}})).isEmpty());
    EXPECT_FALSE(l.feedLeadershipPure(moves({{"Nvidia", 1.5}, {"Apple", 0.9}})).isEmpty());
    EXPECT_TRUE(l.feedLeadershipPure(moves({{"Apple", 0.5}, {"Nvidia", 0.45}})).isEmpty());
    ShipWatch band;
    EXPECT_FALSE(band.feedLeadershipPure(moves({{"Nvidia", 1.2}, {"Apple", 0.1}})).isEmpty());
    EXPECT_FALSE(band.feedLeadershipPure(moves({{"Nvidia", 1.21}, {"Apple", 0.1}})).isEmpty())
        << "1.2 falls in band 5 by floating-point division, 1.21 in band 6";

    ShipWatch g;
    EXPECT_EQ(g.feedDragPure(QStringLiteral("ES"), QStringLiteral("the S and P"), -0.8, moves({{"Apple", -2.1}, {"MSFT", -0.5}, {"NVDA", 0.3}})),
              QLatin1String("the S and P down 0.8 percent. Apple is the drag, off 2.1."));
    EXPECT_TRUE(g.feedDragPure(QStringLiteral("ES"), QStringLiteral("the S and P"), -0.9, moves({{"Apple", -2.1}})).isEmpty());
    // Index and share both rise, but 0.3 is too small a move to speak. The call still stores its
    // band, which the next one is compared with.
    EXPECT_TRUE(g.feedDragPure(QStringLiteral("YM"), QStringLiteral("the Dow"), 0.3, moves({{"Apple", 2.1}})).isEmpty());
    EXPECT_FALSE(g.feedDragPure(QStringLiteral("YM"), QStringLiteral("the Dow"), 0.6, moves({{"Apple", 2.1}})).isEmpty())
        << "the band stored at 0.3 was 0, so 0.6 (band 1) speaks";

    ShipWatch c;
    xmarket::CrossRead read;
    read.kind = 1;
    read.partner = QStringLiteral("ES");
    read.partnerMovePct = -12.4;
    // The spoken figure is held at 9.9, although the partner moved 12.4.
    EXPECT_EQ(c.feedCrossPure(QStringLiteral("NQ"), read, T),
              QLatin1String("the S and P is leading, off 9.9 percent in the last half hour. the Nasdaq is following it."));
    EXPECT_TRUE(c.feedCrossPure(QStringLiteral("NQ"), read, T + 19 * 60000).isEmpty());
    // The gap between cross lines is 20 minutes, and exactly 20 is enough.
    EXPECT_FALSE(c.feedCrossPure(QStringLiteral("NQ"), read, T + 20 * 60000).isEmpty());
    read.partner = QStringLiteral("MNQ");
    // Both contracts are spoken as "the Nasdaq", so the line would have it follow itself. The last
    // line was 30 minutes ago, so the gap is not what keeps this quiet.
    EXPECT_TRUE(c.feedCrossPure(QStringLiteral("NQ"), read, T + 50 * 60000).isEmpty()) << "a partner with the focus's own name";
}

// Crude's book rests below zero: a wall there is named like one above it, in crude's own words
// for the price. A share's book has no levels there, so a figure below zero in one says nothing.
TEST(ShipWatchBook, AWallBelowZeroIsNamedForCrudeAndNeverForAShare) {
    // Built once and fed to both symbols, so that the symbol alone makes the difference. The one
    // large bid, 400 among sizes of 8, is two steps below -12.50, at -12.52.
    const auto book = [] {
        DepthBook b;
        b.tick = 0.01;
        for (int i = 0; i < 8; ++i) {
            b.bids.append({-12.50 - 0.01 * i, i == 2 ? 400u : 8u});
            b.asks.append({-12.49 + 0.01 * i, 8u});
        }
        return b;
    }();
    ShipWatch crude;
    const QString line = crude.feedDepthBookPure(QStringLiteral("CLM6"), book, 0);
    // The expected words come from the engine's own price reading, so the case checks which price
    // is named and does not fix how it is read aloud.
    EXPECT_TRUE(line.contains(QLatin1String("large bid resting at ") + SquawkEngine::spokenPrice(-12.52, 0.01)))
        << line.toStdString();
    ShipWatch share;
    EXPECT_TRUE(share.feedDepthBookPure(QStringLiteral("AAPL"), book, 0).isEmpty());
}

TEST(ShipWatchBook, WallsAndImbalance) {
    ShipWatch w;
    const QString es = QStringLiteral("ES");
    DepthBook book = narrationcheck::fixtureBook(8, 8, false);
    book.bids[2].second = 50; // median 8: threshold 50, and a size equal to it is large
    // The text is not checked here, just that a line comes: 50 must count as large when the
    // threshold is 50.
    EXPECT_FALSE(w.feedDepthBookPure(es, book, 0).isEmpty());
    EXPECT_TRUE(w.feedDepthBookPure(es, book, 0).isEmpty());
    EXPECT_TRUE(w.feedDepthBookPure(es, book, 0).isEmpty()) << "named on its first book only";
    DepthBook twenty = narrationcheck::fixtureBook(20, 20, false);
    // One below the threshold of 100, so the bid is not a wall and cannot be named in place of the
    // offers.
    twenty.bids[1].second = 99;
    twenty.asks[1].second = 100;
    twenty.asks[4].second = 100;
    ShipWatch x;
    EXPECT_EQ(x.feedDepthBookPure(es, twenty, 0).contains(QLatin1String("offer resting")), true)
        << "median 20: threshold 100; two offers of equal size, the first met is named";
    DepthBook five;
    five.tick = 0.25;
    for (int i = 0; i < 5; ++i)
        five.bids.append({5000 - 0.25 * i, i == 0 ? 900u : 5u});
    ShipWatch y;
    // Five bid levels and no offers are too little of a book to judge by: even 900 beside sizes of
    // 5 gives no line.
    EXPECT_TRUE(y.feedDepthBookPure(es, five, 0).isEmpty());

    ShipWatch im;
    auto sums = [](uint32_t bidEach, uint32_t askEach) { return narrationcheck::fixtureBook(bidEach, askEach, false); };
    // Eight levels each; only the first six count: 20 x 6 = 120 bids against 40 offers.
    DepthBook b1 = sums(20, 0);
    for (int i = 0; i < 8; ++i)
        b1.asks[i].second = i < 6 ? (i == 0 ? 10 : 6) : 500;
    // The offers are 10 + 5 x 6 = 40. The two sizes of 500 lie in the seventh and eighth levels;
    // if they counted, the offers would outweigh the bids.
    EXPECT_EQ(im.feedImbalancePure(es, b1, 0), QLatin1String("the S and P, bids outweigh offers, three to one."));
    DepthBook b2 = b1;
    b2.bids[0].second = 50; // 150 against 40
    // 150 / 40 is 3.75, which is cut to three and not rounded to four. That ratio was just said,
    // so there is no line. 170 / 40 is 4.25 and gives four.
    EXPECT_TRUE(im.feedImbalancePure(es, b2, 0).isEmpty());
    b2.bids[0].second = 70; // 170 against 40
    EXPECT_EQ(im.feedImbalancePure(es, b2, 0), QLatin1String("the S and P, bids outweigh offers, four to one."));
    b2.bids[0].second = 360; // 460 against 40
    // 460 / 40 is 11.5. Above ten the number is no longer spoken.
    EXPECT_EQ(im.feedImbalancePure(es, b2, 0), QLatin1String("the S and P, bids outweigh offers, more than ten to one."));
    DepthBook crossed = b2;
    crossed.crossed = true;
    // The sizes are the same as in the book just spoken, with the crossed flag set. Such a book
    // gives no line.
    EXPECT_TRUE(im.feedImbalancePure(es, crossed, 0).isEmpty());
    b2.bids[0].second = 20; // back to three to one, then the side flips at the same ratio
    EXPECT_FALSE(im.feedImbalancePure(es, b2, 0).isEmpty());
    DepthBook flipped = b2;
    std::swap(flipped.bids, flipped.asks);
    // The same 120 against 40 with the sides exchanged is again three to one. A change of side
    // alone does not speak.
    EXPECT_TRUE(im.feedImbalancePure(es, flipped, 0).isEmpty());
}

TEST(ShipWatchTapeSettings, ThresholdsPerRoot) {
    QSettings s;
    // The thresholds are read from the application's stored settings. Left-over values would hide
    // the built-in ones that the first checks expect.
    s.remove(QStringLiteral("squawk/tape"));
    bool ok = false;
    EXPECT_EQ(ShipWatch::tapeThresholdsFor(QStringLiteral("NQZ6"), &ok).blockMin, 40);
    EXPECT_TRUE(ok);
    // CL has no built-in thresholds, so ok turns false until a block size is stored for it below.
    ShipWatch::tapeThresholdsFor(QStringLiteral("CL"), &ok);
    EXPECT_FALSE(ok);
    s.setValue(QStringLiteral("squawk/tape/CL/block_min"), 20);
    s.setValue(QStringLiteral("squawk/tape/NQ/sweep_min_prices"), 12.9);
    s.setValue(QStringLiteral("squawk/tape/ES/enabled"), false);
    s.setValue(QStringLiteral("squawk/tape/YM/block_min"), QStringLiteral("lots"));
    // The contract code is reduced to its root, so CLX6 finds what was stored under CL.
    const tape::Thresholds cl = ShipWatch::tapeThresholdsFor(QStringLiteral("CLX6"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cl.blockMin, 20);
    EXPECT_NEAR(cl.tick, 0.01, 1e-12);
    // The stored 12.9 is cut to 12, not rounded. The ok pointer may be null when the caller does
    // not need it.
    EXPECT_EQ(ShipWatch::tapeThresholdsFor(QStringLiteral("NQ"), nullptr).sweepMinPrices, 12);
    ShipWatch::tapeThresholdsFor(QStringLiteral("ES"), &ok);
    // ES is switched off by its stored flag, and ok reports that the same way as a root without
    // thresholds.
    EXPECT_FALSE(ok);
    EXPECT_EQ(ShipWatch::tapeThresholdsFor(QStringLiteral("YM"), &ok).blockMin, 0) << "a stored value that is not a number";
    EXPECT_FALSE(ok);
    // Clears the store for whatever runs next. The checks above use EXPECT, which carries on after
    // a failure; an ASSERT would return early and leave these values behind.
    s.remove(QStringLiteral("squawk/tape"));
}
