// Numbers, prices, tick results and symbols in desk words, and the price handle that lets a
// price be shortened to its last two digits only after the handle was actually spoken.
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SquawkKit.h"
#include "core/Translation.h"

using namespace quorvane;
using namespace quorvane::squawktest;

// Checks the engine's wording functions against tables of expected words, then the price
// shortening that depends on what a voice has really said. The wording functions are static and
// need no engine, but they follow the current locale, so one test switches to German and back. The
// shortening test needs a SquawkRig: the handle, the price without its last two digits (72 for
// 7250), is remembered per symbol once the voice has taken a line, and the rig's clock decides how
// long it may stand in for the full price.
TEST(SpokenWords, Numbers) {
    // A three-digit number is said as its hundreds digit and then the last two digits as a pair:
    // 342 gives 3 and 42, while 105 gives 1 and 05, where the "oh" keeps the zero audible. 1500
    // comes back as digits.
    const std::pair<int, const char*> rows[] = {{0, "zero"},          {20, "twenty"},         {42, "forty-two"},
                                                {99, "ninety-nine"},  {342, "three forty-two"}, {105, "one oh-five"},
                                                {300, "three hundred"}, {1500, "1500"},      {-3, "minus three"}};
    for (const auto& [n, words] : rows)
        EXPECT_EQ(SquawkEngine::spokenNumber(n), QString::fromUtf8(words)) << n;
}

TEST(SpokenWords, Prices) {
    struct Row {
        double price, tick;
        const char* words;
    };
    // Whole prices split into handle and last two digits, so 21480 is 214 and 80. The number of
    // decimals comes from the price as well as the tick: 112.515625 keeps all six even at a tick
    // of 0.01. Trailing zeros are trimmed, but not below two decimals, so 2.300 ends in "three
    // zero", and a whole price gets no decimals at all. A tick of 0 still yields words.
    const Row rows[] = {
        {7248, 0.25, "seventy-two forty-eight"},
        {7250, 0.25, "seventy-two fifty"},
        {7203, 0.25, "seventy-two oh-three"},
        {7200, 0.25, "seventy-two hundred"},
        {7248.25, 0.25, "seventy-two forty-eight point two five"},
        {21480, 0.25, "two fourteen eighty"},
        {2.345, 0.001, "two point three four five"},
        {30.005, 0.005, "thirty point zero zero five"},
        {1.0834, 0.0001, "one point zero eight three four"},
        {112.515625, 1.0 / 64, "one twelve point five one five six two five"},
        {112.515625, 0.01, "one twelve point five one five six two five"},
        {75.50, 0.01, "seventy-five point five zero"},
        {-0.25, 0.25, "minus zero point two five"},
        {10005, 1, "one oh-zero oh-five"},
        {100, 1, "one hundred"},
        {0, 0.25, "zero"},
        {4250.50, 0.25, "forty-two fifty point five zero"},
        {2.300, 0.001, "two point three zero"},
        {21000, 1, "twenty-one thousand"},
        {41000, 0.25, "forty-one thousand"},
        // Bitcoin past a hundred thousand: the count of thousands keeps its "oh", or 105000 would
        // sound like fifteen thousand.
        {105000, 0.01, "one oh-five thousand"},
        {101000, 0.5, "one oh-one thousand"},
        {110000, 0.01, "one ten thousand"},
        {100000, 0.01, "one hundred thousand"},
        {701000, 1, "seven oh-one thousand"},
        {-105000, 0.01, "minus one oh-five thousand"},
        // Crude below zero (April 2020) and a coin priced in hundred-millionths.
        {-37.63, 0.01, "minus thirty-seven point six three"},
        {0.00001234, 0.00000001, "zero point zero zero zero zero one two three four"},
        {6507, 0.25, "sixty-five oh-seven"},
        {12.34, 0, "twelve point three four"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SquawkEngine::spokenPrice(r.price, r.tick), QString::fromUtf8(r.words)) << r.price << " @ " << r.tick;
    // A price or tick that is not finite gives an empty text, so there are no words to say for it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(SquawkEngine::spokenPrice(nan, 0.25).isEmpty());
    EXPECT_TRUE(SquawkEngine::spokenPrice(inf, 0.25).isEmpty());
    EXPECT_TRUE(SquawkEngine::spokenPrice(7200, nan).isEmpty());
    EXPECT_TRUE(SquawkEngine::spokenTickResult(nan).isEmpty());
}

TEST(SpokenWords, TickResultsSymbolsAndTicks) {
    // Results are rounded to whole ticks before wording: 0.4 becomes 0 and reads "even", 0.5
    // becomes 1. A count past 999 is held there, which is why 2500 reads as nine ninety-nine.
    const std::pair<double, const char*> ticks[] = {
        {0.4, "even"}, {0.5, "plus one tick"}, {-4, "minus four ticks"}, {2500, "plus nine ninety-nine ticks"},
        {-1, "minus one tick"}, {-105, "minus one oh-five ticks"}};
    for (const auto& [t, words] : ticks)
        EXPECT_EQ(SquawkEngine::spokenTickResult(t), QString::fromUtf8(words)) << t;

    // A contract is read as root, month letter and year digits, after trimming and ignoring case.
    // One, two and four year digits are recognised, five are not, so CLQ20255 comes back as
    // written. Z5 has a month and a year but no root before them.
    const std::pair<const char*, const char*> symbols[] = {
        {"esz5", "the S and P"}, {"CLQ2025", "crude"}, {"CLQ20255", "CLQ20255"}, {"XYZ", "XYZ"},
        {"Z5", "Z5"},            {"MNQH26", "the Micro Nasdaq"}, {" nq ", "the Nasdaq"}, {"6E", "the euro"},
        {"12345", "12345"}};
    for (const auto& [s, spoken] : symbols)
        EXPECT_EQ(SquawkEngine::spokenSymbol(QString::fromUtf8(s)), QString::fromUtf8(spoken)) << s;

    // The contract table's ticks: micros and grains, dated contracts of any year's length, and
    // shares whose ticker only begins like a root.
    const std::pair<const char*, double> tickRows[] = {{"NGN6", 0.001},   {"mes", 0.25}, {"MYM", 1},     {"SIL", 0.005},
                                                       {"ZN", 0.015625},  {"YM", 1},     {"AAPL", 0.01}, {"MGCZ6", 0.1},
                                                       {"ESZ2025", 0.25}, {"ZC", 0.25},  {"ESTC", 0.01}, {"SIRI", 0.01},
                                                       {"NGL", 0.01}};
    // NGL starts with NG and ESTC with ES, yet what follows is no month and year, so both get the
    // 0.01 tick of a share instead of the future's.
    for (const auto& [s, t] : tickRows)
        EXPECT_DOUBLE_EQ(SquawkEngine::tickFor(QString::fromUtf8(s)), t) << s;
}

TEST(SpokenWords, OtherDesksKeepDigits) {
    testkit::Sandbox sandbox;
    setCurrentLocale(QStringLiteral("de"));
    EXPECT_EQ(SquawkEngine::spokenNumber(42), "42");
    EXPECT_EQ(SquawkEngine::spokenPrice(7248.25, 0.25), "7248.25");
    EXPECT_EQ(SquawkEngine::spokenPrice(7248, 0.25), "7248.00");
    // A fine tick's trailing zeros past the cents are not read out, as on the English desk.
    EXPECT_EQ(SquawkEngine::spokenPrice(112.25, 0.015625), "112.25");
    EXPECT_EQ(SquawkEngine::spokenPrice(112.265625, 0.015625), "112.265625");
    EXPECT_EQ(SquawkEngine::spokenPrice(3.125, 0.0005), "3.125");
    EXPECT_EQ(SquawkEngine::spokenPrice(1.0834, 0.00005), "1.0834");
    // The other tests expect English words. A failed EXPECT does not leave the test, so this line
    // is still reached after a mismatch.
    setCurrentLocale(QStringLiteral("en"));
}

TEST(SpokenWords, HandleElisionNeedsASpokenHandleWithinTwoMinutes) {
    SquawkRig rig;
    // Announces one break, lets it be said and returns the text. The count can be read after the
    // announcement because that call just queues the line; the pump hands it to the voice.
    // finish() is needed each time, or the next break would wait behind a busy voice.
    auto breakLine = [&rig](double level) {
        rig.squawk->announceAlertBreak(QStringLiteral("ES"), level, 0.25);
        const size_t before = rig.voice->said.size();
        rig.pumpUntilSaid(before + 1);
        rig.voice->finish();
        rig.now += 3000; // past the rate cap and the break cool-down
        return rig.lastSaid();
    };
    EXPECT_EQ(breakLine(7250), "ES through seventy-two fifty.");
    EXPECT_EQ(breakLine(7255), "ES through the fifty-five.");
    EXPECT_EQ(breakLine(7200), "ES through seventy-two hundred.") << "a round figure is never shortened";
    EXPECT_EQ(breakLine(7203), "ES through the oh-three.");
    EXPECT_EQ(breakLine(7203.25), "ES through the oh-three point two five.");
    // The shortening window is 120000 ms from the last spoken handle, so this step alone is enough
    // to pass it.
    rig.now += 120001;
    EXPECT_EQ(breakLine(7204), "ES through seventy-two oh-four.") << "the handle is too old";

    // Full prices never shorten but still renew the handle.
    EXPECT_EQ(rig.squawk->priceWithElision(QStringLiteral("ES"), 7206, 0.25, true), "seventy-two oh-six");
    // A price below 100 is never shortened.
    EXPECT_EQ(rig.squawk->priceWithElision(QStringLiteral("CL"), 75.5, 0.01, false), "seventy-five point five zero");

    // A refused line leaves the stored handle as it was.
    SquawkRig refused;
    // The voice turns the line down and records nothing, so the pump result below is not checked.
    // The handle must not be stored when the line is merely composed.
    refused.voice->accept = false;
    refused.squawk->announceAlertBreak(QStringLiteral("NQ"), 21480, 0.25);
    refused.pumpUntilSaid(1);
    EXPECT_FALSE(refused.squawk->handleMemoForTest(QStringLiteral("NQ"), nullptr));
    refused.voice->accept = true;
    refused.now += 5000;
    // Had the refused 21480 stored handle 214, this would come out as "the eighty-five".
    refused.squawk->announceAlertBreak(QStringLiteral("NQ"), 21485, 0.25);
    ASSERT_TRUE(refused.pumpUntilSaid(1));
    EXPECT_EQ(refused.lastSaid(), "NQ through two fourteen eighty-five.") << "the refused line spoke no handle";
    SquawkEngine::HandleMemo memo;
    // The lower-case symbol finds the memo stored under NQ, and 21485 without its last two digits
    // is 214.
    ASSERT_TRUE(refused.squawk->handleMemoForTest(QStringLiteral("nq"), &memo));
    EXPECT_EQ(memo.handle, 214);
}
