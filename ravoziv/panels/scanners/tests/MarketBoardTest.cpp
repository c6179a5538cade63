// The market board: which preset a catalogue opens on (environment, pending id, saved region,
// the empty own list skipped), its two requests, the board reply (poll interval, failures,
// flashes), the own list, tiles and table by pixels, clicks and keys, its dock, and the board
// against the stand-in's catalogue and prices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include "LocaleScope.h"
#include "HttpService.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "ShellWindows.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "TerminalWorld.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/scanners/MarketBoardWindow.h"
#include "render/tests/TextRecorder.h"
#include "panels/scanners/MarketMonitorWindow.h"
#include "panels/scanners/ScannerDocks.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"

#include <DockWidget.h>

using namespace quorvane;
using namespace quorvane::scannertest;
using testkit::HttpReply;
using testkit::HttpService;

namespace {

// Each triple is id, label and region, in that order, and the presets keep the order given. That
// order matters, because both the default choice and the region tabs go by it.
QByteArray catalogue(std::initializer_list<std::array<const char*, 3>> presets) {
    QJsonArray list;
    for (const auto& p : presets)
        list.append(QJsonObject{{"id", p[0]}, {"label", p[1]}, {"region", p[2]}});
    return json(QJsonObject{{"presets", list}});
}

// Regions are numbered by first appearance: US is 0, Europe 1, China 2. The own list comes first
// and shares its region with us-live, which lets the tests tell "first preset" from "first preset
// that is not the empty own list". Moving an entry changes the expected region and chip indexes.
const QByteArray kCatalogue = catalogue({{"my-list", "MY LIST", "US"},
                                         {"us-live", "US LIVE", "US"},
                                         {"eu-ams", "AMSTERDAM", "Europe"},
                                         {"cn-main", "SHANGHAI", "China"}});

struct Name {
    const char* ticker;
    double last;
    double change;
};

// Builds a board reply whose rows come from names and whose other top-level keys come from extra,
// such as poll_ms, breadth or degraded. A "rows" key in extra would be overwritten.
QByteArray board(std::initializer_list<Name> names, QJsonObject extra = {}) {
    QJsonArray rows;
    for (const Name& n : names)
        rows.append(QJsonObject{{"ticker", n.ticker},
                                {"name", QString::fromLatin1(n.ticker) + " Corp"},
                                {"ccy", "USD"},
                                {"last", n.last},
                                {"chg_pct", n.change}});
    extra.insert("rows", rows);
    // Tests for the key, not for its value, so a caller can pass a null label and have it sent as
    // null instead of getting the default.
    if (!extra.contains("label"))
        extra.insert("label", "US LIVE");
    return json(extra);
}

// The boards are driven by hand: replies go in through onFetched, and time is a number the test
// moves. Only the tests that bring up a service let requests out. Environment and settings have to
// be in place before makeBoard.
class MarketBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The board's own requests go nowhere: each case hands it the replies.
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
        sandbox.setEnv("QUORVANE_BOARD_PRESET", {});
        setCurrentAuthToken({});
        // The clock is process-wide state. Holding it still lets flash times be compared exactly,
        // and TearDown puts back 0 so that later tests do not inherit the frozen time.
        fixedNowMsRef() = 1'780'000'000'000;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    // The size is set before any reply arrives, because tile widths and column counts are reckoned
    // from it.
    std::unique_ptr<MarketBoardWindow> makeBoard(int width = 820, int height = 420) {
        auto b = std::make_unique<MarketBoardWindow>(nullptr);
        b->resize(width, height);
        return b;
    }
    // Grabbing paints the widget even when it is not shown. The painting also lays out the
    // rectangles of names, tabs and chips, so tests call this before they read or click those,
    // sometimes just for that effect and without using the image.
    QImage picture(MarketBoardWindow& b) { return b.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    testkit::Sandbox sandbox;
};

} // namespace

TEST_F(MarketBoardTest, WhichPresetACatalogueOpensOn) {
    struct Case {
        const char* name;
        const char* ownList;
        const char* savedRegion;
        const char* pending;
        const char* env;
        QByteArray catalogue;
        const char* opens;
        int regionIndex;
    };
    const QByteArray onlyMine = catalogue({{"my-list", "MY LIST", "US"}});
    // The rows establish an order of precedence: environment, then pending id, then a non-empty
    // own list, then the saved region, then the first preset other than the empty own list. An
    // unknown value at any stage falls through to the next, as with "nowhere" pending and EUROPE
    // saved, which opens eu-ams.
    const Case cases[] = {
        {"empty own list skips my-list", "", "", "", "", kCatalogue, "us-live", 0},
        {"an own list keeps my-list first", "AAPL", "", "", "", kCatalogue, "my-list", 0},
        {"my-list alone opens on it", "", "", "", "", onlyMine, "my-list", 0},
        {"saved region any case", "", "EUROPE", "", "", kCatalogue, "eu-ams", 1},
        {"saved region unknown", "", "MARS", "", "", kCatalogue, "us-live", 0},
        {"saved region not over my-list", "AAPL", "CHINA", "", "", kCatalogue, "my-list", 0},
        {"pending any case beats saved region", "", "EUROPE", "CN-MAIN", "", kCatalogue, "cn-main", 2},
        {"pending unknown falls back", "", "EUROPE", "nowhere", "", kCatalogue, "eu-ams", 1},
        {"environment beats pending", "", "EUROPE", "cn-main", "US-LIVE", kCatalogue, "us-live", 0},
        {"environment unknown changes nothing", "", "", "cn-main", "nowhere", kCatalogue, "cn-main", 2},
    };
    for (const Case& c : cases) {
        // Settings and environment are written afresh for each case, before the board exists, so
        // that nothing carries over from the case before.
        QSettings().setValue("prefs/board_watchlist", QString::fromLatin1(c.ownList));
        QSettings().setValue("prefs/board_region", QString::fromLatin1(c.savedRegion));
        sandbox.setEnv("QUORVANE_BOARD_PRESET", c.env);
        auto b = makeBoard();
        // The catalogue has not arrived yet, so the id can only be remembered here; the choice is
        // made in onFetched below.
        b->openOnPreset(QString::fromLatin1(c.pending));
        // One handler takes both kinds of reply. While no catalogue is loaded the body is read as
        // the catalogue; after that, bodies are read as boards. Tests therefore always feed the
        // catalogue first.
        b->onFetched(c.catalogue);
        EXPECT_EQ(b->presetId(), c.opens) << c.name;
        EXPECT_EQ(b->regionIndex(), c.regionIndex) << c.name;
        EXPECT_TRUE(b->pendingPreset().isEmpty()) << c.name << ": the pending id is used up either way";
        EXPECT_TRUE(b->status().startsWith("Loading ")) << c.name;
    }
    // The environment outranks the other sources, so it is cleared before the cases that follow.
    sandbox.setEnv("QUORVANE_BOARD_PRESET", {});

    // Once loaded, openOnPreset switches at once, in any case; an unknown id waits.
    QSettings().remove("prefs/board_region");
    QSettings().remove("prefs/board_watchlist");
    auto b = makeBoard();
    b->onFetched(kCatalogue);
    b->onFetched(board({{"AAPL", 200, 1}}));
    ASSERT_TRUE(b->hasRows());
    b->openOnPreset("Eu-Ams");
    EXPECT_EQ(b->presetId(), "eu-ams");
    EXPECT_EQ(b->regionIndex(), 1);
    EXPECT_FALSE(b->hasRows()) << "a switch empties the rows";
    EXPECT_EQ(b->status(), "Loading AMSTERDAM\u2026");
    // An unknown id does not disturb the board that is open; it is only kept as pending.
    b->openOnPreset("nowhere");
    EXPECT_EQ(b->presetId(), "eu-ams");
    EXPECT_EQ(b->pendingPreset(), "nowhere");
    // An empty catalogue fails and stays unloaded.
    auto empty = makeBoard();
    // A preset with a blank id does not count, which leaves this catalogue with no usable entry.
    empty->onFetched(R"({"presets":[{"id":""}]})");
    EXPECT_FALSE(empty->catalogueLoaded());
    EXPECT_EQ(empty->status(), "OFFLINE \u2014 empty preset catalogue");
}

// The replies form one sequence, and their order matters: the same kind of failure reads STALE or
// OFFLINE depending on whether the reply before it left rows on the board.
TEST_F(MarketBoardTest, BoardRepliesPollingFailuresAndFlashes) {
    auto b = makeBoard();
    b->onFetched(kCatalogue);
    struct Poll {
        const char* name;
        QJsonObject extra;
        int interval;
    };
    // The interval is held between 500 and 60000 ms: 100 and 0 are raised to 500, 90000 is lowered
    // to 60000, and 2500 passes unchanged. A poll_ms of 0 is a value and gets the lower limit;
    // only a missing one gets the default of 20000.
    const Poll polls[] = {{"100", {{"poll_ms", 100}}, 500},
                          {"absent", {}, 20000},
                          {"0", {{"poll_ms", 0}}, 500},
                          {"90 000", {{"poll_ms", 90000}}, 60000},
                          {"2 500", {{"poll_ms", 2500}}, 2500}};
    for (const Poll& p : polls) {
        b->onFetched(board({{"AAPL", 200, 1}}, p.extra));
        EXPECT_EQ(b->refreshTimer()->interval(), p.interval) << p.name;
    }

    // "error" without rows fails; with an empty "rows" it is a board with no rows.
    b->onFetched(R"({"error":"upstream down"})");
    EXPECT_EQ(b->status(), "STALE \u2014 upstream down") << "rows were shown";
    EXPECT_TRUE(b->hasRows()) << "a failure keeps what is shown";
    // A "rows" key, even an empty one, outweighs "error". This reply empties the board, which is
    // why the next failure reads OFFLINE and no longer STALE.
    b->onFetched(R"({"error":"upstream down","rows":[]})");
    EXPECT_EQ(b->status(), "NO DATA");
    EXPECT_FALSE(b->hasRows());
    b->onFetched(R"({"error":"still down"})");
    EXPECT_EQ(b->status(), "OFFLINE \u2014 still down");
    b->onFetched("not json");
    EXPECT_EQ(b->status(), "OFFLINE \u2014 bad json");
    // A degraded board still delivers its rows; only the status tells it from a live one.
    b->onFetched(board({{"AAPL", 200, 1}}, {{"degraded", true}}));
    EXPECT_EQ(b->status(), "STALE");

    // Flashes: 10 -> 10.5 up, 20 -> 19 down, 1e-10 nothing, a string price nothing, a first load nothing.
    b->onFetched(board({{"UP", 10, 0}, {"DOWN", 20, 0}, {"TINY", 5, 0}}, {{"label", QJsonValue()}}));
    EXPECT_TRUE(b->presetLabel().isEmpty()) << "an absent label empties it";
    for (const auto& r : b->rows())
        EXPECT_EQ(r.flashMs, 0) << r.ticker.toStdString();
    // Moves the clock on, so that a stamp equal to the new time can only come from the reply
    // below.
    fixedNowMsRef() += 5000;
    // Built without board(), whose prices are always numbers. Six rows go in and the blank ticker
    // drops out, so the indexes below are UP 0, DOWN 1, TINY 2, NEW 3 and TEXT 4.
    QJsonArray rows{QJsonObject{{"ticker", "UP"}, {"last", 10.5}},        QJsonObject{{"ticker", "DOWN"}, {"last", 19}},
                    QJsonObject{{"ticker", "TINY"}, {"last", 5 + 1e-10}}, QJsonObject{{"ticker", "NEW"}, {"last", 1}},
                    QJsonObject{{"ticker", "TEXT"}, {"last", "12.5"}},    QJsonObject{{"ticker", ""}, {"last", 3}}};
    b->onFetched(json(QJsonObject{{"rows", rows}, {"breadth", QJsonObject{{"advancing", 2}, {"declining", 1}}}}));
    ASSERT_EQ(b->rows().size(), 5u) << "an empty ticker is dropped";
    EXPECT_EQ(b->rows()[0].flashMs, fixedNowMsRef());
    EXPECT_EQ(b->rows()[0].flashDir, 1);
    EXPECT_EQ(b->rows()[1].flashDir, -1);
    EXPECT_EQ(b->rows()[2].flashMs, 0) << "1e-10 is no move";
    EXPECT_EQ(b->rows()[3].flashMs, 0) << "a new name";
    EXPECT_FALSE(b->rows()[4].hasLast) << "a string is no price";
    EXPECT_TRUE(b->flashTimer()->isActive());
    // Strength 1 at once, half at 450 ms, none from 900 ms; the timer stops itself then.
    EXPECT_DOUBLE_EQ(MarketBoardWindow::flashStrength(b->rows()[0], fixedNowMsRef()), 1.0);
    // The strength falls in a straight line over 900 ms: 1 - 450 / 900 = 0.5.
    EXPECT_DOUBLE_EQ(MarketBoardWindow::flashStrength(b->rows()[0], fixedNowMsRef() + 450), 0.5);
    EXPECT_DOUBLE_EQ(MarketBoardWindow::flashStrength(b->rows()[0], fixedNowMsRef() + 900), 0.0);
    fixedNowMsRef() += 900;
    // The fixed clock does not advance while an event loop runs, so the timeout is triggered by
    // hand at exactly 900 ms. It goes through the meta-object because QTimer::timeout is a private
    // signal that other code cannot emit. The direct connection runs the handler before the next
    // line.
    QMetaObject::invokeMethod(b->flashTimer(), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(b->flashTimer()->isActive());
}

TEST_F(MarketBoardTest, RequestsAndTheOwnList) {
    // Lifts the block on requests that SetUp imposed. This, the address and the style have to be
    // set before makeBoard, since the new board sends its first request without being asked.
    sandbox.setEnv("QUORVANE_SHOT_NO_NET", {});
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // Failing every request keeps the service from loading a catalogue, so the test decides below
    // when one arrives.
    service.setDefaultReply(HttpReply::withStatus(503));
    QSettings().setValue("prefs/stock_style", "value & growth");
    auto b = makeBoard();
    ASSERT_TRUE(service.waitForRequests(1));
    // The space and the ampersand in the style have to be encoded; a bare & would end the profile
    // parameter. value(0) gives a default request when the list is empty, so a miss shows up as a
    // failed comparison and not as a crash.
    EXPECT_EQ(service.requestsFor("/api/panels/board").value(0).target,
              "/api/panels/board?list=1&profile=value%20%26%20growth");

    EXPECT_TRUE(b->watchlist().isEmpty());
    // New codes go to the front: AAPL, then A&B,AAPL, then AAPL,A&B once AAPL is added again. The
    // empty code is ignored.
    b->addToWatchlist("AAPL");
    b->addToWatchlist("A&B");
    b->addToWatchlist("AAPL");
    b->addToWatchlist("");
    EXPECT_EQ(b->watchlist(), (QStringList{"AAPL", "A&B"})) << "an add moves a listed code to the front";
    b->removeFromWatchlist("aapl");
    EXPECT_EQ(b->watchlist().size(), 2) << "codes compare exactly";
    // Written behind the board's back: watchlist() reflects the stored setting at once, and blank
    // entries between commas are skipped.
    QSettings().setValue("prefs/board_watchlist", ",MSFT,,AAPL,");
    EXPECT_EQ(b->watchlist(), (QStringList{"MSFT", "AAPL"}));

    // The typed filter: letters and digits, upper-cased; + adds it, - drops it.
    b->show();
    // The full stop is dropped, being neither letter nor digit.
    QTest::keyClicks(b.get(), "a7.");
    EXPECT_EQ(b->typedFilter(), "A7");
    QTest::keyClick(b.get(), Qt::Key_Backspace);
    QTest::keyClick(b.get(), Qt::Key_Escape);
    EXPECT_TRUE(b->typedFilter().isEmpty());
    EXPECT_FALSE(b->addTypedToWatchlist()) << "nothing typed";
    // The filter is empty at this point, so the letter acts as a command and leaves nothing typed.
    QTest::keyClicks(b.get(), "v");
    EXPECT_FALSE(b->tilesView()) << "the letter v toggles the view";
    EXPECT_TRUE(b->typedFilter().isEmpty());
    QTest::keyClicks(b.get(), "tsla");
    QTest::keyClick(b.get(), Qt::Key_Plus);
    EXPECT_EQ(b->watchlist().front(), "TSLA");
    EXPECT_TRUE(b->typedFilter().isEmpty());
    EXPECT_EQ(b->status(), "Added to MY LIST");
    // The list is TSLA,MSFT,AAPL by now. Removal compares exactly, and it succeeds because the
    // filter has already turned the typed letters into capitals.
    QTest::keyClicks(b.get(), "msft");
    QTest::keyClick(b.get(), Qt::Key_Minus);
    EXPECT_EQ(b->watchlist(), (QStringList{"TSLA", "AAPL"}));
    EXPECT_EQ(b->status(), "Removed from MY LIST");
    QTest::keyClick(b.get(), Qt::Key_V);
    EXPECT_TRUE(b->tilesView());

    // The own list's board carries its codes, each percent-encoded; an empty list none.
    service.clearRequests();
    // The own list is not empty, so the catalogue opens on it and the board is requested at once
    // with TSLA,AAPL. The add and the explicit request below produce the second target.
    b->onFetched(kCatalogue);
    ASSERT_EQ(b->presetId(), "my-list");
    b->addToWatchlist("A&B");
    b->requestBoard();
    ASSERT_TRUE(service.waitForRequests(2));
    // Two requests in flight at once travel on two connections and may reach the service in
    // either order (and a loaded machine's poll tick may ask once more for the same board).
    QStringList asked;
    for (const auto& request : service.requestsFor("/api/panels/board"))
        asked << request.target;
    // Sorting makes the comparison independent of arrival order: "A%26B" comes before "TSLA". Only
    // the ampersand within a code is encoded; the commas between codes stay as they are.
    asked.sort();
    asked.removeDuplicates();
    EXPECT_EQ(asked, (QStringList{"/api/panels/board?preset=my-list&codes=A%26B,TSLA,AAPL",
                                  "/api/panels/board?preset=my-list&codes=TSLA,AAPL"}));
    b->setWatchlist({});
    service.clearRequests();
    b->requestBoard();
    ASSERT_TRUE(service.waitForRequests(1));
    // With no codes the parameter is left out altogether, not sent empty.
    EXPECT_EQ(service.requestsFor("/api/panels/board").value(0).target, "/api/panels/board?preset=my-list");
    // A failure after a switch reads OFFLINE; the next tick asks for the board again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->status().startsWith("OFFLINE \u2014 "); }, 10000));
}

TEST_F(MarketBoardTest, TilesAndTableByPixelsTabsChipsAndClicks) {
    auto b = makeBoard(820, 420);
    b->onFetched(kCatalogue);
    // The changes are chosen around the tinting threshold: 0.049 stays just below 0.05 and 0.05
    // just reaches it. The prices cover three magnitudes for the formatting checks further down.
    b->onFetched(board({{"UPUP", 1234.5, 2.5}, {"DOWN", 12.3456, -0.5}, {"FLAT", 0.12345, 0.049}, {"BIG", 50, 0.05}},
                       {{"breadth", QJsonObject{{"advancing", 2}, {"declining", 1}, {"no_price", 1}}}}));
    b->show();
    const QImage tiles = picture(*b);
    // The hit list is filled by the painting just above, in the order of the rows.
    ASSERT_EQ(b->nameHits().size(), 4u);
    // 820 px: 5 columns of (810 - 30) / 5 = 156 px.
    EXPECT_EQ(b->nameHits()[0].rect.width(), 156);
    // A tile of 156 px and a gap of 6 px make a step of 162 px.
    EXPECT_EQ(b->nameHits()[1].rect.left() - b->nameHits()[0].rect.left(), 162);
    // Looks the rectangle up on each call, so after a repaint in another layout it gives the
    // current position.
    auto centre = [&](int i) { return b->nameHits()[std::size_t(i)].rect.center(); };
    // A pixel of the tile between its name and price bands, clear of text.
    auto ground = [&](const QImage& image, int i) {
        const QRect r = b->nameHits()[std::size_t(i)].rect;
        return image.pixelColor(r.right() - 3, r.top() + 28);
    };
    // The strongest rise tints its tile towards the long colour, the fall towards the short one.
    const QColor up = ground(tiles, 0);
    const QColor down = ground(tiles, 1);
    const QColor flat = ground(tiles, 2);
    // The long colour is recognised by its blue and the short one by its red, each measured
    // against the plain tile ground with a margin.
    EXPECT_GT(up.blue(), kBgInput.blue() + 20);
    EXPECT_GT(down.red(), kBgInput.red() + 10);
    EXPECT_EQ(flat, kBgInput) << "0.049 % is not tinted";
    EXPECT_NE(ground(tiles, 3), kBgInput) << "0.05 % is";
    // Decimals depend on the size of the price: 1234.5 shows one, 12.3456 is rounded to two as
    // 12.35, and 0.12345 to three as 0.123.
    EXPECT_EQ(MarketBoardWindow::priceText(b->rows()[0]), "1234.5");
    EXPECT_EQ(MarketBoardWindow::priceText(b->rows()[1]), "12.35");
    EXPECT_EQ(MarketBoardWindow::priceText(b->rows()[2]), "0.123");
    EXPECT_EQ(MarketBoardWindow::fmtPct(1.234), "+1.23%");
    EXPECT_EQ(MarketBoardWindow::fmtPct(-0.5), "-0.50%");
    EXPECT_EQ(MarketBoardWindow::fmtPct(0), "0.00%");
    // The sign goes by the figure after rounding to two decimals, so a move too small to show
    // carries neither plus nor minus.
    EXPECT_EQ(MarketBoardWindow::fmtPct(0.004), "0.00%") << "a rise that does not show";
    EXPECT_EQ(MarketBoardWindow::fmtPct(-0.004), "0.00%") << "a fall that does not show";
    EXPECT_GT(pixelsOf(tiles, QRect(0, 0, b->width(), 22), kLedLive, 40), 5) << "LIVE in the live colour";

    // A left click follows a name; the right button does not.
    QSignalSpy follow(b.get(), &MarketBoardWindow::symbolActivated);
    pressAt(*b, centre(1), Qt::RightButton);
    EXPECT_EQ(follow.count(), 0);
    pressAt(*b, centre(1));
    ASSERT_EQ(follow.count(), 1);
    EXPECT_EQ(follow.at(0).at(0).toString(), "DOWN");
    EXPECT_EQ(b->status(), "Following DOWN");

    // Hover outlines a tile in the accent colour.
    QMouseEvent move(QEvent::MouseMove, centre(2), b->mapToGlobal(centre(2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The event is delivered directly and handled before the call returns, so the test does not
    // depend on where the real pointer is.
    QApplication::sendEvent(b.get(), &move);
    EXPECT_EQ(b->hoveredTicker(), "FLAT");
    const QImage hovered = picture(*b);
    // Samples the top edge of the tile, 20 px in from the corner, where the outline runs.
    EXPECT_EQ(hovered.pixelColor(b->nameHits()[2].rect.topLeft() + QPoint(20, 0)), kAccent);

    // The table: rows in blocks, the change coloured by sign.
    QTest::keyClick(b.get(), Qt::Key_V);
    // The key changes only the view; the hit list holds the table's rows once this picture has
    // been painted.
    const QImage table = picture(*b);
    ASSERT_EQ(b->nameHits().size(), 4u);
    EXPECT_EQ(b->nameHits()[0].rect.width(), 472) << "no group column: every group is the same";
    const QRect downRow = b->nameHits()[1].rect;
    // The last 76 px of a row hold the change, so the search is limited to that column and the
    // colour cannot come from elsewhere in the row.
    EXPECT_GT(pixelsOf(table, QRect(downRow.right() - 76, downRow.top(), 76, downRow.height()), kShort, 40), 5);
    const QRect upRow = b->nameHits()[0].rect;
    EXPECT_GT(pixelsOf(table, QRect(upRow.right() - 76, upRow.top(), 76, upRow.height()), kLong, 40), 5);

    // Tabs and chips: a region tab switches to its first preset; the selected tab does nothing.
    ASSERT_TRUE(b->regionTabRects()[2].isValid());
    // US is already selected. A tab that reacted here would go to the first preset of its region,
    // my-list, so staying on us-live proves that the click was ignored.
    pressAt(*b, b->regionTabRects()[0].center());
    EXPECT_EQ(b->presetId(), "us-live");
    pressAt(*b, b->regionTabRects()[2].center());
    EXPECT_EQ(b->presetId(), "cn-main");
    EXPECT_EQ(b->regionIndex(), 2);
    // Repaints after the switch, so that tabs and chips are laid out for the new region before
    // they are used again.
    picture(*b);
    b->onFetched(board({{"600519", 1500, 0.3}}, {{"label", "SHANGHAI"}}));
    picture(*b);
    pressAt(*b, b->regionTabRects()[0].center());
    picture(*b);
    // Coming from another region, the tab opens the first preset even though it is the empty own
    // list. Skipping that list applies only when a catalogue is opened.
    EXPECT_EQ(b->presetId(), "my-list");
    // The chips are those of the selected region, so index 1 means us-live only after the US tab
    // has been chosen and painted.
    pressAt(*b, b->presetChipRects()[1].center());
    EXPECT_EQ(b->presetId(), "us-live");

    // The empty state: the hint wins, then an offline status, then "No prices ... yet".
    b->onFetched(json(QJsonObject{{"rows", QJsonArray{}}, {"empty_hint", "Nothing listed here."}, {"label", "X"}}));
    EXPECT_FALSE(b->hasRows());
    // Hits are renewed by painting, so the old ones have to be replaced by a paint of the empty
    // board before they are checked.
    picture(*b);
    EXPECT_TRUE(b->nameHits().empty());
}

TEST_F(MarketBoardTest, TheDocksFollowNamesAndPresetsFindTheBoardsSlot) {
    // The window is given pointers to the engine and the dispatcher in this object, so the world
    // is declared first and destroyed last.
    testkit::TerminalWorld world;
    auto window = testkit::makeShellWindow(&world.engine, &world.dispatcher, nullptr, true);
    // The scanners have to be registered before a dock is asked for by key; otherwise the dock
    // would not hold the real board.
    registerScanners(*window->core());
    ads::CDockWidget* dock = window->dockForKey(QStringLiteral("marketBoardDesk"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), "market-board-panel");
    auto* b = qobject_cast<MarketBoardWindow*>(dock->widget());
    ASSERT_NE(b, nullptr) << "the real board, not a placeholder";
    // A call by name is resolved at run time. If the method were renamed or no longer known to the
    // meta-object, everything would still compile and the preset would silently have no effect, so
    // the signature itself is checked.
    EXPECT_GE(b->metaObject()->indexOfMethod("openOnPreset(QString)"), 0) << "workspace presets call it by name";
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "openOnPreset", Qt::DirectConnection, Q_ARG(QString, "cn-main")));
    // No catalogue is loaded in this test, so the call can be seen only in the pending id.
    EXPECT_EQ(b->pendingPreset(), "cn-main");
    // Emitting the signal stands for a click on a name and checks the connection from the board to
    // the shell's symbol bus.
    emit b->symbolActivated("NVDA");
    ASSERT_NE(window->symbolBus(), nullptr);
    EXPECT_EQ(window->symbolBus()->symbol(), "NVDA");

    ads::CDockWidget* monitor = window->dockForKey(QStringLiteral("marketMonitor"));
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->objectName(), "market-monitor-panel");
    EXPECT_NE(qobject_cast<MarketMonitorWindow*>(monitor->widget()), nullptr) << "the real replay board";
}

TEST_F(MarketBoardTest, AgainstTheStandin) {
    // Releases the clock that SetUp had fixed, since this test waits for real replies.
    fixedNowMsRef() = 0;
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    QSettings().remove("prefs/board_watchlist");
    auto b = makeBoard(1000, 520);
    // Given before the catalogue has come in, so it waits as the pending id and is matched
    // regardless of case.
    b->openOnPreset("US-LIVE");
    b->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->hasRows(); }, 60000)) << b->status().toStdString();
    EXPECT_EQ(b->presetId(), "us-live");
    EXPECT_EQ(b->status(), "LIVE");
    EXPECT_EQ(b->refreshTimer()->interval(), 5000) << "the service's poll interval";
    EXPECT_GE(b->rows().size(), 20u);
    const QStringList regions = b->regions();
    EXPECT_TRUE(regions.contains("EUROPE") && regions.contains("CHINA")) << regions.join(',').toStdString();
    b->openOnPreset("cn-main");
    // The switch emptied the rows at once, so this wait cannot be satisfied by the rows of the
    // board before; it ends only with the new reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->hasRows(); }, 30000));
    EXPECT_EQ(b->rows().front().currency, "CNY");
    for (const auto& r : b->rows())
        EXPECT_TRUE(r.hasLast && r.last > 0) << r.ticker.toStdString();
    // MY LIST prices the trader's codes.
    b->setWatchlist({"AAPL", "ASML"});
    b->openOnPreset("my-list");
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->hasRows(); }, 30000));
    ASSERT_EQ(b->rows().size(), 2u);
    EXPECT_EQ(b->rows()[0].ticker, "AAPL");
    const QImage shot = picture(*b);
    EXPECT_GT(pixelsOf(shot, QRect(0, 0, b->width(), 22), kLedLive, 40), 5);
}

// The footer counts the names drawn in the trader's language: "shown" agrees with them, one
// name or several, whatever the total.
TEST_F(MarketBoardTest, TheFooterCountsTheNamesShownInTheTradersLanguage) {
    // Needs a name so that it lives to the end of the test. It puts English back even when an
    // ASSERT leaves the function early.
    const i18n_testing::EnglishAfterScope backToEnglish;
    QSettings().remove("prefs/board_region");
    QSettings().remove("prefs/board_watchlist");
    const struct {
        const char* code;
        bool two;
        const char* footer;
    } cases[] = {
        {"fr", false, "US LIVE · 1 sur 1 affiché · "},
        {"fr", true, "US LIVE · 2 sur 2 affichés · "},
        {"es", false, "US LIVE · 1 de 1 mostrado · "},
        {"en", false, "US LIVE · 1 of 1 shown · "},
    };
    // The locale is set before each board is made and fed. "US LIVE" at the start of the footer is
    // the label that board() supplies by default.
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        auto b = makeBoard();
        b->onFetched(kCatalogue);
        b->onFetched(c.two ? board({{"AAPL", 200, 1}, {"MSFT", 400, -1}}) : board({{"AAPL", 200, 1}}));
        ASSERT_TRUE(b->hasRows());
        // Paints into a recorder of the board's own size, so the footer is compared as text and
        // not by pixels.
        testing_support::TextRecorder recorder(b->width(), b->height());
        {
            QPainter p(&recorder);
            b->paintContentOnto(p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.footer))) << c.code << ": " << texts.all().join('|').toStdString();
    }
}

// Breadth the reply lacks (no breadth, or a count left out, null, a text or below zero) reads as
// the missing mark, muted: "ADV 0 DEC 0" over a board of names that moved said none of them did.
TEST_F(MarketBoardTest, BreadthTheReplyLacksReadsAsMissingNotNone) {
    const struct {
        const char* name;
        std::optional<QJsonValue> breadth; // none: no "breadth" at all
    } cases[] = {{"no breadth", std::nullopt},
                 {"empty", QJsonObject{}},
                 {"nulls", QJsonObject{{"advancing", QJsonValue::Null}, {"declining", QJsonValue::Null}}},
                 {"texts", QJsonObject{{"advancing", "n/a"}, {"declining", "n/a"}}},
                 {"below zero", QJsonObject{{"advancing", -2}, {"declining", -1}}}};
    // Paints the content afresh into a recorder, and the inner scope ends the painter before the
    // snapshot is taken.
    const auto textsOf = [](MarketBoardWindow& board) {
        testing_support::TextRecorder recorder(board.width(), board.height());
        {
            QPainter p(&recorder);
            board.paintContentOnto(p);
        }
        return recorder.snapshot();
    };
    // Relies on paint order: a figure is drawn directly after its label. The loop stops one short
    // of the end so that i + 1 stays valid. If the label is not found, the empty text returned
    // makes the comparison fail.
    const auto fieldAfter = [](const testing_support::RecordedTexts& texts, const char* label) {
        const QList<testing_support::RecordedText>& all = texts.texts();
        for (qsizetype i = 0; i + 1 < all.size(); ++i)
            if (all.at(i).text == QLatin1String(label))
                return all.at(i + 1);
        return testing_support::RecordedText{};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = makeBoard();
        b->onFetched(kCatalogue);
        QJsonObject extra;
        if (c.breadth)
            extra.insert("breadth", *c.breadth);
        b->onFetched(board({{"UPUP", 1234.5, 2.5}, {"DOWN", 12.3, -0.5}}, extra));
        ASSERT_TRUE(b->hasRows());
        const testing_support::RecordedTexts texts = textsOf(*b);
        for (const char* label : {"ADV", "DEC"}) {
            const testing_support::RecordedText figure = fieldAfter(texts, label);
            EXPECT_EQ(figure.text, QStringLiteral("\u2014")) << label << ": " << texts.all().join('|').toStdString();
            EXPECT_EQ(figure.colour, kTextMuted) << label;
        }
    }
    auto b = makeBoard();
    b->onFetched(kCatalogue);
    // The counter-check: a count of 0 that was really sent has to appear as 0 in its normal
    // colour, so the missing mark must depend on whether the value is there and not on whether it
    // is zero.
    b->onFetched(board({{"UPUP", 1234.5, 2.5}}, {{"breadth", QJsonObject{{"advancing", 0}, {"declining", 1}}}}));
    const testing_support::RecordedTexts texts = textsOf(*b);
    EXPECT_EQ(fieldAfter(texts, "ADV").text, QStringLiteral("0")) << "a breadth of none the service sends is a count";
    EXPECT_EQ(fieldAfter(texts, "ADV").colour, kLong);
    EXPECT_EQ(fieldAfter(texts, "DEC").text, QStringLiteral("1"));
}

// The trader's own list is the terminal's, named in the desk's words on its chip, in the header
// and in the status while it loads; the service's boards keep their names.
TEST_F(MarketBoardTest, TheOwnListIsNamedInTheTradersLanguageWhileItLoads) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    // A stored code is needed for the catalogue to open on the own list; an empty one would be
    // skipped in favour of US LIVE.
    QSettings().setValue("prefs/board_watchlist", QStringLiteral("AAPL"));
    QSettings().remove("prefs/board_region");
    setCurrentLocale(QStringLiteral("it"));
    auto b = makeBoard();
    // Only the catalogue is fed and requests are blocked, so the board stays in its loading state
    // for the painting.
    b->onFetched(kCatalogue);
    ASSERT_EQ(b->presetId(), "my-list");
    testing_support::TextRecorder recorder(b->width(), b->height());
    {
        QPainter p(&recorder);
        b->paintContentOnto(p);
    }
    const QStringList painted = recorder.snapshot().all();
    const QString all = painted.join('|');
    // Two kinds of search: painted.contains wants one painted text equal to the name, as on the
    // chip, while all.contains finds the name inside a longer line such as the status.
    EXPECT_TRUE(painted.contains(QStringLiteral("LA MIA LISTA"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Caricamento di LA MIA LISTA\u2026"))) << all.toStdString();
    EXPECT_TRUE(painted.contains(QStringLiteral("US LIVE"))) << "the service's board as it is named";
    EXPECT_FALSE(all.contains(QStringLiteral("MY LIST"))) << all.toStdString();
    QSettings().remove("prefs/board_watchlist");
}

// The region tabs and the sort order are the service's words: a trader reading Japanese sees 欧州
// and 中国 on the tabs and 値動き for the order, as the language's rows give them.
TEST_F(MarketBoardTest, TheServicesRegionTabsReadInTheTradersLanguage) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    fixedNowMsRef() = 0;
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("ja"));
    auto b = makeBoard(1000, 520);
    b->openOnPreset("US-LIVE");
    b->show();
    // The result is kept and checked only after the language has been put back. An ASSERT here
    // would leave the function at once, and later tests would run in Japanese.
    const bool live = QTest::qWaitFor([&] { return b->hasRows(); }, 60000);
    testing_support::TextRecorder recorder(b->width(), b->height());
    {
        QPainter p(&recorder);
        b->paintContentOnto(p); // the board shows a cached picture; its texts are painted afresh
    }
    const QStringList painted = recorder.snapshot().all();
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
    ASSERT_TRUE(live) << b->status().toStdString();
    EXPECT_TRUE(painted.contains(QStringLiteral("欧州")) && painted.contains(QStringLiteral("中国")))
        << painted.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(painted.contains(QStringLiteral("EUROPE")));
    // The service's sort order ("move") is a word of its own too.
    const QString line = painted.join(QString());
    EXPECT_TRUE(line.contains(QStringLiteral("値動き"))) << painted.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("move"))) << painted.join(QLatin1Char('|')).toStdString();
}
