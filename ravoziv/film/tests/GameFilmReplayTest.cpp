// The film window as a replay: the chart never shows what the clock has not reached (bars up
// to the finished minute, one flat forming bar, one store update per minute, seeks that clip
// both ways), the one-request and chunked loads, the bar replay of a tapeless window and its
// clock, and the header of a film and of a blind drill.
#include "film/tests/FilmTestKit.h"

#include "chart/ChartParts.h"
#include "chart/ChartView.h"
#include "chart/ChartSeries.h"
#include "data/SnapshotStore.h"
#include "film/FilmKit.h"
#include "film/GameFilmWindow.h"
#include "orderflow/LadderWidget.h"
#include "HttpService.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::filmtest;

namespace {

// The bars the chart's store holds for the film's private key, as (minute start in seconds,
// close).
std::vector<std::pair<int64_t, double>> storedBars(const QString& key) {
    std::vector<std::pair<int64_t, double>> out;
    const QJsonObject o = QJsonDocument::fromJson(SnapshotStore::instance().rawChartJson(key, "1m")).object();
    for (const QJsonValue& v : o.value("ohlc").toArray())
        out.emplace_back(int64_t(v["time"].toDouble()), v["close"].toDouble());
    return out;
}

QString labelText(const GameFilmWindow& w, const char* text) {
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->text().contains(QString::fromUtf8(text)))
            return l->text();
    return {};
}

} // namespace

TEST(GameFilmReplay, TheChartIsRevealedMinuteByMinuteAndNeverAhead) {
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    const std::vector<Print> prints = {
        {nyMs(10, 3, 10), 5012.5}, {nyMs(10, 3, 40), 5013.0}, {nyMs(10, 6, 0), 5010.0}, {nyMs(10, 10, 30), 5011.0}};
    // Bars of the padded window, 09:57 to 10:17.
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(from, to, prints), barsJson(nyMs(9, 57), 21), QByteArray()));
    const QString key = film.chartKeySymbol();
    EXPECT_EQ(key, QStringLiteral("ES.GF"));
    // Loaded: the bars that closed before the film (09:57 to 09:59) and the forming 10:00 bar.
    auto bars = storedBars(key);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars.back().first, from / 1000);

    const int before = film.chartUpdates();
    film.feed()->advanceTo(nyMs(10, 3, 10));
    bars = storedBars(key);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back().first, nyMs(10, 3) / 1000) << "the first print of 10:03 shows a forming 10:03 bar";
    EXPECT_DOUBLE_EQ(bars.back().second, 5012.5) << "flat at the print";
    EXPECT_EQ(bars[bars.size() - 2].first, nyMs(10, 2) / 1000) << "history up to 10:02 only";
    const QJsonObject forming = QJsonDocument::fromJson(SnapshotStore::instance().rawChartJson(key, "1m"))
                                    .object()["ohlc"]
                                    .toArray()
                                    .last()
                                    .toObject();
    EXPECT_EQ(forming["volume"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(forming["high"].toDouble(), forming["low"].toDouble());
    film.feed()->advanceTo(nyMs(10, 3, 40));
    EXPECT_EQ(film.chartUpdates(), before + 1) << "two prints in a minute hand the store one update";

    film.feed()->advanceTo(nyMs(10, 10, 45));
    EXPECT_EQ(storedBars(key).back().first, nyMs(10, 10) / 1000);
    film.scrubTo(nyMs(10, 5));
    bars = storedBars(key);
    EXPECT_EQ(bars.back().first, nyMs(10, 5) / 1000);
    EXPECT_EQ(bars[bars.size() - 2].first, nyMs(10, 4) / 1000) << "a seek back clips the bars to 10:04";
    EXPECT_TRUE(film.chart()->isChromeLocked());
    EXPECT_EQ(film.chart()->displaySymbol(), QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(film.chart()->series().tickSize(), 0.25) << "the private key prices as the market it shows";
}

// Seeks in both directions over a tape whose every print is higher than the last: after each one
// the store's flat forming bar, the chart's last price, forming bar and price axis, and the
// ladder's last trade are those of the prints before the new position, never of the moment the
// seek left.
TEST(GameFilmReplay, ASeekShowsTheTapeAsItStoodAtTheNewPositionInEitherDirection) {
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    film.resize(1400, 800);
    film.show();
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    std::vector<Print> prints;
    for (int i = 0; i < 90; ++i)
        prints.push_back({from + 5000 + 10000 * i, 5000.0 + 4 * i, 1.0 + i % 3, i % 2 == 0});
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(from, to, prints), barsJson(nyMs(9, 57), 21), QByteArray()));
    const QString key = film.chartKeySymbol();
    const auto formingInStore = [&] {
        return QJsonDocument::fromJson(SnapshotStore::instance().rawChartJson(key, "1m"))
            .object()["ohlc"]
            .toArray()
            .last()
            .toObject();
    };
    film.feed()->advanceTo(to);
    ASSERT_DOUBLE_EQ(film.chart()->series().lastTradePrice(), prints.back().price);

    // The end, back into a minute, forward skipping prints, back and forward inside one minute,
    // onto a print's own millisecond (not yet replayed), and the very start.
    const int64_t targets[] = {nyMs(10, 4, 30), nyMs(10, 11, 30), nyMs(10, 11, 10), nyMs(10, 11, 50),
                               nyMs(10, 7, 15),  nyMs(10, 2, 0),   from};
    for (const int64_t at : targets) {
        SCOPED_TRACE(QDateTime::fromMSecsSinceEpoch(at).toString("HH:mm:ss").toStdString());
        film.scrubTo(at);
        // The screen repaints while the chart's bars for the new moment are still being built.
        (void)film.grab();
        // What the tape shows at `at`: the prints before it (one at `at` itself plays next).
        const int64_t minute = at / 60000 * 60000;
        double last = 0, open = 0, high = 0, low = 0, volume = 0;
        for (const Print& p : prints) {
            if (p.ms >= at)
                break;
            if (p.ms >= minute) {
                if (open == 0)
                    open = high = low = p.price;
                high = std::max(high, p.price);
                low = std::min(low, p.price);
                volume += p.size;
            }
            last = p.price;
        }
        // The store holds the flat bar the minute's prints grow on the chart: at its first print,
        // or at the last one while the minute has printed nothing.
        const QJsonObject forming = formingInStore();
        EXPECT_EQ(int64_t(forming["time"].toDouble()), minute / 1000);
        if (open > 0 || last > 0) {
            const double flat = open > 0 ? open : last;
            for (const char* field : {"open", "high", "low", "close"})
                EXPECT_DOUBLE_EQ(forming[field].toDouble(), flat) << field;
            EXPECT_EQ(forming["volume"].toDouble(), 0);
        }
        EXPECT_DOUBLE_EQ(film.chart()->series().lastTradePrice(), last);
        EXPECT_DOUBLE_EQ(film.ladder()->lastTradePrice(), last);
        ASSERT_TRUE(pumpUntil(
            [&] {
                return !film.chart()->series().filmBarsPending() &&
                       film.chart()->series().liveBar().formingBar().seeded &&
                       film.chart()->series().liveBar().formingBar().time == minute / 1000;
            },
            5000));
        const ChartLiveBar::FormingBar& bar = film.chart()->series().liveBar().formingBar();
        if (open > 0) {
            EXPECT_DOUBLE_EQ(bar.realOpen, open);
            EXPECT_DOUBLE_EQ(bar.realHigh, high) << "no later print in the forming bar";
            EXPECT_DOUBLE_EQ(bar.realLow, low);
            EXPECT_DOUBLE_EQ(bar.realClose, last);
            EXPECT_DOUBLE_EQ(bar.volume, volume);
        } else if (last > 0) {
            EXPECT_DOUBLE_EQ(bar.realHigh, last) << "no print yet this minute: flat at the last one";
            EXPECT_DOUBLE_EQ(bar.realLow, last);
            EXPECT_EQ(bar.volume, 0);
        }
        // The painted price axis reaches no price the tape had not printed yet.
        const QImage frame = film.grab().toImage();
        // The axis stands on the new moment's fit, not eased part of the way from the moment the
        // chart left, whose prices the tape has not printed yet.
        EXPECT_DOUBLE_EQ(film.chart()->view().layout().shownPriceHi, film.chart()->view().scaleState().hi);
        EXPECT_DOUBLE_EQ(film.chart()->view().layout().shownPriceLo, film.chart()->view().scaleState().lo);
        if (at == targets[0])
            keepPicture(frame, "film-seek-back.png");
        const auto next = std::find_if(prints.begin(), prints.end(), [&](const Print& p) { return p.ms >= at; });
        if (std::distance(next, prints.end()) > 30)
            EXPECT_LT(film.chart()->view().layout().shownPriceHi, std::next(next, 30)->price);
    }
}

// The forming bar at one moment of the tape, whichever way the clock came there: played print by
// print with the loop turning between them, played in one burst, scrubbed back to from the end,
// or scrubbed forward to from the start. Each road shows the minute as its prints made it (the
// first print its open, their extremes, the last its close, their sizes its volume, split by
// side), the same to the last digit; one moment is in a minute the clock showed before its first
// print. Crude's tape goes through zero, the day CL printed -37.63: a minute whose first print is
// below zero opens there, and one that has printed nothing yet stands flat at a last print below
// zero.
TEST(GameFilmReplay, TheFormingBarReadsTheSameWhetherPlayedOrScrubbedTo) {
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    struct Market {
        const char* symbol;
        std::vector<Print> prints;
        double barsOpen;
    };
    const Market markets[] = {
        {"ES",
         {{nyMs(10, 2, 50), 5001.00, 4, true},
          {nyMs(10, 3, 10), 5002.00, 2, false},
          {nyMs(10, 3, 20), 5004.25, 3, true},
          {nyMs(10, 3, 40), 5003.00, 5, false},
          {nyMs(10, 5, 30), 4999.50, 7, true},
          {nyMs(10, 5, 31), 5000.75, 1, true},
          {nyMs(10, 5, 45), 4998.00, 2, false},
          {nyMs(10, 9, 0), 5006.00, 9, true}},
         5000},
        {"CL",
         {{nyMs(10, 2, 50), 0.50, 4, true},
          {nyMs(10, 3, 10), 0.02, 2, false},
          {nyMs(10, 3, 20), -0.75, 3, true},
          {nyMs(10, 3, 40), -0.30, 5, false},
          {nyMs(10, 5, 30), -2.10, 7, true},
          {nyMs(10, 5, 31), -1.95, 1, true},
          {nyMs(10, 5, 45), -2.40, 2, false},
          {nyMs(10, 9, 0), 0.10, 9, true}},
         -3},
    };
    for (const Market& market : markets) {
        SCOPED_TRACE(market.symbol);
        const std::vector<Print>& prints = market.prints;
        FilmWorld world;
        GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        film.resize(1400, 800);
        film.show();
        ASSERT_TRUE(film.startFromFixture(market.symbol, tapeJson(from, to, prints, false, false, market.symbol),
                                          barsJson(nyMs(9, 57), 21, market.barsOpen), QByteArray()));
        struct Bar {
            double open = 0, high = 0, low = 0, close = 0, volume = 0, buyVolume = 0, sellVolume = 0;
            bool operator==(const Bar&) const = default;
        };
        const auto read = [&](int64_t at) {
            const int64_t minute = at / 60000 * 60;
            EXPECT_TRUE(pumpUntil(
                [&] {
                    const ChartLiveBar::FormingBar& f = film.chart()->series().liveBar().formingBar();
                    return !film.chart()->series().filmBarsPending() && f.seeded && f.time == minute;
                },
                5000));
            const ChartLiveBar::FormingBar& f = film.chart()->series().liveBar().formingBar();
            return Bar{f.realOpen, f.realHigh, f.realLow, f.realClose, f.volume, f.buyVolume, f.sellVolume};
        };
        const auto asTaped = [&](int64_t at) {
            Bar b;
            for (const Print& p : prints) {
                if (p.ms >= at || p.ms < at / 60000 * 60000)
                    continue;
                if (b.volume == 0)
                    b.open = b.high = b.low = p.price;
                b.high = std::max(b.high, p.price);
                b.low = std::min(b.low, p.price);
                b.close = p.price;
                b.volume += p.size;
                (p.buy ? b.buyVolume : b.sellVolume) += p.size;
            }
            return b;
        };
        const auto text = [](const Bar& b) {
            return QStringLiteral("o %1 h %2 l %3 c %4 v %5 (%6 / %7)")
                .arg(b.open)
                .arg(b.high)
                .arg(b.low)
                .arg(b.close)
                .arg(b.volume)
                .arg(b.buyVolume)
                .arg(b.sellVolume)
                .toStdString();
        };
        for (const int64_t at : {nyMs(10, 3, 50), nyMs(10, 5, 50)}) {
            SCOPED_TRACE(QDateTime::fromMSecsSinceEpoch(at).toString("HH:mm:ss").toStdString());
            const Bar taped = asTaped(at);
            ASSERT_GT(taped.volume, 0);

            film.scrubTo(from);
            // Print by print; at 10:05 the clock stands in the minute before its first print.
            film.feed()->advanceTo(at / 60000 * 60000 + 2000);
            passes(3);
            for (const Print& p : prints)
                if (p.ms < at && film.feed()->cursorUs() / 1000 < p.ms) {
                    film.feed()->advanceTo(p.ms);
                    passes(3);
                }
            film.feed()->advanceTo(at);
            const Bar played = read(at);
            EXPECT_EQ(played, taped) << "played: " << text(played) << " / taped: " << text(taped);

            film.scrubTo(from);
            film.feed()->advanceTo(at);
            const Bar burst = read(at);
            EXPECT_EQ(burst, taped) << "in one burst: " << text(burst);

            film.feed()->advanceTo(to);
            film.scrubTo(at);
            const Bar back = read(at);
            EXPECT_EQ(back, taped) << "scrubbed back: " << text(back);

            film.scrubTo(from);
            film.scrubTo(at);
            const Bar forward = read(at);
            EXPECT_EQ(forward, taped) << "scrubbed forward: " << text(forward);
        }
    }
}

TEST(GameFilmReplay, FifteenMinutesLoadInOneRequestAndOneMillisecondMoreInChunks) {
    FilmWorld world;
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    world.box.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setHandler("/replay/ticks", [](const testkit::HttpRequestRecord& r) {
        const int64_t f = r.queryItem("from").toLongLong(), t = r.queryItem("to").toLongLong();
        return testkit::HttpReply::json(tapeJson(f, t, {{f + 1000, 5000}}));
    });
    service.setReply("/replay/depth", testkit::HttpReply::json(R"({"snapshots":[]})"));
    service.setReply("/api/chart", testkit::HttpReply::json(R"({"ohlc":[]})"));
    const int64_t from = nyMs(10, 0);
    struct Row {
        int64_t length;
        int minRequests;
        bool session;
    };
    for (const Row row : {Row{900000, 1, false}, Row{900001, 2, true}}) {
        service.clearRequests();
        GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        film.start("ES", from, from + row.length, "window");
        ASSERT_TRUE(pumpUntil([&] { return film.feed()->state() == ReplayFeed::Ready; }, 5000)) << row.length;
        EXPECT_EQ(film.feed()->isSessionMode(), row.session) << row.length;
        const QList<testkit::HttpRequestRecord> asked = service.requestsFor("/replay/ticks");
        ASSERT_GE(asked.size(), 1);
        EXPECT_EQ(asked.first().queryItem("to").toLongLong(), from + std::min<int64_t>(row.length, 900000));
        EXPECT_EQ(asked.first().header("user-agent"), QByteArray("quorvane-ravoziv/gamefilm"));
        ASSERT_TRUE(pumpUntil([&] { return !service.requestsFor("/api/chart").isEmpty(); }, 5000));
        const QList<testkit::HttpRequestRecord> bars = service.requestsFor("/api/chart");
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars.first().queryItem("from").toLongLong(), from / 1000 - 180) << "three minutes before";
        EXPECT_EQ(bars.first().queryItem("to").toLongLong(), (from + row.length) / 1000 + 120) << "two after";
    }
}

TEST(GameFilmReplay, ATapelessWindowReplaysItsBarsOnTheBarClock) {
    FilmWorld world;
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    {
        GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        ASSERT_TRUE(film.startFromFixture("ES", tapeJson(from, to, {}), barsJson(nyMs(9, 57), 21), QByteArray()));
        ASSERT_TRUE(film.barReplayActive());
        EXPECT_EQ(film.barCount(), 16) << "10:00 to 10:15, both ends of the window";
        EXPECT_EQ(film.barReplayBarsRevealed(), 0);
        EXPECT_FALSE(labelText(film, "BAR REPLAY — NO TAPE").isEmpty());
        for (int i = 1; i <= 16; ++i) {
            film.stepBar();
            EXPECT_EQ(film.barReplayBarsRevealed(), i);
        }
        EXPECT_EQ(storedBars(film.chartKeySymbol()).back().first, nyMs(10, 15) / 1000);
        film.stepBar();
        EXPECT_FALSE(labelText(film, "BAR REPLAY · FINISHED").isEmpty()) << "the 17th step finishes";
        // Back to 10:04:30: the bars before 10:04 only, and the next step reveals 10:04.
        film.scrubTo(nyMs(10, 4, 30));
        EXPECT_EQ(film.barReplayBarsRevealed(), 4);
        EXPECT_EQ(storedBars(film.chartKeySymbol()).back().first, nyMs(10, 3) / 1000);
        film.stepBar();
        EXPECT_EQ(storedBars(film.chartKeySymbol()).back().first, nyMs(10, 4) / 1000);
        EXPECT_FALSE(labelText(film, "NO TAPE FOR THIS WINDOW\nBAR REPLAY").isEmpty());
    }
    {
        // History that ends with the 10:11 bar: twelve bars of fifteen minutes.
        GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        ASSERT_TRUE(film.startFromFixture("ES", tapeJson(from, to, {}), barsJson(nyMs(9, 57), 15), QByteArray()));
        EXPECT_EQ(film.barCount(), 12);
        QLabel* partial = nullptr;
        for (QLabel* l : film.findChildren<QLabel*>())
            if (l->text() == QLatin1String("PARTIAL BARS"))
                partial = l;
        ASSERT_NE(partial, nullptr);
        EXPECT_FALSE(partial->isHidden());
        EXPECT_TRUE(partial->toolTip().contains("12 one-minute bars cover the first 12 of the 15 minutes"));
    }
    struct Speed {
        double speed;
        int ms;
    };
    for (const Speed s : {Speed{0.1, 4000}, Speed{1, 1000}, Speed{4, 250}, Speed{16, 62}, Speed{64, 30}})
        EXPECT_EQ(GameFilmWindow::barStepIntervalMs(s.speed), s.ms) << s.speed;
}

// A minute the service sent without one of its prices is a minute with no bar: read as 0 it was
// a candle from 0 up to the market on the film's chart and a step of the bar clock. The clock
// steps over it and the chart holds the bars that have their prices.
TEST(GameFilmReplay, ABarWithoutAPriceIsAMinuteWithoutABar) {
    FilmWorld world;
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    QJsonObject doc = QJsonDocument::fromJson(barsJson(nyMs(9, 57), 21)).object();
    QJsonArray ohlc = doc.value("ohlc").toArray();
    QJsonObject lowless = ohlc[5].toObject(); // 10:02
    lowless.insert("low", QJsonValue::Null);
    ohlc[5] = lowless;
    QJsonObject texted = ohlc[9].toObject(); // 10:06
    texted.insert("close", "5002.5");
    ohlc[9] = texted;
    QJsonObject volumeless = ohlc[14].toObject(); // 10:11: the chart keeps no bar without its volume
    volumeless.insert("volume", QJsonValue::Null);
    ohlc[14] = volumeless;
    doc.insert("ohlc", ohlc);
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(from, to, {}), QJsonDocument(doc).toJson(QJsonDocument::Compact),
                                      QByteArray()));
    ASSERT_TRUE(film.barReplayActive());
    EXPECT_EQ(film.barCount(), 13) << "10:00 to 10:15 but for the three minutes without a price or volume";
    for (int i = 1; i <= 13; ++i)
        film.stepBar();
    const QJsonArray stored =
        QJsonDocument::fromJson(SnapshotStore::instance().rawChartJson(film.chartKeySymbol(), "1m"))
            .object()["ohlc"]
            .toArray();
    ASSERT_EQ(stored.size(), 16) << "09:57 to 10:15 less three";
    for (const QJsonValue& v : stored) {
        const QJsonObject bar = v.toObject();
        EXPECT_TRUE(bar["low"].isDouble() && bar["close"].isDouble()) << int64_t(bar["time"].toDouble());
        EXPECT_NE(int64_t(bar["time"].toDouble()), nyMs(10, 2) / 1000);
    }
    // The film's chart draws them.
    const ChartSeries& series = film.chart()->series();
    ASSERT_TRUE(QTest::qWaitFor([&] { return series.rowCount() == 16; }, 5000)) << series.rowCount();
    for (uint64_t i = 0; i < series.rowCount(); ++i)
        EXPECT_GT(series.rows()[i].low, 4990.0) << i;
}

TEST(GameFilmReplay, ABlindDrillCannotScrubAheadAndNamesNoDay) {
    FilmWorld world;
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    film.setBlindMode(true);
    EXPECT_FALSE(film.isBlind()) << "a film is never blind";

    GameFilmWindow bars(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
    bars.setBlindMode(true);
    ASSERT_TRUE(bars.isBlind());
    ASSERT_TRUE(bars.startFromFixture("ES", tapeJson(from, to, {}), barsJson(nyMs(9, 57), 21), QByteArray()));
    for (int i = 0; i < 7; ++i)
        bars.stepBar();
    bars.scrubTo(nyMs(10, 12));
    EXPECT_EQ(bars.barReplayBarsRevealed(), 7) << "a blind forward scrub is ignored";
    EXPECT_FALSE(labelText(bars, "BAR 7 / --").isEmpty());
    bars.scrubTo(nyMs(10, 2, 30));
    EXPECT_EQ(bars.barReplayBarsRevealed(), 2) << "backward still works";

    GameFilmWindow tape(&world.engine, GameFilmWindow::Mode::Drill, *world.store);
    tape.setBlindMode(true);
    std::vector<Print> prints;
    for (int i = 0; i < 60; ++i)
        prints.push_back({from + 5000 * i, 5000 + 0.25 * (i % 4)});
    ASSERT_TRUE(tape.startFromFixture("ES", tapeJson(from, to, prints), QByteArray(), QByteArray()));
    tape.feed()->advanceTo(from + 60000);
    tape.scrubTo(to);
    EXPECT_LE(tape.feed()->cursorUs() / 1000, from + 60000 + 100) << "no peeking ahead on tape";
    const QString day = QDateTime::fromMSecsSinceEpoch(from).toString("yyyy-MM-dd");
    for (const QLabel* l : tape.findChildren<QLabel*>())
        EXPECT_FALSE(l->text().contains(day)) << l->text().toStdString();
    EXPECT_TRUE(tape.chart()->datesHidden());
    EXPECT_TRUE(labelText(tape, "BLIND DRILL — date hidden").startsWith("ES  ·  ●  BLIND DRILL"));
    EXPECT_FALSE(labelText(tape, "/ --:--").isEmpty());
    tape.setScorecardVisible(true);
    EXPECT_FALSE(labelText(tape, "DRILL SCORECARD · ES").contains(day));
    EXPECT_FALSE(tape.saveDrillDefaultName().contains(day));
    EXPECT_TRUE(tape.saveDrillDefaultName().startsWith("ES"));
    EXPECT_FALSE(labelText(film, "GAME FILM").isEmpty());
}

// A tape whose second print is stamped at 10:12 among prints from 10:00 to 10:11: the film plays
// every print at its own stamp. Dropping what went back in time left the chart standing at the
// first print until 10:12, the eleven minutes between skipped.
TEST(GameFilmReplay, APrintStampedAheadOfItsNeighboursLosesNoneOfTheTapeAfterIt) {
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    film.resize(1400, 800);
    film.show();
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    std::vector<Print> prints{{from + 5000, 5000}, {nyMs(10, 12), 5030}};
    for (int i = 0; i < 70; ++i)
        prints.push_back({from + 10000 + 10000 * i, 5000.25 + 0.25 * i});
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(from, to, prints), barsJson(nyMs(9, 57), 21), QByteArray()));
    EXPECT_EQ(film.feed()->ticks().size(), qsizetype(prints.size()));
    EXPECT_EQ(film.feed()->outOfOrderCount(), 1);
    film.feed()->advanceTo(nyMs(10, 11, 55));
    EXPECT_DOUBLE_EQ(film.chart()->series().lastTradePrice(), prints.back().price);
    film.feed()->advanceTo(to);
    EXPECT_DOUBLE_EQ(film.chart()->series().lastTradePrice(), 5030) << "the 10:12 print plays at 10:12";
}

TEST(GameFilmReplay, ErrorsAndEmptyTapesSayWhatHappened) {
    FilmWorld world;
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    GameFilmWindow empty(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(empty.startFromFixture("ES", tapeJson(from, to, {}), QByteArray(), QByteArray()));
    EXPECT_FALSE(labelText(empty, "NO TAPE FOR THIS WINDOW").isEmpty());
    EXPECT_FALSE(empty.findChild<QSlider*>()->isEnabled());

    GameFilmWindow broken(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    EXPECT_FALSE(broken.startFromFixture("ES", "{nope", QByteArray(), QByteArray()));
    EXPECT_TRUE(labelText(broken, "TAPE LOAD FAILED").contains("replay: malformed payload"));

    GameFilmWindow badges(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(badges.startFromFixture("ES", tapeJson(from, to, {{from + 1000, 5000}}, true, true), QByteArray(),
                                        QByteArray()));
    bool shown = false;
    for (const QLabel* l : badges.findChildren<QLabel*>())
        shown = shown || (l->text() == QLatin1String("PARTIAL TAPE") && !l->isHidden());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(labelText(badges, "ES · 2024-06-27").contains("→"));
    EXPECT_EQ(GameFilmWindow(&world.engine, GameFilmWindow::Mode::Drill, *world.store).simOwner().left(2), "GF");
}

TEST(GameFilmReplay, TheClockAndTheSpeedChipsReadAsTheTraderExpects) {
    EXPECT_EQ(film::fmtMmSs(-5000), QStringLiteral("0:00"));
    EXPECT_EQ(film::fmtMmSs(65000), QStringLiteral("1:05"));
    EXPECT_EQ(film::fmtMmSs(3661000), QStringLiteral("61:01"));
    FilmWorld world;
    GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
    ASSERT_TRUE(film.startFromFixture("ES", tapeJson(kFrom, kTo, {{kFrom + 1000, 5000}}), QByteArray(), QByteArray()));
    QList<QPushButton*> chips;
    for (QPushButton* b : film.findChildren<QPushButton*>())
        if (b->text().endsWith('x') && b->isCheckable())
            chips.append(b);
    ASSERT_EQ(chips.size(), 5);
    struct Row {
        double speed;
        const char* chip;
    };
    for (const Row r : {Row{1.49, "1x"}, Row{1.5, "2x"}, Row{2.99, "2x"}, Row{3, "4x"}, Row{5.99, "4x"}, Row{6, "8x"},
                        Row{11.99, "8x"}, Row{12, "16x"}}) {
        film.feed()->setSpeed(r.speed);
        film.feed()->play();
        film.feed()->pause();
        QString checked;
        for (QPushButton* b : chips)
            if (b->isChecked())
                checked = b->text();
        EXPECT_EQ(checked, QLatin1String(r.chip)) << r.speed;
    }
    EXPECT_FALSE(labelText(film, "+0:").isEmpty());
    EXPECT_TRUE(labelText(film, "+0:").endsWith("/ 15:00"));
}

TEST(GameFilmReplay, TheHeaderNamesTheEndsDayOverMidnightAndBothOffsetsOverAClockChange) {
    FilmWorld world;
    // New York, the display clock's exchange zone: 2026-11-01 is the autumn change, 02:00 EDT
    // falling back to 01:00 EST at 06:00 UTC.
    const int64_t fallBack = QDateTime(QDate(2026, 11, 1), QTime(6, 0), Qt::UTC).toMSecsSinceEpoch();
    const struct {
        int64_t fromMs, toMs;
        const char* header;
    } rows[] = {
        {kFrom, kTo, "ES · 2024-06-27 10:00:00 → 10:15:00"},
        {nyMs(23, 50), nyMs(23, 50) + 900000, "ES · 2024-06-27 23:50:00 → 2024-06-28 00:05:00"},
        {fallBack - 1800000, fallBack + 900000, "ES · 2026-11-01 01:30:00 UTC-4 → 01:15:00 UTC-5"},
    };
    for (const auto& r : rows) {
        GameFilmWindow film(&world.engine, GameFilmWindow::Mode::Film, *world.store);
        ASSERT_TRUE(film.startFromFixture("ES", tapeJson(r.fromMs, r.toMs, {{r.fromMs + 1000, 5000}}), QByteArray(),
                                          QByteArray()));
        EXPECT_EQ(labelText(film, "ES · "), QString::fromUtf8(r.header));
    }
}
