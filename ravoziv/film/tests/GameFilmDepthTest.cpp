// The replay ladder's book: the cadence measured from the recorded snapshots, the strip that
// says whether a recorded book is in charge, the empty grid that re-centres only after twelve
// ticks, a backward scrub re-seeded from the one snapshot at or before it, and the chart heat's
// episodes compacted from the depth body or fetched once per window.
#include "film/tests/FilmTestKit.h"

#include "core/DisplayClock.h"
#include "film/FilmBook.h"
#include "film/GameFilmWindow.h"
#include "orderflow/LadderWidget.h"
#include "HttpService.h"
#include "RequestsOut.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using namespace quorvane::filmtest;

namespace {

// Snapshot b is stamped kFrom + 500 + stepMs * b, so twelve at 1000 ms run from 500 to 11500 after
// kFrom. Scrub targets and gap lengths in the tests below are worked out from these stamps, so
// moving the 500 shifts them all.
std::vector<Snapshot> steadyBook(int count, int64_t stepMs, double mid = 5000) {
    std::vector<Snapshot> out;
    for (int b = 0; b < count; ++b) {
        Snapshot s;
        s.ms = kFrom + 500 + stepMs * b;
        for (int i = 1; i <= 5; ++i) {
            // Sizes grow away from the middle: with mid 5000 the best bid is 4999.75 for 11 and
            // the best ask 5000.25 for 21, out to 4998.75 for 15 and 5001.25 for 25. A level can
            // thus be told by its size.
            s.bids.emplace_back(mid - 0.25 * i, 10 + i);
            s.asks.emplace_back(mid + 0.25 * i, 20 + i);
        }
        out.push_back(s);
    }
    return out;
}

// Prints of size 1 at one price with the side alternating, the first 250 ms after kFrom and so
// ahead of the first snapshot of steadyBook. 200 prints at 50 ms end at 10200, 400 at 100 ms at
// 40150.
std::vector<Print> steadyTape(int count, int64_t stepMs, double price = 5000) {
    std::vector<Print> out;
    for (int i = 0; i < count; ++i)
        out.push_back({kFrom + 250 + stepMs * i, price, 1, i % 2 == 0});
    return out;
}

// Finds an episode by price and exact start time. The price tolerance of 1e-9 has to stay below
// the closest prices compared here, 0.00001234 and 0.00001235, which are 1e-8 apart. No match
// gives an empty object, whose fields read as 0, so a missing episode fails the size and time
// checks.
QJsonObject episodeAt(const QJsonArray& episodes, double price, int64_t t0) {
    for (const QJsonValue& v : episodes)
        if (std::fabs(v["p"].toDouble() - price) < 1e-9 && int64_t(v["t0"].toDouble()) == t0)
            return v.toObject();
    return {};
}

} // namespace

TEST(GameFilmDepth, TheCadenceIsTheMedianWhenFourInFiveAgree) {
    struct Row {
        QList<int64_t> samples;
        int64_t cadence;
    };
    // The rows also fix the edges: three equal samples are too few and four are enough, 0 stands
    // for no cadence, and steps of a second or so round to the hundred (1449 to 1400, 995 to
    // 1000), while 250 is kept as it is.
    const Row rows[] = {{{250, 250, 260, 240, 250}, 250},
                        {{100, 900, 100, 900}, 0},
                        {{250, 250, 250}, 0},
                        {{1449, 1449, 1449, 1449}, 1400},
                        {{995, 995, 995, 995}, 1000},
                        {{1000, 1000, 1000, 1000, 1010}, 1000},
                        {{0, 0, 0, 0}, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(GameFilmWindow::cadenceOf(r.samples), r.cadence) << r.samples.size();
}

TEST(GameFilmDepth, EpisodesCompactLevelsSeenWithinFiveSeconds) {
    const auto body = [](const std::vector<Snapshot>& snaps) { return depthJson(kFrom, kTo, snaps); };
    // A level of size 10 seen at 1000, 3000 and 9000 ms: two episodes.
    QJsonArray e = GameFilmWindow::compactDepthBodyToEpisodes(
        body({{1000, {{100, 10}}, {}}, {3000, {{100, 10}}, {}}, {9000, {{100, 10}}, {}}}));
    // From 1000 to 3000 is 2 s, so the episode goes on; from 3000 to 9000 is 6 s, past the five,
    // so a second one starts.
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(int64_t(episodeAt(e, 100, 1000)["t1"].toDouble()), 3000);
    // A level seen once starts and ends at the same moment.
    EXPECT_EQ(int64_t(episodeAt(e, 100, 9000)["t1"].toDouble()), 9000);
    // Seen at 1000, 5000 and 9000 with sizes 10, 30, 20: one episode of the largest size.
    e = GameFilmWindow::compactDepthBodyToEpisodes(
        body({{1000, {{100, 10}}, {}}, {5000, {{100, 30}}, {}}, {9000, {{100, 20}}, {}}}));
    // The five seconds are counted from the last sighting, not from the start of the episode: both
    // gaps are 4 s, so the level stays one episode although it spans 8 s.
    ASSERT_EQ(e.size(), 1);
    // The largest size wins over the last one seen, which was 20.
    EXPECT_EQ(e[0].toObject()["s"].toInt(), 30);
    EXPECT_EQ(int64_t(e[0].toObject()["t1"].toDouble()), 9000);
    // One price among the bids, then the asks: one episode.
    e = GameFilmWindow::compactDepthBodyToEpisodes(body({{1000, {{100, 5}}, {}}, {2000, {}, {{100, 7}}}}));
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].toObject()["s"].toInt(), 7);
    // Times not above 0, going back, both sides empty; levels not above 0; absurd sizes.
    e = GameFilmWindow::compactDepthBodyToEpisodes(body({{0, {{101, 5}}, {}},
                                                         {4000, {{102, 5}}, {}},
                                                         {3000, {{103, 5}}, {}},
                                                         {4500, {}, {}},
                                                         {4600, {{0, 5}, {104, 0}, {105, 1e300}}, {}}}));
    // What is dropped, in order: the snapshot at time 0, the one at 3000 because 4000 came before
    // it, the one without levels, and in the last one a price of 0, a size of 0 and a size of
    // 1e300. That leaves 102 at 4000.
    ASSERT_EQ(e.size(), 1);
    // The count alone would also pass if a wrong level had survived, so the price says which one
    // did.
    EXPECT_DOUBLE_EQ(e[0].toObject()["p"].toDouble(), 102);
    // Neighbouring ticks of the yen future and of a coin are episodes of their own at their own
    // prices (in millionths they merged and came back as 0.006646 and 0.000012).
    for (const auto& [lower, upper] : {std::pair{0.0066455, 0.006646}, std::pair{0.00001234, 0.00001235}}) {
        // Both prices sit in the same snapshot, one on each side, so nothing but their prices can
        // keep them apart.
        e = GameFilmWindow::compactDepthBodyToEpisodes(body({{1000, {{lower, 5}}, {{upper, 7}}}}));
        ASSERT_EQ(e.size(), 2) << lower;
        EXPECT_EQ(episodeAt(e, lower, 1000)["s"].toInt(), 5) << lower;
        EXPECT_EQ(episodeAt(e, upper, 1000)["s"].toInt(), 7) << upper;
    }
    // An error reply and a body that is not JSON both give an empty list, the same as a book
    // without levels.
    EXPECT_TRUE(GameFilmWindow::compactDepthBodyToEpisodes(R"({"error":"no book"})").isEmpty());
    EXPECT_TRUE(GameFilmWindow::compactDepthBodyToEpisodes("not json").isEmpty());
}

TEST(GameFilmDepth, WithoutABookTheGridReCentresOnlyAfterTwelveTicks) {
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(film.startFromFixture(
        "ES", tapeJson(kFrom, kTo, {{kFrom + 1000, 100.00}, {kFrom + 2000, 100.75}, {kFrom + 3000, 103.00}}),
        QByteArray(), QByteArray()));
    // Read before the feed is advanced: loading the tape is enough to place the grid.
    EXPECT_DOUBLE_EQ(film.gridCentre(), 100.00) << "the first print's grid, at load";
    film.feed()->advanceTo(kFrom + 2000);
    EXPECT_DOUBLE_EQ(film.gridCentre(), 100.00) << "three ticks away: the same grid";
    film.feed()->advanceTo(kFrom + 3000);
    // From 100.00 to 103.00 is twelve ticks of 0.25, so the limit is inclusive: exactly twelve
    // already moves the grid.
    EXPECT_DOUBLE_EQ(film.gridCentre(), 103.00);
    EXPECT_EQ(film.stripTextForTest(), QStringLiteral("TAPE REPLAY — no historical book · executed flow only"));
}

TEST(GameFilmDepth, ARecordedBookIsSaidAndABackwardScrubReSeedsFromTheOneBefore) {
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    std::vector<Print> climbing = steadyTape(200, 50);
    // Integer division makes a staircase: five prints at each price, then one tick up. By 8 s the
    // tape stands at 5007.75, 31 ticks above the start and well past the twelve that would move an
    // empty grid.
    for (size_t i = 0; i < climbing.size(); ++i)
        climbing[i].price += 0.25 * double(i / 5);
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(kFrom, kTo, climbing), QByteArray(),
                                      depthJson(kFrom, kTo, steadyBook(12, 1000))));
    ASSERT_TRUE(film.depthActive());
    // At load no steps have been measured yet, so the strip names no cadence.
    EXPECT_EQ(film.stripTextForTest(), QStringLiteral("HISTORICAL BOOK · stepped snapshots · executed flow live"));
    EXPECT_GT(film.heatEpisodesSeeded(), 0) << "the fixture's depth body seeds the heat";
    film.feed()->advanceTo(kFrom + 8000);
    // The snapshots from 500 to 7500 have been played by now, with seven gaps of 1000 ms between
    // them, more than the four samples a cadence needs.
    EXPECT_EQ(film.stripTextForTest(), QStringLiteral("HISTORICAL BOOK · book steps ~1.0 s · executed flow live"));
    EXPECT_EQ(film.gridCentre(), 5000) << "the grid of the load stays: a recorded book is in charge";
    // Taken just before the scrub so that the difference counts the scrub alone. Playing the book
    // again from its start up to 4700 would apply five snapshots instead of one.
    const int applied = film.depthSnapshotsApplied();
    film.scrubTo(kFrom + 4700);
    EXPECT_EQ(film.depthSnapshotsApplied(), applied + 1) << "one snapshot re-seeds the book";
    EXPECT_EQ(film.lastSnapshotMs(), kFrom + 4500) << "the latest at or before the target";
    // The first snapshot is at 500 and the first print at 250, so at 100 there is nothing recorded
    // yet to seed from, and the grid must still have a centre.
    film.scrubTo(kFrom + 100);
    EXPECT_GT(film.gridCentre(), 0) << "before the first snapshot the grid is forced";

    // Here the depth body is built with its last argument true, which the strip shows as PARTIAL.
    // The snapshots come every 500 ms, the last one exactly at 6000.
    GameFilmWindow partial(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(partial.startFromFixture("ES", tapeJson(kFrom, kTo, steadyTape(200, 50)), QByteArray(),
                                         depthJson(kFrom, kTo, steadyBook(12, 500), true)));
    partial.feed()->advanceTo(kFrom + 6000);
    EXPECT_EQ(partial.stripTextForTest(),
              QStringLiteral("HISTORICAL BOOK · book steps ~500 ms · executed flow live · PARTIAL"));
}

TEST(GameFilmDepth, ABookThatStopsRecordingWhileTheTapePrintsIsSaidUntilItStepsAgain) {
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    // A book each second to 11.5 s, none from there to 30.5 s, then each second again; prints
    // every 100 ms for 40 s.
    std::vector<Snapshot> book = steadyBook(12, 1000);
    // The same steady book moved 30 s later: six snapshots from 30500 to 35500, which leaves 19 s
    // without a book after 11500.
    for (const Snapshot& s : steadyBook(6, 1000)) {
        book.push_back(s);
        book.back().ms += 30000;
    }
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(kFrom, kTo, steadyTape(400, 100)), QByteArray(),
                                      depthJson(kFrom, kTo, book)));
    const QString live = QStringLiteral("HISTORICAL BOOK · book steps ~1.0 s · executed flow live");
    // The expected time is formatted through displayDateTime, so the sentence is not tied to one
    // fixed clock reading.
    const QString gap = QStringLiteral("BOOK GAP · nothing recorded since %1 · the ladder holds that book")
                            .arg(displayDateTime(QDateTime::fromMSecsSinceEpoch(kFrom + 11500)).toString("HH:mm:ss"));
    // The strip member is a reference to live or gap, so both strings have to be declared before
    // this table and outlive it.
    const struct {
        int64_t atMs;
        const QString& strip;
        const char* why;
    } steps[] = {
        {8000, live, "the book steps with the tape"},
        {16400, live, "4.9 s after the last book: a quiet second or two is no gap"},
        {16600, gap, "5.1 s after it with prints going on: the ladder shows an old book"},
        {29000, gap, "still nothing recorded"},
        {31000, live, "the recording steps again"},
    };
    // One film plays through all the rows, so their times must ascend; each row depends on the
    // feed having passed the ones before it.
    for (const auto& step : steps) {
        film.feed()->advanceTo(kFrom + step.atMs);
        EXPECT_EQ(film.stripTextForTest(), step.strip) << step.why;
    }
    // The scrub lands 8.5 s after the snapshot at 11500, and the short advance then plays the
    // print at 20050, so the tape is seen to go on without a book.
    film.scrubTo(kFrom + 20000);
    film.feed()->advanceTo(kFrom + 20100);
    EXPECT_EQ(film.stripTextForTest(), gap) << "a scrub back into the gap finds it again";
    // The snapshot before this target is at 4500, half a second old, so the gap found earlier must
    // not stick to the strip.
    film.scrubTo(kFrom + 5000);
    film.feed()->advanceTo(kFrom + 5100);
    EXPECT_EQ(film.stripTextForTest(), live) << "and one before it does not";
}

TEST(GameFilmDepth, TheHeatOfOneWindowIsFetchedOnceAndOnlyWhatOverlapsIt) {
    FilmWorld world;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    // Set before the window is built and started, so that its requests go to the local service.
    world.box.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // This test goes through start() and real requests rather than a fixture, so all four replies
    // have to be in place before the drill starts.
    service.setReply("/replay/ticks", testkit::HttpReply::json(tapeJson(kFrom, kTo, steadyTape(400, 250))));
    service.setReply("/replay/depth", testkit::HttpReply::json(depthJson(kFrom, kTo, steadyBook(20, 1000))));
    service.setReply("/api/chart", testkit::HttpReply::json(barsJson(nyMs(9, 57), 21)));
    // Of the two episodes the first lies inside the window and the second starts a second after
    // kTo.
    const QByteArray episodes =
        QJsonDocument(
            QJsonObject{
                {"episodes",
                 QJsonArray{
                     QJsonObject{{"p", 5000.25}, {"s", 40}, {"t0", double(kFrom + 1000)}, {"t1", double(kFrom + 9000)}},
                     QJsonObject{{"p", 5000.5}, {"s", 40}, {"t0", double(kTo + 1000)}, {"t1", double(kTo + 9000)}}}}})
            .toJson(QJsonDocument::Compact);
    service.setReply("/replay/depth/episodes", testkit::HttpReply::json(episodes));
    GameFilmWindow drill(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
    drill.start("ES", kFrom, kTo, "heat");
    ASSERT_TRUE(pumpUntil([&] { return drill.heatEpisodesSeeded() > 0; }, 8000));
    // The count also tells the source: the depth body served above would compact to ten episodes,
    // five prices on each side, so 1 can come just from the fetched list.
    EXPECT_EQ(drill.heatEpisodesSeeded(), 1) << "the episode after the window is left out";
    drill.runItAgain();
    // Requests still under way are counted here and those that reached the service below; a second
    // request that had not yet arrived would slip past the service's count alone.
    EXPECT_EQ(testkit::requestsOut(drill, QStringLiteral("/replay/depth/episodes")), 0)
        << "the same window is not asked twice";
    EXPECT_EQ(service.requestsFor("/replay/depth/episodes").size(), 1) << "the same window is not asked twice";
    const testkit::HttpRequestRecord asked = service.requestsFor("/replay/depth/episodes").first();
    EXPECT_EQ(asked.queryItem("from").toLongLong(), kFrom);
    EXPECT_EQ(asked.queryItem("to").toLongLong(), kTo);
    EXPECT_EQ(asked.header("accept"), QByteArray("application/json"));
}

// A scrub is no step of the recorded book: the distance from the last snapshot before it to the
// one it lands on never joins the measured cadence, however far the trader jumps.
TEST(GameFilmDepth, ScrubsForwardAreNoStepsOfTheBook) {
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(kFrom, kTo, steadyTape(240, 50)), QByteArray(),
                                      depthJson(kFrom, kTo, steadyBook(12, 1000))));
    ASSERT_TRUE(film.depthActive());
    // Four snapshots are played, 500 to 3500, which gives three gaps of 1000 ms.
    film.feed()->advanceTo(kFrom + 3600);
    // Lands on the snapshot at 6500, 3000 ms after the last one played; the scrub to 10700 makes
    // the same jump from 7500 to 10500.
    film.scrubTo(kFrom + 6700);
    film.feed()->advanceTo(kFrom + 7600);
    film.scrubTo(kFrom + 10700);
    film.feed()->advanceTo(kFrom + 11600);
    // The played gaps are five of 1000 ms. With the two jumps of 3000 among them, five in seven
    // would agree, less than four in five, and the cadence would come out as 0.
    EXPECT_EQ(film.measuredDepthStepMs(), 1000);
    EXPECT_EQ(film.stripTextForTest(), QStringLiteral("HISTORICAL BOOK · book steps ~1.0 s · executed flow live"));
}

// Crude's replay through zero, the way CL went on 2020-04-20. Without a recorded book the
// empty grid follows the prints below zero (it once stayed on the last price above zero, and a
// tape that opened below zero had no grid at all); a recorded book below zero shows on the
// replay ladder as it was; and its levels there count for the heat. A share's recorded level
// below zero is still no level.
TEST(GameFilmDepth, ACrudeReplayThroughZeroKeepsTheLadderOnTheMarket) {
    FilmWorld world;
    {
        GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        ASSERT_TRUE(film.startFromFixture(
            "CL",
            tapeJson(kFrom, kTo, {{kFrom + 1000, 0.50}, {kFrom + 2000, 0.45}, {kFrom + 3000, -0.40}}, false, false,
                     "CL"),
            QByteArray(), QByteArray()));
        EXPECT_DOUBLE_EQ(film.gridCentre(), 0.50);
        film.feed()->advanceTo(kFrom + 2000);
        EXPECT_DOUBLE_EQ(film.gridCentre(), 0.50) << "five ticks away: the same grid";
        film.feed()->advanceTo(kFrom + 3000);
        EXPECT_DOUBLE_EQ(film.gridCentre(), -0.40) << "ninety ticks down, through zero: a new grid there";
        LadderWidget& ladder = *film.ladder();
        ASSERT_TRUE(ladder.hasBook());
        EXPECT_DOUBLE_EQ(ladder.lastTradePrice(), -0.40);
        // The ladder's frames bring its rows onto the last print, as the trader watches it.
        film.resize(1400, 800);
        film.show();
        // The rows run from the highest price down, so the last print is in view when the first
        // row is above -0.40 and the last row below it. Rows move with the ladder's frames, hence
        // the wait on a shown window.
        EXPECT_TRUE(pumpUntil(
            [&] {
                const std::vector<DomLadderTypes::LadderRow>& rows = ladder.rows();
                return !rows.empty() && rows.back().price < -0.40 && rows.front().price > -0.40;
            },
            5000))
            << "the rows stand from " << ladder.rows().front().price << " to " << ladder.rows().back().price;
    }
    {
        // Here no price above zero comes first, so the grid cannot be carried over from an earlier
        // print.
        GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        ASSERT_TRUE(film.startFromFixture(
            "CL", tapeJson(kFrom, kTo, {{kFrom + 1000, -12.50}, {kFrom + 2000, -12.60}}, false, false, "CL"),
            QByteArray(), QByteArray()));
        EXPECT_DOUBLE_EQ(film.gridCentre(), -12.50) << "a tape that opens below zero has its grid";
        EXPECT_TRUE(film.ladder()->hasBook());
    }
    // The prints all stand at -12.50, the middle of the recorded book.
    std::vector<Print> falling = steadyTape(200, 50, -12.50);
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(film.startFromFixture("CL", tapeJson(kFrom, kTo, falling, false, false, "CL"), QByteArray(),
                                      depthJson(kFrom, kTo, steadyBook(12, 1000, -12.50))));
    ASSERT_TRUE(film.depthActive());
    film.feed()->advanceTo(kFrom + 4000);
    LadderWidget& ladder = *film.ladder();
    EXPECT_DOUBLE_EQ(ladder.bestBid(), -12.75) << "the recorded bid below zero";
    // A price without a row gives 0, so a level missing from the ladder fails the size check just
    // as an empty one does.
    const auto sizeAt = [&](double price, bool bid) {
        for (const DomLadderTypes::LadderRow& r : ladder.rows())
            if (std::fabs(r.price - price) < 1e-6)
                return bid ? r.bidSize : r.askSize;
        return 0u;
    };
    EXPECT_DOUBLE_EQ(ladder.bestAsk(), -12.25);
    // 11 is the size steadyBook gives the bid nearest the middle, so the row shows the recorded
    // level itself and not merely a price.
    EXPECT_EQ(sizeAt(-12.75, true), 11u);
    EXPECT_GT(film.heatEpisodesSeeded(), 0) << "the recorded levels below zero are episodes";

    // One snapshot with a bid on each side of zero, read twice: the flag given to episodesOf
    // decides whether the level at -0.25 counts.
    const QByteArray body = depthJson(kFrom, kTo, {{kFrom + 1000, {{-0.25, 5}, {0.25, 4}}, {}}});
    const QJsonArray crude = FilmBook::episodesOf(body, true);
    ASSERT_EQ(crude.size(), 2);
    EXPECT_FALSE(episodeAt(crude, -0.25, kFrom + 1000).isEmpty());
    const QJsonArray share = FilmBook::episodesOf(body, false);
    // With the flag off, -0.25 is dropped by itself and the level at 0.25 from the same snapshot
    // is kept.
    ASSERT_EQ(share.size(), 1);
    EXPECT_FALSE(episodeAt(share, 0.25, kFrom + 1000).isEmpty());
}
