// The start-up lines: the welcome clips and their rotation by day phase, the clip paths of the
// desk language, and the greeting and overview sentences.
#include <QDateTime>
#include <QSettings>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "core/Translation.h"
#include "voice/BootVoice.h"
#include "voice/VoiceLines.h"

using namespace quorvane;
using namespace quorvane::bootvoice;

// The arguments are a pool, the index played last and a seed. The choice is the entry after the
// last one; the seed matters only when the last index is not in the pool.
TEST(BootVoice, RotationByPhase) {
    EXPECT_EQ(welcomeIndexAfterIn({}, 3, 7), 0);
    EXPECT_EQ(welcomeIndexAfterIn({5}, 3, 7), 5);
    const QList<int> pre = welcomePoolFor(PhasePreMarket);
    // The phase's own clips come first, then the shared 0 to 3. That order is also the playing
    // order, so reordering a pool changes the rotation checked below.
    EXPECT_EQ(pre, (QList<int>{6, 7, 8, 0, 1, 2, 3}));
    EXPECT_EQ(welcomeIndexAfterIn(pre, 8, 0), 0);
    // 3 is the pool's final entry, so the rotation wraps to its first, 6.
    EXPECT_EQ(welcomeIndexAfterIn(pre, 3, 0), 6);
    // 5 is not in the pool, so the seed picks: 10 mod 7 is 3, and entry 3 is 0.
    EXPECT_EQ(welcomeIndexAfterIn(pre, 5, 10), 0);
    // A negative seed has to wrap to a valid position: -1 becomes 6 in a pool of seven, and entry
    // 6 is 3.
    EXPECT_EQ(welcomeIndexAfterIn(pre, 5, -1), 3);
    EXPECT_EQ(welcomeIndexAfterIn({1, 2, 1, 3}, 1, 0), 2) << "continues after the first occurrence";
    EXPECT_EQ(welcomeIndexAfter(3, 4, 0), 0);
    // The plain form rotates over 0 to count - 1 with the same rules: -1 is no valid last index,
    // so the seed 9 mod 4 gives 1. A count of zero gives 0.
    EXPECT_EQ(welcomeIndexAfter(-1, 4, 9), 1);
    EXPECT_EQ(welcomeIndexAfter(2, 0, 9), 0);
    for (WelcomePhase p : {PhaseClosed, PhaseWeekend, PhaseHoliday})
        EXPECT_EQ(welcomePoolFor(p), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(welcomePoolFor(PhaseRegular), (QList<int>{9, 0, 1, 2, 3}));
    EXPECT_EQ(welcomePoolFor(PhaseAfterHours), (QList<int>{10, 0, 1, 2, 3}));
}

TEST(BootVoice, ClipsPathsAndSentences) {
    testkit::Sandbox sandbox;
    const QStringList ids = welcomeClipIds(), texts = welcomeVariants();
    // Ids and texts are parallel lists: one index names both a clip and its words. The sizes are
    // asserted because the fixed positions read below go up to 11.
    ASSERT_EQ(ids.size(), 12);
    ASSERT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.at(5), arcvoice::dayArcVariants("WEEKEND").at(0));
    EXPECT_EQ(texts.at(8), arcvoice::dayArcVariants("PRE").at(2));
    EXPECT_EQ(texts.at(9), arcvoice::dayArcVariants("RTH_AM").at(2));
    EXPECT_EQ(texts.at(11), arcvoice::dayArcVariants("HOLIDAY").at(0));
    // -1 and 12 lie just outside the twelve clips and give an empty path.
    EXPECT_TRUE(welcomeClipRelPath(-1).isEmpty());
    EXPECT_TRUE(welcomeClipRelPath(12).isEmpty());
    EXPECT_EQ(welcomeClipRelPath(4), "voice/frag/boot_first_run.mp3");
    // The locale outlives this block, so it is set back to English below. German puts "de_" before
    // the clip id; an empty id has no path in either language.
    setCurrentLocale(QStringLiteral("de"));
    EXPECT_EQ(localisedClipRelPath("boot_welcome_1"), "voice/frag/de_boot_welcome_1.mp3");
    EXPECT_TRUE(localisedClipRelPath(QString()).isEmpty());
    setCurrentLocale(QStringLiteral("en"));
    EXPECT_TRUE(localisedClipRelPath(QString()).isEmpty());

    // The lower bound belongs to the higher band: 14.99 is calm, 15 is steady, 30 is stressed. NaN
    // compares false with every number and is expected in the top band.
    const struct {
        double level;
        const char* line;
    } vols[] = {{14.99, "Volatility is calm."},
                {15, "Volatility is steady."},
                {29.99, "Volatility is elevated."},
                {30, "Volatility is stressed."},
                {std::nan(""), "Volatility is stressed."}};
    for (const auto& v : vols)
        EXPECT_EQ(volatilityLine(v.level), QLatin1String(v.line)) << v.level;
    EXPECT_EQ(movePhrase(0.1), "is up slightly.");
    EXPECT_EQ(movePhrase(-0.35), "is down about half a percent.");
    EXPECT_EQ(movePhrase(2.5), "is up sharply.");
    EXPECT_EQ(movePhrases().size(), 11);
    const QStringList overview = allOverviewSentences();
    EXPECT_EQ(overview.size(), 48);
    EXPECT_EQ(overview.front(), "The S and P is flat on the day.");
    const QStringList greetings = allGreetOfferVariants();
    EXPECT_EQ(greetings.size(), 54);
    EXPECT_EQ(greetings.at(0), QString::fromUtf8("Good morning. The market is closed for the weekend. The overview is "
                                                 "standing by — say market overview when you want it."));
    // Neighbouring entries differ in their ending: entry 0 closes with the overview offer, entry 1
    // with the watch offer.
    EXPECT_TRUE(greetings.at(1).endsWith(onWatchOffer()));
    EXPECT_TRUE(greetings.contains(QString::fromUtf8("Good evening. The cash session closes in 29 minutes. The overview "
                                                     "is standing by — say market overview when you want it.")));
}

TEST(BootVoice, PhaseAndTheWelcomeOfThisStart) {
    testkit::Sandbox sandbox;
    // Turns a New York wall-clock time into epoch milliseconds, daylight saving included: 9:00 on
    // 5 August 2026 is 13:00 UTC.
    const auto ny = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("America/New_York")).toMSecsSinceEpoch();
    };
    // The pairs sit on the edges. 1 August 2026 is a Saturday; the weekend starts on Friday at
    // 17:00 and ends on Sunday at 18:00, where the phase becomes closed. At 17:30 on a Wednesday
    // it is after hours instead. 25 December 2026 is a Friday, so the holiday wins over an
    // ordinary weekday.
    const struct {
        qint64 at;
        WelcomePhase phase;
    } phases[] = {{ny(2026, 8, 1, 12, 0), PhaseWeekend},     {ny(2026, 8, 2, 17, 59), PhaseWeekend},
                  {ny(2026, 8, 2, 18, 0), PhaseClosed},      {ny(2026, 8, 7, 17, 0), PhaseWeekend},
                  {ny(2026, 8, 5, 9, 0), PhasePreMarket},    {ny(2026, 8, 5, 9, 30), PhaseRegular},
                  {ny(2026, 8, 5, 17, 30), PhaseAfterHours}, {ny(2026, 8, 5, 21, 0), PhaseClosed},
                  {ny(2026, 12, 25, 12, 0), PhaseHoliday}};
    for (const auto& p : phases)
        EXPECT_EQ(welcomePhaseAt(p.at), p.phase) << QDateTime::fromMSecsSinceEpoch(p.at).toString().toStdString();

    const qint64 now = ny(2026, 8, 5, 9, 0);
    // The start has written its own settings by the time it asks; what counts is the store as
    // the start found it.
    QSettings().setValue("voice/enabled", true);
    // The third argument marks a first start, and index 4 is the first-run clip. It is chosen
    // although the settings store already holds a value.
    EXPECT_EQ(nextWelcomeIndex(PhasePreMarket, now, true), 4) << "the very first start";
    // A key that was never written would read as 0 here, so -1 proves that the first-run welcome
    // stored its own mark. That mark is what keeps the next call from choosing 4 again.
    EXPECT_EQ(QSettings().value("voice/boot_welcome_last").toInt(), -1);
    EXPECT_NE(nextWelcomeIndex(PhaseRegular, now, true), 4) << "a welcome already played: not again";
    // Put back to -1 because the regular start above may have stored its own index, and the checks
    // below need a last index that is in no pool.
    QSettings().setValue("voice/boot_welcome_last", -1);
    EXPECT_EQ(nextWelcomeIndex(PhaseWeekend, now, false), 5);
    EXPECT_EQ(nextWelcomeIndex(PhaseHoliday, now, false), 11);
    EXPECT_EQ(QSettings().value("voice/boot_welcome_last").toInt(), -1) << "the briefs are not remembered";
    const QList<int> pool = welcomePoolFor(PhasePreMarket);
    // The day number seeds the first pick. Where the local date is 5 August 2026 it is 2461258,
    // which leaves 2 when divided by 7, so the first welcome is pool entry 2, clip 8.
    const int seed = int(QDateTime::fromMSecsSinceEpoch(now).date().toJulianDay());
    int expected = pool.at(((seed % int(pool.size())) + int(pool.size())) % int(pool.size()));
    // Nine starts go past the seven entries, so the wrap is covered: 8, 0, 1, 2, 3, 6, 7, 8, 0.
    // Each call reads the index the one before it stored, which is why the stored value is checked
    // every time.
    for (int i = 0; i < 9; ++i) {
        const int got = nextWelcomeIndex(PhasePreMarket, now, false);
        EXPECT_EQ(got, expected) << i;
        EXPECT_EQ(QSettings().value("voice/boot_welcome_last").toInt(), got);
        expected = pool.at((pool.indexOf(got) + 1) % pool.size());
    }
}

TEST(BootVoice, StartupLineShortensToWhatTheDeskCanSay) {
    const QString greeting = QStringLiteral("Good morning. The cash session is open.");
    const QString offer = standingByOffer(), watch = onWatchOffer();
    // The pieces are joined by single spaces. The sayable lists below match whole strings, so a
    // different join would count as a line the desk cannot say.
    const QString full = greeting + ' ' + offer + ' ' + watch;
    // The fallbacks run from longest to shortest: the full line, the offer with the watch line,
    // the offer alone, then silence. The watch line is left out when it is not wanted, even if the
    // desk could say it.
    const struct {
        const char* name;
        bool watchWanted;
        QStringList sayable; // the lines the desk can say
        QString expected;
        bool shortened;
    } cases[] = {
        {"everything sayable", true, {full}, full, false},
        {"no watch line wanted", false, {greeting + ' ' + offer}, greeting + ' ' + offer, false},
        {"greeting missing: offer and watch", true, {offer, offer + ' ' + watch}, offer + ' ' + watch, true},
        {"watch line missing too: offer alone", true, {offer}, offer, true},
        {"watch line not wanted: offer alone", false, {offer, offer + ' ' + watch}, offer, true},
        {"nothing sayable: silence", true, {}, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check passes only if the call
        // really writes the flag.
        bool shortened = !c.shortened;
        const QString got = startupLineForDesk(
            greeting, c.watchWanted, [&](const QString& line) { return c.sayable.contains(line); }, &shortened);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(shortened, c.shortened);
    }
}
