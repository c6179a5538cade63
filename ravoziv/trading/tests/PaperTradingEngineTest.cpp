// The paper book on a pinned clock: which prints fill which orders at what price, the
// position arithmetic, the mended edges (marketable limits, one contract per root book, the
// queue rule, a netted order filling its current size, stale closes), the brackets and the
// netting, and the state file with its fill log and refusals.
#include "trading/paper/PaperTradingEngine.h"
#include "trading/paper/PaperBookPublisher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

// The engine's idea of now in these cases, in milliseconds since the epoch. The cases move forward
// from here in plain milliseconds: 3000 and 3001 around the freshness limit, 86400000 for a day.
constexpr int64_t kPaperT0 = 1765900800000; // 2025-12-16 16:00 UTC, a Tuesday

// Pins the process-wide test clock for one scope and puts it back to 0 on the way out. Declare it
// before any engine in the test: locals are destroyed in reverse order, so the engine then lives
// wholly inside the pinned time. Do not nest two, because the inner destructor would write 0 while
// the outer one is still in use.
struct PinnedClock {
    explicit PinnedClock(int64_t ms = kPaperT0) { fixedNowMsRef() = ms; }
    ~PinnedClock() { fixedNowMsRef() = 0; }
    // Moves from the current pinned time, not from the start, so calls add up: 2000 and then 1001
    // stand 3001 ms after the construction time.
    void advance(int64_t ms) { fixedNowMsRef() += ms; }
};

// One emission of the filled signal, with the members in the order of the signal's arguments,
// since Book fills it by position. The last member is true when the fill came from a bracket leg
// rather than from an order placed directly.
struct Fill {
    QString symbol;
    bool buy;
    int qty;
    double price;
    QString kind;
    bool child;
};

// One emission of bracketArmed. The signal gives the stop before the target, while submitAbs takes
// the target before the stop; both are plain doubles, so a mix-up compiles.
struct Armed {
    QString symbol;
    double stop;
    double target;
};

// An engine with everything it announced recorded.
struct Book {
    // The engine is declared ahead of the vectors, and the lambdas below hold this pointer, so a
    // Book has to stay where it was built. Tests make one as a local and pass it by reference.
    PaperTradingEngine engine;
    std::vector<Fill> fills;
    std::vector<Armed> armed;
    std::vector<QString> bookChanges;
    std::vector<QString> positionChanges;
    // The engine's full fill records, beside the shorter rows in fills. Use these where a test
    // needs what the filled signal lacks, such as the realised points of one fill.
    std::vector<PaperFill> recorded;

    Book() {
        // The engine itself is the context object, so sender and receiver share a thread and the
        // slots run inside the emitting call. That is why a case can look at fills on the line
        // straight after submit or onLiveTrade, with no event loop running.
        QObject::connect(&engine, &PaperTradingEngine::filled, &engine,
                         [this](const QString& s, bool b, int q, double p, const QString& k, bool c) {
                             fills.push_back({s, b, q, p, k, c});
                         });
        QObject::connect(&engine, &PaperTradingEngine::bracketArmed, &engine,
                         [this](const QString& s, double st, double tg) {
                             armed.push_back({s, st, tg});
                         });
        QObject::connect(&engine, &PaperTradingEngine::orderBookChanged, &engine,
                         [this](const QString& s) { bookChanges.push_back(s); });
        QObject::connect(&engine, &PaperTradingEngine::positionChanged, &engine,
                         [this](const QString& s) { positionChanges.push_back(s); });
        QObject::connect(&engine, &PaperTradingEngine::fillRecorded, &engine,
                         [this](const PaperFill& f) { recorded.push_back(f); });
    }
    // Makes ES known (a resting market buy of 1 filled at 7500) and flat again at 7500, with
    // a fresh last price of 7500.
    void known() {
        // The symbol has no last price yet, so this market order rests and the print on the next
        // line fills it at exactly 7500.
        engine.submit(QStringLiteral("ES"), true, 1, 0, true, 0, 0, 0.25);
        engine.onLiveTrade(QStringLiteral("ES"), 7500.0);
        // A limit rather than a market order, so that the round trip costs nothing. A market sell
        // would fill half a tick under the print at 7499.875 and leave -0.125 realised; the limit
        // at 7500 is marketable but holds the price at 7500, so realised stays 0 and later cases
        // can check their own arithmetic exactly.
        engine.submit(QStringLiteral("ES"), false, 1, 7500.0, false, 0, 0, 0.25);
        // Clears three of the five recorders. bookChanges and positionChanges keep what the setup
        // caused, so a case that expects those to be empty must not call known(). The engine's own
        // fill log is not cleared either: its two setup fills hold numbers 1 and 2.
        fills.clear();
        armed.clear();
        recorded.clear();
    }
    // Both readers go to the engine on each call, so a value kept from an earlier call does not
    // follow later fills.
    PaperPosition pos(const char* s = "ES") const { return engine.positionFor(QString::fromLatin1(s)); }
    QList<PaperOrder> orders(const char* s = "ES") const { return engine.ordersFor(QString::fromLatin1(s)); }
};

// One row of the table: a sentence for the failure trace and a body that gets a fresh book and
// clock. The bodies must return void, because the ASSERT macros leave the function they stand in;
// in a lambda that ends the body and not the test around it.
struct EdgeCase {
    const char* name;
    std::function<void(Book&, PinnedClock&)> run;
};

// Rows are run by index, so a row put in the middle renumbers the generated tests behind it. Rows
// share nothing; each states its whole setup, and those that need a known ES with a fresh 7500
// call known() first.
const EdgeCase kPaperEdgeCases[] = {
    {"resting market fills at the next print's price",
     [](Book& b, PinnedClock&) {
         // The arguments after the symbol are side, quantity, limit price, whether it is a market
         // order, target ticks, stop ticks and tick size. The result is the id of an order left
         // resting. It is 0 when the order filled at once and also when it was refused, so the
         // cases that expect 0 look at the fills or the book as well.
         EXPECT_NE(b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25), 0u);
         EXPECT_EQ(b.orders().size(), 1);
         b.engine.onLiveTrade("ES", 7500.0);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7500.0);
         EXPECT_EQ(b.fills[0].kind, "MKT");
         EXPECT_TRUE(b.orders().isEmpty());
     }},
    {"fresh tape fills a market order half a tick through the print",
     [](Book& b, PinnedClock&) {
         b.known();
         // The print is 0 ms old, so the order does not wait: half of a 0.25 tick is 0.125, added
         // for a buy and taken off for a sell.
         EXPECT_EQ(b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25), 0u);
         EXPECT_EQ(b.engine.submit("ES", false, 1, 0, true, 0, 0, 0.25), 0u);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7500.125);
         // The book's own fill is no print: the sell goes half a tick under the print too.
         EXPECT_DOUBLE_EQ(b.fills[1].price, 7499.875);
     }},
    {"market clicks on a still tape fill at the touch and never walk the price",
     [](Book& b, PinnedClock& clock) {
         b.known();
         // Were a fill taken for a print, the buys would climb 7500.125, 7500.25 and on to
         // 7500.625, averaging 7500.375, and the sell at 7500.50 would show a gain of 0.625
         // points. Measured from the one real print, each buy pays 7500.125 and the sell gets
         // 7499.875, which is -0.25 on each of 5 contracts.
         for (int i = 0; i < 5; ++i)
             b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
         b.engine.submit("ES", false, 5, 0, true, 0, 0, 0.25);
         ASSERT_EQ(b.fills.size(), 6u);
         for (int i = 0; i < 5; ++i)
             EXPECT_DOUBLE_EQ(b.fills[i].price, 7500.125) << "buy " << i;
         EXPECT_DOUBLE_EQ(b.fills[5].price, 7499.875);
         EXPECT_DOUBLE_EQ(b.pos().realized, -0.25 * 5) << "a tick's spread per contract, no invented gain";
         EXPECT_DOUBLE_EQ(b.pos().markPrice, 7500.0) << "the mark is the market's last print";
         // Nor does a fill keep a quiet tape fresh: 3 s after the print a market order rests.
         clock.advance(2000);
         // At 2000 ms the print is still fresh, so this order fills. The step that matters comes
         // after it: 1001 ms later the print is 3001 ms old although the latest fill is only 1001
         // ms old, and the next order has to rest.
         b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
         ASSERT_EQ(b.fills.size(), 7u);
         clock.advance(1001);
         EXPECT_NE(b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25), 0u) << "the tape is 3001 ms old";
         EXPECT_EQ(b.fills.size(), 7u);
     }},
    {"without a tick the symbol's own tick gives the half tick",
     [](Book& b, PinnedClock&) {
         b.known();
         // With the tick left out, the engine must find it from the symbol: 0.25 for ES gives
         // 7500.125, and 0.01 for CL gives 70.005. The first CL order rests and fills at the bare
         // print of 70, so the half tick shows up in the third fill.
         b.engine.submit("ES", true, 1, 0, true);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7500.125);
         b.engine.submit("CL", true, 1, 0, true);
         b.engine.onLiveTrade("CL", 70.0);
         b.engine.submit("CL", true, 1, 0, true);
         ASSERT_EQ(b.fills.size(), 3u);
         EXPECT_DOUBLE_EQ(b.fills[2].price, 70.005);
     }},
    {"a print 3000 ms old is fresh, 3001 ms is not",
     [](Book& b, PinnedClock& clock) {
         b.known();
         // Exactly 3000 ms still counts as fresh. The new print on the way restarts the age at 0,
         // so the second step measures 3001 ms by itself and not the 6001 ms since known().
         clock.advance(3000);
         EXPECT_EQ(b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25), 0u);
         b.engine.onLiveTrade("ES", 7500.0);
         clock.advance(3001);
         EXPECT_NE(b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25), 0u);
         EXPECT_EQ(b.fills.size(), 1u);
     }},
    {"on a replay clock a paused tape stays fresh and a rewound one does not",
     [](Book& b, PinnedClock& clock) {
         int64_t tape = kPaperT0 - 3600000;
         // The engine reads its time through this callback, and the callback reads the local by
         // reference, so changing tape moves the engine's time without another call.
         b.engine.setClock([&tape] { return tape; });
         b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
         b.engine.onReplayTrade("ES", 7500.0, 1, true);
         ASSERT_EQ(b.fills.size(), 1u);
         // The replay is paused: the wall clock runs on, the tape does not.
         clock.advance(60000);
         // The wall clock is a minute on, yet the tape's own time has not moved, so the print has
         // age 0 and the sell fills at 7500 less 0.125.
         EXPECT_EQ(b.engine.submit("ES", false, 1, 0, true, 0, 0, 0.25), 0u);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_DOUBLE_EQ(b.fills[1].price, 7499.875);
         // Wound back before that print: its price is not the market of the new position.
         tape -= 60000;
         // The print now lies 60000 ms in the future of the tape, an age of -60000. A test that
         // asked merely whether the age is at most 3000 would accept it, so a negative age has to
         // count as not fresh.
         EXPECT_NE(b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25), 0u);
         EXPECT_EQ(b.fills.size(), 2u);
         EXPECT_EQ(b.engine.positionFor("ES").quantity, 0);
     }},
    {"a watched symbol's first market order fills at the last print",
     [](Book& b, PinnedClock&) {
         b.engine.onReplayTrade("NQ", 21000.0, 1, true);
         // NQ has no order, no position and is not watched, so its print leaves no last price
         // behind for the order to use. Watching ES first is what makes the same sequence fill
         // below; the watch is given in lower case and must still match.
         EXPECT_NE(b.engine.submit("NQ", true, 1, 0, true, 0, 0, 0.25), 0u) << "an unknown symbol waits";
         b.engine.cancelAll("NQ");
         b.engine.watchSymbol("es");
         b.engine.onReplayTrade("ES", 7500.0, 1, true);
         EXPECT_EQ(b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25), 0u);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7500.125);
     }},
    {"limits fill at their own price, never on a worse print",
     [](Book& b, PinnedClock&) {
         b.known();
         // A buy limit needs a print at or under its price: 7480.25 passes it by and 7480.00 fills
         // it. The sell at 7490 is met by 7495, a better price, and still books 7490, since a
         // resting limit that has seen the market gets its own price.
         b.engine.submit("ES", true, 1, 7480.0, false, 0, 0, 0.25);
         b.engine.onLiveTrade("ES", 7480.25);
         EXPECT_TRUE(b.fills.empty());
         b.engine.onLiveTrade("ES", 7480.0);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7480.0);
         b.engine.submit("ES", false, 1, 7490.0, false, 0, 0, 0.25);
         b.engine.onLiveTrade("ES", 7495.0);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_DOUBLE_EQ(b.fills[1].price, 7490.0);
     }},
    {"stops fill at the print that reaches them",
     [](Book& b, PinnedClock&) {
         b.known();
         // submitAbs takes prices where submit takes ticks. After the limit price come the market
         // flag and the stop flag, then the target price and the stop-loss price, 0 for none, and
         // last the tick.
         b.engine.submitAbs("ES", true, 1, 7510.0, false, true, 0, 0, 0.25);
         b.engine.submitAbs("ES", false, 1, 7490.0, false, true, 0, 0, 0.25);
         // The print jumps over the 7510 trigger, and the fill is booked at 7512 and not at 7510.
         // The sell stop shows the equal case: a print exactly at 7490 triggers it.
         b.engine.onLiveTrade("ES", 7512.0);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7512.0);
         EXPECT_EQ(b.fills[0].kind, "STP");
         b.engine.onLiveTrade("ES", 7490.0);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_DOUBLE_EQ(b.fills[1].price, 7490.0);
     }},
    {"a marketable limit on a fresh tape fills like a market order, capped at its limit",
     [](Book& b, PinnedClock&) {
         b.known();
         // The limit is far above the market, so the price is the lower of the touch and the
         // limit: 7500.125 against 75000. Booking the limit itself would charge ten times the
         // market on a mistyped price.
         EXPECT_EQ(b.engine.submit("ES", true, 1, 75000.0, false, 0, 0, 0.25), 0u);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7500.125);
         // The last print is still 7500: a sell above it rests, one below it fills.
         EXPECT_NE(b.engine.submit("ES", false, 1, 7500.05, false, 0, 0, 0.25), 0u);
         // 7499.95 is under the last print of 7500, so the order is marketable. A market sell
         // would get 7499.875, which is worse than the limit allows, so the higher of the two is
         // booked. The sell at 7500.05 before it lies above the print and rests.
         EXPECT_EQ(b.engine.submit("ES", false, 1, 7499.95, false, 0, 0, 0.25), 0u);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_DOUBLE_EQ(b.fills[1].price, 7499.95); // the limit caps the touch
     }},
    {"a limit placed before any price fills at the first print that reaches it",
     [](Book& b, PinnedClock&) {
         // Nothing has printed, so the order cannot be judged marketable when it is placed and it
         // rests. Its first print decides the price: 7500, not the 75000 typed. This is the
         // exception to a resting limit filling at its own price.
         b.engine.submit("ES", true, 1, 75000.0, false, 0, 0, 0.25);
         b.engine.onLiveTrade("ES", 7500.0);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7500.0);
     }},
    {"a bare root book takes one contract only",
     [](Book& b, PinnedClock&) {
         b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
         // The first matching print ties the ES book to ESZ5. After that ESH6 is another
         // instrument, though the root matches both; taking its 7560 would move the mark by 60
         // points with no change in the market.
         b.engine.onLiveTrade("ESZ5", 7500.0);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_EQ(b.engine.boundContract("ES"), "ESZ5");
         b.engine.onLiveTrade("ESH6", 7560.0);
         EXPECT_DOUBLE_EQ(b.pos().markPrice, 7500.0);
         b.engine.onLiveTrade("ESZ5", 7501.0);
         EXPECT_DOUBLE_EQ(b.pos().markPrice, 7501.0);
     }},
    {"symbol matching: contracts, crypto listings, never the other way",
     [](Book&, PinnedClock&) {
         // The book's name comes first and the print's second, and the order matters: an ES book
         // takes ESZ5, while an ESZ5 book does not take a bare ES.
         struct M {
             const char* book;
             const char* print;
             bool match;
         };
         // For futures the root may be followed by a month letter and a year of one or two digits,
         // or by the year alone. A month without a year, a four-digit year and trailing letters do
         // not match. For crypto, the spelling and the listing type may differ while coin and
         // currency agree, with dollar and dollar-coin listings counted as one currency.
         const M rows[] = {{"ES", "ESZ5", true},
                           {"ES", "ESZ25", true},
                           {"ES", "ES5", true},
                           {"ES", "ES25", true},
                           {"ES", "ESZ", false},
                           {"ES", "ESZ2025", false},
                           {"ES", "ESZ5X", false},
                           {"ESZ5", "ES", false},
                           {"BTCUSDT", "BTC-PERP", true},
                           {"es", "esz5", true},
                           {"", "ES", false},
                           // The same coin in another currency is another price.
                           {"BTCUSDT", "BTC-USD", true},
                           {"BTC-PERP", "BTC-USDT-SWAP", true},
                           {"BTCUSDT", "BTC-EUR", false},
                           {"BTCUSDT", "BTCEUR", false},
                           {"ETHUSDT", "ETH-BTC", false},
                           {"ETH-BTC", "ETH/BTC", true}};
         for (const M& m : rows)
             EXPECT_EQ(PaperTradingEngine::symbolMatches(m.book, m.print), m.match) << m.book << " " << m.print;
     }},
    // Long ETHUSDT at 3000 with a sell stop at 2900, while ETH-BTC trades at 0.035 on the same
    // tape: its print sold the long at 0.035, a loss of the whole position in a tick.
    {"a print of the same coin in another currency neither marks nor fills the book",
     [](Book& b, PinnedClock&) {
         b.engine.submit("ETHUSDT", true, 1, 0, true, 0, 0, 0.01);
         b.engine.onLiveTrade("ETHUSDT", 3000.0);
         ASSERT_EQ(b.pos("ETHUSDT").quantity, 1);
         ASSERT_NE(b.engine.submitAbs("ETHUSDT", false, 1, 2900.0, false, true, 0, 0, 0.01), 0u);
         // Either of these prints lies below the 2900 stop, 0.035 in bitcoin and 2750 in euros, so
         // matching on the coin alone would sell the position on the first of them.
         b.engine.onLiveTrade("ETH-BTC", 0.035);
         b.engine.onLiveTrade("ETH-EUR", 2750.0);
         EXPECT_EQ(b.pos("ETHUSDT").quantity, 1);
         EXPECT_DOUBLE_EQ(b.pos("ETHUSDT").markPrice, 3000.0);
         EXPECT_EQ(b.orders("ETHUSDT").size(), 1);
         b.engine.onLiveTrade("ETH-USD", 2899.0);
         EXPECT_EQ(b.pos("ETHUSDT").quantity, 0) << "a dollar listing of the coin still reaches it";
     }},
    {"queue-aware limits need the queue at their price; no price tolerance",
     [](Book& b, PinnedClock&) {
         b.engine.setQueueAwareFills(true);
         // The queue ahead is taken to be as long as the order itself, here 2. The prints at
         // 7480.25 and 7480.10 add nothing however large they are; the two prints of 1 at 7480.00
         // make up the 2, and prints with either value of the last argument count.
         b.engine.submit("ES", true, 2, 7480.0, false, 0, 0, 0.25);
         b.engine.onReplayTrade("ES", 7480.25, 5, true);
         b.engine.onReplayTrade("ES", 7480.1, 5, true); // inside half a tick: not at the price
         b.engine.onReplayTrade("ES", 7480.0, 1, true);
         EXPECT_TRUE(b.fills.empty());
         b.engine.onReplayTrade("ES", 7480.0, 1, false);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7480.0);
         b.engine.submit("ES", true, 1, 7470.0, false, 0, 0, 0.25);
         // A print below a buy limit means the whole level has traded, so the order fills at once
         // without counting any queue.
         b.engine.onReplayTrade("ES", 7469.75, 1, false);
         EXPECT_EQ(b.fills.size(), 2u);
     }},
    {"modify resets the counted queue",
     [](Book& b, PinnedClock&) {
         b.engine.setQueueAwareFills(true);
         // One of the 2 contracts ahead has traded when the order moves away and back. It then
         // stands at the end of the queue and needs 2 more. With the old count kept, the first
         // print after the move would already fill it.
         const uint64_t id = b.engine.submit("ES", true, 2, 7480.0, false, 0, 0, 0.25);
         b.engine.onReplayTrade("ES", 7480.0, 1, true);
         EXPECT_TRUE(b.engine.modify(id, 7479.75));
         EXPECT_TRUE(b.engine.modify(id, 7480.0));
         b.engine.onReplayTrade("ES", 7480.0, 1, true);
         EXPECT_TRUE(b.fills.empty());
         b.engine.onReplayTrade("ES", 7480.0, 1, true);
         EXPECT_EQ(b.fills.size(), 1u);
     }},
    {"a coin far below a cent moves and queues by its own digits",
     [](Book& b, PinnedClock&) {
         // Ticks of a ten-billionth and of none at all: a move of half a billionth is a move.
         for (const double tick : {0.0000000001, 0.0}) {
             SCOPED_TRACE(tick);
             const uint64_t id = b.engine.submit("PEPEUSDT", true, 1, 0.0000000010, false, 0, 0, tick);
             EXPECT_TRUE(b.engine.modify(id, 0.0000000015));
             EXPECT_DOUBLE_EQ(b.engine.ordersFor("PEPEUSDT").back().price, 0.0000000015);
             EXPECT_FALSE(b.engine.modify(id, 0.0000000015)) << "the same price again is no move";
             // Leaves the book empty, so the next tick size and the queue part below start without
             // an order of the earlier round.
             EXPECT_TRUE(b.engine.cancel(id));
         }
         // The queue at 0.0000000015 is not the prints half a billionth above and below it.
         b.engine.setQueueAwareFills(true);
         // The queue ahead is 5. A million traded at 0.0000000020 counts for nothing, 4 at the
         // limit leave one to go, and a single print at 0.0000000010 goes through the level and
         // fills the order.
         b.engine.submit("PEPEUSDT", true, 5, 0.0000000015, false, 0, 0, 0.0000000001);
         b.engine.onReplayTrade("PEPEUSDT", 0.0000000020, 1000000, true);
         EXPECT_TRUE(b.fills.empty()) << "a buy limit never fills at a print above it";
         b.engine.onReplayTrade("PEPEUSDT", 0.0000000015, 4, true);
         EXPECT_TRUE(b.fills.empty()) << "4 of the 5 ahead traded at the price";
         b.engine.onReplayTrade("PEPEUSDT", 0.0000000010, 1, false);
         ASSERT_EQ(b.fills.size(), 1u) << "a print through the limit fills it";
     }},
    {"one print fills three orders in placement order, each whole",
     [](Book& b, PinnedClock&) {
         b.known();
         // The orders are placed from the worst price to the best, so placement order and price
         // order differ. The quantities 1, 3, 2 come back in the order of placement, and the
         // single print fills all 6 without being shared out between them.
         b.engine.submit("ES", true, 1, 7490.0, false, 0, 0, 0.25);
         b.engine.submit("ES", true, 3, 7491.0, false, 0, 0, 0.25);
         b.engine.submit("ES", true, 2, 7492.0, false, 0, 0, 0.25);
         b.engine.onLiveTrade("ES", 7489.0);
         ASSERT_EQ(b.fills.size(), 3u);
         EXPECT_EQ(b.fills[0].qty, 1);
         EXPECT_EQ(b.fills[1].qty, 3);
         EXPECT_EQ(b.fills[2].qty, 2);
         EXPECT_EQ(b.pos().quantity, 6);
     }},
    {"a flip realises the closed part and opens the rest at the fill",
     [](Book& b, PinnedClock&) {
         b.known();
         b.engine.submit("ES", true, 2, 0, true, 0, 0, 0.25); // 7500.125
         b.engine.onLiveTrade("ES", 7500.0);
         // The 5 sold split into 2 that close the long and 3 that open a short. The closed part
         // realises (7499.875 - 7500.125) x 2 = -0.5, and the short's average is the fill price
         // alone, with nothing of the old average in it. It remains one fill of 5, with the whole
         // -0.5 on its record.
         b.engine.submit("ES", false, 5, 0, true, 0, 0, 0.25); // 7499.875
         const PaperPosition p = b.pos();
         EXPECT_EQ(p.quantity, -3);
         EXPECT_DOUBLE_EQ(p.averagePrice, 7499.875);
         EXPECT_DOUBLE_EQ(p.realized, -0.5);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_EQ(b.fills[1].qty, 5);
         ASSERT_EQ(b.recorded.size(), 2u);
         EXPECT_DOUBLE_EQ(b.recorded[1].realized, -0.5);
     }},
    {"an exact close leaves quantity 0 and average 0",
     [](Book& b, PinnedClock&) {
         b.known();
         // The average is compared with 0 exactly. A leftover average on a flat position would
         // otherwise enter the next entry's arithmetic.
         b.engine.submit("ES", true, 2, 0, true, 0, 0, 0.25);
         b.engine.submit("ES", false, 2, 0, true, 0, 0, 0.25);
         EXPECT_EQ(b.pos().quantity, 0);
         EXPECT_EQ(b.pos().averagePrice, 0.0);
     }},
    {"modify snaps to the tick; a no-op move and a market order refuse",
     [](Book& b, PinnedClock&) {
         // No price is known yet, so both orders rest and can be modified. The limit was placed
         // first and is therefore orders()[0] further down.
         const uint64_t lmt = b.engine.submit("ES", true, 1, 7480.0, false, 0, 0, 0.25);
         const uint64_t mkt = b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
         // The price is snapped before it is compared: 7480.10 becomes 7480.00, where the order
         // already is, and is refused as no move. 7480.20 is nearer to 7480.25 and goes there.
         EXPECT_FALSE(b.engine.modify(lmt, 7480.1));
         EXPECT_TRUE(b.engine.modify(lmt, 7480.2));
         EXPECT_DOUBLE_EQ(b.orders()[0].price, 7480.25);
         EXPECT_FALSE(b.engine.modify(mkt, 7480.0));
         EXPECT_FALSE(b.engine.modify(lmt, 0.0));
         // A share's limit is never moved below zero; a future's may go there.
         const uint64_t share = b.engine.submit("AAPL", true, 1, 150.0, false, 0, 0, 0.01);
         EXPECT_FALSE(b.engine.modify(share, -1.0));
         EXPECT_TRUE(b.engine.modify(lmt, -1.0));
         EXPECT_DOUBLE_EQ(b.orders()[0].price, -1.0);
     }},
    {"cancel of an unknown id emits nothing; flatten of a flat key does nothing",
     [](Book& b, PinnedClock&) {
         // This case leaves known() out on purpose of its checks: the setup's own book and
         // position changes would still be in the recorders that must be empty here.
         EXPECT_FALSE(b.engine.cancel(42));
         b.engine.flatten("ES", 0.25);
         EXPECT_TRUE(b.bookChanges.empty());
         EXPECT_TRUE(b.positionChanges.empty());
     }},
    {"closeAtLastPrint closes at the last print however old it is, half a tick worse",
     [](Book& b, PinnedClock& clock) {
         b.known();
         b.engine.submit("ES", true, 2, 0, true, 0, 0, 0.25);
         // True means the position was closed on the spot. With a last print there is no freshness
         // test, unlike a market order from submit, which would rest an hour after the print.
         EXPECT_TRUE(b.engine.closeAtLastPrint("ES", 0.25));
         EXPECT_EQ(b.pos().quantity, 0);
         b.engine.submit("ES", true, 2, 0, true, 0, 0, 0.25);
         b.engine.submit("ES", true, 1, 7400, false, 0, 0, 0.25);
         // The session has closed: the last print is long past and no other will come.
         clock.advance(3600 * 1000);
         const double last = b.pos().markPrice;
         // Closing also withdraws the resting buy at 7400. Left working, it could open a new
         // position after the session's close.
         EXPECT_TRUE(b.engine.closeAtLastPrint("ES", 0.25));
         EXPECT_EQ(b.pos().quantity, 0);
         EXPECT_TRUE(b.orders().empty());
         ASSERT_FALSE(b.fills.empty());
         EXPECT_DOUBLE_EQ(b.fills.back().price, last - 0.125);
     }},
    {"bad input is refused whole",
     [](Book& b, PinnedClock&) {
         // In turn: no quantity, no symbol, a limit of zero, a negative price on a share, and a
         // price that is not a number. The last one needs a check of its own, since each ordered
         // comparison with NaN is false. The two bad prints after them must not make a symbol
         // known either.
         EXPECT_EQ(b.engine.submit("ES", true, 0, 7480.0, false), 0u);
         EXPECT_EQ(b.engine.submit("", true, 1, 7480.0, false), 0u);
         EXPECT_EQ(b.engine.submit("ES", true, 1, 0.0, false), 0u);
         EXPECT_EQ(b.engine.submit("AAPL", true, 1, -1.0, false), 0u);
         EXPECT_EQ(b.engine.submit("ES", true, 1, std::nan(""), false), 0u);
         b.engine.onLiveTrade("ES", 0.0);
         b.engine.onLiveTrade("", 7500.0);
         EXPECT_TRUE(b.bookChanges.empty());
         EXPECT_TRUE(b.engine.symbolsWithExposure().isEmpty());
     }},
    {"a future of a root the contract table does not hold is refused with its reason; shares are booked",
     [](Book& b, PinnedClock&) {
         std::vector<std::pair<QString, QString>> refused;
         // Connected before the first order, because the signal is emitted inside the call that
         // refuses. The calls cover a market order, a limit with a bracket and a stop, so each of
         // these entry routes has to make the check.
         QObject::connect(&b.engine, &PaperTradingEngine::orderRefused, &b.engine,
                          [&](const QString& s, const QString& why) { refused.emplace_back(s, why); });
         b.engine.onLiveTrade("ZRH6", 1100.0);
         // ZRH6 has a live price, so this 0 means refused and not waiting for a print. The
         // lower-case spelling in the next call must be reported under the same upper-case name.
         EXPECT_EQ(b.engine.submit("ZRH6", true, 1, 0, true), 0u);
         EXPECT_EQ(b.engine.submit("zrh6", true, 1, 1099.0, false, 4, 4), 0u);
         EXPECT_EQ(b.engine.submitAbs("ZRH6", false, 1, 1098.0, false, true, 0, 0), 0u);
         EXPECT_TRUE(b.orders("ZRH6").isEmpty());
         EXPECT_EQ(b.pos("ZRH6").quantity, 0);
         EXPECT_TRUE(b.recorded.empty());
         ASSERT_EQ(refused.size(), 3u);
         for (const auto& [symbol, why] : refused) {
             EXPECT_EQ(symbol, "ZRH6");
             EXPECT_TRUE(why.contains("contract unknown")) << why.toStdString();
         }
         // A share at a cent and a tabled contract keep their values.
         b.engine.submit("AAPL", true, 10, 0, true);
         b.engine.onLiveTrade("AAPL", 200.0);
         EXPECT_EQ(b.pos("AAPL").quantity, 10);
         b.engine.submit("ESZ5", true, 1, 0, true, 0, 0, 0.25);
         b.engine.onLiveTrade("ESZ5", 7500.0);
         EXPECT_EQ(b.pos("ESZ5").quantity, 1);
         // Still 3: neither the share nor the tabled contract added a refusal.
         EXPECT_EQ(refused.size(), 3u);
         EXPECT_TRUE(PaperTradingEngine::refusalOf("AAPL").isEmpty());
     }},
    // The ticket's buy stop at 7510 with a typed target of 7512, met by a gap to 7515: the target
    // rests under the market. It is a sell limit the market has passed, so it fills at the next
    // print it meets, never at its own 7512 with the market at 7514.
    {"a typed target a gap carried the entry past fills at the market, never under it",
     [](Book& b, PinnedClock&) {
         b.known();
         ASSERT_NE(b.engine.submitAbs("ES", true, 1, 7510.0, false, true, 7512.0, 7505.0, 0.25), 0u);
         // The buy stop at 7510 fills at the print, 7515, already 3 points over its target. At
         // 7514 the target sells there, which realises 7514 - 7515 = -1.0; booking it at 7512
         // would show -3.0.
         b.engine.onLiveTrade("ES", 7515.0);
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 7515.0);
         b.engine.onLiveTrade("ES", 7514.0);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_TRUE(b.fills[1].child);
         EXPECT_DOUBLE_EQ(b.fills[1].price, 7514.0);
         EXPECT_DOUBLE_EQ(b.pos().realized, -1.0);
         EXPECT_TRUE(b.orders().isEmpty()) << "the stop went with its target";
         // A target the market had not reached when armed keeps its own price on a gap.
         b.engine.submit("ES", true, 1, 0, true, 8, 8, 0.25); // fills 7514.125: target 7516.25
         // The entry at 7514.125 plus 8 ticks is 7516.125, rounded away from the entry to 7516.25.
         // The market was below that when the leg was armed, so the jump to 7518 books the leg's
         // own price.
         b.engine.onLiveTrade("ES", 7518.0);
         ASSERT_EQ(b.fills.size(), 4u);
         EXPECT_DOUBLE_EQ(b.fills[3].price, 7516.25);
     }},
    {"a netted stop fills its current size and never flips the position",
     [](Book& b, PinnedClock&) {
         b.known();
         // A plain exit stop rests first; then an entry of 3 arms its own 3-lot stop behind it.
         b.engine.submitAbs("ES", false, 2, 7498.125, false, true, 0, 0, 0.25);
         b.engine.submit("ES", true, 3, 0, true, 0, 8, 0.25); // leg: sell stop 3 at 7498.00
         // One print reaches both: the exit nets the leg down to 1 before the leg's own turn.
         b.engine.onLiveTrade("ES", 7498.0);
         EXPECT_EQ(b.pos().quantity, 0);
         EXPECT_TRUE(b.orders().isEmpty());
     }},
    // Crude printed -37.63: a print below zero is a price for CL, and zero is still none.
    {"a CL print below zero fills a resting buy limit that a print above it had passed over",
     [](Book& b, PinnedClock&) {
         b.engine.submitAbs("CL", true, 1, 9.0, false, false, 0, 0, 0.01);
         b.engine.onLiveTrade("CL", 10.0);
         ASSERT_TRUE(b.fills.empty());
         b.engine.onLiveTrade("CL", -5.0);
         // -5 is far below the limit of 9, so the order fills. The print at 10 before it matters
         // for the price: the order had then met a market, so it gets 9 and not -5.
         ASSERT_EQ(b.fills.size(), 1u);
         EXPECT_DOUBLE_EQ(b.fills[0].price, 9.0); // a limit that had seen a price keeps its own
         EXPECT_EQ(b.pos("CL").quantity, 1);
     }},
    {"a CL print below zero triggers a sell stop above it and books the loss at the print",
     [](Book& b, PinnedClock&) {
         b.engine.submit("CL", true, 1, 0, true, 0, 0, 0.01);
         b.engine.onLiveTrade("CL", 10.0);
         b.engine.submitAbs("CL", false, 1, 2.0, false, true, 0, 0, 0.01);
         ASSERT_EQ(b.orders("CL").size(), 1);
         // The print falls past the stop at 2 and the fill is the print itself, so the result is
         // -5 - 10 = -15 points. Booking the trigger price would show -8.
         b.engine.onLiveTrade("CL", -5.0);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_EQ(b.fills[1].kind, "STP");
         EXPECT_DOUBLE_EQ(b.fills[1].price, -5.0);
         EXPECT_EQ(b.pos("CL").quantity, 0);
         EXPECT_NEAR(b.pos("CL").realized, -15.0, 1e-9);
         EXPECT_TRUE(b.orders("CL").isEmpty());
     }},
    {"a CL long marks and is valued below zero, and a flatten closes it there",
     [](Book& b, PinnedClock&) {
         b.engine.submit("CL", true, 1, 0, true, 0, 0, 0.01);
         b.engine.onLiveTrade("CL", 10.0);
         b.engine.onLiveTrade("CL", -5.0);
         b.engine.onLiveTrade("CL", 0.0); // no price: the mark stays
         EXPECT_DOUBLE_EQ(b.pos("CL").markPrice, -5.0);
         PaperBookPublisher publisher(b.engine, false);
         // The published figure is in dollars while the position's realised figure is in points:
         // one contract from 10 to -5 is -15 points, times 1000.
         const QJsonArray rows =
             QJsonDocument::fromJson(publisher.positionsJson()).object().value("positions").toArray();
         ASSERT_EQ(rows.size(), 1);
         EXPECT_DOUBLE_EQ(rows[0].toObject().value("mark").toDouble(), -5.0);
         EXPECT_NEAR(rows[0].toObject().value("pnl_u").toDouble(), -15000.0, 1e-6); // 1000 barrels
         // Half a tick worse for a seller means a lower number on either side of zero, so -5
         // becomes -5.005. Shifting the size of the price instead of its value would go the wrong
         // way here.
         b.engine.flatten("CL", 0.01);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_FALSE(b.fills[1].buy);
         EXPECT_NEAR(b.fills[1].price, -5.005, 1e-9); // half a tick through the print
         EXPECT_EQ(b.pos("CL").quantity, 0);
         EXPECT_NEAR(b.pos("CL").realized, -15.005, 1e-9);
     }},
    {"a CL book whose tape went quiet below zero closes at that print at the session end",
     [](Book& b, PinnedClock& clock) {
         b.engine.submit("CL", true, 1, 0, true, 0, 0, 0.01);
         b.engine.onLiveTrade("CL", 10.0);
         b.engine.onLiveTrade("CL", -5.0);
         clock.advance(60 * 60 * 1000);
         // The hour makes the print stale, so the close depends on the last print alone. A check
         // that took a price of zero or less as no print would leave this position waiting.
         EXPECT_TRUE(b.engine.closeAtLastPrint("CL", 0.01));
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_NEAR(b.fills[1].price, -5.005, 1e-9);
         EXPECT_EQ(b.pos("CL").quantity, 0);
     }},
    {"a CL calendar spread's round trip is booked at crude's 1000 dollars a point, not 1",
     [](Book& b, PinnedClock&) {
         b.engine.submit("CLM6-CLN6", true, 2, 0, true, 0, 0, 0.01);
         b.engine.onLiveTrade("CLM6-CLN6", -0.30);
         // The buy filled at the print, -0.30, and this sell gets -0.305. Two contracts lose 0.01
         // points, which is 10 dollars at 1000 a point. At 1 a point the loss would be a cent, and
         // the last check, which asks for more than a dollar, would fail.
         b.engine.submit("CLM6-CLN6", false, 2, 0, true, 0, 0, 0.01);
         ASSERT_EQ(b.fills.size(), 2u);
         EXPECT_EQ(b.pos("CLM6-CLN6").quantity, 0);
         const double points = (b.fills[1].price - b.fills[0].price) * 2;
         EXPECT_NEAR(b.engine.cashLedger().realized, points * 1000, 1e-6);
         EXPECT_LT(b.engine.cashLedger().realized, -1.0) << "a round trip over the spread costs dollars, not cents";
     }},
    {"a share's print at or below zero is no price: its mark and its stop stay",
     [](Book& b, PinnedClock&) {
         b.engine.submit("AAPL", true, 10, 0, true);
         b.engine.onLiveTrade("AAPL", 200.0);
         b.engine.submitAbs("AAPL", false, 10, 150.0, false, true, 0, 0, 0.01);
         // -5 is below the sell stop at 150, so taking it as a price would close all 10 shares
         // there. Refusing it keeps the mark at 200 and the stop working, and the one fill is
         // still the entry.
         b.engine.onLiveTrade("AAPL", -5.0);
         b.engine.onLiveTrade("AAPL", 0.0);
         EXPECT_EQ(b.fills.size(), 1u);
         EXPECT_EQ(b.pos("AAPL").quantity, 10);
         EXPECT_DOUBLE_EQ(b.pos("AAPL").markPrice, 200.0);
         EXPECT_EQ(b.orders("AAPL").size(), 1);
     }},
};

// The parameter is an index into the table and not the row itself, which keeps a case's
// std::function out of the test's printed parameter.
class PaperEdgeTest : public ::testing::TestWithParam<size_t> {};

TEST_P(PaperEdgeTest, Case) {
    const EdgeCase& c = kPaperEdgeCases[GetParam()];
    SCOPED_TRACE(c.name);
    // The clock comes before the book, so the engine is built and destroyed under the pinned time.
    // A fresh pair for each row keeps one case's prints and orders out of the next.
    PinnedClock clock;
    Book b;
    c.run(b, clock);
}

// The range takes its end from the table's size, so a new row runs without a change here.
INSTANTIATE_TEST_SUITE_P(PaperBook, PaperEdgeTest, ::testing::Range<size_t>(0, std::size(kPaperEdgeCases)));

// The engine carries these check sets itself; a result of 0 is the pass.
TEST(PaperBrackets, BuiltInCheckSetsPass) {
    EXPECT_EQ(PaperTradingEngine::runBracketRecordSelftest(), 0);
    EXPECT_EQ(PaperTradingEngine::runHedgingSelftest(), 0);
}

TEST(PaperBrackets, LegShapesAndLegFills) {
    PinnedClock clock;
    struct Row {
        // Quantities are listed in placement order, the targets before the stop. Of 3 contracts
        // the odd one goes to the first target, and the stop covers all 3. One contract cannot be
        // split, so it gets one target and one stop; with 0 stop ticks there is no stop leg.
        const char* name;
        int qty;
        int tp;
        int sl;
        BracketMode mode;
        std::vector<int> legQtys; // in placement order
    };
    const Row rows[] = {{"two targets of 3 split 2 and 1", 3, 4, 8, BracketMode::TwoTargetsCommonStop, {2, 1, 3}},
                        {"quantity 1 arms one target", 1, 4, 8, BracketMode::TwoTargetsCommonStop, {1, 1}},
                        {"break-even without a stop", 2, 4, 0, BracketMode::TwoTargetsBreakEven, {1, 1}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Book b;
        b.known();
        // known() left a fresh print, so the entry fills inside submit and its legs are in the
        // book before the call returns. On a stale tape the order list would hold the entry and no
        // legs.
        b.engine.submit("ES", true, r.qty, 0, true, r.tp, r.sl, 0.25, r.mode);
        std::vector<int> got;
        for (const PaperOrder& o : b.orders())
            got.push_back(o.quantity);
        EXPECT_EQ(got, r.legQtys);
    }
    {
        SCOPED_TRACE("a stop fill cancels both targets");
        Book b;
        b.known();
        b.engine.submit("ES", true, 2, 0, true, 4, 8, 0.25, BracketMode::TwoTargetsCommonStop);
        // The entry is 7500.125, and 8 ticks down is 7498.125, placed at 7498.00. A print exactly
        // there fills the stop for both contracts, and targets left behind would then be orders
        // that open a short.
        b.engine.onLiveTrade("ES", 7498.0);
        EXPECT_TRUE(b.orders().isEmpty());
        EXPECT_TRUE(b.engine.groups().isEmpty());
        EXPECT_EQ(b.pos().quantity, 0);
    }
    {
        SCOPED_TRACE("a first target in common-stop mode shrinks the stop and leaves its price");
        Book b;
        b.known();
        b.engine.submit("ES", true, 2, 0, true, 4, 8, 0.25, BracketMode::TwoTargetsCommonStop);
        // The first target is 4 ticks over 7500.125, rounded up to 7501.25. One contract is left,
        // so the stop has to drop from 2 to 1; at 2 it would sell more than the position holds.
        // The second target is orders()[0], hence the stop at index 1.
        b.engine.onLiveTrade("ES", 7501.25);
        ASSERT_EQ(b.orders().size(), 2);
        const PaperOrder stop = b.orders()[1];
        EXPECT_EQ(stop.kind, "STP");
        EXPECT_EQ(stop.quantity, 1);
        EXPECT_DOUBLE_EQ(stop.price, 7498.0);
    }
    {
        SCOPED_TRACE("cancelling one leg leaves the others working");
        Book b;
        b.known();
        b.engine.submit("ES", true, 1, 0, true, 8, 8, 0.25);
        ASSERT_EQ(b.orders().size(), 2);
        // The cancelled leg is the target, first in placement order. A cancel by hand differs from
        // a fill: the stop keeps working, and the group lives on as long as it has a leg to look
        // after.
        EXPECT_TRUE(b.engine.cancel(b.orders()[0].id));
        EXPECT_EQ(b.orders().size(), 1);
        EXPECT_EQ(b.engine.groups().size(), 1);
    }
}

// A market entry fills half a tick through the print, off the tick grid; its legs still rest
// where an exchange takes orders, the distance in ticks never shorter than the trader asked.
// Each row is worked out by hand from a last print of 7500 on ES (tick 0.25) or 190 on AAPL
// (tick 0.01).
TEST(PaperBrackets, EveryLegRestsOnTheTickGrid) {
    PinnedClock clock;
    struct Row {
        const char* name;
        // The row brings its own entry call, since the rows differ in the engine method used as
        // well as in the numbers. The legs are expected in placement order, targets first.
        std::function<void(PaperTradingEngine&)> enter;
        const char* symbol;
        double fill;
        std::vector<double> legs; // in placement order
    };
    // Tick distances are rounded away from the entry. For the first row 7500.125 + 2.00 = 7502.125
    // goes up to 7502.25 and 7500.125 - 1.00 = 7499.125 goes down to 7499.00; for a sell the
    // directions swap. Prices typed in full are rounded to the nearest step instead, so 7488.13
    // goes up to 7488.25, 0.12 away, and not down to 7488.00.
    const Row rows[] = {
        {"market buy 8/4: 7502.125 and 7499.125 go out to 7502.25 and 7499.00",
         [](PaperTradingEngine& e) { e.submit("ES", true, 1, 0, true, 8, 4, 0.25); },
         "ES",
         7500.125,
         {7502.25, 7499.0}},
        {"market sell 8/4: 7497.875 and 7500.875 go out to 7497.75 and 7501.00",
         [](PaperTradingEngine& e) { e.submit("ES", false, 1, 0, true, 8, 4, 0.25); },
         "ES",
         7499.875,
         {7497.75, 7501.0}},
        {"a buy limit above the market fills like a market buy",
         [](PaperTradingEngine& e) { e.submit("ES", true, 1, 7501.0, false, 8, 4, 0.25); },
         "ES",
         7500.125,
         {7502.25, 7499.0}},
        {"two targets of 2 at 4 and 8 ticks, stop 8: 7501.25, 7502.25, 7498.00",
         [](PaperTradingEngine& e) { e.submit("ES", true, 2, 0, true, 4, 8, 0.25, BracketMode::TwoTargetsBreakEven); },
         "ES",
         7500.125,
         {7501.25, 7502.25, 7498.0}},
        {"typed prices off the grid go to the nearest grid price: 7530.10 and 7488.13",
         [](PaperTradingEngine& e) { e.submitAbs("ES", true, 1, 0, true, false, 7530.10, 7488.13, 0.25); },
         "ES",
         7500.125,
         {7530.0, 7488.25}},
        {"a stock at 190.005, 10 ticks each way: 190.11 and 189.90",
         [](PaperTradingEngine& e) { e.submit("AAPL", true, 1, 0, true, 10, 10, 0.01); },
         "AAPL",
         190.005,
         {190.11, 189.90}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Book b;
        b.known();
        // Does for AAPL what known() does for ES: the resting buy fills at 190, and the limit sell
        // closes at 190 and not at 189.995. The fills are cleared again, so the row's entry is the
        // one fill expected below.
        b.engine.submit("AAPL", true, 1, 0, true, 0, 0, 0.01);
        b.engine.onLiveTrade("AAPL", 190.0);
        b.engine.submit("AAPL", false, 1, 190.0, false, 0, 0, 0.01);
        b.fills.clear();
        r.enter(b.engine);
        ASSERT_EQ(b.fills.size(), 1u);
        EXPECT_DOUBLE_EQ(b.fills[0].price, r.fill);
        std::vector<double> got;
        for (const PaperOrder& o : b.orders(r.symbol))
            got.push_back(o.price);
        ASSERT_EQ(got.size(), r.legs.size());
        // The prices are sums of cents, most of which have no exact binary form, so they are
        // compared within a billionth, far less than a tick.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], r.legs[i], 1e-9) << "leg " << i;
    }
    {
        SCOPED_TRACE("the target fills at its grid price and break-even moves the stop to 7500.25, not 7500.125");
        Book b;
        b.known();
        b.engine.submit("ES", true, 2, 0, true, 4, 8, 0.25, BracketMode::TwoTargetsBreakEven);
        b.fills.clear();
        // The first target at 7501.25 fills, and the stop for the last contract moves to the
        // entry. 7500.125 is off the grid, so it goes to the step on the profitable side, 7500.25;
        // rounded down to 7500.00 it would lose 0.125.
        b.engine.onLiveTrade("ES", 7501.25);
        ASSERT_EQ(b.fills.size(), 1u);
        EXPECT_DOUBLE_EQ(b.fills[0].price, 7501.25);
        ASSERT_EQ(b.orders().size(), 2);
        EXPECT_EQ(b.orders()[1].kind, "STP");
        EXPECT_DOUBLE_EQ(b.orders()[1].price, 7500.25);
        // The stop then fills at the print that reaches it, a profit of 0.125 on the last contract.
        b.engine.onLiveTrade("ES", 7500.25);
        EXPECT_EQ(b.pos().quantity, 0);
        ASSERT_EQ(b.fills.size(), 2u);
        EXPECT_DOUBLE_EQ(b.fills[1].price, 7500.25);
    }
}

// ---- the state file ----------------------------------------------------------------------

struct StateDir {
    // The folder and all in it go when this object does, so it is declared before the engines that
    // save into it. The file itself does not exist until write() or an engine makes it, which lets
    // a test begin with no state at all.
    QTemporaryDir dir;
    QString file() const { return dir.path() + QStringLiteral("/paper_state/paper.json"); }
    // Replaces the whole file. A failed open is reported and ends this function alone, because the
    // ASSERT returns from here and not from the calling test.
    void write(const QByteArray& bytes) const {
        QDir().mkpath(dir.path() + QStringLiteral("/paper_state"));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Empty bytes for a file that cannot be opened, the same as for an empty one. Tests that need
    // to tell the two apart ask QFile::exists as well.
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A document with a valid header and whatever keys the test adds. The extra keys go in last and
// insert replaces, so passing "ver" as 2 overrides the 1 set here.
QByteArray paperDoc(const QJsonObject& extra) {
    QJsonObject o{{"fmt", "quorvane.paper.state"}, {"ver", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A valid order row: buy 1, no group, not a bracket leg, unless changed. The id is a double, as
// JSON numbers are, so a test can pass one that is too large, such as 1e17.
QJsonObject paperOrderRow(double id, const char* sym, const char* kind = "LMT", double px = 7480.0) {
    return QJsonObject{{"id", id},     {"sym", sym}, {"buy", true},    {"qty", 1},    {"px", px},
                       {"kind", kind}, {"gid", 0},   {"child", false}, {"tick", 0.25}};
}

// The orders a restart cancelled, as "BUY 1 NQ".
QStringList lapsedWords(const QList<PaperOrder>& orders) {
    QStringList out;
    for (const PaperOrder& o : orders)
        out.append(QStringLiteral("%1 %2 %3").arg(o.buy ? "BUY" : "SELL").arg(o.quantity).arg(o.symbol));
    return out;
}

TEST(PaperState, RoundTripKeepsTheBookAndTheFillLog) {
    PinnedClock clock;
    StateDir d;
    uint64_t nextId = 0;
    uint64_t nextGid = 0;
    {
        Book b;
        // Persistence is turned on before the first order, so each later change is saved to the
        // file as it happens. Nothing in the test asks for a save.
        b.engine.enablePersistenceAt(d.file());
        b.known();
        b.engine.submit("ES", true, 2, 0, true, 8, 8, 0.25); // 7500.125, legs 7502.25 / 7498.00
        b.engine.submit("NQ", true, 1, 0, true, 4, 4, 0.25); // rests: noted, not saved as working
        nextId = b.engine.nextId();
        nextGid = b.engine.nextGroupId();
    }
    // Read after the first book has gone, so this is the file a restart would find.
    const QJsonObject saved = QJsonDocument::fromJson(d.read(d.file())).object();
    const QJsonArray positions = saved.value("positions").toArray();
    ASSERT_EQ(positions.size(), 1);
    EXPECT_EQ(positions[0].toObject().value("sym").toString(), "ES");
    EXPECT_EQ(positions[0].toObject().value("qty").toInt(), 2);
    EXPECT_DOUBLE_EQ(positions[0].toObject().value("avg").toDouble(), 7500.125);
    EXPECT_EQ(saved.value("orders").toArray().size(), 2) << "the two legs; the resting market order is no working order";
    // The NQ order asked for a bracket too. Since the order is not kept as working, its request
    // must not stay behind in the file without an owner.
    EXPECT_EQ(saved.value("pending").toArray().size(), 0);
    EXPECT_EQ(saved.value("groups").toArray().size(), 1);

    Book r;
    QStringList cancelled;
    // Connected before persistence is turned on, because the restore and its signals run inside
    // that call. A later connection would miss them.
    QObject::connect(&r.engine, &PaperTradingEngine::marketOrdersNotRestored, &r.engine,
                     [&](const QList<PaperOrder>& o) { cancelled = lapsedWords(o); });
    EXPECT_TRUE(r.engine.enablePersistenceAt(d.file()));
    EXPECT_EQ(r.engine.restoredSymbols(), (QStringList{"ES"}));
    EXPECT_EQ(cancelled, (QStringList{"BUY 1 NQ"}));
    const PaperPosition p = r.pos();
    EXPECT_EQ(p.quantity, 2);
    EXPECT_DOUBLE_EQ(p.averagePrice, 7500.125);
    // The mark is not restored: 0 stands for no print seen yet, so an old price is not shown as
    // the market.
    EXPECT_EQ(p.markPrice, 0.0);
    EXPECT_DOUBLE_EQ(p.realized, 0.0); // known() closed flat at the fill price
    EXPECT_EQ(r.orders().size(), 2);
    // The counters may skip numbers over a restart but must not fall back, or a new order could
    // get the id of one already in the log.
    EXPECT_GE(r.engine.nextId(), nextId);
    EXPECT_GE(r.engine.nextGroupId(), nextGid);
    // known() booked 2 fills, the ES entry a third: all three come back, numbered.
    const QList<PaperFill> log = r.engine.fillsSince(0);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[2].seq, 3u);
    // The argument is the last number the caller has, so 2 returns number 3 alone.
    EXPECT_EQ(r.engine.fillsSince(2).size(), 1);
    // The market order placed before the restart never fills at the first price after it.
    r.engine.onLiveTrade("NQ", 21000.0);
    EXPECT_EQ(r.pos("NQ").quantity, 0);
    EXPECT_TRUE(r.armed.empty());
    EXPECT_TRUE(r.engine.fillsSince(3).isEmpty());
}

// Earlier builds kept a resting market order in the file as a working order, and the restart
// filled it at the first print after it, hours later perhaps, without a word. Such a file
// still loads whole (its position, limit and bracket request of the limit), the market order
// and its bracket request are cancelled and named, once: a second restart says nothing.
TEST(PaperState, AnOldFilesRestingMarketOrderIsCancelledAndSaidNotFilledAtTheNextPrice) {
    PinnedClock clock;
    StateDir d;
    // A market order as a row: price 0 and tick 0, which would not do for a limit. As a sell it
    // can be told from the ES limit in the message.
    QJsonObject market = paperOrderRow(5, "NQ", "MKT", 0);
    market.insert("tick", 0);
    market.insert("buy", false);
    const auto bracketOf = [](double id) {
        return QJsonObject{{"id", id}, {"tp", 4}, {"sl", 4}, {"tick", 0.25}, {"mode", 0}, {"tpAbs", 0}, {"slAbs", 0}};
    };
    d.write(paperDoc({{"nextId", 6},
                      {"positions", QJsonArray{QJsonObject{{"sym", "ES"}, {"qty", 1}, {"avg", 7500.0}}}},
                      {"orders", QJsonArray{paperOrderRow(4, "ES"), market}},
                      {"pending", QJsonArray{bracketOf(4), bracketOf(5)}}}));
    // Both rounds use the same file. The first loads what was written above and saves the cleaned
    // book, and the second loads that result, which shows that the cancellation has reached the
    // disk and is not reported again.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        Book r;
        QList<QStringList> cancelled;
        QObject::connect(&r.engine, &PaperTradingEngine::marketOrdersNotRestored, &r.engine,
                         [&](const QList<PaperOrder>& o) { cancelled << lapsedWords(o); });
        EXPECT_TRUE(r.engine.enablePersistenceAt(d.file()));
        EXPECT_TRUE(r.engine.lastStateError().isEmpty()) << r.engine.lastStateError().toStdString();
        EXPECT_EQ(r.engine.restoredSymbols(), (QStringList{"ES"}));
        // One message with one order at the first start, and no message at all at the second, not
        // even one with an empty list.
        EXPECT_EQ(cancelled, start == 1 ? QList<QStringList>{{"SELL 1 NQ"}} : QList<QStringList>{});
        EXPECT_EQ(r.pos("ES").quantity, 1);
        EXPECT_EQ(r.orders("ES").size(), 1);
        EXPECT_TRUE(r.orders("NQ").isEmpty());
        // The cancelled order had id 5. Its number stays used, so the next order gets 6 or higher.
        EXPECT_GE(r.engine.nextId(), 6u);
        r.engine.onLiveTrade("NQ", 21000.0);
        EXPECT_EQ(r.pos("NQ").quantity, 0);
        EXPECT_TRUE(r.fills.empty());
        const QJsonObject saved = QJsonDocument::fromJson(d.read(d.file())).object();
        EXPECT_EQ(saved.value("pending").toArray().size(), 1) << "the limit's bracket request is kept";
        EXPECT_FALSE(saved.contains("marketNotKept"));
    }
}

// The session-end close of a position restored with no print since rests as a market order
// for the next print. The trader quits before one comes: the next start still closes that
// position on its first print, where it once cancelled the close and left the position open.
// The close of a position that is no longer there to close is not kept.
TEST(PaperState, AFlattenWaitingForAPrintStillClosesAfterARestart) {
    PinnedClock clock;
    StateDir d;
    // The position is written by hand as a short of 2, so the close is a buy. After a restore
    // there is no last print, which is what makes closeAtLastPrint return false and leave an order
    // resting.
    d.write(paperDoc({{"nextId", 1},
                      {"positions", QJsonArray{QJsonObject{{"sym", "ES"}, {"qty", -2}, {"avg", 7500.0}}}}}));
    {
        Book b;
        ASSERT_TRUE(b.engine.enablePersistenceAt(d.file()));
        EXPECT_FALSE(b.engine.closeAtLastPrint("ES", 0.25)) << "no print since the restore: the close waits";
        ASSERT_EQ(b.orders("ES").size(), 1);
    }
    Book r;
    QStringList cancelled;
    QObject::connect(&r.engine, &PaperTradingEngine::marketOrdersNotRestored, &r.engine,
                     [&](const QList<PaperOrder>& o) { cancelled << lapsedWords(o); });
    ASSERT_TRUE(r.engine.enablePersistenceAt(d.file()));
    // Market orders are cancelled at a restore unless they close a position that is still there.
    // This one buys back a short, so it comes back working and nothing is reported.
    EXPECT_TRUE(cancelled.isEmpty());
    ASSERT_EQ(r.orders("ES").size(), 1);
    EXPECT_EQ(r.orders("ES")[0].kind, "MKT");
    EXPECT_TRUE(r.orders("ES")[0].buy);
    // The close was for 2 and the short is 2, so the first print brings the position to 0 and the
    // order leaves the book.
    r.engine.onLiveTrade("ES", 7510.0);
    EXPECT_EQ(r.pos("ES").quantity, 0);
    EXPECT_TRUE(r.orders("ES").isEmpty());

    // A close in a file whose position is of the other side is an opening order now: cancelled.
    QJsonObject close = paperOrderRow(7, "NQ", "MKT", 0);
    close.insert("tick", 0);
    close.insert("buy", true);
    // The flag marks the order as a close, but the saved position is long 1 and this is a buy:
    // carried out, it would make the position 2. The flag alone is therefore not enough to keep
    // the order; its side has to be against the position.
    close.insert("close", true);
    // The same file is written over while the book r above still saves to it. Nothing may change r
    // between here and the load below, or its save would replace these rows.
    d.write(paperDoc({{"nextId", 8},
                      {"positions", QJsonArray{QJsonObject{{"sym", "NQ"}, {"qty", 1}, {"avg", 21000.0}}}},
                      {"orders", QJsonArray{close}}}));
    Book o;
    QStringList said;
    QObject::connect(&o.engine, &PaperTradingEngine::marketOrdersNotRestored, &o.engine,
                     [&](const QList<PaperOrder>& l) { said << lapsedWords(l); });
    ASSERT_TRUE(o.engine.enablePersistenceAt(d.file()));
    EXPECT_EQ(said.size(), 1);
    EXPECT_TRUE(o.orders("NQ").isEmpty());
}

// A crude long bought at -5 with its bracket around it: the restart keeps the average, the
// legs below zero, the group's entry and the fill log, where it once refused the whole file.
TEST(PaperState, ACrudeBookBelowZeroSurvivesARestart) {
    PinnedClock clock;
    StateDir d;
    {
        Book b;
        b.engine.enablePersistenceAt(d.file());
        // No CL price exists yet, so the order rests with its bracket request and fills at the
        // print itself, -5.00. The legs are 10 ticks of 0.01 away, at -4.90 and -5.10.
        b.engine.submit("CL", true, 2, 0, true, 10, 10, 0.01);
        b.engine.onLiveTrade("CL", -5.0);
        ASSERT_EQ(b.pos("CL").quantity, 2);
        ASSERT_EQ(b.orders("CL").size(), 2);
    }
    Book r;
    EXPECT_TRUE(r.engine.enablePersistenceAt(d.file()));
    EXPECT_EQ(r.engine.restoredSymbols(), QStringList{"CL"});
    EXPECT_EQ(r.pos("CL").quantity, 2);
    EXPECT_DOUBLE_EQ(r.pos("CL").averagePrice, -5.0);
    std::vector<double> legs;
    for (const PaperOrder& o : r.orders("CL"))
        legs.push_back(o.price);
    ASSERT_EQ(legs.size(), 2u);
    // Sorted by value, so below zero the stop at -5.10 comes before the target at -4.90.
    std::sort(legs.begin(), legs.end());
    EXPECT_NEAR(legs[0], -5.10, 1e-9);
    EXPECT_NEAR(legs[1], -4.90, 1e-9);
    const QList<PaperFill> log = r.engine.fillsSince(0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_DOUBLE_EQ(log[0].price, -5.0);
    // The stop leg below the entry still stops the long out at the next print through it.
    r.engine.onLiveTrade("CL", -5.20);
    EXPECT_EQ(r.pos("CL").quantity, 0);
    EXPECT_NEAR(r.pos("CL").realized, -0.40, 1e-9);
}

// A crude buy limit at -38 under a -37 market, its take-profit at -30 and stop-loss at -40 typed
// as prices: the exits are kept with the entry (0 is none, not every level at or below it), ride
// through a restart, and arm where they were typed when the limit fills. A share's exit below
// zero refuses its order rather than leaving it unprotected.
TEST(PaperState, ACrudeEntryWithItsExitsBelowZeroArmsThemAfterARestart) {
    PinnedClock clock;
    StateDir d;
    uint64_t id = 0;
    {
        Book b;
        b.engine.enablePersistenceAt(d.file());
        b.engine.onLiveTrade("CL", -37.0);
        // The target of -30 lies above the entry and the stop of -40 below it, as for any long.
        // Since 0 means no exit, the test for a missing one has to be equal to zero; a test for
        // zero or less would drop both.
        id = b.engine.submitAbs("CL", true, 1, -38.0, false, false, -30.0, -40.0, 0.01);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(b.engine.hasPendingBracket(id));
    }
    Book r;
    ASSERT_TRUE(r.engine.enablePersistenceAt(d.file()));
    ASSERT_EQ(r.orders("CL").size(), 1);
    EXPECT_TRUE(r.engine.hasPendingBracket(id));
    // The print goes through the limit at -38 but stays between the two exits, so it fills the
    // entry and neither leg.
    r.engine.onLiveTrade("CL", -38.2);
    EXPECT_EQ(r.pos("CL").quantity, 1);
    ASSERT_EQ(r.orders("CL").size(), 2);
    for (const PaperOrder& o : r.orders("CL")) {
        EXPECT_FALSE(o.buy);
        EXPECT_NEAR(o.price, o.kind == QLatin1String("STP") ? -40.0 : -30.0, 1e-9) << o.kind.toStdString();
    }
    ASSERT_EQ(r.armed.size(), 1u);
    EXPECT_NEAR(r.armed[0].stop, -40.0, 1e-9);
    EXPECT_NEAR(r.armed[0].target, -30.0, 1e-9);

    QSignalSpy refused(&r.engine, &PaperTradingEngine::orderRefused);
    r.engine.onLiveTrade("AAPL", 150.0);
    // The entry and its target are valid, and the stop at -1 alone makes the order fail. Nothing
    // is booked and one signal is sent.
    EXPECT_EQ(r.engine.submitAbs("AAPL", true, 1, 149.0, false, false, 160.0, -1.0, 0.01), 0u);
    EXPECT_TRUE(r.orders("AAPL").isEmpty());
    EXPECT_EQ(refused.count(), 1);
}

TEST(PaperState, RealisedResultSurvivesARestartOnTheSameTradeDate) {
    PinnedClock clock;
    StateDir d;
    {
        Book b;
        b.engine.enablePersistenceAt(d.file());
        b.known();
        b.engine.submit("ES", true, 2, 0, true, 0, 0, 0.25); // 7500.125
        b.engine.onLiveTrade("ES", 7502.0);
        // 7502.00 less half a tick is 7501.875, and (7501.875 - 7500.125) x 2 = 3.5. The clock
        // does not move before the second book loads, so the day's figure carries over; with a new
        // trade date it would start at 0.
        b.engine.submit("ES", false, 2, 0, true, 0, 0, 0.25); // 7501.875
    }
    Book r;
    r.engine.enablePersistenceAt(d.file());
    EXPECT_DOUBLE_EQ(r.pos().realized, 3.5 - 0.0);
}

TEST(PaperState, RefusalsNameTheirReasonAndSetTheFileAside) {
    PinnedClock clock;
    // Each row holds the bytes of a state file with one flaw and the start of the reason expected
    // for it. The reason is matched as a prefix, because the text after "not readable JSON ("
    // depends on the parser's own message.
    struct Row {
        const char* name;
        QByteArray bytes;
        QString reasonStart;
    };
    const Row rows[] = {
        {"empty", "", "not readable JSON ("},
        {"truncated", "{\"fmt\":\"quorvane.pa", "not readable JSON ("},
        {"array", "[]", "not readable JSON ("},
        {"fmt", QJsonDocument(QJsonObject{{"fmt", "x"}, {"ver", 1}}).toJson(), "not a paper-state file"},
        {"ver 2", QJsonDocument(QJsonObject{{"fmt", "quorvane.paper.state"}, {"ver", 2}}).toJson(),
         "saved by a different version (file v2, this build reads v1)"},
        {"position row", paperDoc({{"positions", QJsonArray{1}}}), "malformed position row"},
        {"flat position", paperDoc({{"positions", QJsonArray{QJsonObject{{"sym", "es"}, {"qty", 0}, {"avg", 1.0}}}}}),
         "invalid position for 'ES'"},
        {"duplicate position",
         paperDoc({{"positions", QJsonArray{QJsonObject{{"sym", "ES"}, {"qty", 1}, {"avg", 1.0}},
                                            QJsonObject{{"sym", "es"}, {"qty", 2}, {"avg", 1.0}}}}}),
         "duplicate position for 'ES'"},
        {"order row", paperDoc({{"orders", QJsonArray{"x"}}}), "malformed order row"},
        // A future may trade below zero; a share never does.
        {"order price", paperDoc({{"orders", QJsonArray{paperOrderRow(3, "AAPL", "LMT", -1)}}}),
         "invalid working order (id 3)"},
        {"share position below zero",
         paperDoc({{"positions", QJsonArray{QJsonObject{{"sym", "AAPL"}, {"qty", 1}, {"avg", -5.0}}}}}),
         "invalid position for 'AAPL'"},
        {"order kind", paperDoc({{"orders", QJsonArray{paperOrderRow(4, "ES", "IOC")}}}),
         "invalid working order (id 4)"},
        {"duplicate id", paperDoc({{"orders", QJsonArray{paperOrderRow(7, "ES"), paperOrderRow(7, "NQ")}}}),
         "duplicate order id 7"},
        {"spec row", paperDoc({{"pending", QJsonArray{true}}}), "malformed bracket spec"},
        {"spec mode",
         paperDoc({{"pending", QJsonArray{QJsonObject{{"id", 5}, {"tp", 1}, {"sl", 1}, {"tick", 0.25}, {"mode", 3}}}}}),
         "invalid bracket spec (order 5)"},
        {"share's exit below zero",
         paperDoc({{"orders", QJsonArray{paperOrderRow(8, "AAPL", "LMT", 150.0)}},
                   {"pending", QJsonArray{QJsonObject{
                                   {"id", 8}, {"tp", 0}, {"sl", 0}, {"tick", 0.01}, {"mode", 0}, {"slAbs", -1.0}}}}}),
         "invalid bracket spec (order 8)"},
        {"group row", paperDoc({{"groups", QJsonArray{QJsonArray{}}}}), "malformed bracket group"},
        {"group entry", paperDoc({{"groups", QJsonArray{QJsonObject{{"gid", 6}, {"sym", "ES"}, {"entry", 0}}}}}),
         "invalid bracket group 6"},
        {"fill order",
         paperDoc(
             {{"fills",
               QJsonArray{
                   QJsonObject{{"seq", 2}, {"ms", 1.0}, {"sym", "ES"}, {"qty", 1}, {"px", 1.0}, {"kind", "MKT"}},
                   QJsonObject{{"seq", 2}, {"ms", 1.0}, {"sym", "ES"}, {"qty", 1}, {"px", 1.0}, {"kind", "MKT"}}}}}),
         "fill sequence out of order at 2"},
        // Wrong types refuse the whole file: read leniently they were an empty book that the
        // next save wrote over the real one.
        {"orders an object", paperDoc({{"orders", QJsonObject{{"1", paperOrderRow(1, "ES")}}}}),
         "\"orders\" has the wrong type"},
        {"positions a string", paperDoc({{"positions", "ES 2"}}), "\"positions\" has the wrong type"},
        {"fills an object", paperDoc({{"fills", QJsonObject{}}}), "\"fills\" has the wrong type"},
        {"buy a string", paperDoc({{"orders", QJsonArray{[] {
                                        // Builds the row in place with the side given as the text
                                        // "false". Read leniently, a wrong type falls back to a
                                        // default, and the order could come back on a side that
                                        // was not saved.
                                        QJsonObject o = paperOrderRow(2, "ES");
                                        o.insert("buy", "false");
                                        return o;
                                    }()}}}),
         "\"buy\" has the wrong type"},
        {"cash a number", paperDoc({{"cash", 100000}}), "\"cash\" has the wrong type"},
        // Numbers bounded where read: a counter past what a JSON number holds exactly could not
        // be read back after the book's own next save.
        {"nextId 1e17", paperDoc({{"nextId", 1e17}}), "\"nextId\" is out of range"},
        {"nextSeq negative", paperDoc({{"nextSeq", -1}}), "\"nextSeq\" is out of range"},
        {"order id 1e17", paperDoc({{"orders", QJsonArray{paperOrderRow(1e17, "ES")}}}),
         "invalid working order (id 0)"},
        {"position quantity 1e9",
         paperDoc({{"positions", QJsonArray{QJsonObject{{"sym", "ES"}, {"qty", 1e9}, {"avg", 1.0}}}}}),
         "invalid position for 'ES'"},
        {"cash ledger infinite start", paperDoc({{"cash", QJsonObject{{"start", 1e300}}}}),
         "the cash ledger is out of range"},
        {"other currencies a list", paperDoc({{"cash", QJsonObject{{"foreign", QJsonArray{1}}}}}),
         "the cash ledger's other currencies are not an object"},
        {"euros as text", paperDoc({{"cash", QJsonObject{{"foreign", QJsonObject{{"EUR", "237.5"}}}}}}),
         "the cash ledger's other currencies are out of range"},
        {"dollars as another currency", paperDoc({{"cash", QJsonObject{{"foreign", QJsonObject{{"USD", 1.0}}}}}}),
         "the cash ledger's other currencies are out of range"},
        {"a currency no code", paperDoc({{"cash", QJsonObject{{"foreign", QJsonObject{{"euro", 1.0}}}}}}),
         "the cash ledger's other currencies are out of range"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A folder for each row, so the set-aside copy of one row is not found by the next.
        StateDir d;
        d.write(r.bytes);
        Book b;
        QString rejected;
        QObject::connect(&b.engine, &PaperTradingEngine::stateRejected, &b.engine,
                         [&rejected](const QString& t) { rejected = t; });
        EXPECT_FALSE(b.engine.enablePersistenceAt(d.file()));
        EXPECT_TRUE(rejected.startsWith(QStringLiteral("Saved paper state was not restored (") + r.reasonStart))
            << rejected.toStdString();
        // The file is moved and not copied: nothing is left under its own name, and the copy holds
        // the same bytes, so the trader's book can still be recovered by hand.
        EXPECT_FALSE(QFile::exists(d.file()));
        EXPECT_EQ(d.read(d.file() + ".rejected"), r.bytes);
        // Saving stays on: the next change writes a new file.
        b.engine.submit("ES", true, 1, 7480.0, false);
        EXPECT_TRUE(QFile::exists(d.file()));
    }
}

TEST(PaperState, ALinkToADeviceOrAnOversizedFileIsRefusedUnreadAndSetAside) {
    PinnedClock clock;
    {
        StateDir d;
        QDir().mkpath(d.dir.path() + QStringLiteral("/paper_state"));
        // The target never ends, so reading it would not return. The kind of file has to be
        // checked before the first read, and on what the link leads to, since the link's own name
        // looks ordinary.
        ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(d.file()));
        Book b;
        QString rejected;
        QObject::connect(&b.engine, &PaperTradingEngine::stateRejected, &b.engine,
                         [&rejected](const QString& t) { rejected = t; });
        EXPECT_FALSE(b.engine.enablePersistenceAt(d.file()));
        EXPECT_TRUE(rejected.contains(QStringLiteral("not a regular file"))) << rejected.toStdString();
        EXPECT_TRUE(QFileInfo(d.file() + ".rejected").isSymLink()) << "the link itself is set aside";
    }
    {
        StateDir d;
        // One byte over the limit, all spaces. Were it read and parsed, the reason would be about
        // JSON; the "more than" in the message shows that the size was judged first. The check on
        // the set-aside copy shows that nothing was cut off.
        d.write(QByteArray(PaperTradingEngine::kMaxStateFileBytes + 1, ' '));
        Book b;
        QString rejected;
        QObject::connect(&b.engine, &PaperTradingEngine::stateRejected, &b.engine,
                         [&rejected](const QString& t) { rejected = t; });
        EXPECT_FALSE(b.engine.enablePersistenceAt(d.file()));
        EXPECT_TRUE(rejected.contains(QStringLiteral("more than"))) << rejected.toStdString();
        EXPECT_EQ(QFileInfo(d.file() + ".rejected").size(), PaperTradingEngine::kMaxStateFileBytes + 1);
    }
}

TEST(PaperState, CashIsARunningLedgerAcrossTradeDateRestarts) {
    PinnedClock clock;
    StateDir d;
    // One run of the terminal: a new book on the shared file, one round trip, and the cash at its
    // end. Each run starts without a last price, so the buy rests and fills at 7500, and the sell
    // gets the exit price less 0.125. The book is gone when the lambda returns, so the next run
    // has nothing but the file.
    const auto dayTrip = [&](double exitPrice) {
        Book b;
        b.engine.enablePersistenceAt(d.file());
        b.engine.setCashStartIfUnset(50000.0);
        b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
        b.engine.onLiveTrade("ES", 7500.0);
        b.engine.onLiveTrade("ES", exitPrice);
        b.engine.submit("ES", false, 1, 0, true, 0, 0, 0.25);
        EXPECT_EQ(b.pos().quantity, 0);
        return b.engine.cashBalance();
    };
    const double afterFirst = dayTrip(7510.0);
    // The trip makes 7509.875 - 7500 = 9.875 points, 493.75 dollars at 50 a point; the tolerance
    // of 50 takes in the half tick.
    EXPECT_NEAR(afterFirst, 50000.0 + 10.0 * 50, 50.0) << "about ten points on one ES";
    // The terminal quits and starts again two trade dates later.
    clock.advance(2 * 86400000LL);
    {
        Book r;
        r.engine.enablePersistenceAt(d.file());
        // The start is set once for a book. Taking this 1.0 would turn the balance into 1 plus the
        // results and lose the 50000 it began with.
        r.engine.setCashStartIfUnset(1.0); // a book with a ledger keeps its own start
        EXPECT_DOUBLE_EQ(r.engine.cashBalance(), afterFirst) << "cash does not reset with the trade date";
        EXPECT_DOUBLE_EQ(r.engine.cashLedger().start, 50000.0);
        EXPECT_DOUBLE_EQ(r.pos().realized, 0.0) << "the day's realised figure does start again";
    }
    // Here the trip loses 7500 - 7494.875 = 5.125 points, or 256.25 dollars, from the balance the
    // first run left.
    const double afterSecond = dayTrip(7495.0);
    EXPECT_NEAR(afterSecond - afterFirst, -5.0 * 50, 50.0);
    Book again;
    again.engine.enablePersistenceAt(d.file());
    EXPECT_DOUBLE_EQ(again.engine.cashBalance(), afterSecond) << "the same whether or not the terminal restarted";
    // Two round trips are four fills but two entries: the fills that opened a position realised
    // nothing and added none.
    EXPECT_EQ(again.engine.cashLedger().entries, 2u);
}

// A book saved before the cash ledger, holding a future of a root the contract table does not
// hold (booked before such orders were refused): its realised result and open position are of an
// unknown amount, so the restored cash and the published account leave them out, never count them
// at a point value of one.
TEST(PaperState, AnOlderBooksUnknownFutureAddsNoGuessedMoney) {
    PinnedClock clock;
    StateDir d;
    {
        Book b;
        b.engine.enablePersistenceAt(d.file());
        b.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
        b.engine.onLiveTrade("ES", 7500.0);
        b.engine.onLiveTrade("ES", 7510.0);
        b.engine.submit("ES", false, 1, 0, true, 0, 0, 0.25);
    }
    // Turns a file saved by the engine into an older one: the ledger is taken out, and 400
    // realised points and an open position in ZRH6 are put in. Without a ledger the engine has to
    // work out the cash from the realised points, and that is the step under test.
    QJsonObject root = QJsonDocument::fromJson(d.read(d.file())).object();
    ASSERT_TRUE(root.contains("cash"));
    root.remove("cash");
    QJsonArray realized = root.value("realized").toArray();
    ASSERT_EQ(realized.size(), 1);
    const double esPoints = realized[0].toObject().value("pts").toDouble();
    realized.append(QJsonObject{{"sym", "ZRH6"}, {"pts", 400.0}});
    root.insert("realized", realized);
    root.insert("positions", QJsonArray{QJsonObject{{"sym", "ZRH6"}, {"qty", 3}, {"avg", 1200.0}}});
    d.write(QJsonDocument(root).toJson(QJsonDocument::Compact));

    Book r;
    ASSERT_TRUE(r.engine.enablePersistenceAt(d.file()));
    // The ES trip made 9.875 points, so the ledger must hold 493.75. Counting ZRH6 at 1 a point
    // would add another 400.
    EXPECT_DOUBLE_EQ(r.engine.cashLedger().realized, esPoints * 50) << "ES at $50 a point, ZRH6 left out";
    // An order for ZRH6 would be refused, but the position from the file is there and still takes
    // its print. It is now 100 points up on 3 contracts, so a guessed point value would show in
    // the published figures.
    r.engine.onLiveTrade("ZRH6", 1300.0);
    PaperBookPublisher publisher(r.engine, false);
    const QJsonObject account =
        QJsonDocument::fromJson(publisher.accountJson()).object().value("account").toObject();
    const QJsonArray positions = QJsonDocument::fromJson(publisher.positionsJson()).object().value("positions").toArray();
    ASSERT_EQ(positions.size(), 1);
    const QJsonObject zr = positions[0].toObject();
    EXPECT_EQ(zr.value("symbol").toString(), "ZRH6");
    EXPECT_DOUBLE_EQ(zr.value("mult").toDouble(-1), 0.0) << "no point value, not one";
    EXPECT_DOUBLE_EQ(zr.value("pnl_u").toDouble(-1), 0.0) << "100 points up on 3 is no $300";
    EXPECT_DOUBLE_EQ(zr.value("pnl_r").toDouble(-1), 0.0);
    // The one open position has no known value, so it must add nothing between cash and equity.
    EXPECT_DOUBLE_EQ(account.value("equity").toDouble(), account.value("cash_balance").toDouble());
    EXPECT_DOUBLE_EQ(account.value("day_pnl_dollars").toDouble(), esPoints * 50) << "today's ES trip alone";
}

TEST(PaperState, FillsOfEarlierTradeDatesStayForConsumersThatCatchUp) {
    PinnedClock clock;
    StateDir d;
    {
        Book b;
        b.engine.enablePersistenceAt(d.file());
        b.known();
    }
    clock.advance(86400000LL); // the next trade date
    Book r;
    r.engine.enablePersistenceAt(d.file());
    // Two views of one log: fillsSince goes by number and still returns yesterday's two fills,
    // while fillsOfTradeDay goes by date and has none yet.
    EXPECT_EQ(r.engine.fillsSince(0).size(), 2) << "yesterday's fills are still there to be caught up";
    EXPECT_TRUE(r.engine.fillsOfTradeDay().isEmpty());
    r.engine.submit("ES", true, 1, 0, true, 0, 0, 0.25);
    r.engine.onLiveTrade("ES", 7500.0);
    ASSERT_EQ(r.engine.fillsSince(2).size(), 1);
    EXPECT_EQ(r.engine.fillsSince(2)[0].seq, 3u) << "the numbers keep counting across dates";
    // One day past the retention, counted from the third fill, so all three earlier fills are too
    // old. The print is stale as well, so the sell below rests until the new print; that fourth
    // fill is the one left in the log.
    clock.advance(PaperTradingEngine::kFillRetentionDays * 86400000LL + 86400000LL);
    r.engine.submit("ES", false, 1, 0, true, 0, 0, 0.25);
    r.engine.onLiveTrade("ES", 7500.0);
    EXPECT_EQ(r.engine.fillsSince(0).size(), 1) << "only the last few dates are kept";
}

// A newer build's book refused at one start, and again at a later one, is kept both times: the
// second refusal took the first copy's name and the trader's first book was gone.
TEST(PaperState, ASecondRefusalKeepsTheFirstSetAsideCopy) {
    StateDir d;
    // Both documents are well formed and fail on the version alone, and their contents differ, so
    // the checks below can tell which copy ended up under which name.
    const QByteArray first =
        paperDoc({{"ver", 2}, {"positions", QJsonArray{QJsonObject{{"sym", "ES"}, {"qty", 2}, {"avg", 7500.25}}}}});
    const QByteArray second = paperDoc({{"ver", 2}, {"orders", QJsonArray{paperOrderRow(3, "NQ")}}});
    d.write(first);
    {
        // In a scope of its own, so the first engine is gone before the second file is written, as
        // with two separate starts.
        PaperTradingEngine e;
        e.enablePersistenceAt(d.file());
    }
    d.write(second);
    PaperTradingEngine e;
    e.enablePersistenceAt(d.file());
    EXPECT_EQ(d.read(d.file() + ".rejected"), second) << "the newest refusal is where the log says";
    const QDir folder = QFileInfo(d.file()).dir();
    // The newest copy has the plain .rejected name, and the older one is found by its suffix. The
    // pattern asks for the dash, so the newest copy is not counted.
    const QStringList older = folder.entryList({QStringLiteral("paper.json.rejected-*")}, QDir::Files);
    ASSERT_EQ(older.size(), 1) << folder.entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_EQ(d.read(folder.filePath(older.front())), first);
}

TEST(PaperState, ARefusedFileThatCannotBeSetAsideIsNeverOverwritten) {
    StateDir d;
    d.write("{broken");
    // A folder where the set-aside copy would go: the rename fails.
    QDir().mkpath(d.file() + ".rejected/keep");
    PaperTradingEngine e;
    QString told;
    QObject::connect(&e, &PaperTradingEngine::stateRejected, &e, [&told](const QString& t) { told = t; });
    // False here, as with other refusals, but the outcome differs: the refused file still stands
    // under its own name, so saving has to stay off. An empty state file path is how the engine
    // shows that.
    EXPECT_FALSE(e.enablePersistenceAt(d.file()));
    EXPECT_TRUE(told.contains("does not save")) << told.toStdString();
    EXPECT_TRUE(e.stateFilePath().isEmpty());
    // This change would normally cause a save. The bytes read afterwards must be the refused ones,
    // which are the trader's one copy.
    e.submit("ES", true, 1, 7480.0, false);
    EXPECT_EQ(d.read(d.file()), "{broken");
}

TEST(PaperState, CountersRiseAboveEveryIdInTheFile) {
    PinnedClock clock;
    StateDir d;
    QJsonObject nine = paperOrderRow(9, "ES");
    // The file's counter says 5 while an order already has 9. The higher of the two rules, so the
    // next id is 9 + 1 = 10; trusting the counter would hand out 9 a second time four orders
    // later.
    d.write(paperDoc({{"nextId", 5}, {"orders", QJsonArray{nine}}}));
    PaperTradingEngine e;
    EXPECT_TRUE(e.enablePersistenceAt(d.file()));
    EXPECT_EQ(e.nextId(), 10u);
}

TEST(PaperState, EmptyButValidFileRestoresNothingQuietly) {
    StateDir d;
    d.write(paperDoc({}));
    Book b;
    bool any = false;
    QObject::connect(&b.engine, &PaperTradingEngine::stateRejected, &b.engine, [&any] { any = true; });
    // False means that nothing was restored, which covers an empty book as well as a refused file.
    // The signal tells them apart: it stays silent here, and the file stays in place.
    EXPECT_FALSE(b.engine.enablePersistenceAt(d.file()));
    EXPECT_FALSE(any);
    EXPECT_TRUE(QFile::exists(d.file()));
}

TEST(PaperState, PathRule) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(PaperTradingEngine::stateFilePathFor("paper"), base + "/paper_state/paper.json");
    // Each character that does not belong in a file name becomes an underscore. For the slash this
    // also keeps the file directly in paper_state, where "a b/c" would otherwise name a subfolder.
    // An empty name gives an empty path, the same value that stands for no saving.
    EXPECT_EQ(PaperTradingEngine::stateFilePathFor("a b/c"), base + "/paper_state/a_b_c.json");
    EXPECT_TRUE(PaperTradingEngine::stateFilePathFor("").isEmpty());
}

} // namespace
