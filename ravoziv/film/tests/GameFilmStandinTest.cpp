// The film room against the local stand-in, as scripts/run shows it: a film of the last
// fifteen minutes loads the stand-in's recorded tape and book, plays at 16x with its book
// said to be historical, and pictures of a film and a drill in both themes (written to
// QUORVANE_TEST_PNG_DIR when it is set) show the window's parts.
#include "film/tests/FilmTestKit.h"

#include "StandinServer.h"
#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/ChartTheme.h"
#include "core/Theme.h"
#include "film/GameFilmWindow.h"
#include "orderflow/LadderWidget.h"
#include "services/AuthToken.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::filmtest;

namespace {

standin::StandinOptions quietStandin() {
    standin::StandinOptions o;
    o.verbose = false;
    o.pumpIntervalMs = 3600 * 1000;
    // Live for twenty minutes: the last fifteen are the recorded live book and tape.
    o.market.startNs = (QDateTime::currentMSecsSinceEpoch() - 20 * 60000) * 1000000LL;
    // Nobody streams from it here: the first request catches the whole live stretch up, as a
    // terminal subscribed from the start would have had it.
    o.market.maxCatchUpNs = 25LL * 60 * 1000000000;
    return o;
}

// Share of pixels of a region that differ from its most common colour: a part that paints
// something shows more than a flat fill.
double inkShare(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    int total = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            ++counts[image.pixel(x, y)];
            ++total;
        }
    int most = 0;
    for (int c : counts)
        most = std::max(most, c);
    return total ? 1.0 - double(most) / double(total) : 0.0;
}

} // namespace

TEST(GameFilmStandin, AFilmOfTheLastFifteenMinutesPlaysTheRecordedTapeAndBook) {
    testkit::Sandbox box;
    setCurrentAuthToken({});
    standin::StandinServer server(quietStandin());
    ASSERT_TRUE(server.start());
    box.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    EngineHandle engine;
    GameFilmWindow film(&engine, GameFilmWindow::Mode::Film);
    film.resize(1400, 820);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    film.start("ES", now - 15 * 60000, now, "last fifteen minutes");
    ASSERT_TRUE(pumpUntil([&] { return film.feed()->state() == ReplayFeed::Ready; }, 10000));
    EXPECT_GT(film.feed()->ticks().size(), 100);
    ASSERT_TRUE(pumpUntil([&] { return film.depthActive(); }, 10000)) << "the stand-in recorded a book";
    EXPECT_GT(film.feed()->depthSnaps().size(), 800) << "one book a second";
    film.feed()->setSpeed(16);
    film.feed()->play();
    const int64_t start = film.feed()->cursorUs();
    ASSERT_TRUE(pumpUntil([&] { return film.depthSnapshotsApplied() >= 6 && film.heatEpisodesSeeded() > 0; }, 10000));
    EXPECT_GT(film.feed()->cursorUs() - start, 4000000LL) << "sixteen seconds of tape a second";
    EXPECT_TRUE(film.stripTextForTest().startsWith("HISTORICAL BOOK")) << film.stripTextForTest().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return film.stripTextForTest().contains("book steps ~1.0 s"); }, 10000))
        << film.stripTextForTest().toStdString();
    // At 16x a minute of tape passes in under four seconds: the chart is fed the next minute.
    const int updates = film.chartUpdates();
    EXPECT_TRUE(pumpUntil([&] { return film.chartUpdates() > updates; }, 8000));
    // Where the film's first minute starts decides whether that update made the fourth bar or
    // the next one does: wait for the bar, not for one update.
    EXPECT_TRUE(pumpUntil([&] { return film.chart()->series().barCountForTest() >= 4u; }, 20000))
        << film.chart()->series().barCountForTest() << " bars";
}

TEST(GameFilmStandin, FilmAndDrillPicturesInBothThemes) {
    FilmWorld world;
    const int64_t from = nyMs(10, 0), to = nyMs(10, 15);
    std::vector<Print> tape;
    for (int i = 0; i < 600; ++i)
        tape.push_back(
            {from + 1000 * i, 5000 + 0.25 * std::round(6 * std::sin(i / 40.0)), double(1 + i % 5), i % 3 != 0});
    std::vector<Snapshot> book;
    for (int b = 0; b < 600; b += 1) {
        Snapshot s;
        s.ms = from + 500 + 1000 * b;
        const double mid = tape[size_t(b)].price;
        for (int i = 1; i <= 12; ++i) {
            s.bids.emplace_back(mid - 0.25 * i, 5 + (13 * (b + i)) % 60);
            s.asks.emplace_back(mid + 0.25 * i, 5 + (29 * (b + i)) % 60);
        }
        book.push_back(s);
    }
    const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR");
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        for (const auto mode : {GameFilmWindow::Mode::Film, GameFilmWindow::Mode::Drill}) {
            GameFilmWindow w(&world.engine, mode, *world.store);
            w.setChartTheme(*ChartTheme::preset(theme == Theme::Dark ? "quorvane" : "quorvane-light"));
            w.resize(1560, 940);
            ASSERT_TRUE(w.startFromFixture("ES", tapeJson(from, to, tape), barsJson(nyMs(9, 57), 21),
                                           depthJson(from, to, book)));
            w.show();
            pumpUntil([] { return false; }, 100);
            w.feed()->advanceTo(from + 240000);
            if (mode == GameFilmWindow::Mode::Drill) {
                w.simMarket(true);
                w.feed()->advanceTo(from + 300000);
                w.simFlattenAll();
                w.simMarket(false);
                w.feed()->advanceTo(from + 320000);
                w.setScorecardVisible(true);
            }
            pumpUntil([] { return false; }, 300);
            const QImage image = w.grab().toImage();
            const QRect chart(w.chart()->widget()->mapTo(&w, QPoint(0, 0)), w.chart()->widget()->size());
            const QRect ladder(w.ladder()->mapTo(&w, QPoint(0, 0)), w.ladder()->size());
            EXPECT_GT(inkShare(image, chart.adjusted(10, 10, -10, -10)), 0.02) << "the chart draws its bars";
            EXPECT_GT(inkShare(image, ladder.adjusted(4, 4, -4, -4)), 0.02) << "the ladder draws its book";
            if (!dir.isEmpty()) {
                const QString name = QStringLiteral("film-%1-%2")
                                         .arg(mode == GameFilmWindow::Mode::Drill ? "drill" : "film",
                                              theme == Theme::Dark ? "dark" : "light");
                image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
                image.copy(ladder).save(QDir(dir).filePath(name + QStringLiteral("-ladder.png")));
            }
        }
    }
    applyTheme(Theme::Dark);
}
