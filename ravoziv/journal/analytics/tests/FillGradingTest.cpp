// Fill grading on fixed books: the recorded book a contract is graded on, arrival, slippage and
// markouts, the summary, which trades are graded, placement matching and the queue ahead.
#include "journal/analytics/FillGrading.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;

namespace {

// The times in these tests are offsets from this instant. The latest fill, 20 seconds on, is still
// within hour 10, which the by-hour checks rely on.
constexpr qint64 kT0 = 1790000000000; // 10:13:20 in New York

// Samples of time, bid and ask, oldest first. Their spacing serves the markouts: the 1 s one must
// reach back to the sample at +500 ms, while those at 5, 30 and 60 s each have a sample at that
// very moment. The 25 seconds without a sample after +5 s give the ungraded cases their stale
// book.
std::vector<BookTop> fgBooks() {
    return {{kT0 - 2000, 5000.00, 5000.25}, {kT0 - 1000, 5000.00, 5000.25},  {kT0 + 500, 5000.25, 5000.50},
            {kT0 + 5000, 5001.00, 5001.25}, {kT0 + 30000, 4999.75, 5000.00}, {kT0 + 60000, 5002.00, 5002.25}};
}

// The sign of the quantity is the side: positive buys, negative sells, and 0 has no side. A fill
// carries no symbol here, so the functions under test take it as an argument of its own.
TradeFill fgFill(qint64 ms, double price, int qty) {
    TradeFill f;
    f.unixMs = ms;
    f.price = price;
    f.qty = qty;
    return f;
}

// Side and price exist only inside the detail text, so placement matching has to parse them out of
// it.
SessionEvent fgEvent(qint64 ms, SessionEventKind kind, const char* symbol, const char* detail) {
    SessionEvent e;
    e.tMs = ms;
    e.kind = kind;
    e.sym = QString::fromLatin1(symbol);
    e.detail = QString::fromLatin1(detail);
    return e;
}

// The asks are fixed with the best at 5000.25, which makes a buy at that price or above marketable
// in each snapshot. Bids are given best first.
BookSnap fgSnap(std::vector<BookLevel> bids) {
    BookSnap s;
    s.bids = std::move(bids);
    s.asks = {{5000.25, 55}, {5000.50, 80}};
    return s;
}

} // namespace

TEST(FillGrading, TheRecordedBookOfASymbol) {
    // A micro resolves to the book of its full-size contract, M2K to RTY among them, and case and
    // surrounding blanks are ignored. A bare root is accepted, but CLF, a month letter without a
    // year digit, is not taken for a contract. An empty answer means there is no book to grade on.
    const struct {
        const char* symbol;
        const char* book;
    } cases[] = {{"MESZ6", "ES"},  {"ESZ26", "ES"}, {"NQH7", "NQ"}, {"es", "ES"},       {" mnqz5 ", "NQ"},
                 {"M2KH6", "RTY"}, {"MCLF7", "CL"}, {"6EM6", "6E"}, {"FDAXZ5", "FDAX"}, {"AAPL", ""},
                 {"ZW", ""},       {"CLF", ""},     {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(fillBookRoot(QString::fromLatin1(c.symbol)), QString::fromLatin1(c.book)) << c.symbol;
}

TEST(FillGrading, ArrivalSlippageAndMarkouts) {
    // The contract and the book differ on purpose: prices are judged on the ES book while money
    // uses the 5.0 per point passed for the micro. Half a tick of 0.25 on 2 contracts at 5 is
    // 1.25; the same fill at 50 per point costs 12.5.
    const FillGrade buy =
        gradeFill(fgFill(kT0, 5000.25, 2), 7, QStringLiteral("MESZ6"), QStringLiteral("ES"), fgBooks(), 0.25, 5.0);
    ASSERT_TRUE(buy.graded);
    EXPECT_EQ(buy.tradeId, 7);
    EXPECT_EQ(buy.bookRoot, QStringLiteral("ES"));
    EXPECT_NEAR(buy.arrivalMid, 5000.125, 1e-9) << "the last book at or before the fill";
    EXPECT_NEAR(buy.spreadTicks, 1.0, 1e-9);
    EXPECT_NEAR(buy.slipTicks, 0.5, 1e-9) << "half a tick paid at the ask";
    EXPECT_NEAR(buy.slipCost, 1.25, 1e-9) << "on 2 MES";
    // Markouts are measured from the fill price, not from the arrival mid: the mid of 5000.375 at
    // +500 ms is 0.125 above the 5000.25 paid, half a tick. Measured from the arrival mid it would
    // be a whole tick.
    EXPECT_NEAR(buy.after1s, 0.5, 1e-9);
    EXPECT_NEAR(buy.after5s, 3.5, 1e-9);
    EXPECT_NEAR(buy.after30s, -1.5, 1e-9);
    EXPECT_NEAR(buy.after60s, 7.5, 1e-9);
    EXPECT_EQ(buy.nyHour, 10);
    EXPECT_TRUE(std::isnan(buy.queueAhead)) << "grading never sets the queue";
    // The time from placement to fill stays at -1, its unknown value, since gradeFill is given no
    // order events.
    EXPECT_EQ(buy.placeToFillMs, -1);

    const FillGrade sell =
        gradeFill(fgFill(kT0, 5000.00, -1), 7, QStringLiteral("ES"), QStringLiteral("ES"), fgBooks(), 0.25, 50.0);
    ASSERT_TRUE(sell.graded);
    EXPECT_NEAR(sell.slipTicks, 0.5, 1e-9) << "selling at the bid is paid too";
    EXPECT_NEAR(sell.slipCost, 6.25, 1e-9);
    // The sign follows the side: the mid of 5002.125 is 2.125 above the sale at 5000, so 8.5 ticks
    // went against the seller. A positive markout is a move in the fill's favour on either side.
    EXPECT_NEAR(sell.after60s, -8.5, 1e-9) << "a rally after a sell";

    std::vector<BookTop> gap = fgBooks();
    // Removes the sample at +5 s. The latest one left before that moment is from +500 ms, 4.5
    // seconds old, and that is too stale for a markout. The loss stays within that one horizon,
    // and the fill is still graded.
    gap.erase(gap.begin() + 3);
    const FillGrade holed =
        gradeFill(fgFill(kT0, 5000.25, 2), 7, QStringLiteral("ES"), QStringLiteral("ES"), gap, 0.25, 50.0);
    ASSERT_TRUE(holed.graded);
    EXPECT_TRUE(std::isnan(holed.after5s)) << "never the older value";
    EXPECT_NEAR(holed.after1s, 0.5, 1e-9);
    EXPECT_NEAR(holed.slipCost, 12.5, 1e-9);
}

TEST(FillGrading, FillsLeftUngraded) {
    // Each row breaks one condition of a gradable fill. With a locked latest book the grading does
    // not fall back to the older usable sample: the book in force at the fill decides. The first
    // row's fill is 15 seconds after the nearest earlier sample.
    const struct {
        const char* name;
        TradeFill fill;
        std::vector<BookTop> tops;
        double tick;
    } cases[] = {
        {"no book in the 3 s before", fgFill(kT0 + 20000, 5000.25, 2), fgBooks(), 0.25},
        {"a locked book", fgFill(kT0, 5000.25, 2), {{kT0 - 500, 5000.25, 5000.25}}, 0.25},
        {"a crossed book", fgFill(kT0, 5000.25, 2), {{kT0 - 500, 5000.50, 5000.25}}, 0.25},
        {"a locked latest book beside an older usable one",
         fgFill(kT0, 5000.25, 2),
         {{kT0 - 2000, 5000.00, 5000.25}, {kT0 - 100, 5000.25, 5000.25}},
         0.25},
        {"no samples", fgFill(kT0, 5000.25, 2), {}, 0.25},
        {"no quantity", fgFill(kT0, 5000.25, 0), fgBooks(), 0.25},
        {"no price", fgFill(kT0, 0, 1), fgBooks(), 0.25},
        {"no tick", fgFill(kT0, 5000.25, 1), fgBooks(), 0},
    };
    for (const auto& c : cases) {
        const FillGrade g = gradeFill(c.fill, 7, QStringLiteral("ES"), QStringLiteral("ES"), c.tops, c.tick, 50);
        EXPECT_FALSE(g.graded) << c.name;
        // An ungraded fill has a cost of 0, not NaN, so a reader must look at the graded flag to
        // tell it from a fill that cost nothing.
        EXPECT_EQ(g.slipCost, 0) << c.name;
        EXPECT_GE(g.nyHour, 0) << "the hour is set for every call: " << c.name;
    }
}

TEST(FillGrading, SummaryCountsSumsWorstFirstAndByHour) {
    EXPECT_EQ(summarizeFills({}).fills, 0);
    EXPECT_TRUE(summarizeFills({}).byHour.isEmpty());
    EXPECT_TRUE(std::isnan(summarizeFills({}).queueMedian));
    std::vector<BookTop> gap = fgBooks();
    gap.erase(gap.begin() + 3);
    // Built by hand and never passed to gradeFill, so it is ungraded and has no book root. It gets
    // a queue figure to show that the queue median does not depend on grading.
    FillGrade noBook;
    noBook.symbol = QStringLiteral("AAPL");
    noBook.queueAhead = 3;
    FillGrade a = gradeFill(fgFill(kT0, 5000.25, 2), 7, "MESZ6", "ES", fgBooks(), 0.25, 5.0);
    a.queueAhead = 7;
    FillGrade c = gradeFill(fgFill(kT0, 5000.25, 2), 7, "ES", "ES", gap, 0.25, 50.0);
    c.queueAhead = 20;
    // Five fills, three of them graded: the micro buy at 1.25, the sell at 6.25 and the holed buy
    // at 12.5. They are listed out of cost order so that the ranking has work to do. The last one
    // has a book root but no recent sample.
    const QList<FillGrade> grades{a, gradeFill(fgFill(kT0, 5000.00, -1), 7, "ES", "ES", fgBooks(), 0.25, 50.0), c,
                                  noBook,
                                  gradeFill(fgFill(kT0 + 20000, 5000.25, 2), 7, "ES", "ES", fgBooks(), 0.25, 50.0)};
    const FillQuality q = summarizeFills(grades);
    EXPECT_EQ(q.fills, 5);
    EXPECT_EQ(q.graded, 3);
    // Two fills are ungraded but only one counts as having no book, so graded and noBook need not
    // add up to fills.
    EXPECT_EQ(q.noBook, 1);
    // 1.25 + 6.25 + 12.5, each already in the money of its own contract, so micro and full-size
    // fills can be added. The slippage sum is three times half a tick.
    EXPECT_NEAR(q.costSum, 20.0, 1e-9);
    EXPECT_NEAR(q.slipTicksSum, 1.5, 1e-9);
    ASSERT_EQ(q.worst.size(), 3);
    EXPECT_NEAR(q.worst[0].slipCost, 12.5, 1e-9);
    EXPECT_NEAR(q.worst[1].slipCost, 6.25, 1e-9);
    ASSERT_EQ(q.byHour.size(), 1);
    EXPECT_EQ(q.byHour.firstKey(), 10);
    // The ungraded fill 20 seconds later falls in the same New York hour, so 3 and not 4 shows
    // that the hours hold graded fills only.
    EXPECT_EQ(q.byHour.first().fills, 3);
    EXPECT_EQ(q.byHour.first().after60N, 3) << "the holed book still has its 60 s markout";
    EXPECT_EQ(q.queueN, 3) << "every grade with a known queue, graded or not";
    // The middle one of 3, 7 and 20; the 3 comes from the ungraded fill.
    EXPECT_EQ(q.queueMedian, 7);

    QList<FillGrade> many;
    for (int i = 0; i < 15; ++i) {
        FillGrade g = a;
        g.slipCost = i;
        many << g;
    }
    const FillQuality top = summarizeFills(many);
    // The list of worst fills is capped at 12. Of the costs 0 to 14 the three cheapest drop out,
    // which leaves 14 down to 3, costliest first.
    ASSERT_EQ(top.worst.size(), 12);
    EXPECT_EQ(top.worst.first().slipCost, 14);
    EXPECT_EQ(top.worst.last().slipCost, 3);
}

// The account is trimmed and compared without regard to case: blank or SIM is refused, and so is a
// name that contains replay. The note and the entry source are matched in exact case, as the
// lower-case rows show. A PAPER account is judged unless its note says otherwise.
TEST(FillGrading, WhichTradesAreJudged) {
    const struct {
        const char* account;
        const char* note;
        const char* entrySource;
        bool judged;
    } cases[] = {
        {"APEX-123", "", "", true},
        {"PAPER", "", "", true},
        {"SIM", "", "", false},
        {" sim ", "", "", false},
        {"", "", "", false},
        {"   ", "", "", false},
        {"MY-REPLAY-1", "", "", false},
        {"replay", "", "", false},
        {"PAPER", "Veylor desk, paper.", "", false},
        {"PAPER", "veylor desk, paper.", "", true},
        {"LIVE", "", "SIM_THEO", false},
        {"LIVE", "", "sim_theo", true},
    };
    for (const auto& c : cases) {
        RoundTripTrade t;
        t.account = QString::fromLatin1(c.account);
        t.note = QString::fromLatin1(c.note);
        TradeFill f = fgFill(kT0, 5000, 1);
        f.source = QString::fromLatin1(c.entrySource);
        t.entryFills = {f};
        EXPECT_EQ(fillQualityJudged(t), c.judged) << c.account << " / " << c.note << " / " << c.entrySource;
    }
}

TEST(FillGrading, LimitSubmitsAndMovesParse) {
    // A price below zero is a limit where the market trades there (crude), never on a share.
    const struct {
        // The symbol decides whether a negative price can be a limit: -12.50 parses for CLM6 and
        // is refused for AAPL. Zero is refused for both kinds of symbol. Extra blanks are
        // tolerated, but the side must be in capitals, and market and stop orders are not limits.
        const char* symbol;
        const char* detail;
        bool ok;
        bool buy;
        double price;
    } submits[] = {{"ES", "BUY 2 @ 5001.25", true, true, 5001.25},
                   {"ES", "SELL 1 @ 4999.75", true, false, 4999.75},
                   {"ES", "  BUY  2  @  5001  ", true, true, 5001},
                   {"ES", "BUY 2 MKT", false, false, 0},
                   {"ES", "SELL 1 STP @ 4999.75", false, false, 0},
                   {"ES", "buy 2 @ 5001.25", false, false, 0},
                   {"ES", "BUY 2 @ 0", false, false, 0},
                   {"ES", "BUY 2 @ x", false, false, 0},
                   {"ES", "BUY 2 at 5001", false, false, 0},
                   {"ES", "", false, false, 0},
                   {"CLM6", "SELL 1 @ -12.50", true, false, -12.50},
                   {"CLM6", "BUY 1 @ 0", false, false, 0},
                   {"CLM6", "BUY 1 @ nan", false, false, 0},
                   {"AAPL", "BUY 1 @ -12.50", false, false, 0}};
    for (const auto& c : submits) {
        // Seeded with the opposite side, so a parser that succeeds without writing the side fails
        // the check. The -1 does the same for the price and also shows whether a failed parse left
        // it alone; none of the rows expects -1.
        bool buy = !c.buy;
        double price = -1;
        EXPECT_EQ(parseLimitSubmit(QString::fromLatin1(c.detail), QString::fromLatin1(c.symbol), &buy, &price), c.ok)
            << c.symbol << " " << c.detail;
        if (c.ok) {
            EXPECT_EQ(buy, c.buy) << c.detail;
            EXPECT_EQ(price, c.price) << c.detail;
        } else {
            EXPECT_EQ(price, -1) << "untouched on failure: " << c.detail;
        }
    }
    // The price is the word after a free-standing arrow, and a trailing origin such as (dom) is
    // ignored. Without the blanks around the arrow the text does not parse.
    const struct {
        const char* symbol;
        const char* detail;
        bool ok;
        double price;
    } moves[] = {{"ES", "move #7 -> 5000.50 (chart)", true, 5000.50},
                 {"ES", "move #3 -> 5000.00 (dom)", true, 5000.00},
                 {"ES", "->5000.50", false, 0},
                 {"ES", "move #7 -> abc", false, 0},
                 {"SPY", "move #7 -> -5", false, 0},
                 {"ES", "move #7 to 5000", false, 0},
                 {"CLM6", "move #7 -> -12.75 (chart)", true, -12.75},
                 {"CLM6", "move #7 -> 0 (chart)", false, 0}};
    for (const auto& c : moves) {
        double price = -1;
        EXPECT_EQ(parseModifyPrice(QString::fromLatin1(c.detail), QString::fromLatin1(c.symbol), &price), c.ok)
            << c.symbol << " " << c.detail;
        EXPECT_EQ(price, c.ok ? c.price : -1) << c.detail;
    }
}

TEST(FillGrading, PlacementMatching) {
    // Each event differs from a match in one respect: price, side, root or time. Only the move to
    // 5000.00 qualifies for a buy there. The old submit agrees in side, price and root, but at
    // 25,000,000 ms, almost seven hours, it lies too far back.
    QList<SessionEvent> events{
        fgEvent(kT0 - 60000, SessionEventKind::OrderSubmit, "ESZ6", "BUY 1 @ 5000.25"),
        fgEvent(kT0 - 40000, SessionEventKind::OrderModify, "ESZ6", "move #3 -> 5000.00 (dom)"),
        fgEvent(kT0 - 30000, SessionEventKind::OrderSubmit, "ESZ6", "SELL 1 @ 5000.00"),
        fgEvent(kT0 - 20000, SessionEventKind::OrderSubmit, "NQZ6", "BUY 1 @ 5000.00"),
        fgEvent(kT0 - 25000000, SessionEventKind::OrderSubmit, "ES", "BUY 1 @ 5000.00"), // older than a session
        fgEvent(kT0 + 1, SessionEventKind::OrderSubmit, "ES", "BUY 1 @ 5000.00"),        // after the fill
    };
    std::sort(events.begin(), events.end(), [](const SessionEvent& a, const SessionEvent& b) { return a.tMs < b.tMs; });
    const TradeFill buy = fgFill(kT0, 5000.00, 1);
    // The fill's symbol is the bare root while the events name a December contract, so the two are
    // compared by root, with month and year left out.
    const PlacementMatch one = matchPlacement(buy, QStringLiteral("ES"), 0.25, events);
    EXPECT_TRUE(one.found);
    EXPECT_EQ(one.candidates, 1) << "the move, not the sell, not NQ";
    EXPECT_EQ(one.placedMs, kT0 - 40000);
    // An order for 2 counts for a fill of 1: size is not compared, since an order may fill in
    // parts. The match then reports two candidates, which tells the caller that the placement time
    // is only the best guess.
    events.insert(4, fgEvent(kT0 - 10000, SessionEventKind::OrderSubmit, "ES", "BUY 2 @ 5000.00"));
    const PlacementMatch two = matchPlacement(buy, QStringLiteral("ES"), 0.25, events);
    EXPECT_EQ(two.candidates, 2) << "ambiguous";
    EXPECT_EQ(two.placedMs, kT0 - 10000) << "the latest match";
    // Without a quantity there is no side to match against, so nothing is found even at the right
    // price.
    EXPECT_FALSE(matchPlacement(fgFill(kT0, 5000, 0), QStringLiteral("ES"), 0.25, events).found);
    // The price lies exactly half a tick from both 5000.00 and 5000.25, so the tolerance has to
    // stay below half a tick. If it included the half, one fill could match orders at two
    // neighbouring prices.
    EXPECT_FALSE(matchPlacement(fgFill(kT0, 5000.125, 1), QStringLiteral("ES"), 0.25, events).found)
        << "half a tick off either placement";
    EXPECT_EQ(matchPlacement(fgFill(kT0, 5000.004, 1), QStringLiteral("ES"), 0, events).candidates, 2)
        << "without a tick the tolerance is half a cent: the move and the later submit at 5000";
    // Unlike fillBookRoot, which sends MES to the ES book, matching keeps the two apart: an order
    // in one contract cannot have produced a fill in the other.
    EXPECT_FALSE(matchPlacement(buy, QStringLiteral("MESZ6"), 0.25, events).found) << "a micro is its own root here";
}

// Crude filled below zero (CL at -37.63) is graded on its book there and matched to the limit
// that placed it; a share's fill figure below zero is no fill to grade.
TEST(FillGrading, ACrudeFillBelowZeroIsGradedAndMatchedAndAShareIsNot) {
    // The mid before the fill is -12.50, so buying at -12.49 paid one tick of 0.01, which is 10 at
    // 1000 per point. The later sample stands at exactly +1 s and still counts for that markout:
    // its mid of -12.46 is 3 ticks above the fill.
    const std::vector<BookTop> books = {{kT0 - 1000, -12.51, -12.49}, {kT0 + 1000, -12.47, -12.45}};
    const FillGrade buy =
        gradeFill(fgFill(kT0, -12.49, 1), 3, QStringLiteral("CLM6"), QStringLiteral("CL"), books, 0.01, 1000.0);
    ASSERT_TRUE(buy.graded) << "a fill below zero, or its book there, read as no price";
    EXPECT_NEAR(buy.arrivalMid, -12.50, 1e-9);
    EXPECT_NEAR(buy.slipTicks, 1.0, 1e-6);
    EXPECT_NEAR(buy.slipCost, 10.0, 1e-6);
    EXPECT_NEAR(buy.after1s, 3.0, 1e-6);
    // Same fill, book and tick as the crude buy, with only the symbol and the money per point
    // changed. The refusal therefore comes from the traded symbol, not from the book root passed
    // beside it.
    const FillGrade share =
        gradeFill(fgFill(kT0, -12.49, 1), 3, QStringLiteral("AAPL"), QStringLiteral("CL"), books, 0.01, 1.0);
    EXPECT_FALSE(share.graded);

    QList<SessionEvent> events{
        fgEvent(kT0 - 60000, SessionEventKind::OrderSubmit, "CLM6", "BUY 1 @ -12.60"),
        fgEvent(kT0 - 30000, SessionEventKind::OrderModify, "CLM6", "move #4 -> -12.49 (chart)"),
    };
    // The submit at -12.60 is 11 ticks away and drops out, leaving the move as the only candidate.
    // The next check asks for -12.60 and finds that submit, so negative prices are parsed from
    // both kinds of event.
    const PlacementMatch moved = matchPlacement(fgFill(kT0, -12.49, 1), QStringLiteral("CLM6"), 0.01, events);
    EXPECT_TRUE(moved.found);
    EXPECT_EQ(moved.candidates, 1);
    EXPECT_EQ(moved.placedMs, kT0 - 30000);
    EXPECT_EQ(matchPlacement(fgFill(kT0, -12.60, 1), QStringLiteral("CLM6"), 0.01, events).placedMs, kT0 - 60000);
    // Zero means no price even for crude, which trades on both sides of it.
    EXPECT_FALSE(matchPlacement(fgFill(kT0, 0, 1), QStringLiteral("CLM6"), 0.01, events).found);
}

TEST(FillGrading, QueueAheadOfALimit) {
    // The first snapshot has a bid on each tick down to 4999.50. The second has holes at 5000.00
    // and 4999.50, which separate a price known to be empty from one whose size is unknown.
    const BookSnap s1 = fgSnap({{5000.00, 312}, {4999.75, 90}, {4999.50, 40}});
    const BookSnap s2 = fgSnap({{4999.75, 90}, {4999.25, 12}});
    const struct {
        const char* name;
        const BookSnap& snap;
        bool buy;
        double price;
        // A level in the book gives its full size, as a new order joins behind it. A price without
        // a level is 0 when it improves the best bid or lies inside the recorded depth. It is
        // unknown below the deepest bid, where the snapshot cannot say what rests, and for a
        // marketable order, which would not wait in a queue.
        double ahead; // NaN: unknown
    } cases[] = {
        {"join the best bid", s1, true, 5000.00, 312},
        {"join a bid level", s1, true, 4999.75, 90},
        {"marketable buy", s1, true, 5000.25, NAN},
        {"beyond the depth", s1, true, 4998.00, NAN},
        {"sell on an ask level", s1, false, 5000.50, 80},
        {"sell at the best ask", s1, false, 5000.25, 55},
        {"marketable sell", s1, false, 5000.00, NAN},
        {"improve the best bid", s2, true, 5000.00, 0},
        {"an empty price inside the depth", s2, true, 4999.50, 0},
        {"the deepest bid exactly", s2, true, 4999.25, 12},
    };
    for (const auto& c : cases) {
        const double got = queueAheadAt(c.buy, c.price, c.snap, 0.25);
        if (std::isnan(c.ahead))
            EXPECT_FALSE(std::isfinite(got)) << c.name;
        else
            EXPECT_EQ(got, c.ahead) << c.name;
    }
    // With no levels on either side the answer is unknown and not 0, which would claim the front
    // of the queue.
    EXPECT_TRUE(std::isnan(queueAheadAt(true, 5000, BookSnap{}, 0.25))) << "an empty book";
}
