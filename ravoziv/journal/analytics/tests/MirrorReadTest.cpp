// The month read back as sentences and the day's one spoken line, and the expectancy of trades
// entered at a touched level.
#include "LocaleScope.h"
#include "core/Translation.h"
#include "journal/analytics/LevelsLoopExpectancy.h"
#include "journal/analytics/MirrorRead.h"
#include "voice/VoiceLines.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;

namespace {

// A closed trade opened on `day` at 10:00 local, held `holdMs`.
RoundTripTrade mrTrip(const QDate& day, double net, int direction = 1, qint64 holdMs = 60000, QList<int> tags = {},
                      bool playbook = false) {
    // Symbol, grossPnl and fees stay at their defaults, and the net is taken as given. A test that
    // needs a currency or a gross of its own sets them on the trade afterwards, as the FDAX one
    // does.
    RoundTripTrade t;
    t.openMs = QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch();
    // The close is derived from the open, so the hold is exact to the millisecond. The tests on
    // whole minutes depend on that: 59999 must stay just short of a minute.
    t.closeMs = t.openMs + holdMs;
    t.netPnl = net;
    t.direction = direction;
    t.tagIds = tags;
    if (playbook) {
        t.playbookSnapshotId = 3;
        t.playbookNodeId = 2;
    }
    return t;
}

// One entry fill of one contract at `entry`. `net` and `r` are stored as given, not worked out
// from the fills, so a case can pair any result with any price. The multiplier stays 50 for every
// symbol; what the tests vary is the distance between entry and level.
RoundTripTrade leTrip(bool open, double entry, double net, double r, const char* symbol = "ES") {
    RoundTripTrade t;
    t.symbol = QString::fromLatin1(symbol);
    t.multiplier = 50;
    TradeFill f;
    f.price = entry;
    f.qty = 1;
    t.entryFills = {f};
    // An open trade gets neither times nor exit fills, though it still carries the net and R
    // passed in. That lets a test show that such a trade is left out for being open and not for
    // lacking a result.
    if (!open) {
        t.openMs = 1;
        t.closeMs = 2;
        // The exit is the entry's fill with its quantity reversed, so the fills net to zero and
        // the trade counts as closed.
        TradeFill x = f;
        x.qty = -1;
        t.exitFills = {x};
    }
    t.netPnl = net;
    t.rMultiple = r;
    return t;
}

// Far enough from either end of March that adding one or two days stays in the month being read.
// The cases of several sessions need that.
const QDate kDay(2026, 3, 10);

} // namespace

// Compares the whole list of lines in order, so a sentence added, dropped or moved fails here even
// when its wording is right.
TEST(MirrorRead, SentencesOfTheMonth) {
    const MirrorRead empty = computeMirrorRead({}, {}, kDay);
    // Asked for with the 10th, the month comes back as its first day, even when there are no
    // trades.
    EXPECT_EQ(empty.month, QDate(2026, 3, 1));
    EXPECT_EQ(empty.closedTrades, 0);
    EXPECT_TRUE(empty.lines.isEmpty());
    // A read that was never computed has an invalid month, which tells it apart from a computed
    // month without trades.
    EXPECT_FALSE(MirrorRead().month.isValid());

    // The noun agrees with the total and the verb with the first number: "0 of 1 trade carry", "1
    // of 3 trades carries". Shares are whole percents, so two longs of three read 67% and the
    // short 33%. A net of 0 is not a decided trade, which is why the two scratches have no
    // "decided" sentence at all.
    const struct {
        const char* name;
        QList<RoundTripTrade> trades;
        QStringList lines;
    } cases[] = {
        {"one trade, one red day",
         {mrTrip(kDay, -20)},
         {"You closed 1 trade across 1 session this month.", "That session finished red.",
          "100% of your entries were long, 0% short.", "0 of 1 decided trade closed green.",
          "0 of 1 trade carry a playbook setup."}},
        {"a flat day of scratches",
         {mrTrip(kDay, 0), mrTrip(kDay, 0, -1)},
         {"You closed 2 trades across 1 session this month.", "That session finished flat.",
          "50% of your entries were long, 50% short.", "0 of 2 trades carry a playbook setup."}},
        {"three sessions, two green; two longs and a short",
         {mrTrip(kDay, 50), mrTrip(kDay.addDays(1), -30, -1), mrTrip(kDay.addDays(2), 10, 1, 60000, {}, true)},
         {"You closed 3 trades across 3 sessions this month.", "2 of those 3 sessions finished green.",
          "67% of your entries were long, 33% short.", "2 of 3 decided trades closed green.",
          "1 of 3 trades carries a playbook setup."}},
    };
    // These trades have no tags and fewer than five winners or losers, so the tag, size and hold
    // sentences are absent from the expected lists.
    for (const auto& c : cases)
        EXPECT_EQ(computeMirrorRead(c.trades, {}, kDay).lines, c.lines) << c.name;
}

// The threshold applies to winners and losers separately. Fourteen trades with four winners among
// them stay silent, while ten trades split five and five speak.
TEST(MirrorRead, SizeAndHoldSentencesNeedFiveOfEach) {
    QList<RoundTripTrade> four;
    // Results and holds are large on purpose: an hour each, and 1000 against 1. The count of four
    // winners is then the one thing that keeps both sentences out.
    for (int i = 0; i < 4; ++i)
        four << mrTrip(kDay, 1000, 1, 3600000);
    for (int i = 0; i < 10; ++i)
        four << mrTrip(kDay, -1, 1, 3600000);
    for (const QString& line : computeMirrorRead(four, {}, kDay).lines) {
        EXPECT_FALSE(line.contains(QLatin1String("average winner"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("You held"))) << line.toStdString();
    }
    // 200 over 100 gives the 2.00x. The winners' 119999 ms is 1 whole minute and the losers' 59999
    // ms is 0, where rounding would have said 2 and 1. One side at 0 minutes does not silence the
    // hold sentence.
    QList<RoundTripTrade> five;
    for (int i = 0; i < 5; ++i) {
        five << mrTrip(kDay, 200, 1, 119999);
        five << mrTrip(kDay, -100, 1, 59999);
    }
    const QStringList lines = computeMirrorRead(five, {}, kDay).lines;
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Your average winner is 2.00x your average loser — 5 winners, 5 losers.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("You held your 5 winners 1 min on average, your 5 losers 0 min.")))
        << "whole minutes, truncated";
    // The same ten results with both sides one millisecond short of a minute. Both averages come
    // to 0 minutes, and a comparison of 0 with 0 is left unsaid.
    QList<RoundTripTrade> quick;
    for (int i = 0; i < 5; ++i) {
        quick << mrTrip(kDay, 200, 1, 59999);
        quick << mrTrip(kDay, -100, 1, 59999);
    }
    for (const QString& line : computeMirrorRead(quick, {}, kDay).lines)
        EXPECT_FALSE(line.contains(QLatin1String("You held"))) << "under a minute on both sides";
}

// The average winner against the average loser is a ratio of one currency's results. A month of
// ES and FDAX read "6.00x" (euro winners over dollar losers); it is now not said, since no rate
// relates the two. A month of FDAX alone is weighed in its euros (its fees are the account's
// dollars): 2.00x, not the 1.98x of euros less dollars.
TEST(MirrorRead, TheWinnerToLoserRatioIsOneCurrencysOwn) {
    // Builds the net as the book would hold it, euros less dollar fees, and keeps the two parts in
    // grossPnl and fees. A ratio taken from the net and one taken from the gross therefore differ,
    // which is what the all-FDAX case below relies on.
    const auto dax = [](double euros, double feeDollars) {
        RoundTripTrade t = mrTrip(kDay, euros - feeDollars);
        t.symbol = QStringLiteral("FDAX");
        t.grossPnl = euros;
        t.fees = feeDollars;
        return t;
    };
    // Ten winners averaging (200 + 1000) / 2 = 600 against five losers averaging 100 are what
    // would give 6.00x. Both sides have at least five trades, so the sentence is missing because
    // of the currencies and not the threshold.
    QList<RoundTripTrade> mixed;
    for (int i = 0; i < 5; ++i)
        mixed << mrTrip(kDay, 200) << mrTrip(kDay, -100) << dax(1000, 0);
    for (const QString& line : computeMirrorRead(mixed, {}, kDay).lines)
        EXPECT_FALSE(line.contains(QLatin1String("average winner"))) << line.toStdString();
    // On the gross, 500 / 250 = 2.00. On the net it would be 498 / 252 = 1.98, since the fee
    // shrinks a winner and enlarges a loser.
    QList<RoundTripTrade> euros;
    for (int i = 0; i < 5; ++i)
        euros << dax(500, 2) << dax(-250, 2);
    const QStringList lines = computeMirrorRead(euros, {}, kDay).lines;
    EXPECT_TRUE(lines.contains(QStringLiteral("Your average winner is 2.00x your average loser — 5 winners, 5 losers.")))
        << lines.join('|').toStdString();
}

// The month's sentences in the trader's language: "N of those M sessions" with its verb agreeing
// with the green ones and its noun with all of them, and each count of the winners, the losers
// and their minutes in its own form.
TEST(MirrorRead, EachCountOfTheMonthTakesTheLocalesForm) {
    // The locale set in the loop is not passed to computeMirrorRead, so it is shared state that
    // outlasts a case. Other tests here compare English sentences and need it back in English once
    // this one ends.
    const i18n_testing::EnglishAfterScope backToEnglish;
    const QList<RoundTripTrade> oneOfTwo{mrTrip(kDay, 50), mrTrip(kDay.addDays(1), -30)};
    const QList<RoundTripTrade> noneOfTwo{mrTrip(kDay, -50), mrTrip(kDay.addDays(1), -30)};
    const QList<RoundTripTrade> twoOfThree{mrTrip(kDay, 50), mrTrip(kDay.addDays(1), -30), mrTrip(kDay.addDays(2), 10)};
    // Averages of 100 and 50 give 2.00x. Five and eleven are chosen because Arabic puts its noun
    // in a different form for each, and two minutes because Arabic has a dual, written as one word
    // without a digit.
    QList<RoundTripTrade> fiveAndEleven; // two minutes per winner, three per loser
    for (int i = 0; i < 5; ++i)
        fiveAndEleven << mrTrip(kDay, 100, 1, 120000);
    for (int i = 0; i < 11; ++i)
        fiveAndEleven << mrTrip(kDay, -50, 1, 180000);
    // The rows point at the lists above instead of copying them, so those lists must stay alive
    // and unchanged until the loop is done.
    struct Case {
        const QList<RoundTripTrade>* trades;
        const char* code;
        const char* line;
    };
    // French takes the singular for 0 as well as 1 ("0 ... a fini") and the plural from 2 ("ont
    // fini"). German changes its verb between 1 and 2 ("endete", "endeten"). Arabic says "these
    // two sessions" in the dual without the digit, and Japanese keeps one form throughout.
    const Case cases[] = {
        {&oneOfTwo, "ar", "انتهت 1 من هاتين الجلستين على ربح."},
        {&twoOfThree, "ar", "انتهت 2 من تلك الجلسات الـ 3 على ربح."},
        {&oneOfTwo, "fr", "1 de ces 2 séances a fini dans le vert."},
        {&noneOfTwo, "fr", "0 de ces 2 séances a fini dans le vert."},
        {&twoOfThree, "fr", "2 de ces 3 séances ont fini dans le vert."},
        {&oneOfTwo, "de", "1 dieser 2 Sessions endete im Plus."},
        {&twoOfThree, "de", "2 dieser 3 Sessions endeten im Plus."},
        {&oneOfTwo, "es", "1 de esas 2 sesiones terminó en verde."},
        {&oneOfTwo, "fr", "1 trade décidé sur 2 a clôturé dans le vert."},
        {&twoOfThree, "fr", "2 trades décidés sur 3 ont clôturé dans le vert."},
        {&oneOfTwo, "fr", "0 trade sur 2 a un setup du playbook."},
        {&oneOfTwo, "ar", "أُغلقت 1 من صفقتين محسومتين على ربح."},
        {&twoOfThree, "ar", "أُغلقت 2 من 3 صفقات محسومة على ربح."},
        {&twoOfThree, "de", "2 von 3 entschiedenen Trades schlossen im Plus."},
        {&twoOfThree, "ja", "3 セッション中 2 セッションがプラスで終了しました。"},
        {&twoOfThree, "en", "2 of those 3 sessions finished green."},
        {&fiveAndEleven, "ar", "متوسط صفقتك الرابحة يساوي 2.00x متوسط الخاسرة — 5 صفقات رابحة، 11 صفقةً خاسرةً."},
        {&fiveAndEleven, "ar",
         "احتفظت بـ صفقاتك الرابحة الـ 5 لمدة دقيقتين في المتوسط، وبـ صفقاتك الخاسرة الـ 11 لمدة 3 دقائق."},
        {&fiveAndEleven, "fr", "Votre gain moyen vaut 2.00x votre perte moyenne — 5 gagnants, 11 perdants."},
        {&fiveAndEleven, "de", "Sie hielten Ihre 5 Gewinner im Schnitt 2 Min., Ihre 11 Verlierer 3 Min."},
        {&fiveAndEleven, "ja", "勝ちトレード 5 件の平均保有は 2 分、負けトレード 11 件は 3 分でした。"},
        {&fiveAndEleven, "en", "You held your 5 winners 2 min on average, your 11 losers 3 min."},
    };
    for (const Case& c : cases) {
        // Must come before the compute: the sentences are finished strings once returned, so a
        // later change of locale would not touch them.
        setCurrentLocale(QString::fromLatin1(c.code));
        const QStringList lines = computeMirrorRead(*c.trades, {}, kDay).lines;
        // Each row names one sentence out of the several its month produces, so it is looked for
        // anywhere in the list. On a failure the whole read is printed.
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << c.code << "\n"
                                                               << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(MirrorRead, TheTagReachedForMost) {
    JournalTag chase;
    chase.id = 5;
    chase.name = QStringLiteral("Chased");
    // Tag 5 is counted twice from the first trade alone, and tag 7 once from the second, so tag 5
    // leads by 2 to 1.
    const QList<RoundTripTrade> trades{mrTrip(kDay, 10, 1, 60000, {5, 5}), mrTrip(kDay, 10, 1, 60000, {7})};
    EXPECT_EQ(computeMirrorRead(trades, {chase}, kDay).lines.last(),
              QStringLiteral("The tag you reached for most was \"Chased\" — 2 trades."))
        << "a tag twice counts twice";
    // Without the list, the leading id has no name to print. The sentence is dropped and the read
    // ends on the one before it.
    const QStringList gone = computeMirrorRead(trades, {}, kDay).lines;
    EXPECT_FALSE(gone.last().startsWith(QLatin1String("The tag"))) << "a tag no longer in the list says nothing";
    // A closeMs of 0 marks a trade that is still open. Its positive net does not bring it into the
    // month.
    RoundTripTrade open = mrTrip(kDay, 10);
    open.closeMs = 0;
    EXPECT_EQ(computeMirrorRead({open}, {}, kDay).closedTrades, 0);

    // A name is the trader's own text: a percent sign before a digit, markup or another script
    // is read back as typed, and the count stays the count.
    for (const QString& name : {QStringLiteral("Took 50%1R"), QStringLiteral("<b>%2</b> & fade"),
                                QStringLiteral("押し目買い %1%2")}) {
        chase.name = name;
        // The expected text is filled by a single arg() call, which does not look again at what it
        // inserted. A second arg() after the name would take a %1 inside that name for its own
        // placeholder.
        EXPECT_EQ(computeMirrorRead(trades, {chase}, kDay).lines.last().toStdString(),
                  QStringLiteral("The tag you reached for most was \"%1\" — 2 trades.").arg(name).toStdString());
    }
}

TEST(MirrorRead, TheSpokenLineIsAlwaysOneTheVoiceHolds) {
    // A debrief without trades gives a line that is not speakable, so a caller has to ask
    // speakable() before playing anything.
    SessionDebrief d;
    EXPECT_FALSE(debriefSpokenLine(d).speakable()) << "no trades, nothing to say";
    // From here the trade count stays at 3 and the net alone picks the line: above 0, exactly 0,
    // or the rest.
    d.trades = 3;
    d.net = 12;
    EXPECT_EQ(debriefSpokenLine(d).clipKey, QStringLiteral("mile_green_day"));
    EXPECT_EQ(debriefSpokenLine(d).text, QStringLiteral("You're green on the day."));
    d.net = 0;
    EXPECT_EQ(debriefSpokenLine(d).text, QStringLiteral("Flat day. No harm done."));
    d.net = -40;
    EXPECT_EQ(debriefSpokenLine(d).clipKey, QStringLiteral("brief_close_1"));
    // The losing day's words are compared with the first POST variant itself and not a copied
    // text, so the sentence shown and the clip brief_close_1 cannot drift apart unnoticed.
    EXPECT_EQ(debriefSpokenLine(d).text, arcvoice::dayArcVariants(QStringLiteral("POST")).first());
    // NaN compares false with everything, so it is neither above 0 nor equal to it and ends on the
    // same clip as a losing day.
    d.net = std::nan("");
    EXPECT_EQ(debriefSpokenLine(d).clipKey, QStringLiteral("brief_close_1")) << "an unknown net is not green";
}

TEST(LevelsLoopExpectancy, TradesEnteredAtATouchedLevel) {
    const QHash<QString, QList<double>> levels{{QStringLiteral("ES"), {5000.00}}};
    // The ES tick is 0.25, so the first trade is one tick from 5000 and the second on it. The
    // third is 200 ticks away, and the fourth is on the level but still open. Two count: net 100 -
    // 50 = 50, and R (2 - 1) / 2 = 0.5.
    const QList<RoundTripTrade> trades{leTrip(false, 5000.25, 100, 2), leTrip(false, 5000.00, -50, -1),
                                       leTrip(false, 5050.00, 999, 5), leTrip(true, 5000.00, 500, 3)};
    const LevelsLoopExpectancy x = computeLevelsLoopExpectancy(trades, levels, 3);
    EXPECT_EQ(x.trades, 2);
    EXPECT_NEAR(x.netSum, 50, 1e-9);
    EXPECT_EQ(x.winners, 1);
    EXPECT_EQ(x.losers, 1);
    EXPECT_EQ(x.rCount, 2);
    EXPECT_NEAR(x.rSum / x.rCount, 0.5, 1e-9);
    EXPECT_EQ(computeLevelsLoopExpectancy(trades, {}, 3).trades, 0) << "no scored levels";

    // Each row is one trade against its own levels with a reach of three ticks, limit included.
    // The tick depends on the symbol: 0.25 for ES, 0.01 for CL and shares, 0.00005 for 6E, 0.005
    // for SI and 1/32 for ZB. So 5001.25 - 5000.50 = 0.75 is three ES ticks, and 3/32 = 0.09375 is
    // three for ZB.
    const struct {
        const char* name;
        RoundTripTrade trade;
        QHash<QString, QList<double>> levels;
        int counted;
    } cases[] = {
        {"three ticks away is at the level", leTrip(false, 5000.50, 1, 1), {{"ES", {5001.25}}}, 1},
        {"four ticks away is not", leTrip(false, 5000.50, 1, 1), {{"ES", {5001.50}}}, 0},
        // Decimal ticks: three of them are three ticks, whatever binary makes of 70.03 - 70.00.
        {"CL three cents away is at the level", leTrip(false, 70.00, 1, 1, "CL"), {{"CL", {70.03}}}, 1},
        {"CL four cents away is not", leTrip(false, 70.00, 1, 1, "CL"), {{"CL", {70.04}}}, 0},
        {"6E three ticks away is at the level", leTrip(false, 1.085, 1, 1, "6E"), {{"6E", {1.08515}}}, 1},
        {"SI three ticks below is at the level", leTrip(false, 23.515, 1, 1, "SI"), {{"SI", {23.5}}}, 1},
        {"shares three cents away are at the level", leTrip(false, 187.50, 1, 1, "AAPL"), {{"AAPL", {187.53}}}, 1},
        {"ZB three 32nds away is at the level", leTrip(false, 118.0, 1, 1, "ZB"), {{"ZB", {118.09375}}}, 1},
        {"a dated contract of the root", leTrip(false, 5000, 10, NAN, "ESZ5"), {{"ES", {5000}}}, 1},
        {"the symbol in another case", leTrip(false, 5000, 10, NAN, "es"), {{"ES", {5000}}}, 1},
        {"another root", leTrip(false, 5000, 10, NAN, "NQ"), {{"ES", {5000}}}, 0},
        {"a level price of 0 never matches", leTrip(false, 0.5, 1, 1), {{"ES", {0, -1}}}, 0},
        {"no entry fills",
         [] {
             // Built in place by a lambda because the row needs a trade changed after leTrip made
             // it: without an entry fill there is no price to hold against the level.
             RoundTripTrade t = leTrip(false, 5000, 1, 1);
             t.entryFills.clear();
             return t;
         }(),
         {{"ES", {5000}}},
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computeLevelsLoopExpectancy({c.trade}, c.levels, 3).trades, c.counted) << c.name;
    // The scratch still counts as a trade at the level. Its NaN R is left out of rCount, so
    // whoever divides rSum by rCount has to check for 0 first.
    const LevelsLoopExpectancy scratch = computeLevelsLoopExpectancy({leTrip(false, 5000, 0, NAN)}, levels, 3);
    EXPECT_EQ(scratch.trades, 1);
    EXPECT_EQ(scratch.winners + scratch.losers, 0) << "a scratch is neither";
    EXPECT_EQ(scratch.rCount, 0);
    EXPECT_EQ(levelKindName(1), QStringLiteral("ZONE"));
    // A number without a kind of its own gives a dash and not an empty string.
    EXPECT_EQ(levelKindName(7), QStringLiteral("—"));
}
