// The cockpit vitals model at its edges: which trades count, the thresholds below which nothing
// is said, the pace window and its rounding, the last trip before an entry, the tape's reading
// of the session log and the order-move percentile.
#include "core/CockpitVitals.h"

#include "LocaleScope.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Trip times are in milliseconds, while a baseline's median gap is in minutes, so a gap of 30
// passed to stating() stands for 30 * kMin.
constexpr qint64 kMin = 60000;
const QDate kDay(2026, 9, 11);
const QString kEs = QStringLiteral("ES");

// The identity translator: facts come back in their English source text, so the expected lines can
// be written out literally.
QString same(const QString& s) { return s; }

// A close of 0 means the trip is still open. The default pnl of 0 is no loss, so a trip built with
// the defaults brings up no size fact in the entries after it.
VitalsTrip trip(qint64 open, qint64 close, double qty = 1, double pnl = 0, const QString& symbol = kEs,
                const QDate& day = kDay) {
    return VitalsTrip{symbol, open, close, qty, pnl, day};
}

// A baseline that states things: enough sessions and trades, with the given gap and sizes.
VitalsBaseline stating(double gap, double medianQty = 1, double afterLoss = 0) {
    // The counts sit above the minimums that TooLittleHistoryStatesNothing probes, so a test that
    // gets no fact from this baseline gets none for its own reason. A gap of 0 means no median
    // gap, which keeps the pace fact quiet in the size tests.
    VitalsBaseline b;
    b.sessions = 6;
    b.trades = 36;
    b.gaps = 30;
    b.medianGapMin = gap;
    // An after-loss median comes with 12 loss samples; without one the entry carries 2 samples and
    // a median of 0, which makes the size fact fall back to the plain median.
    b.sizes.insert(kEs, VitalsSize{36, medianQty, afterLoss > 0 ? 12 : 2, afterLoss});
    return b;
}

// One entry fill and one exit fill, each with its own source, so a case can mark either side alone
// as theoretical.
RoundTripTrade roundTrip(const char* account, const char* note = "", const char* entrySource = "",
                         const char* exitSource = "") {
    RoundTripTrade t;
    t.account = QString::fromLatin1(account);
    t.note = QString::fromLatin1(note);
    TradeFill in;
    in.source = QString::fromLatin1(entrySource);
    TradeFill out;
    out.source = QString::fromLatin1(exitSource);
    t.entryFills = {in};
    t.exitFills = {out};
    return t;
}

TEST(CockpitVitalsTest, OnlyTheTradersOwnTradesCount) {
    // Account names are trimmed and matched in any case, and "replay" is found inside a longer
    // name. The desk's note is matched with its exact letters. Only the entry fill's source rules
    // a trade out; the same source on the exit does not.
    const struct {
        const char* name;
        RoundTripTrade trade;
        bool counts;
    } cases[] = {
        {"a paper account", roundTrip("PAPER"), true},
        {"no account", roundTrip("  "), false},
        {"sim in any case", roundTrip(" sim "), false},
        {"a replay account", roundTrip("apex-Replay-2"), false},
        {"the desk's note", roundTrip("PAPER", "Long 2. Veylor desk, paper."), false},
        {"the desk's note in other letters", roundTrip("PAPER", "veylor desk, paper."), true},
        {"a theoretical entry", roundTrip("PAPER", "", "SIM_THEO"), false},
        {"a theoretical exit only", roundTrip("PAPER", "", "", "SIM_THEO"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vitalsJudged(c.trade), c.counts) << c.name;
}

TEST(CockpitVitalsTest, InputsSplitHistoryFromTodayAndFindTheFocus) {
    QList<RoundTripTrade> trades;
    // The padded lower-case symbol has to come out as "ES", otherwise its trips would miss the
    // sizes and tape entries kept under that key.
    const auto add = [&trades](qint64 id, const char* account, qint64 open, qint64 close) {
        RoundTripTrade t = roundTrip(account);
        t.id = id;
        t.symbol = QStringLiteral(" es ");
        t.openMs = open;
        t.closeMs = close;
        t.qtyMax = 2;
        trades.append(t);
    };
    add(1, "PAPER", 500, 600);   // history
    add(2, "PAPER", 700, 0);     // opened before the day, still open: neither
    add(3, "SIM", 800, 900);     // a drill
    add(4, "PAPER", 1000, -5);   // today, open
    add(5, "PAPER", 1200, 1300); // today, closed
    int asked = 0;
    // Counts its calls: only a history trip needs its day looked up, since today's trips are given
    // kDay directly.
    const auto dayOf = [&asked](qint64) {
        ++asked;
        return QDate(2026, 9, 10);
    };
    // The focus is trade id 5 and the day starts at 1000. The start is inclusive: trade 4 opens at
    // exactly 1000 and belongs to today.
    VitalsInputs in = vitalsInputsFrom(trades, 5, 1000, kDay, dayOf, true);
    ASSERT_EQ(in.history.size(), 1);
    EXPECT_EQ(in.history.first().day, QDate(2026, 9, 10));
    EXPECT_EQ(in.history.first().symbol, kEs);
    ASSERT_EQ(in.today.size(), 2);
    EXPECT_EQ(in.today.first().closeMs, 0) << "a negative close time is stored as 0";
    EXPECT_EQ(in.today.first().day, kDay);
    // The focus is a position in today's list, not a trade id: trades 4 and 5 are kept, so id 5 is
    // at index 1.
    EXPECT_EQ(in.focusIndex, 1);
    EXPECT_EQ(asked, 1);
    in = vitalsInputsFrom(trades, 99, 1000, kDay, dayOf, false);
    // With the last argument false no history is gathered, while today's trips still are. Id 99
    // matches no trade, which gives -1, the index that vitalsFacts answers with no facts.
    EXPECT_TRUE(in.history.isEmpty());
    EXPECT_EQ(in.today.size(), 2);
    EXPECT_EQ(in.focusIndex, -1);
}

TEST(CockpitVitalsTest, MediansAndNumbersAsTheLinesShowThem) {
    EXPECT_EQ(vitals_detail::median({}), 0);
    EXPECT_EQ(vitals_detail::median({3, 1, 2}), 2);
    // An even count takes the mean of the middle two after sorting: 1, 2, 3, 4 gives (2 + 3) / 2 =
    // 2.5.
    EXPECT_EQ(vitals_detail::median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(vitals_detail::num(12.4), QStringLiteral("12.4"));
    // Floating-point noise near a whole number must not reach the trader's line, so this prints
    // without decimals.
    EXPECT_EQ(vitals_detail::num(30.0000000001), QStringLiteral("30"));
    EXPECT_EQ(vitals_detail::num(-2), QStringLiteral("-2"));
    EXPECT_EQ(vitals_detail::num(2.5), QStringLiteral("2.5"));
}

TEST(CockpitVitalsTest, TooLittleHistoryStatesNothing) {
    const QList<VitalsTrip> quick = {trip(1000, 2000), trip(1000 + 20000, 0), trip(1000 + 40000, 0)};
    VitalsBaseline b = stating(30);
    // The control: the same trips do state a fact with the full baseline, so the empty results
    // below come from the one value each of them changes.
    ASSERT_EQ(vitalsFacts(b, quick, 2, true, same).size(), 1);
    b.sessions = 4;
    EXPECT_TRUE(vitalsFacts(b, quick, 2, true, same).isEmpty()) << "4 sessions";
    b = stating(30);
    b.trades = 29;
    EXPECT_TRUE(vitalsFacts(b, quick, 2, true, same).isEmpty()) << "29 trades";
    EXPECT_TRUE(vitalsFacts(stating(30), quick, 3, true, same).isEmpty()) << "an index past the day";
    EXPECT_TRUE(vitalsFacts(stating(30), quick, -1, true, same).isEmpty()) << "the trade is not today's";

    // Fewer than 20 gaps: no median gap, so never a pace fact; sizes still fit.
    QList<VitalsTrip> history;
    for (int s = 0; s < 6; ++s)
        for (int i = 0; i < 4; ++i)
            history.append(trip(kMin * (s * 1000 + i * 30) + 1, kMin * (s * 1000 + i * 30 + 10), 1, i % 2 ? -5 : 5, kEs,
                                kDay.addDays(-10 + s)));
    // Six days of four entries each give 3 gaps per day, 18 in all. The pauses between days are
    // not gaps; counting them would give 23 and pass the minimum of 20.
    const VitalsBaseline fitted = fitVitalsBaseline(history);
    EXPECT_EQ(fitted.gaps, 18);
    EXPECT_EQ(fitted.medianGapMin, 0);
    EXPECT_EQ(fitted.sizes.value(kEs).medianQty, 1);
}

TEST(CockpitVitalsTest, ThePaceFactReportsTheLargestQuickWindow) {
    const VitalsBaseline b = stating(30);
    // Entries 40 seconds apart: all four span 120000 ms, shown as 2 min. The last three alone
    // would also be quick, but the larger window is the one reported.
    const QList<VitalsTrip> four = {trip(1, 0), trip(40001, 0), trip(80001, 0), trip(120001, 0)};
    EXPECT_EQ(vitalsFacts(b, four, 3, true, same),
              QList<QString>{QStringLiteral("4 entries in 2 min · your median gap 30 min")});
    const QList<VitalsTrip> three = {trip(1, 0), trip(10001, 0), trip(20001, 0)};
    EXPECT_EQ(vitalsFacts(b, three, 2, true, same),
              QList<QString>{QStringLiteral("3 entries in 1 min · your median gap 30 min")})
        << "a span under a minute is shown as 1, never 0";
    EXPECT_TRUE(vitalsFacts(b, {trip(1, 0), trip(10001, 0)}, 1, true, same).isEmpty()) << "two entries";
    EXPECT_EQ(vitalsFacts(stating(12.4), three, 2, true, same).value(0),
              QStringLiteral("3 entries in 1 min · your median gap 12.4 min"));
    // A later entry of the same day does not join the window of an earlier one.
    const QList<VitalsTrip> later = {trip(1, 0), trip(10001, 0), trip(20001, 0), trip(30001, 0)};
    // The focus is the third entry, so the fourth, 10 seconds later, is left out and the line for
    // an entry does not change as the day goes on.
    EXPECT_EQ(vitalsFacts(b, later, 2, true, same).value(0),
              QStringLiteral("3 entries in 1 min · your median gap 30 min"));
}

TEST(CockpitVitalsTest, TheSizeFactReadsOnlyTheLastTripClosedBeforeTheEntry) {
    // The judged entry is the last trip in each list and opens at t + 5 minutes; what the earlier
    // trips closed before that moment decides the case.
    const qint64 t = 10 * kMin;
    // The limit of 1.5 times is inclusive: 3 against a median of 2 speaks, 149 against 100 does
    // not. The last trip is chosen by its close, so a loss at t + 1 minute is forgotten once a win
    // closes at t + 3, and one still running at the entry does not count.
    const struct {
        const char* name;
        VitalsBaseline baseline;
        QList<VitalsTrip> day;
        QString fact;
    } cases[] = {
        {"after a loss, against the after-loss median",
         stating(0, 1, 1),
         {trip(t, t + kMin, 1, -50), trip(t + 5 * kMin, 0, 2)},
         "ES size 2 right after a loss · your median after a loss 1"},
        {"no after-loss median: the plain one, named",
         stating(0, 1, 0),
         {trip(t, t + kMin, 1, -50), trip(t + 5 * kMin, 0, 2)},
         "ES size 2 right after a loss · your median 1"},
        {"exactly 1.5 times",
         stating(0, 2, 0),
         {trip(t, t + kMin, 1, -50), trip(t + 5 * kMin, 0, 3)},
         "ES size 3 right after a loss · your median 2"},
        {"1.49 times", stating(0, 100, 0), {trip(t, t + kMin, 1, -50), trip(t + 5 * kMin, 0, 149)}, ""},
        {"the last close was a win",
         stating(0, 1, 1),
         {trip(t, t + kMin, 1, -50), trip(t + 2 * kMin, t + 3 * kMin, 1, 50), trip(t + 5 * kMin, 0, 2)},
         ""},
        {"a trip closing after the entry is not before it",
         stating(0, 1, 1),
         {trip(t, t + kMin, 1, 50), trip(t + 2 * kMin, t + 9 * kMin, 1, -50), trip(t + 5 * kMin, 0, 2)},
         ""},
        {"no size", stating(0, 1, 1), {trip(t, t + kMin, 1, -50), trip(t + 5 * kMin, 0, 0)}, ""},
    };
    for (const auto& c : cases) {
        const QList<QString> facts = vitalsFacts(c.baseline, c.day, c.day.size() - 1, true, same);
        // value(0) yields an empty string when there is no fact, which equals the empty text of
        // the silent cases.
        EXPECT_EQ(facts.value(0), c.fact) << c.name;
        EXPECT_LE(facts.size(), 1) << c.name;
    }
}

TEST(CockpitVitalsTest, TheAfterLossFitLooksOnlyWithinTheDay) {
    // Two days, each a loss then a larger entry; the second day's first entry follows the first
    // day's loss in time but not in the day.
    QList<VitalsTrip> history;
    for (int d = 0; d < 2; ++d) {
        // The second day starts exactly 24 hours after the first. In each day the entry of 3 opens
        // one minute after the losing trip has closed.
        const qint64 base = d * 24 * 60 * kMin + 1;
        history.append(trip(base, base + kMin, 1, -10, kEs, kDay.addDays(-5 + d)));
        history.append(trip(base + 2 * kMin, base + 3 * kMin, 3, 10, kEs, kDay.addDays(-5 + d)));
    }
    const VitalsBaseline b = fitVitalsBaseline(history);
    EXPECT_EQ(b.sessions, 2);
    // One gap inside each day; the stretch from the first day to the second would make it 3.
    EXPECT_EQ(b.gaps, 2);
    // The two samples are the entries of 3, each following a loss of its own day.
    EXPECT_EQ(b.sizes.value(kEs).lossSamples, 2);
    EXPECT_EQ(b.sizes.value(kEs).samples, 4);
}

TEST(CockpitVitalsTest, TheTapeLeavesTheTrailStopsStepsOut) {
    // A modification is left out when its text starts with lower-case "trail"; the capitalised one
    // at 30 stays in as a move. A submit is neither a fill nor a move.
    const QList<SessionEvent> events = {
        {10, SessionEventKind::Fill, QStringLiteral(" es "), QStringLiteral("BUY 1"), {}},
        {20, SessionEventKind::OrderModify, QStringLiteral("es"), QStringLiteral("trail #8 -> 4997.00"), {}},
        {30, SessionEventKind::OrderModify, QStringLiteral("es"), QStringLiteral("Trail #8 -> 4997.00"), {}},
        {40, SessionEventKind::OrderModify, QStringLiteral("ES"), QStringLiteral("move #7 -> 4996.00"), {}},
        {50, SessionEventKind::OrderSubmit, QStringLiteral("ES"), QStringLiteral("BUY 1"), {}},
    };
    const VitalsTape tape = vitalsTapeFromEvents(events);
    EXPECT_EQ(tape.fills.value(kEs), (QList<qint64>{10}));
    EXPECT_EQ(tape.moves.value(kEs), (QList<qint64>{30, 40}));
    // This counts symbols, not fills: " es " must land under "ES" and leave no key of its own.
    EXPECT_EQ(tape.fills.size(), 1);
}

TEST(CockpitVitalsTest, OrderMovesFitFromTheTradesTheFilmSaw) {
    QList<VitalsTrip> history;
    for (int i = 0; i < 30; ++i)
        history.append(trip(100000 + i * 10 * kMin, 100000 + i * 10 * kMin + 5 * kMin));
    VitalsTape tape;
    for (const VitalsTrip& t : history)
        tape.fills[kEs].append(t.openMs + 5000);
    // A trip counts as seen when a fill lies within 5000 ms of its open, on either side. One
    // millisecond more drops this trip and leaves 29 samples, one short of what the percentile
    // needs.
    tape.fills[kEs].first() = history.first().openMs - 5001; // not seen: 29 samples
    EXPECT_EQ(fitVitalsMoves(history, tape).samples, 29);
    // -1 means no percentile, which is not the same as 0, where nine in ten trades have no moves
    // at all.
    EXPECT_EQ(fitVitalsMoves(history, tape).p90, -1);
    tape.fills[kEs].first() = history.first().openMs - 5000;
    // Moves in reverse order: the fit sorts them itself. Both ends of a trip count.
    tape.moves[kEs] = {history.at(1).closeMs, history.at(1).openMs, history.at(0).openMs - 1};
    const VitalsMoveBaseline fitted = fitVitalsMoves(history, tape);
    EXPECT_EQ(fitted.samples, 30);
    EXPECT_EQ(fitted.p90, 0) << "27th smallest of 28 zeros, one 2";
    EXPECT_EQ(fitVitalsMoves({}, tape).samples, 0);
    EXPECT_EQ(fitVitalsMoves({}, tape).p90, -1);

    // The fact is stated at two exact counts: the first is one above p90 but at least 3, the
    // second is twice that. A p90 of 5 gives 6 and 12; 0 and 1 both give 3 and 6. Counts in
    // between stay silent, so the line does not repeat with every move.
    const struct {
        int p90;
        QList<int> stated;
    } thresholds[] = {{1, {3, 6}}, {0, {3, 6}}, {5, {6, 12}}, {-1, {}}};
    for (const auto& c : thresholds) {
        QList<int> stated;
        // Running to 13 goes past the highest expected count, 12, and would also catch a third
        // statement at 9 or 12 for the small percentiles.
        for (int n = 0; n <= 13; ++n)
            if (!vitalsMoveFact({30, c.p90}, kEs, n, same).isEmpty())
                stated.append(n);
        EXPECT_EQ(stated, c.stated) << c.p90;
    }
    EXPECT_EQ(vitalsMoveFact({30, 0}, kEs, 3, same),
              QStringLiteral("3 order moves on this ES trade · 9 in 10 of your trades have none"));
    EXPECT_EQ(vitalsMoveFact({30, 5}, kEs, 6, same),
              QStringLiteral("6 order moves on this ES trade · 9 in 10 of your trades have 5 or fewer"));
}

// The order moves are counted in the form the trader's language gives the count, through the
// translator the terminal hands the model (its texts and its counts).
TEST(CockpitVitalsTest, OrderMovesAreCountedInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    // Text and counts are looked up separately, because the number of moves chooses the plural
    // form of the phrase.
    const VitalsTranslator terminal{
        [](const QString& s) { return tr_(s); },
        [](const char* one, const char* other, qint64 n) { return trCount(one, other, n); }};
    struct Said {
        const char* locale;
        int p90;
        int moves;
        const char* line;
    };
    // Each count is the first one that speaks for its p90 (3 for 0, 5 for 4, 11 for 10); any other
    // would give an empty line. Arabic uses one noun form for 3 and 5 and another for 11, and
    // Japanese puts the symbol before the count, so neither can be built by joining fixed English
    // parts.
    const Said cases[] = {
        {"de", 0, 3, "3 Orderverschiebungen in diesem ES-Trade \u00b7 9 von 10 deiner Trades haben keine"},
        {"de", 10, 11, "11 Orderverschiebungen in diesem ES-Trade \u00b7 9 von 10 deiner Trades haben 10 oder weniger"},
        {"ar", 0, 3,
         "3 \u062a\u0639\u062f\u064a\u0644\u0627\u062a \u0644\u0644\u0623\u0648\u0627\u0645\u0631 \u0641\u064a "
         "\u0635\u0641\u0642\u0629 ES \u0647\u0630\u0647 \u00b7 9 \u0645\u0646 \u0643\u0644 10 \u0645\u0646 "
         "\u0635\u0641\u0642\u0627\u062a\u0643 \u0628\u0644\u0627 \u062a\u0639\u062f\u064a\u0644"},
        {"ar", 4, 5,
         "5 \u062a\u0639\u062f\u064a\u0644\u0627\u062a \u0644\u0644\u0623\u0648\u0627\u0645\u0631 \u0641\u064a "
         "\u0635\u0641\u0642\u0629 ES \u0647\u0630\u0647 \u00b7 9 \u0645\u0646 \u0643\u0644 10 \u0645\u0646 "
         "\u0635\u0641\u0642\u0627\u062a\u0643 \u0641\u064a\u0647\u0627 4 \u0623\u0648 \u0623\u0642\u0644"},
        {"ar", 10, 11,
         "11 \u062a\u0639\u062f\u064a\u0644\u064b\u0627 \u0644\u0644\u0623\u0648\u0627\u0645\u0631 \u0641\u064a "
         "\u0635\u0641\u0642\u0629 ES \u0647\u0630\u0647 \u00b7 9 \u0645\u0646 \u0643\u0644 10 \u0645\u0646 "
         "\u0635\u0641\u0642\u0627\u062a\u0643 \u0641\u064a\u0647\u0627 10 \u0623\u0648 \u0623\u0642\u0644"},
        {"ja", 4, 5,
         "\u3053\u306eES\u30c8\u30ec\u30fc\u30c9\u3067\u6ce8\u6587\u5909\u66f45\u56de \u00b7 "
         "\u3042\u306a\u305f\u306e\u30c8\u30ec\u30fc\u30c9\u306e10\u4ef6\u4e2d9\u4ef6\u306f4\u56de\u4ee5\u4e0b"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.moves));
        // The locale has to be set before the fact is built, since the translator's functions look
        // the texts up when they are called.
        setCurrentLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(vitalsMoveFact({30, c.p90}, kEs, c.moves, terminal), QString::fromUtf8(c.line));
        // Reached after a failed expectation too, as EXPECT_EQ does not leave the loop.
        setCurrentLocale(QStringLiteral("en"));
    }
}

} // namespace
} // namespace quorvane
