// The TPO and footprint windows against histories small enough to work by hand: which bars a
// session takes across its open and close, the period letters, the point of control and the
// value area with their ties, a session of one print, the composite and the split, and what the
// hover readout and the footers say of them.
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"

#include "data/LiveChartFetcher.h"
#include "data/SnapshotStore.h"
#include "data/TpoSharedPoller.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/TpoV2Workspace.h"

#include "Deadlines.h"
#include "PaintedCaptionFit.h"
#include "Sandbox.h"

#include <QImage>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quorvane;

namespace {

struct Level {
    double price, buy, sell;
    int trades;
};
struct Bar {
    long long time;
    double low, high;
    std::vector<Level> levels;
};

QByteArray historyJson(const std::vector<Bar>& bars) {
    std::string out = "{\"ohlc\":[";
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        double buy = 0, sell = 0;
        std::string levels;
        for (const Level& l : b.levels) {
            buy += l.buy;
            sell += l.sell;
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s{\"p\":%.10g,\"bv\":%.10g,\"sv\":%.10g,\"tc\":%d}",
                          levels.empty() ? "" : ",", l.price, l.buy, l.sell, l.trades);
            levels += buf;
        }
        char head[320];
        std::snprintf(head, sizeof head,
                      "%s{\"time\":%lld,\"open\":%.10g,\"high\":%.10g,\"low\":%.10g,\"close\":%.10g,"
                      "\"volume\":%.10g,\"buy_volume\":%.10g,\"sell_volume\":%.10g,\"levels\":[",
                      i ? "," : "", b.time, b.low, b.high, b.low, b.high, buy + sell, buy, sell);
        out += head + levels + "]}";
    }
    out += "]}";
    return QByteArray::fromStdString(out);
}

// 2026-01-13 and 2026-01-14 (UTC days 20466 and 20467); ES in January trades its regular
// session from 14:30 to 21:00 UTC.
constexpr long long kDay13 = 20466LL * 86400, kDay14 = 20467LL * 86400;
constexpr long long kOpen = 14 * 3600 + 30 * 60, kClose = 21 * 3600;

// Worked by hand, in ES ticks of 0.25 (row n covers n/4 up to (n+1)/4):
// Jan 13 - one print of 10 at 100.00, and a bar at the 21:00 close that is no longer the session.
// Jan 14 - a bar at 14:00 before the open (not the session), then periods A (14:30), B (15:00),
//   C (15:45) and D (16:00). Volume by row 400..404: 15, 40, 20, 30, 1 (the last a level with
//   trades but no sized side), total 106. Point of control row 401 (price 100.375, the row's
//   middle); 70 % of 106 is 74: from 40 the pair above (20 + 30) beats the pair below (15 + 0),
//   so the area takes 402 (60) and 403 (90): value area 100.25 to 101.00. TPO letters by row:
//   400 A, 401 AB, 402 ABC, 403 BD, 404 D; the TPO point of control is row 402 (100.625).
//   Initial balance (the first hour, bars at 14:30 and 15:00): 100.00 to 100.75.
std::vector<Bar> twoSessions() {
    return {
        {kDay13 + kOpen, 100.00, 100.00, {{100.00, 7, 3, 2}}},
        {kDay13 + kClose, 99.00, 103.00, {{99.00, 500, 500, 9}, {103.00, 500, 500, 9}}},
        {kDay14 + kOpen - 1800, 99.00, 105.00, {{99.00, 1000, 0, 9}, {105.00, 0, 1000, 9}}},
        {kDay14 + kOpen, 100.00, 100.50, {{100.00, 10, 5, 3}, {100.25, 20, 10, 4}, {100.50, 5, 5, 2}}},
        {kDay14 + kOpen + 1800, 100.25, 100.75, {{100.25, 10, 0, 1}, {100.75, 0, 30, 5}}},
        {kDay14 + kOpen + 4500, 100.50, 100.50, {{100.50, 5, 5, 2}}},
        {kDay14 + kOpen + 5400, 100.75, 101.00, {{101.00, 0, 0, 2}}},
    };
}

class WorkedCasesTest : public ::testing::Test {
protected:
    void SetUp() override { SnapshotStore::instance().clear(); }
    void TearDown() override {
        EXPECT_TRUE(QTest::qWaitFor([] { return !tpoSharedPoller()->fetchesInFlight(); }, testkit::kMustHappenMs));
        SnapshotStore::instance().clear();
    }
    // The window at that size, built from the history on the pool; null when no build lands.
    template <typename Window>
    static std::unique_ptr<Window> opened(int w, int h, const std::vector<Bar>& bars) {
        auto win = std::make_unique<Window>(nullptr);
        win->setLivePollEnabled(false);
        win->resize(w, h);
        win->show();
        SnapshotStore::instance().ingestChartJson("ES", "tpo", historyJson(bars));
        if (!QTest::qWaitFor([&] { return win->pendingJobId() == 0 && built(*win); }, testkit::kMustHappenMs))
            return nullptr;
        return win;
    }
    static bool built(const TpoV2Window& w) { return w.hasProfile(); }
    static bool built(const FootprintV2Window& w) { return w.hasWorkspace(); }
    testkit::Sandbox sandbox;
};

QStringList paintedTexts(QWidget* w) {
    QStringList out;
    for (const testkit::PaintedRun& r : testkit::paintedPage(w).runs)
        out << r.text;
    return out;
}

const testkit::PaintedRun* runWithText(const testkit::PaintedPage& page, const QString& text) {
    for (const testkit::PaintedRun& r : page.runs)
        if (r.text == text)
            return &r;
    return nullptr;
}

// The readout box's lines as "label value" pairs, after the row's price title: the texts painted
// after the title, up to the session footer.
QStringList hoverLines(QWidget* w, const QString& title) {
    const QStringList t = paintedTexts(w);
    const qsizetype at = t.lastIndexOf(title);
    if (at < 0)
        return {QStringLiteral("no readout titled ") + title};
    QStringList lines;
    for (qsizetype i = at + 1; i + 1 < t.size(); i += 2) {
        if (t[i].endsWith(QLatin1String("- session")) || t[i].endsWith(QLatin1String("- LIVE")))
            break;
        lines << t[i] + QLatin1Char(' ') + t[i + 1];
    }
    return lines;
}

} // namespace

TEST_F(WorkedCasesTest, TpoSessionsLettersValueAreaAndReadoutMatchTheHandWorkedProfile) {
    auto win = opened<TpoV2Window>(900, 500, twoSessions());
    ASSERT_TRUE(win);

    const auto& sessions = win->workspace()->sessions();
    ASSERT_EQ(sessions.size(), 2u) << "the bars outside the hours make no session of their own";
    const QuorvaneTpoV2Session& older = *sessions[0].session;
    const QuorvaneTpoV2Session& newest = *sessions[1].session;
    EXPECT_EQ(win->workspace()->raw()->aggregation, 1u);
    EXPECT_DOUBLE_EQ(win->workspace()->raw()->price_low, 100.00) << "the 14:00 and 21:00 bars are not in the range";
    EXPECT_DOUBLE_EQ(win->workspace()->raw()->price_high, 101.25) << "the top of the row at 101.00";

    const struct {
        const QuorvaneTpoV2Session& s;
        long long day;
        unsigned long long total;
        double poc, val, vah;
        unsigned periods;
    } figures[] = {{older, 20466, 10, 100.125, 100.00, 100.25, 1}, {newest, 20467, 106, 100.375, 100.25, 101.00, 4}};
    for (const auto& f : figures) {
        EXPECT_EQ(f.s.day, f.day);
        EXPECT_EQ(f.s.total_volume, f.total) << f.day;
        EXPECT_DOUBLE_EQ(f.s.poc_price, f.poc) << f.day;
        EXPECT_DOUBLE_EQ(f.s.val_price, f.val) << f.day;
        EXPECT_DOUBLE_EQ(f.s.vah_price, f.vah) << f.day;
        EXPECT_EQ(f.s.tpo_period_count, f.periods) << f.day;
    }
    EXPECT_EQ(newest.max_row_volume, 40u);
    EXPECT_DOUBLE_EQ(newest.tpo_poc_price, 100.625);
    EXPECT_DOUBLE_EQ(newest.ib_low, 100.00);
    EXPECT_DOUBLE_EQ(newest.ib_high, 100.75);
    std::map<long long, unsigned long long> masks;
    for (const QuorvaneTpoV2TpoRow& r : TpoV2Workspace::tpoRows(newest))
        masks[r.price_ticks] = r.period_mask;
    const std::map<long long, unsigned long long> wantMasks{{400, 0b1}, {401, 0b11}, {402, 0b111}, {403, 0b1010}, {404, 0b1000}};
    EXPECT_EQ(masks, wantMasks);

    // What the trader reads under the columns.
    const QStringList texts = paintedTexts(win.get());
    for (const char* want : {"V:106", "POC 100.38", "VA 100.25-101.00", "V:10", "VA 100.00-100.25"})
        EXPECT_TRUE(texts.contains(QLatin1String(want))) << want << " not painted in " << texts.join(" | ").toStdString();

    // The readout of the newest session's rows, the pointer in each row's middle.
    const testkit::PaintedPage page = testkit::paintedPage(win.get());
    const testkit::PaintedRun* date = runWithText(page, TpoV2Window::sessionDayLabelUtc(20467));
    ASSERT_NE(date, nullptr);
    TpoV2Window::PriceBand band;
    ASSERT_TRUE(win->priceBandForView(band));
    const auto yOf = [&](double p) { return band.top + (band.hi - p) / (band.hi - band.lo) * (band.bottom - band.top); };
    struct RowCase {
        double low;
        const char* title;
        QStringList want;
    };
    const std::vector<RowCase> rows{
        {100.25, "100.25", {"bid 10", "ask 30", "delta +20", "volume 40", "level POC", "TPO 2", "periods AB"}},
        {100.50, "100.50", {"bid 10", "ask 10", "delta 0", "volume 20", "level in value", "TPO 3", "periods ABC"}},
        {100.75, "100.75", {"bid 30", "ask 0", "delta -30", "volume 30", "level in value", "TPO 2", "periods BD"}},
        {101.00, "101.00", {"bid 0", "ask 0", "delta 0", "volume 1", "TPO 1", "periods D"}},
    };
    for (const RowCase& c : rows) {
        QTest::mouseMove(win.get(), QPoint(int(date->box.left() + 6), int(std::lround(yOf(c.low + 0.125)))));
        EXPECT_EQ(hoverLines(win.get(), QLatin1String(c.title)), c.want) << c.title;
    }
}

// The same two sessions merged, and the newest split at a live print that arrived between two
// ticks (100.60: the row of 100.50). Merged volume by row 400..404: 25, 40, 20, 30, 1 (116);
// 70 % is 81: from 40 the lower neighbour (25) beats the upper (20) only when not smaller, so
// the area takes 400 (65), then 402 (85): value area 100.00 to 100.50 in row prices. The split
// at 100.60 leaves 100.75 and 101.00 above (31, 29 %) and the rest at or below (75, 71 %).
TEST_F(WorkedCasesTest, TpoCompositeSplitAndALivePrintBetweenTicksMatchTheHandWorkedFigures) {
    auto win = opened<TpoV2Window>(900, 500, twoSessions());
    ASSERT_TRUE(win);

    win->setCompositeSessions(2);
    EXPECT_TRUE(paintedTexts(win.get()).contains(QStringLiteral("COMPOSITE  2d  POC 100.25  VA 100.00-100.50")))
        << paintedTexts(win.get()).join(" | ").toStdString();
    win->setCompositeSessions(3);
    EXPECT_TRUE(paintedTexts(win.get()).contains(QStringLiteral("COMPOSITE  2d of 3  POC 100.25  VA 100.00-100.50")));
    win->setCompositeSessions(1);

    win->setLastTrade("NQ", 100.50, 50, true); // another symbol's print is none of this profile's
    win->setLastTrade("ES", 100.60, 5, true);
    EXPECT_EQ(win->liveTotal(), 5);
    win->setTimeframe("5m"); // the profile is of the session's history whatever the chart's bars
    EXPECT_EQ(win->pendingJobId(), 0u);
    EXPECT_EQ(win->liveTotal(), 5);
    EXPECT_TRUE(paintedTexts(win.get()).contains(QStringLiteral("V:111")));
    QMenu* menu = win->buildContextMenu(QPointF(300, 300));
    QAction* split = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QLatin1String("Split at live price")))
            split = a;
    ASSERT_NE(split, nullptr);
    split->trigger();
    delete menu;
    const QStringList texts = paintedTexts(win.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("^ ABOVE  vol 31 (29%)  POC 100.75"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("v BELOW  vol 75 (71%)  POC 100.25")));

    const testkit::PaintedRun* date = runWithText(testkit::paintedPage(win.get()), TpoV2Window::sessionDayLabelUtc(20467));
    ASSERT_NE(date, nullptr);
    TpoV2Window::PriceBand band;
    ASSERT_TRUE(win->priceBandForView(band));
    const double y = band.top + (band.hi - 100.625) / (band.hi - band.lo) * (band.bottom - band.top);
    QTest::mouseMove(win.get(), QPoint(int(date->box.left() + 6), int(std::lround(y))));
    EXPECT_EQ(hoverLines(win.get(), QStringLiteral("100.50")),
              (QStringList{"bid 10", "ask 15", "delta +5", "volume 25", "level in value", "TPO 3", "periods ABC"}));

    // A switch away and back: the other symbol's history is not there, and none of the old
    // live volume comes back with the profile.
    win->setSymbol("NQ");
    EXPECT_FALSE(win->hasProfile());
    win->setLastTrade("ES", 100.60, 7, true);
    win->setSymbol("ES");
    ASSERT_TRUE(QTest::qWaitFor([&] { return win->pendingJobId() == 0 && win->hasProfile(); }, testkit::kMustHappenMs));
    EXPECT_EQ(win->liveTotal(), 0);
    EXPECT_TRUE(paintedTexts(win.get()).contains(QStringLiteral("V:106")));
}

namespace {

// The texts of the footprint's statistics table by row (0 "Delta | Bar" .. 5 "Range | Bar"), the
// values of the visible bars left to right.
std::vector<QStringList> statisticsRows(FootprintV2Window* w) {
    const testkit::PaintedPage page = testkit::paintedPage(w);
    const float S = static_cast<float>(w->height() - 156);
    std::vector<std::vector<std::pair<double, QString>>> byRow(6);
    for (const testkit::PaintedRun& r : page.runs) {
        const double cy = r.box.center().y();
        if (cy < S || cy >= S + 84 || r.box.left() > w->width() - 220)
            continue;
        byRow[static_cast<size_t>((cy - S) / 14)].push_back({r.box.left(), r.text});
    }
    std::vector<QStringList> out;
    for (auto& row : byRow) {
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList l;
        for (const auto& [x, t] : row)
            l << t;
        out.push_back(l);
    }
    return out;
}

// Two ES sessions of two five-minute bars each, worked by hand (buy = at the ask):
// Jan 13 14:30  100.00 300/10, 100.25 5/90        delta +205, volume 405
// Jan 13 14:35  100.25 20/40,  100.50 0/60        delta  -80, volume 120
// Jan 14 14:30  100.50 50/0,   100.75 10/0        delta  +60, volume 60
// Jan 14 14:35  100.50 7/3                        delta   +4, volume 10
// The day's cumulative delta starts again with the new session: 205, 125, then 60, 64.
std::vector<Bar> footprintSessions() {
    return {
        {kDay13 + kOpen, 100.00, 100.25, {{100.00, 300, 10, 12}, {100.25, 5, 90, 9}}},
        {kDay13 + kOpen + 300, 100.25, 100.50, {{100.25, 20, 40, 6}, {100.50, 0, 60, 4}}},
        {kDay14 + kOpen, 100.50, 100.75, {{100.50, 50, 0, 5}, {100.75, 10, 0, 2}}},
        {kDay14 + kOpen + 300, 100.50, 100.50, {{100.50, 7, 3, 3}}},
    };
}

} // namespace

TEST_F(WorkedCasesTest, FootprintStatisticsAndDayDeltaMatchTheHandWorkedBars) {
    auto win = opened<FootprintV2Window>(1000, 640, footprintSessions());
    ASSERT_TRUE(win);
    const std::vector<QStringList> rows = statisticsRows(win.get());
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (QStringList{"205", "-80", "60", "4"})) << "Delta | Bar";
    EXPECT_EQ(rows[1], (QStringList{"205", "125", "60", "64"})) << "Delta | Day: " << rows[1].join(", ").toStdString();
    EXPECT_EQ(rows[2], (QStringList{"405", "120", "60", "10"})) << "Total Volume | Bar";
    EXPECT_EQ(rows[3], (QStringList{"-85", "-60", "10", "4"})) << "Finish | Bar";
    // Each bar traded over its five minutes, also the last before the overnight gap.
    EXPECT_EQ(rows[4], (QStringList{"1.35", "0.40", "0.20", "0.03"})) << "Volume/Sec | Bar: " << rows[4].join(", ").toStdString();
    EXPECT_EQ(rows[5], (QStringList{"0.25", "0.25", "0.25", "0.00"})) << "Range | Bar";

    // The session profile is today's: 100.50 traded 60 and 100.75 10, so its point of control
    // (the orange bar) is the row of 100.50, not yesterday's 100.00 (310).
    win->repaint();
    const QImage shot = win->shotSurfaceImage();
    const int px0 = win->width() - 216;
    double ySum = 0;
    int lit = 0;
    for (int y = 28; y < win->height() - 156; ++y)
        for (int x = px0 + 40; x < px0 + 106; ++x)
            if (shot.pixel(x, y) == 0xfff45d2e) {
                ySum += y;
                ++lit;
            }
    ASSERT_GT(lit, 0);
    // The row of 100.50 is where the third bar writes its 50 bought there.
    const testkit::PaintedRun* fifty = runWithText(testkit::paintedPage(win.get()), QStringLiteral("50"));
    ASSERT_NE(fifty, nullptr);
    EXPECT_NEAR(ySum / lit, fifty->box.center().y(), 4) << "the session profile's point of control is not the row of 100.50";
}

namespace {

// The footprint readout's `count` lines as "label value" after its price title, and the footer.
QStringList footprintReadout(QWidget* w, const QString& title, int count) {
    const QStringList t = paintedTexts(w);
    const qsizetype at = t.lastIndexOf(title);
    if (at < 0 || at + 2 * count + 1 >= t.size())
        return {QStringLiteral("no readout titled ") + title};
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << t[at + 1 + 2 * i] + QLatin1Char(' ') + t[at + 2 + 2 * i];
    lines << t[at + 1 + 2 * count];
    return lines;
}

} // namespace

// The same bars: imbalances by the diagonal at 3:1 and 50, one against a side that traded
// nothing (100.50 bought 50 against 0 sold at 100.75) and one exactly at the ratio (60 sold at
// 100.50 against 20 bought at 100.25); then the readout of closed and forming cells, the
// forming one after a sale between two ticks (100.60 is the tick of 100.50).
TEST_F(WorkedCasesTest, FootprintImbalancesAndReadoutMatchTheHandWorkedCells) {
    auto win = opened<FootprintV2Window>(1000, 640, footprintSessions());
    ASSERT_TRUE(win);
    EXPECT_TRUE(paintedTexts(win.get()).contains(QStringLiteral("3 imbalances  -  4 bars")));

    const testkit::PaintedRun* fifty = runWithText(testkit::paintedPage(win.get()), QStringLiteral("50"));
    ASSERT_NE(fifty, nullptr);
    const int row10050 = int(std::lround(fifty->box.center().y()));
    const auto column = [&](int c) { return int(8 + c * win->columnStep() + 10); };

    QTest::mouseMove(win.get(), QPoint(column(2), row10050));
    EXPECT_EQ(footprintReadout(win.get(), QStringLiteral("100.50"), 7),
              (QStringList{"bid 0", "ask 50", "delta +50", "volume 50", "trades 5", "level bar POC", "bar delta +60",
                           "14:30"}));
    QTest::mouseMove(win.get(), QPoint(column(3), row10050));
    EXPECT_EQ(footprintReadout(win.get(), QStringLiteral("100.50"), 7),
              (QStringList{"bid 3", "ask 7", "delta +4", "volume 10", "trades 3", "level bar POC", "bar delta +4",
                           "14:35"}));

    win->setLastTrade("NQ", 100.50, 40, true);
    win->setLastTrade("ES", 100.60, 4, false);
    EXPECT_EQ(win->liveVolume(), 4);
    win->repaint();
    EXPECT_EQ(footprintReadout(win.get(), QStringLiteral("100.50"), 7),
              (QStringList{"bid 7", "ask 7", "delta 0", "volume 14", "trades 4", "level bar POC", "bar delta 0",
                           "14:35 - forming"}));

    // A buy of 20 at 101.00 makes that new row the forming bar's largest (20 against 14): the
    // readout names it the bar's point of control, as the plot outlines it, and 100.50 no more.
    win->setLastTrade("ES", 101.00, 20, true);
    win->repaint();
    const testkit::PaintedPage page = testkit::paintedPage(win.get());
    const testkit::PaintedRun* bought = nullptr;
    for (const testkit::PaintedRun& r : page.runs)
        if (r.text == QLatin1String("20") && r.box.left() > column(3) && r.box.bottom() < win->plotTop() + win->plotHeight())
            bought = &r;
    ASSERT_NE(bought, nullptr);
    QTest::mouseMove(win.get(), QPoint(column(3), int(std::lround(bought->box.center().y()))));
    EXPECT_EQ(footprintReadout(win.get(), QStringLiteral("101.00"), 7),
              (QStringList{"bid 0", "ask 20", "delta +20", "volume 20", "trades 1", "level bar POC", "bar delta +20",
                           "14:35 - forming"}));
    const testkit::PaintedRun* fiftyNow = runWithText(testkit::paintedPage(win.get()), QStringLiteral("50"));
    ASSERT_NE(fiftyNow, nullptr);
    QTest::mouseMove(win.get(), QPoint(column(3), int(std::lround(fiftyNow->box.center().y()))));
    EXPECT_EQ(footprintReadout(win.get(), QStringLiteral("100.50"), 6),
              (QStringList{"bid 7", "ask 7", "delta 0", "volume 14", "trades 4", "bar delta +20", "14:35 - forming"}));

    // Away and back: nothing of the other symbol's or the old live prints stays.
    win->setSymbol("NQ");
    EXPECT_FALSE(win->hasWorkspace());
    win->setLastTrade("ES", 100.50, 9, true);
    win->setSymbol("ES");
    ASSERT_TRUE(QTest::qWaitFor([&] { return win->pendingJobId() == 0 && win->hasWorkspace(); }, testkit::kMustHappenMs));
    EXPECT_EQ(win->liveVolume(), 0);
    EXPECT_EQ(statisticsRows(win.get())[0], (QStringList{"205", "-80", "60", "4"}));
}
