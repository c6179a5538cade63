// The voice assistant's tool vocabulary and its spoken answers: grammar and prompt block, the
// calendar line in New York time, the gamma fact block and its stale guard, the book and
// position lines, dollars, minutes and legs.
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "SquawkKit.h"
#include "core/Translation.h"
#include "voice/VoiceTools.h"
#include "voice/spokentemplates.h"

using namespace quorvane;
using namespace quorvane::voicetools;

// The quotes around the id in the search string make it match a whole grammar literal, so an id
// that begins another is not counted for it. A count of exactly 1 also rules out an id shared by a
// tool and a metric.
TEST(VoiceTools, GrammarPromptAndTools) {
    const QString grammar = buildGrammar();
    EXPECT_TRUE(grammar.startsWith("root      ::= \"{\" ws \"\\\"tool\\\"\""));
    EXPECT_TRUE(grammar.endsWith("ws        ::= [ \\t\\n]*\n"));
    EXPECT_EQ(grammar.count('\n'), 5);
    for (const QString& id : toolIds() + metricIds())
        EXPECT_EQ(grammar.count("\"\\\"" + id + "\\\"\""), 1) << id.toStdString();
    EXPECT_TRUE(grammar.contains("[A-Za-z0-9_ .-]+"));
    EXPECT_EQ(toolIds().size(), 11);
    EXPECT_EQ(metricIds().size(), 10);
    // Tool names match exactly: a capital letter or a leading space makes the name unknown.
    EXPECT_TRUE(isKnownTool("gamma_read"));
    EXPECT_FALSE(isKnownTool("Gamma_read"));
    EXPECT_FALSE(isKnownTool(" gamma_read"));
    const QString block = actToolPromptBlock();
    EXPECT_TRUE(block.startsWith("- symbol_status: a quick read on an instrument. args: symbol.\n"));
    EXPECT_TRUE(block.contains("- get_metric: one specific number. args: symbol, metric (one of " + metricCsv() + ").\n"));
    // The metric list is filled in from metricCsv(), so the placeholder must not be left in the
    // prompt text. The block then has one line for each of the 11 tools.
    EXPECT_FALSE(block.contains("<METRICS>"));
    EXPECT_EQ(block.count('\n'), 11);
}

TEST(VoiceTools, CalendarLine) {
    // Times are built in the New York zone explicitly, so the expected words do not depend on the
    // zone of the machine running the test.
    const QTimeZone ny("America/New_York");
    const qint64 now = QDateTime(QDate(2026, 3, 4), QTime(8, 0), ny).toMSecsSinceEpoch();
    const auto at = [&](int h, int m) { return QDateTime(QDate(2026, 3, 4), QTime(h, m), ny).toMSecsSinceEpoch(); };
    EXPECT_EQ(composeCalendarLine({}, now), "Nothing high-impact on the calendar today.");
    // An event at exactly now counts as already out, as Factory orders at 8:00 shows.
    EXPECT_EQ(composeCalendarLine({{"Jobless claims", at(7, 30)}, {"Factory orders", now}}, now),
              "Nothing else today. Already out: Jobless claims at 7:30 am, Factory orders at 8:00 am.");
    // Claims is passed last although it is the earliest, and is still said after the coming
    // events. Only the first coming event gets a countdown: 9:01 is 61 minutes after 8:00, hence
    // "an hour 1 minutes".
    EXPECT_EQ(composeCalendarLine({{"CPI", at(9, 1)}, {"Fed minutes", at(14, 0)}, {"Claims", at(7, 30)}}, now),
              "Next: CPI at 9:01 am, in an hour 1 minutes. Then Fed minutes at 2:00 pm. Already out: Claims at 7:30 am.");
    // 30000 ms is half a minute, less than one whole minute, so the countdown says "under a
    // minute" while the clock time still reads 8:00.
    EXPECT_EQ(composeCalendarLine({{"ISM", now + 30000}}, now), "Next: ISM at 8:00 am, in under a minute.");
    EXPECT_EQ(composeCalendarLine({{"ISM", at(10, 0)}}, now), "Next: ISM at 10:00 am, in 2 hours.");
    // Whole hours drop the minutes part, as 60 and 120 show, and 185 splits into 3 hours and 5
    // minutes.
    const struct {
        qint64 m;
        const char* words;
    } minutes[] = {{0, "under a minute"}, {1, "a minute"}, {59, "59 minutes"}, {60, "an hour"},
                   {61, "an hour 1 minutes"}, {120, "2 hours"}, {185, "3 hours 5 minutes"}};
    for (const auto& m : minutes)
        EXPECT_EQ(spokenMinutes(m.m), QLatin1String(m.words)) << m.m;
}

TEST(VoiceTools, GammaFactBlock) {
    VoiceGammaSnapshot g;
    // A snapshot without levels gives this one sentence instead of a fact block.
    EXPECT_EQ(composeGammaReadContext("ES", g), "No dealer gamma data is loaded yet for ES.");
    // The last number picks the kind: 0 feeds call_wall, 1 put_wall and 2 gamma_flip. The first
    // usable price of a kind wins, so 5350 is left out and the put wall is 5200.5 because the 0.0
    // before it is skipped. Kind 11 has no line in the block.
    g.levels = {{5300.0, "Call wall", 0}, {5350.0, "Second call wall", 0}, {0.0, "empty put", 1},
                {5200.5, "Put wall", 1}, {5250.0, "Flip", 2}, {5100.0, "odd", 11}};
    g.regime = "positive";
    g.zeroDtePct = 41.6;
    // Fifteen minutes is the oldest age still accepted while the market is open; 15.5 below
    // already counts as stale.
    g.dataAgeMinutes = 15.0;
    g.spot = 5250.0;
    // Distances are level against spot with the direction in words: 5300 - 5250 is 50.00 above,
    // 5250 - 5200.5 is 49.50 below, and a level equal to spot reads as 0.00 above. The share of
    // 41.6 is rounded to 42.
    EXPECT_EQ(composeGammaReadContext("ES", g), "symbol=ES\nmarket_status=open\ngamma_regime=positive\nzero_dte_pct=42\n"
                                                 "data_age_minutes=15\nspot=5250\ncall_wall=5300\n"
                                                 "call_wall_distance=50.00 points above spot\nput_wall=5200.5\n"
                                                 "put_wall_distance=49.50 points below spot\ngamma_flip=5250\n"
                                                 "gamma_flip_distance=0.00 points above spot\n");
    g.dataAgeMinutes = 15.5;
    // When stale, the answer is the warning in place of the block, so no old level is passed on as
    // a fact.
    EXPECT_TRUE(composeGammaReadContext("ES", g).startsWith("The dealer gamma feed for ES is stale"));
    // A closed market lifts the age limit, so 300 minutes still gives the block, with the age
    // stated in it.
    g.marketClosed = true;
    g.dataAgeMinutes = 300;
    // A spot of 0 means no spot is known. The spot line and the distances are then left out, since
    // they would be measured from zero.
    g.spot = 0;
    const QString closed = composeGammaReadContext("ES", g);
    EXPECT_TRUE(closed.contains("market_status=closed\n"));
    EXPECT_TRUE(closed.contains("data_age_minutes=300\n"));
    EXPECT_FALSE(closed.contains("spot"));
    EXPECT_FALSE(closed.contains("_distance"));
}

TEST(VoiceTools, BookPositionDollarsAndLegs) {
    // The sign becomes a word and the size is rounded to whole dollars, with halves going away
    // from zero: 0.5 is up 1 and -2.5 is down 3. An amount that rounds to nothing is "about flat",
    // while 0.004, under a cent, is plain "flat".
    const struct {
        double amount;
        const char* words;
    } dollars[] = {{0.004, "flat"},          {0.3, "about flat"},         {-0.49, "about flat"},
                   {0.5, "up 1 dollar"},     {-2.5, "down 3 dollars"},    {1234.5, "up 1235 dollars"}};
    for (const auto& d : dollars)
        EXPECT_EQ(spokenDollars(d.amount), QLatin1String(d.words)) << d.amount;
    // The sign of the quantity gives the side, and the number is then said without it.
    EXPECT_EQ(spokenLeg({"ES", -3, 5300.0, 0}), "short 3 ES from 5300");
    EXPECT_EQ(spokenLeg({"NQ", 2, 18000.25, 0}), "long 2 NQ from 18000.25");
    // A coin under a cent keeps its four figures; a price under 1 loses no digit it has.
    EXPECT_EQ(spokenLeg({"PEPEUSDT", 1000, 0.00000899, 0}), "long 1000 PEPEUSDT from 0.00000899");
    EXPECT_EQ(spokenLeg({"BABYDOGEUSD", 1000000, 0.000000001523, 0}),
              "long 1000000 BABYDOGEUSD from 0.000000001523");
    EXPECT_EQ(spokenLeg({"DOGEUSDT", -5, 0.1234, 0}), "short 5 DOGEUSDT from 0.1234");
    EXPECT_EQ(spokenLeg({"SNDL", 3, 0.5, 0}), "long 3 SNDL from 0.5");
    QList<VoiceBookLeg> six;
    for (int i = 1; i <= 6; ++i)
        six << VoiceBookLeg{QStringLiteral("S%1").arg(i), i, 100.0 * i, 0};
    // A leg of quantity 0 is no position. It must be neither named nor counted: of the six real
    // legs four are named and "2 more" remain, where counting FLAT would have made it three.
    six.insert(2, VoiceBookLeg{"FLAT", 0, 1, 0});
    // With no trades today the realized sentence is dropped, so the line ends after the open
    // result.
    EXPECT_EQ(composeMyBookLine(six, 250, 0, 0, false),
              "You're long 1 S1 from 100, long 2 S2 from 200, long 3 S3 from 300, long 4 S4 from 400, and 2 more on the "
              "Positions panel. Open P and L: up 250 dollars.");
    EXPECT_EQ(composeMyBookLine({}, 0, 0, 0, false), "You're flat. No trades on the book today.");
    // An open broker position changes the flat sentence, because the line must not claim the
    // trader holds nothing. The realized result still follows, with "trade" in the singular for
    // one.
    EXPECT_EQ(composeMyBookLine({}, 0, -40, 1, true),
              QString::fromUtf8("The paper book is flat — but a live broker position is open, and I only track the "
                                "paper ladder for positions right now. Realized today across 1 trade: down 40 dollars."));
    // With a live position open and no trades, the remark that there were no trades today is left
    // out as well.
    EXPECT_EQ(composeMyBookLine({}, 0, 0, 0, true),
              QString::fromUtf8("The paper book is flat — but a live broker position is open, and I only track the "
                                "paper ladder for positions right now."));
    // Two legs in the same symbol are said one after the other and not netted to long 1.
    EXPECT_EQ(composeMyPositionLine("ES", {{"ES", 2, 5300.0, 0}, {"ES", -1, 5310.0, 0}}, -12.4),
              "You're long 2 ES from 5300, short 1 ES from 5310. Open P and L on it: down 12 dollars.");
    // A leg of quantity 0 reads the same as having no position in the symbol.
    EXPECT_EQ(composeMyPositionLine("ES", {{"ES", 0, 5300.0, 0}}, 0), "You're flat on ES.");
}

// A euro contract's result is said in euros beside the dollars, never added in at a dollar a
// euro; a book of euros alone says no dollar figure.
TEST(VoiceTools, MoneyInTwoCurrenciesIsSaidApart) {
    // Dollars come first and are left out when they are zero beside a euro amount that is not. A
    // euro amount of 0 is left out in turn, as with 12 dollars, and when both are zero the answer
    // is "flat". Rounding works as for dollars: -190.4 is down 190 and 0.3 is about flat.
    const struct {
        double dollars;
        QMap<QString, double> foreign;
        const char* words;
    } rows[] = {
        {60, {}, "up 60 dollars"},
        {60, {{"EUR", 250}}, "up 60 dollars, up 250 euros"},
        {0, {{"EUR", -190.4}}, "down 190 euros"},
        {0, {{"EUR", 1}}, "up 1 euro"},
        {-4, {{"EUR", 500}}, "down 4 dollars, up 500 euros"},
        {0, {{"EUR", 0.3}}, "about flat"},
        {12, {{"EUR", 0}}, "up 12 dollars"},
        {0, {{"EUR", 0}}, "flat"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(spokenMoney(VoiceMoney{r.dollars, r.foreign}).toStdString(), r.words) << r.dollars;
    const QList<VoiceBookLeg> legs{{"ES", 1, 5000, 50}, {"FDAX", 1, 18000, 250}};
    // The open result stays 50 dollars and 250 euros, never a sum of 300, and the realized result
    // keeps its two currencies apart in the same way.
    EXPECT_EQ(composeMyBookLine(legs, VoiceMoney{50, {{"EUR", 250}}}, VoiceMoney{46, {{"EUR", 500}}}, 2, false),
              "You're long 1 ES from 5000, long 1 FDAX from 18000. Open P and L: up 50 dollars, up 250 euros. "
              "Realized today across 2 trades: up 46 dollars, up 500 euros.");
    // mid(1) leaves only the FDAX leg. Its result has zero dollars, so the sentence names euros
    // alone.
    EXPECT_EQ(composeMyPositionLine("FDAX", legs.mid(1), VoiceMoney{0, {{"EUR", 250}}}),
              "You're long 1 FDAX from 18000. Open P and L on it: up 250 euros.");
}

TEST(VoiceTools, TheBookAndTheCalendarAreSaidWholeInTheDeskLanguage) {
    // The composers speak through the desk language's rows, so the trader's book and the
    // calendar never reach the voice as an English sentence with a translated name in it.
    const QTimeZone ny("America/New_York");
    // From 7:48 to the first event at 8:30 is 42 minutes, the number the expected calendar lines
    // carry.
    const qint64 now = QDateTime(QDate(2026, 3, 6), QTime(7, 48), ny).toMSecsSinceEpoch();
    const auto at = [&](int h, int m) { return QDateTime(QDate(2026, 3, 6), QTime(h, m), ny).toMSecsSinceEpoch(); };
    const QList<VoiceCalEvent> calendar = {{"Nonfarm Payrolls", at(8, 30)}, {"CPI", at(14, 0)}};
    const QList<VoiceBookLeg> legs = {{"ES", 2, 5300.25, 0}, {"NQ", -3, 21480, 0}};
    // A null calendar or said means that check is skipped for the language; the book and position
    // lines are compared for each.
    const struct {
        const char* code;
        const char* book;     // two legs, open P and L, three trades today
        const char* position; // one leg
        const char* calendar;
        const char* said;     // the book as a text voice hears it
    } desks[] = {
        {"de", "Sie sind long 2 ES zu 5300.25, short 3 NQ zu 21480. Offene GuV: plus 250 Dollar. Heute realisiert über 3 "
               "Trades: minus 85 Dollar.",
         "Sie sind long 2 ES zu 5300.25. Offene GuV der Position: bei null.",
         "Als Nächstes: Beschäftigung ex Agrar (NFP) um 8 Uhr 30, in 42 Minuten. Danach CPI um 14 Uhr.",
         "Sie sind long zwei ES zu fünftausenddreihundert Komma zwei fünf, short drei NQ zu einundzwanzigtausendvierhundertachtzig. "
         "Offene GuV: plus zweihundertfünfzig Dollar. Heute realisiert über drei Trades: minus fünfundachtzig Dollar."},
        {"ja", "現在、ESを2枚買い建て（平均5300.25）、NQを3枚売り建て（平均21480）です。評価損益：250ドルのプラス。"
               "本日の確定損益（3トレード）：85ドルのマイナス。",
         "現在、ESを2枚買い建て（平均5300.25）です。そのポジションの評価損益：トントン。",
         "次は8時30分に非農業部門雇用者数、あと42 分。その後14時にCPI。", nullptr},
        {"ar", "لديك مركز شراء 2 ES بسعر 5300.25، مركز بيع 3 NQ بسعر 21480. الربح والخسارة المفتوحة: ربح 250 دولارًا. "
               "المحقق اليوم عبر 3 صفقات: خسارة 85 دولارًا.",
         "لديك مركز شراء 2 ES بسعر 5300.25. الربح والخسارة المفتوحة عليه: صفر.", nullptr, nullptr},
    };
    for (const auto& d : desks) {
        // The composers read the current locale when they are called, so it has to be set before
        // any line is built.
        setCurrentLocale(QString::fromLatin1(d.code));
        const QString book = composeMyBookLine(legs, 250, -85, 3, false);
        EXPECT_EQ(book.toStdString(), d.book) << d.code;
        // An open result of 0 has its own words in each language, such as "bei null" in German,
        // and no amount.
        EXPECT_EQ(composeMyPositionLine("ES", legs.mid(0, 1), 0).toStdString(), d.position) << d.code;
        if (d.calendar)
            EXPECT_EQ(composeCalendarLine(calendar, now).toStdString(), d.calendar) << d.code;
        if (d.said) {
            // The rig is built after the locale is set and speaks the composed line unchanged.
            // What it reports is the text after numbers are turned into words, so 5300.25 in the
            // German line comes back spelled out.
            squawktest::SquawkRig rig;
            rig.squawk->announceShipSpeak(book);
            ASSERT_TRUE(rig.pumpUntilSaid(1)) << d.code;
            EXPECT_EQ(rig.lastSaid().toStdString(), d.said) << d.code << ": the line is said as composed";
        }
    }
    // Every desk language: no English piece left in the book, the position or the calendar.
    for (int i = 1; i < kLocaleCount; ++i) {
        setCurrentLocale(QString::fromLatin1(kLocales[i].code));
        // These lines reach different sentences: a book with two legs, a flat book with one trade,
        // one symbol picked out of two legs, a calendar with events to come, and the same calendar
        // at 15:00, when both the 8:30 and the 14:00 events are out.
        for (const QString& line : {composeMyBookLine(legs, 250, -85, 3, false), composeMyBookLine({}, 0, 12, 1, false),
                                    composeMyPositionLine("ES", legs, -3), composeCalendarLine(calendar, now),
                                    composeCalendarLine(calendar, at(15, 0))})
        {
            // The composers' own English words; "long", "short", "Trades" and a panel's name are
            // the desks' own jargon in several languages.
            static const QRegularExpression kComposerWords(
                QStringLiteral("\\b(?:from|open|realized|today|across|next|then|already|hours?|under|nothing|"
                               "else|more|about|you're|up|down|am|pm)\\b"),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
            EXPECT_FALSE(spokentemplates::readsAsEnglish(line)) << kLocales[i].code << ": " << line.toStdString();
            // The check above judges the line as a whole; this one finds a single English word
            // left in a translated sentence. With Unicode properties on, accented letters count as
            // part of a word, so a few plain letters inside a foreign word do not match.
            EXPECT_FALSE(line.contains(kComposerWords)) << kLocales[i].code << ": " << line.toStdString();
        }
    }
    // The locale is shared by the whole process, so it is put back for tests that run later and
    // expect English sentences.
    setCurrentLocale(QStringLiteral("en"));
}
