// The spoken start-up greeting on the exchange clock, the briefing's bands and volatility words,
// and the desk's spoken names of a few tickers.
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

#include "voice/BootVoice.h"

using namespace quorvane;

namespace {

// The time is given on the New York wall clock, and Qt applies summer or winter time for that day,
// so the rows need no offset.
qint64 nySec(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("America/New_York")).toSecsSinceEpoch();
}

} // namespace

TEST(VoiceGreeting, SessionSentenceOnTheNewYorkClock) {
    // Minutes are cut, not rounded: at 8:00:01 there are 89 minutes and 59 seconds left and 89 is
    // said; at 9:28:30 the 90 seconds left give one minute. The countdown to the close runs at
    // 15:31 with 29 minutes left, but not yet at 15:29 with 31. Christmas Day reads as closed even
    // at 8:30, when a trading day would count down.
    const struct {
        qint64 at;
        const char* sentence;
    } rows[] = {
        {nySec(2026, 8, 5, 8, 5), "The cash session opens in 85 minutes."},
        {nySec(2026, 8, 5, 7, 59), "The cash session is not open yet."},
        {nySec(2026, 8, 5, 8, 0, 1), "The cash session opens in 89 minutes."},
        {nySec(2026, 8, 5, 9, 29, 59), "The cash session opens in 0 minutes."},
        // A single minute is said in the singular.
        {nySec(2026, 8, 5, 9, 28, 30), "The cash session opens in one minute."},
        {nySec(2026, 8, 5, 15, 58, 30), "The cash session closes in one minute."},
        {nySec(2026, 8, 5, 9, 30), "The cash session is open."},
        {nySec(2026, 8, 5, 15, 31), "The cash session closes in 29 minutes."},
        {nySec(2026, 8, 5, 15, 29), "The cash session is open."},
        {nySec(2026, 8, 5, 16, 0), "The cash session is closed."},
        {nySec(2026, 8, 5, 23, 0), "The cash session is closed."},
        {nySec(2026, 8, 8, 10, 0), "The market is closed for the weekend."},
        {nySec(2026, 8, 9, 20, 0), "The market is closed for the weekend."},
        {nySec(2026, 12, 25, 10, 0), "The cash session is closed."},
        {nySec(2026, 12, 25, 8, 30), "The cash session is closed."},
        // Winter time: the same wall clock, five hours from UTC.
        {nySec(2026, 1, 6, 8, 5), "The cash session opens in 85 minutes."},
    };
    for (const auto& r : rows)
        EXPECT_EQ(bootvoice::cashSessionSentence(r.at).toStdString(), r.sentence)
            << QDateTime::fromSecsSinceEpoch(r.at).toString().toStdString();
    // The hour alone picks the word: 12 starts the afternoon and 17 the evening.
    EXPECT_EQ(bootvoice::greetingWord(0), "Good morning.");
    EXPECT_EQ(bootvoice::greetingWord(11), "Good morning.");
    EXPECT_EQ(bootvoice::greetingWord(12), "Good afternoon.");
    EXPECT_EQ(bootvoice::greetingWord(16), "Good afternoon.");
    EXPECT_EQ(bootvoice::greetingWord(17), "Good evening.");
    EXPECT_EQ(bootvoice::greetingWord(23), "Good evening.");
    // The hour for the greeting is passed apart from the instant for the session, so the two may
    // come from different clocks.
    EXPECT_EQ(bootvoice::startupGreeting(9, nySec(2026, 8, 5, 9, 30)), "Good morning. The cash session is open.");
}

TEST(VoiceGreeting, BriefingBandsAndVolatility) {
    // The size of the move picks the band and the sign picks up or down. A limit belongs to the
    // band above it: 0.1 is no longer flat, 0.75 is already about one percent and 2.5 is sharp.
    // The volatility limits 15, 20 and 30 work the same way.
    const struct {
        double pct;
        const char* phrase;
    } bands[] = {{0.0, "is flat on the day."},
                 {0.099, "is flat on the day."},
                 {-0.0999, "is flat on the day."},
                 {-0.1, "is down slightly."},
                 {0.1, "is up slightly."},
                 {0.35, "is up about half a percent."},
                 {-0.74, "is down about half a percent."},
                 {0.75, "is up about one percent."},
                 {1.49, "is up about one percent."},
                 {-1.5, "is down about two percent."},
                 {2.49, "is up about two percent."},
                 {2.5, "is up sharply."},
                 {-7, "is down sharply."}};
    for (const auto& b : bands)
        EXPECT_EQ(bootvoice::movePhrase(b.pct).toStdString(), b.phrase) << b.pct;
    const struct {
        double vix;
        const char* line;
    } vols[] = {{14.99, "Volatility is calm."},  {15, "Volatility is steady."},     {19.99, "Volatility is steady."},
                {20, "Volatility is elevated."}, {29.9, "Volatility is elevated."}, {30, "Volatility is stressed."}};
    for (const auto& v : vols)
        EXPECT_EQ(bootvoice::volatilityLine(v.vix).toStdString(), v.line) << v.vix;

    const double none = std::nan("");
    // The moves are given by position. NaN marks a missing one, which is skipped without shifting
    // the rest: -2.6 still belongs to the Russell. A move of 0.0 is a real value and is said as
    // flat.
    EXPECT_EQ(bootvoice::startupBriefing("Good morning.", {0.5, none, -2.6, 0.0}, 20),
              "Good morning. The S and P is up about half a percent. the Russell is down sharply. the Dow is flat on "
              "the day. Volatility is elevated.");
    // A VIX of 0 counts as no reading; taken as a value it would be below 15 and be announced as
    // calm.
    EXPECT_EQ(bootvoice::startupBriefing("Good evening.", {}, 0), "Good evening.") << "no bars, a VIX of 0";
    EXPECT_EQ(bootvoice::startupBriefing("Hi.", {none, none, none, none}, none), "Hi.");
}

TEST(VoiceGreeting, SpokenNames) {
    EXPECT_EQ(spokenNameForSymbol("nq"), "the Nasdaq");
    EXPECT_EQ(spokenNameForSymbol("ES"), "the S and P");
    EXPECT_EQ(spokenNameForSymbol("nvda"), "Nvidia");
    EXPECT_EQ(spokenNameForSymbol("GOOGL"), "Alphabet");
    // A ticker without a spoken name of its own comes back in capitals.
    EXPECT_EQ(spokenNameForSymbol("spy"), "SPY");
    EXPECT_EQ(spokenNameForSymbol(""), "");
}
