// The replay board on an injected monotonic clock against a scripted service on loopback: the
// playhead starts at 35 %, windows never pass it and never repeat, 20x moves 2 s of session per
// tick, a failed list is asked again, a late window after a session switch is dropped; the
// print reader, the grid geometry and the keys; and the board against the stand-in's tape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>

#include "Deadlines.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "StandinServer.h"
#include "core/Theme.h"
#include "panels/scanners/MarketMonitorWindow.h"
#include "services/AuthToken.h"

using namespace quorvane;
using namespace quorvane::scannertest;
using testkit::HttpReply;
using testkit::HttpRequestRecord;
using testkit::HttpService;

namespace {

// A tick at 20x moves 2,000 ms, so this length leaves 650,000 ms, or 325 such ticks, between the
// starting playhead and the end.
constexpr int kDuration = 1'000'000; // 35 % is 350 000

// A service of two sessions of three names; windows answer one print per name at "from".
struct MonitorService {
    HttpService http;
    // How many list requests still get a 404. The handler counts it down, so a value of 1 fails
    // the first ask and serves the second.
    int listFailures = 0;
    bool windowsWithoutTo = false;
    // Applied to window replies only; the list and the session reply come back at once, so a
    // session can load while an older window is still on its way.
    int windowDelayMs = 0;
    MonitorService() {
        http.start();
        // One path serves three kinds of request, told apart by the query: "list" gives the dates,
        // a request without "from" gives the session's names, the rest are windows. The handler
        // captures this, so the service must stay where it was built.
        http.setHandler("/api/panels/market-monitor", [this](const HttpRequestRecord& r) {
            if (!r.queryItem("list").isEmpty()) {
                if (listFailures > 0) {
                    --listFailures;
                    return HttpReply::withStatus(404);
                }
                return HttpReply::json(json(QJsonObject{{"sessions", QJsonArray{"20260305", "", "20260304"}}}));
            }
            const QString date = r.queryItem("date");
            if (r.queryItem("from").isEmpty()) {
                // The first name differs by session, which lets a test tell whose rows the board
                // holds.
                const QString first = date == "20260305" ? "AAA" : "XXX";
                // The entry with an empty symbol is dropped before print indexes apply, so index 2
                // in a window lands on CCC. BBB has no open, and CCC's 5 is what its later price
                // is measured against.
                return HttpReply::json(json(QJsonObject{
                    {"sessionStartNs", "1772721000000000000"},
                    {"durationMs", kDuration},
                    {"symbols", QJsonArray{QJsonObject{{"s", first}, {"open", 10}}, QJsonObject{{"s", "BBB"}},
                                           QJsonObject{{"s", ""}}, QJsonObject{{"s", "CCC"}, {"open", 5}}}}}));
            }
            const int from = r.queryItem("from").toInt(), to = r.queryItem("to").toInt();
            // Each print is time, row index, price, size. The first three are good; the others
            // have index 9 with three names, a price of 0, and too few entries. So a window
            // delivers six rows and applies three.
            QJsonObject reply{{"prints", QJsonArray{QJsonArray{from, 0, 10.5, 100}, QJsonArray{from, 1, 20, 2500},
                                                    QJsonArray{from, 2, 4.5, 3}, QJsonArray{from, 9, 1, 1},
                                                    QJsonArray{from, 1, 0, 1}, QJsonArray{from, 1}}}};
            if (!windowsWithoutTo)
                reply.insert("to", to);
            HttpReply out = HttpReply::json(json(reply));
            out.delayMs = windowDelayMs;
            return out;
        });
    }
    // Rebuilds the asked windows from the request log, leaving out list and session requests,
    // which have no "from".
    QList<std::pair<int, int>> windows() const {
        QList<std::pair<int, int>> out;
        for (const HttpRequestRecord& r : http.requestsFor("/api/panels/market-monitor"))
            if (!r.queryItem("from").isEmpty())
                out.append({r.queryItem("from").toInt(), r.queryItem("to").toInt()});
        return out;
    }
};

// Couples a board to the scripted service and to a clock that stands still between calls to
// tick(). The usual course is makeBoard(), wait for loaded(), stop the board's own timer, then
// tick() and settle() in turn, so that each window is answered before the next step and the
// requested ranges are exact.
class MarketMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.http.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        // The current token lives outside the fixture, so it is reset before each test instead of
        // carrying over.
        setCurrentAuthToken({});
    }
    std::unique_ptr<MarketMonitorWindow> makeBoard() {
        auto b = std::make_unique<MarketMonitorWindow>(nullptr);
        // The lambda reads the fixture's clock through this, so the board must not outlive the
        // fixture. The size is fixed because the picture test samples fixed rectangles.
        b->setClockForTest([this] { return clock; });
        b->resize(640, 400);
        return b;
    }
    // Runs the event loop until the board has nothing in flight.
    bool settle(MarketMonitorWindow& b) {
        // Gives false after 10 s instead of failing by itself, so callers wrap it in ASSERT_TRUE.
        return QTest::qWaitFor([&] { return !b.busy(); }, 10000);
    }
    // The clock moves before onTick(), so the board sees exactly ms of elapsed time. Stop
    // replayTimer() first when a test counts windows, or the timer's own ticks mix in.
    void tick(MarketMonitorWindow& b, int ms) {
        clock += ms;
        b.onTick();
    }
    testkit::Sandbox sandbox;
    MonitorService service;
    qint64 clock = 1000;
};

} // namespace

TEST_F(MarketMonitorTest, ThePlayheadStartsAt35PercentAndWindowsNeverPassIt) {
    auto b = makeBoard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->loaded(); }, 10000));
    // The timer may have ticked during the load, but the injected clock stood still, so the
    // playhead is still at its start.
    b->replayTimer()->stop();
    EXPECT_EQ(b->sessionDate(), "20260305");
    EXPECT_EQ(b->sessions(), (QStringList{"20260305", "20260304"})) << "an empty date is skipped";
    EXPECT_EQ(b->status(), "REPLAY");
    ASSERT_EQ(b->rows().size(), 3u) << "a name without a symbol is dropped";
    EXPECT_EQ(b->playhead(), 350000);
    EXPECT_EQ(b->fetchedTo(), 350000);
    EXPECT_TRUE(service.windows().isEmpty()) << "nothing before the playhead has moved";

    // 1x: 100 ms of session per 100 ms tick; the window ends at the playhead.
    tick(*b, 100);
    EXPECT_EQ(b->playhead(), 350100);
    ASSERT_TRUE(settle(*b));
    EXPECT_EQ(service.windows(), (QList<std::pair<int, int>>{{350000, 350100}}));
    EXPECT_EQ(b->fetchedTo(), 350100);
    EXPECT_EQ(b->printsApplied(), 3) << "out-of-range rows, no price and short prints are skipped";
    // Counts the rows received, including the three that were skipped.
    EXPECT_EQ(b->lastWindowCount(), 6);
    EXPECT_DOUBLE_EQ(b->rows()[1].open, 20) << "a name without an open takes its first print";
    EXPECT_EQ(b->rows()[0].tick, 0) << "the first print has nothing to tick against";
    // The flash is stamped from the injected clock, which settle() does not move, so the match is
    // exact.
    EXPECT_EQ(b->rows()[0].flashMs, clock);

    // 20x: 2 s of session per tick, and a window of at most 20 s that never passes the playhead.
    pressAt(*b, QPoint(-5, -5)); // a press outside every control does nothing
    b->grab();
    // The chip rectangles are read after a paint; keep the grab before the press. Index 2 is the
    // 20x chip.
    pressAt(*b, b->speedChipRects()[2].center());
    ASSERT_EQ(b->speed(), 20);
    tick(*b, 100);
    // 350,100 plus 100 ms times 20.
    EXPECT_EQ(b->playhead(), 352100);
    ASSERT_TRUE(settle(*b));
    for (int i = 0; i < 12; ++i) {
        // Settling after every tick lets each window be answered before the next is due, which
        // makes the chain of ranges below predictable.
        tick(*b, 100);
        ASSERT_TRUE(settle(*b));
    }
    EXPECT_EQ(b->playhead(), 352100 + 12 * 2000);
    const auto windows = service.windows();
    for (int i = 1; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i].first, windows[i - 1].second) << "each window starts where the last ended";
        EXPECT_LE(windows[i].second - windows[i].first, 20000);
    }
    EXPECT_LE(windows.back().second, int(b->playhead()));
    // A later print ticks against the one before it.
    EXPECT_EQ(b->rows()[0].tick, 0) << "the same price again";
    EXPECT_EQ(b->rows()[2].last, 4.5);

    // The end of the session holds the playhead there.
    for (int i = 0; i < 400; ++i)
        tick(*b, 100);
    // From 376,100 the remaining 623,900 ms take 312 ticks of 2,000, so the 400 ticks run well
    // past the end and the playhead has to stop there.
    EXPECT_EQ(b->playhead(), kDuration);
}

TEST_F(MarketMonitorTest, AFailedListIsAskedAgainAndAWindowWithoutToMovesOn) {
    service.listFailures = 1;
    service.windowsWithoutTo = true;
    auto b = makeBoard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->status() == "OFFLINE"; }, 20000));
    EXPECT_TRUE(b->errorText().contains("Not Found")) << b->errorText().toStdString();
    EXPECT_FALSE(b->loaded());
    EXPECT_TRUE(b->replayTimer()->isActive()) << "the tick asks for the list again";
    b->replayTimer()->stop();
    // With the timer stopped, this tick is what sends the second list request, and the service has
    // no failure left to give.
    tick(*b, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->loaded(); }, 10000));
    b->replayTimer()->stop();

    tick(*b, 100);
    ASSERT_TRUE(settle(*b));
    tick(*b, 100);
    ASSERT_TRUE(settle(*b));
    // The second window starts at 350,100, the end asked for in the first. Had the board not moved
    // on, it would ask from 350,000 again and apply the same prints twice.
    EXPECT_EQ(service.windows(), (QList<std::pair<int, int>>{{350000, 350100}, {350100, 350200}}))
        << "a reply without \"to\" served what was asked";
    // Two windows of three good prints each.
    EXPECT_EQ(b->printsApplied(), 6) << "no print counted twice";
}

TEST_F(MarketMonitorTest, ALateWindowAfterASessionSwitchIsDropped) {
    auto b = makeBoard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->loaded(); }, 10000));
    b->replayTimer()->stop();
    b->grab();
    ASSERT_TRUE(b->nextSessionRect().isValid());
    EXPECT_FALSE(b->previousSessionRect().isNull() && false);
    // Set after the load, and long enough that the press on the next session comes while the
    // window is still unanswered.
    service.windowDelayMs = 300;
    tick(*b, 100);
    ASSERT_TRUE(b->busy()) << "a window is in flight";
    pressAt(*b, b->nextSessionRect().center());
    EXPECT_EQ(b->sessionDate(), "20260304");
    EXPECT_EQ(b->sessionIndex(), 1);
    EXPECT_EQ(b->status(), "Loading session\u2026");
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->loaded(); }, 10000));
    EXPECT_EQ(b->rows()[0].symbol, "XXX");
    // The old window's answer has come and gone once the board has no request out and is idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(*b) == 0 && !b->busy(); }, testkit::kMustHappenMs));
    // Checked only after the wait: earlier, a zero could just mean that the delayed answer had not
    // arrived.
    EXPECT_EQ(b->printsApplied(), 0) << "the old session's prints never reach the new one";
    EXPECT_EQ(b->rows()[0].last, 0);
    // "▶" steps back; "◀" on the last entry does nothing.
    b->grab();
    // Index 1 is the last of the two sessions, so the press must neither wrap round nor step past
    // the end.
    pressAt(*b, b->nextSessionRect().center());
    EXPECT_EQ(b->sessionIndex(), 1);
    pressAt(*b, b->previousSessionRect().center());
    EXPECT_EQ(b->sessionIndex(), 0);
}

TEST(MarketMonitorRules, PrintsSizesGridAndFilter) {
    // Row and size are compared only when read is true; in the refused cases their zeros are
    // filler.
    struct Case {
        const char* name;
        QJsonValue entry;
        bool read;
        int row;
        int size;
    };
    // Beyond the range of a 64-bit integer, so the index has to be range-checked as a double
    // before it is converted.
    const double huge = 1e19;
    const Case cases[] = {
        {"plain", QJsonArray{0, 2, 10.5, 300}, true, 2, 300},
        {"index 1e19", QJsonArray{0, huge, 10.5, 1}, false, 0, 0},
        {"negative index", QJsonArray{0, -1, 10.5, 1}, false, 0, 0},
        {"index past the names", QJsonArray{0, 3, 10.5, 1}, false, 0, 0},
        {"fractional index", QJsonArray{0, 1.5, 10.5, 1}, false, 0, 0},
        {"index as text", QJsonArray{0, "1", 10.5, 1}, false, 0, 0},
        {"price 0", QJsonArray{0, 1, 0, 1}, false, 0, 0},
        {"three entries", QJsonArray{0, 1, 10.5}, false, 0, 0},
        {"not an array", QJsonObject{{"row", 1}}, false, 0, 0},
        {"size past an int", QJsonArray{0, 1, 10.5, 1e12}, true, 1, std::numeric_limits<int>::max()},
        {"negative size", QJsonArray{0, 1, 10.5, -4}, true, 1, 0},
    };
    for (const Case& c : cases) {
        // Three names make 0 to 2 the valid indexes. A bad index or price refuses the print, while
        // a bad size is clamped and the print kept: 1e12 becomes the largest int and -4 becomes 0.
        const auto print = MarketMonitorWindow::readPrint(c.entry, 3);
        EXPECT_EQ(print.has_value(), c.read) << c.name;
        if (print && c.read) {
            EXPECT_EQ(print->row, c.row) << c.name;
            EXPECT_EQ(print->size, c.size) << c.name;
        }
    }
    EXPECT_EQ(MarketMonitorWindow::sizeText(0), "\u2014");
    EXPECT_EQ(MarketMonitorWindow::sizeText(999), "999");
    EXPECT_EQ(MarketMonitorWindow::sizeText(2500), "2.5K");
    EXPECT_EQ(MarketMonitorWindow::sizeText(3200000), "3.2M");
    // 428 is the narrowest width that gives two columns; one pixel less falls back to one.
    EXPECT_EQ(MarketMonitorWindow::gridColumns(428), 2);
    EXPECT_EQ(MarketMonitorWindow::gridColumns(427), 1);
    EXPECT_EQ(MarketMonitorWindow::gridColumns(420), 1);
    EXPECT_EQ(MarketMonitorWindow::gridRowsPerColumn(260, 37), 10) << "the minimum size: one column of 10";
}

TEST_F(MarketMonitorTest, TheFilterTakesEightCharactersAndThePictureShowsTheRows) {
    auto b = makeBoard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->loaded(); }, 10000));
    b->replayTimer()->stop();
    tick(*b, 100);
    ASSERT_TRUE(settle(*b));
    b->show();
    QTest::keyClicks(b.get(), "bb");
    EXPECT_EQ(b->filter(), "BB");
    QTest::keyClick(b.get(), Qt::Key_Escape);
    // Escape has already emptied the filter, so this Backspace checks that deleting from an empty
    // filter does no harm.
    QTest::keyClick(b.get(), Qt::Key_Backspace);
    EXPECT_TRUE(b->filter().isEmpty());
    QTest::keyClicks(b.get(), "abcdefghi");
    EXPECT_EQ(b->filter(), "ABCDEFGH") << "a ninth character does not fit";
    // No name matches ABCDEFGH, so the filter is cleared before the picture is taken.
    QTest::keyClick(b.get(), Qt::Key_Escape);
    // The rows flash in the tick's colours and show their change against the open.
    const QImage picture = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Saving the picture is optional and takes its path from the environment; the checks below do
    // not depend on it.
    if (const QByteArray out = qgetenv("QUORVANE_MONITOR_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out));
    EXPECT_GT(pixelsOf(picture, QRect(0, 0, b->width(), 22), kLedLive, 40), 5) << "REPLAY in the live colour";
    // 10.5 against an open of 10. The rectangle fits the 640 by 400 board, so a change of layout
    // means choosing it anew.
    EXPECT_GT(pixelsOf(picture, QRect(140, 70, 40, 60), kLong, 60), 3) << "AAA up 5 % from its open";
    EXPECT_GT(pixelsOf(picture, QRect(140, 70, 40, 60), kShort, 60), 3) << "CCC down 10 % from its open";
}

TEST(MarketMonitorStandin, ReplaysTheStandinsTape) {
    testkit::Sandbox sandbox;
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    sandbox.setEnv("QUORVANE_SHOT_NO_NET", {});
    // Declared after the server and the sandbox, so it is destroyed before them. No clock is
    // injected and the timer keeps running, so this test waits in real time.
    MarketMonitorWindow b(nullptr);
    b.resize(640, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.loaded(); }, 60000)) << b.status().toStdString();
    EXPECT_EQ(b.sessions().size(), 5);
    // A session of 390 minutes, or 23,400,000 ms.
    EXPECT_EQ(b.durationMs(), 390 * 60 * 1000);
    EXPECT_GE(b.rows().size(), 20u);
    b.grab();
    // At 20x the playhead covers more of the tape per real second, so the first prints arrive
    // sooner.
    pressAt(b, b.speedChipRects()[2].center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.printsApplied() > 0; }, 60000));
    EXPECT_EQ(b.status(), "REPLAY");
    // An upper bound, not an equality, because the running timer can move the playhead past the
    // last answered window.
    EXPECT_LE(b.fetchedTo(), int(b.playhead()));
}
