// The session stats box by pixels: the bordered left panel, the top and bottom strips, off,
// and the rows it builds from the session record (waiting, no trades, a fee note, the curve).
#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "Deadlines.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "PaintCount.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SessionStats.h"
#include "data/TradeJournalStore.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderStatsBox.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"
#include "selftest/FixedClock.h"
#include "KeptPictures.h"

using namespace quorvane;
using dom_cells::pal;

namespace {

constexpr int64_t kStatsT0 = 1765000000000;

QJsonObject statsBook() {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i) {
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10 + i}});
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 10 + i}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}};
}

class DomStatsBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kStatsT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(800, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", statsBook());
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    QRgb px(int x, int y) const { return dom->rasterImage().pixel(x, y); }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> dom;
};

TEST_F(DomStatsBoxTest, FourPlacementsByPixels) {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    dom->setSessionStats(s);
    const int W = dom->surfaceSize().width();
    const int H = dom->surfaceSize().height();
    struct Case {
        int placement;
        int shown;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.placement);
        dom->setStatsBoxPlacementForTest(c.placement);
        ASSERT_TRUE(dom->renderRasterFrame());
        EXPECT_EQ(dom->statsBoxShownPlacement(), c.shown);
        const int top = int(dom->rowsTop());
        const bool leftRule = px(6, top + 10) == pal(6);
        const bool topRule = px(W / 2, top + 17) == pal(6) && px(W / 2, top + 5) == pal(11);
        const bool bottomRule = px(W / 2, H - 32) == pal(6) && px(W / 2, H - 24) == pal(11);
        EXPECT_EQ(leftRule, c.shown == 1);
        EXPECT_EQ(topRule, c.shown == 2);
        EXPECT_EQ(bottomRule, c.shown == 3);
        if (c.placement == 1)
            testkit::keepPicture(dom->rasterImage(), QStringLiteral("dom_stats_left.png"));
    }
    dom->setTradingUiEnabled(false);
    dom->setStatsBoxPlacementForTest(1);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->statsBoxShownPlacement(), 0) << "no box while the trading UI is hidden";
}

TEST_F(DomStatsBoxTest, StripsShowTheRowsThatFitAtTheTopOrBottom) {
    SymbolSessionStats s;
    s.valid = true;
    s.trades = 3;
    s.contracts = 3;
    s.netPnl = 120;
    s.grossPnl = 130;
    s.fees = 10;
    s.winners = 2;
    s.losers = 1;
    s.avgWin = 80;
    s.avgLoss = -40;
    s.winRatePct = 66.7;
    s.profitFactorState = 2;
    s.profitFactor = 4;
    s.drawdownValid = true;
    s.maxDrawdown = 40;
    s.maxRunUp = 160;
    s.feesAllReported = false;
    s.feeFlagCountA = 3;
    s.feeLabel = QStringLiteral("fees estimated from your schedule on all three round trips");
    dom->setSessionStats(s);
    dom->setStatsBoxPlacementForTest(2);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->statsBoxShownPlacement(), 2);
    EXPECT_GE(dom->statsBoxStripRows(), 3) << "800 pixels hold several rows";
    testkit::keepPicture(dom->rasterImage(), QStringLiteral("dom_stats_top.png"));

    dom->resize(640, 700);
    QCoreApplication::processEvents();
    dom->setStatsBoxPlacementForTest(3);
    // A resize soon after another is applied by the ladder's resize timer: the frame can be drawn
    // once its surface has taken the new size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom->renderRasterFrame(); }, testkit::kMustHappenMs));
    EXPECT_EQ(dom->statsBoxShownPlacement(), 3);
    EXPECT_LT(dom->statsBoxStripRows(), 13);
}

MeasuredEdge edgeSide(int trades, double expectancy, int noFee = 0, int estimated = 0) {
    MeasuredEdge m;
    m.trades = trades;
    m.expectancy = expectancy;
    m.noFeeCount = noFee;
    m.estimatedFeeCount = estimated;
    return m;
}

MeasuredEdgeSet edgeSet(MeasuredEdge longEdge, MeasuredEdge shortEdge, QString source = {}) {
    MeasuredEdgeSet e;
    e.valid = true;
    e.symbol = QStringLiteral("ES");
    e.longEdge = longEdge;
    e.shortEdge = shortEdge;
    e.sourceLabel = std::move(source);
    return e;
}

uint32_t argbOf(const QColor& c) { return 0xFF000000u | (c.rgb() & 0xFFFFFFu); }

TEST(DomMeasuredEdgeRows, RowsAndNotesFollowTheSampleAndTheFeeQuality) {
    const uint32_t muted = argbOf(kTextMuted), dim = argbOf(kTextDimmed);
    struct Case {
        const char* name;
        MeasuredEdgeSet edge;
        QStringList labels;
        QStringList values;
        QList<uint32_t> colors;
        QStringList notes;
    };
    const QList<Case> cases = {
        {"nothing stored", MeasuredEdgeSet{}, {}, {}, {}, {}},
        {"nothing closed", edgeSet({}, {}), {"EDGE"}, {"NONE CLOSED"}, {muted}, {}},
        {"three long, twelve short",
         edgeSet(edgeSide(3, NAN), edgeSide(12, -4.5)),
         {"EDGE LONG", "EDGE SHORT"},
         {"NOT ENOUGH  n=3", "-$4.50  n=12"},
         {dim, argbOf(kShort)},
         {}},
        {"estimated fees star the side and make the only note",
         edgeSet(edgeSide(12, 7.25, 0, 2), edgeSide(0, NAN)),
         {"EDGE LONG *", "EDGE SHORT"},
         {"+$7.25  n=12", "NONE CLOSED"},
         {argbOf(kLong), muted},
         {"* edge: 2 estimated from my schedule"}},
        {"a thin side's fees do not count",
         edgeSet(edgeSide(4, NAN, 3, 0), edgeSide(6, 0.0)),
         {"EDGE LONG", "EDGE SHORT"},
         {"NOT ENOUGH  n=4", "$0.00  n=6"},
         {dim, argbOf(kTextMuted)},
         {}},
        {"an edge under a cent on either side shows no side",
         edgeSet(edgeSide(7, 0.004), edgeSide(8, -0.004)),
         {"EDGE LONG", "EDGE SHORT"},
         {"$0.00  n=7", "$0.00  n=8"},
         {argbOf(kTextMuted), argbOf(kTextMuted)},
         {}},
        {"source and both fee kinds",
         edgeSet(edgeSide(9, 1.0, 1, 0), edgeSide(5, -2.0, 0, 3), QStringLiteral("live fills")),
         {"EDGE LONG *", "EDGE SHORT *"},
         {"+$1.00  n=9", "-$2.00  n=5"},
         {argbOf(kLong), argbOf(kShort)},
         {QString::fromUtf8("edge = every ES round trip I have closed \u2014 live fills"),
          QString::fromUtf8("* edge: 3 estimated, 1 with no fee data \u2014 gross")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DomEdgeRowsText out = domMeasuredEdgeRows(c.edge);
        QStringList labels, values;
        QList<uint32_t> colors;
        for (const DomStatsRowText& r : out.rows) {
            labels << r.label;
            values << r.value;
            colors << r.color;
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(colors, c.colors);
        EXPECT_EQ(out.notes, c.notes);
    }
    MeasuredEdgeSet scored = edgeSet(edgeSide(5, 1.0), {}, QStringLiteral("paper"));
    scored.atScoredLevels = true;
    EXPECT_EQ(domMeasuredEdgeRows(scored).notes,
              QStringList{QString::fromUtf8("edge = my ES round trips entered at my scored levels \u2014 paper")});
}

TEST_F(DomStatsBoxTest, EdgeRowsGrowTheBoxAndANoteTooWideDropsThemAll) {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    dom->setSessionStats(s);
    dom->setStatsBoxPlacementForTest(1);
    const int top = int(dom->rowsTop()) + 1;
    // The left panel's bottom rule: the first slot-6 row below the title along x = 6.
    const auto boxBottom = [&] {
        EXPECT_TRUE(dom->renderRasterFrame());
        for (int y = top + 20; y < dom->rasterImage().height(); ++y)
            if (px(20, y) == pal(6))
                return y;
        return -1;
    };
    dom->setMeasuredEdgeForTest(MeasuredEdgeSet{});
    const int bare = boxBottom();
    ASSERT_GT(bare, top);
    dom->setMeasuredEdgeForTest(edgeSet(edgeSide(12, 3.0), edgeSide(7, -1.0)));
    EXPECT_EQ(boxBottom(), bare + 26) << "two edge rows, 13 pixels each";
    dom->setMeasuredEdgeForTest(edgeSet(edgeSide(12, 3.0, 0, 2), edgeSide(7, -1.0), QStringLiteral("live fills")));
    // The notes' lines widen the panel past the first order cell at this width: it falls to the
    // bottom strip rather than cover a cell a trader clicks.
    boxBottom();
    EXPECT_EQ(dom->statsBoxShownPlacement(), 3) << "the notes' panel never covers the order cells";
    testkit::keepPicture(dom->rasterImage(), QStringLiteral("dom_stats_edge.png"));
    dom->setMeasuredEdgeForTest(edgeSet(edgeSide(12, 3.0), edgeSide(7, -1.0), QString(400, QLatin1Char('x'))));
    EXPECT_EQ(boxBottom(), bare) << "a note wider than the ladder takes the edge rows with it";
}

// A journal whose book moves when the test says so.
class MovingBook : public TradeJournalStore {
public:
    QList<RoundTripTrade> trades(const TradeFilter&) const override {
        ++reads;
        return {};
    }
    TradeStats stats(const TradeFilter&) const override { return {}; }
    quint64 bookVersion() const override { return version; }
    quint64 version = 1;
    mutable int reads = 0;
};

// The record comes again every second from the status bar's tick: only one the box reads
// differently for repaints the ladder (figures by their bits: the same NaN reads the same).
TEST_F(DomStatsBoxTest, OnlyARecordTheBoxReadsDifferentlyRepaints) {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    s.trades = 3;
    s.winners = 2;
    s.losers = 1;
    s.netPnl = 125.0;
    s.profitFactorState = 2;
    s.profitFactor = 1.5;
    dom->setSessionStats(s);
    dom->frameTick(); // takes the change; the pinned clock lets no later tick through
    QCoreApplication::processEvents();
    testkit::PaintCount paints(dom.get());
    const auto paintsFor = [&](const SymbolSessionStats& record) {
        const int before = paints.count();
        dom->setSessionStats(record);
        QCoreApplication::processEvents();
        return paints.count() - before;
    };
    EXPECT_EQ(paintsFor(s), 0) << "the same record again";
    SymbolSessionStats fill = s;
    fill.openQty = 2;
    EXPECT_EQ(paintsFor(fill), 1) << "a new open quantity";
    EXPECT_EQ(paintsFor(fill), 0);
    SymbolSessionStats closed = fill;
    closed.netPnl = 150.0;
    EXPECT_EQ(paintsFor(closed), 1) << "a figure the box shows";
    SymbolSessionStats noLosses = closed;
    noLosses.profitFactorState = 1;
    noLosses.profitFactor = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(paintsFor(noLosses), 1) << "a profit factor gone to not a number";
    EXPECT_EQ(paintsFor(noLosses), 0) << "the same not-a-number reads the same";
    SymbolSessionStats lossAgain = noLosses;
    lossAgain.profitFactorState = 2;
    lossAgain.profitFactor = 0.8;
    EXPECT_EQ(paintsFor(lossAgain), 1) << "a number again";
    // What the status bar's tick sends a trader who has closed nothing today, every second.
    SessionStatsRequest request;
    request.symbol = QStringLiteral("ES");
    const SymbolSessionStats none = computeSymbolSessionStats(request, QList<RoundTripTrade>{});
    ASSERT_TRUE(std::isnan(none.profitFactor)) << "the fixture shows nothing without a NaN among the figures";
    EXPECT_EQ(paintsFor(none), 1);
    for (int second = 0; second < 3; ++second)
        EXPECT_EQ(paintsFor(computeSymbolSessionStats(request, QList<RoundTripTrade>{})), 0)
            << "nothing closed, second " << second;
}

TEST_F(DomStatsBoxTest, EdgeIsMeasuredAgainWhenTheBookMovesNeverOnTheClock) {
    MovingBook book;
    TradeJournalStore::setProcessFactory([&book]() -> const TradeJournalStore* { return &book; });
    dom->setStatsBoxPlacementForTest(1);
    SymbolSessionStats s;
    s.valid = true;
    dom->setSessionStats(s);
    EXPECT_TRUE(dom->measuredEdge().valid);
    EXPECT_EQ(dom->measuredEdge().symbol, QStringLiteral("ES"));
    EXPECT_EQ(domMeasuredEdgeRows(dom->measuredEdge()).rows.first().value, QStringLiteral("NONE CLOSED"))
        << "nothing closed, nothing made up";

    // A measurement stands, however long, until something says it is due: the edge is the
    // symbol's whole history, and a clock would read it again and again for nothing.
    MeasuredEdgeSet stale = edgeSet(edgeSide(9, 2.0), {});
    dom->setMeasuredEdgeForTest(stale);
    const int readsBefore = book.reads;
    for (int64_t later : {int64_t(60000), int64_t(3600000), int64_t(86400000)}) {
        fixedNowMsRef() = kStatsT0 + later;
        dom->setSessionStats(s);
        EXPECT_EQ(dom->measuredEdge().longEdge.trades, 9) << later << " ms later";
    }
    EXPECT_EQ(book.reads, readsBefore) << "the journal was not read";
    const struct {
        const char* change;
        void (*apply)(MovingBook&, SymbolSessionStats&);
    } changes[] = {
        {"a trade of the session closed", [](MovingBook&, SymbolSessionStats& st) { ++st.trades; }},
        {"the book moved (an import, a deletion)", [](MovingBook& b, SymbolSessionStats&) { ++b.version; }},
    };
    for (const auto& c : changes) {
        dom->setMeasuredEdgeForTest(stale);
        c.apply(book, s);
        dom->setSessionStats(s);
        EXPECT_EQ(dom->measuredEdge().longEdge.trades, 0) << c.change << " measures again";
    }

    dom->setSymbol(QStringLiteral("NQ"));
    dom->setMeasuredEdgeForTest(stale);
    dom->setStatsBoxPlacementForTest(0);
    dom->setSessionStats(s);
    EXPECT_EQ(dom->measuredEdge().symbol, QStringLiteral("ES")) << "no box, no measuring";
    dom->setStatsBoxPlacementForTest(1);
    dom->setSessionStats(s);
    EXPECT_EQ(dom->measuredEdge().symbol, QStringLiteral("NQ"));
    TradeJournalStore::setProcessFactory({});
}

void ignoreStatsText(const SkDrawnText&) {}

// A valid ES session of `trades` closed trips in `contracts` contracts, `winners` of them won and
// `losers` lost; its money is the test's to set.
SymbolSessionStats esSession(int trades, int contracts, int winners, int losers) {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    s.trades = trades;
    s.contracts = contracts;
    s.winners = winners;
    s.losers = losers;
    return s;
}

// The box over the rows' figures on a ladder of `size`, painted once; with `straight` its texts
// are drawn letter by letter, as a caption check watching the canvas gets them.
QImage boxOverFigures(LadderStatsBox& box, QSize size, bool straight) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x10, 0x12, 0x16));
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(image.width(), image.height()),
                                                      image.bits(), size_t(image.bytesPerLine()));
    SkCanvas* canvas = surface->getCanvas();
    const SkPaint white(0xFFFFFFFF);
    for (float y = 40; y < float(size.height()); y += 14)
        for (float x = 2; x + 30 < float(size.width()); x += 34)
            drawCachedText(canvas, "8888", x, y, SkFont(monoTypeface(), 9), white);
    if (straight)
        SkSetDrawnTextWatch(&ignoreStatsText);
    box.paint(canvas, size.width(), size.height(), 30, QStringLiteral("ES"), float(size.width()) * 0.6f);
    SkSetDrawnTextWatch(nullptr);
    surface->endPainting();
    return image;
}

// The box drawn again from what it was drawn from (a frame that draws the rows under it again)
// is laid from its picture, which is the box drawn on the canvas pixel for pixel over the
// figures under it; a box that reads anew is drawn on the canvas, and pictured when it is drawn
// again as it was.
TEST_F(DomStatsBoxTest, ABoxDrawnAgainFromTheSameRecordsIsLaidFromItsPicture) {
    LadderStatsBox box;
    SymbolSessionStats s = esSession(3, 5, 2, 1);
    s.netPnl = 125.0;
    s.grossPnl = 131.5;
    s.fees = 6.5;
    s.feesAllReported = true;
    s.profitFactorState = 2;
    s.profitFactor = 1.5;
    box.setStats(s);
    QSize size(700, 600);
    struct Step {
        const char* what;
        bool anew; // the box reads otherwise than at the last paint
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first paint", true, nullptr},
        {"the same records again", false, nullptr},
        {"and again", false, nullptr},
        {"a trade closes", true,
         [&] {
             s.trades = 4;
             s.netPnl = 150.25;
             box.setStats(s);
         }},
        {"the light theme", true,
         [] {
             applyTheme(Theme::Light);
             applyDomPalette(true);
         }},
        {"the German desk", true, [] { setCurrentLocale(QStringLiteral("de")); }},
        {"a wider ladder", true, [&] { size = QSize(760, 600); }},
        {"the bottom strip", true, [&] { box.setPlacement(3); }},
        {"the strip again", false, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change)
            step.change();
        // The step's frame, then a frame that draws the same box again.
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "drawn again" : "the step's frame");
            const uint64_t made = box.picturesMade(), laid = box.picturesLaid();
            const QImage shown = boxOverFigures(box, size, false);
            const bool drawn = step.anew && !again;
            EXPECT_EQ(box.picturesMade() - made, uint64_t(step.anew && again)) << "pictures drawn";
            EXPECT_EQ(box.picturesLaid() - laid, drawn ? 0u : 1u) << "the box laid from its picture";
            const int placement = box.shownPlacement();
            const QImage straight = boxOverFigures(box, size, true);
            EXPECT_EQ(box.shownPlacement(), placement);
            int apart = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    apart += shown.pixel(x, y) != straight.pixel(x, y);
            EXPECT_EQ(apart, 0) << "pixels apart from the box drawn on the canvas";
        }
    }
    setCurrentLocale(QStringLiteral("en"));
    applyTheme(Theme::Dark);
    applyDomPalette(false);
}

// The window sends the record every second: the box is drawn from new inputs (its version, which
// the frame keys it by) only when the window is told the record changed or a figure the box
// shows reads otherwise; a record sent again as it was leaves the box in place.
TEST(LadderStatsBoxRecord, TheRecordSentAgainLeavesTheBoxDrawnFromTheSameInputs) {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    s.trades = 3;
    s.winners = 2;
    s.losers = 1;
    s.netPnl = 125.0;
    s.profitFactorState = 2;
    s.profitFactor = 1.5;
    struct Case {
        const char* what;
        void (*change)(SymbolSessionStats&);
        bool drawnAnew; // the box's version moves
        bool repaints;  // what setStats tells the window
    };
    const Case cases[] = {
        {"the same record again", [](SymbolSessionStats&) {}, false, false},
        {"a new open quantity", [](SymbolSessionStats& r) { r.openQty = 2; }, true, true},
        {"a trade", [](SymbolSessionStats& r) { r.trades = 4; }, true, true},
        {"the net figure", [](SymbolSessionStats& r) { r.netPnl = 150.0; }, true, true},
        {"the average win", [](SymbolSessionStats& r) { r.avgWin = 62.5; }, true, false},
        {"the win rate", [](SymbolSessionStats& r) { r.winRatePct = 66.7; }, true, false},
        {"the fee schedule's count", [](SymbolSessionStats& r) { r.feeFlagCountA = 2; }, true, false},
        {"the open figure", [](SymbolSessionStats& r) { r.openPnl = -12.25; }, true, true},
        {"the run-up", [](SymbolSessionStats& r) { r.maxRunUp = 80.0; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LadderStatsBox box;
        box.setStats(s);
        const uint64_t version = box.version();
        SymbolSessionStats next = s;
        c.change(next);
        EXPECT_EQ(box.setStats(next), c.repaints);
        EXPECT_EQ(box.version() != version, c.drawnAnew) << "the box drawn from new inputs";
        EXPECT_EQ(box.setStats(next), false) << "the record once more";
        const uint64_t again = box.version();
        box.setStats(next);
        EXPECT_EQ(box.version(), again) << "and again";
    }
}

} // namespace

namespace {

QStringList& statsBoxTexts() {
    static QStringList texts;
    return texts;
}

void keepStatsText(const SkDrawnText& drawn) {
    statsBoxTexts() << QString::fromUtf8(drawn.text.data(), qsizetype(drawn.text.size()));
}

} // namespace

// Money under a cent reads as the zero it shows: "$0.00" in the muted colour, never "+$0.00" in
// the buyer's colour (an open position a thousandth of a dollar up, a net a rounding above its
// fees) nor "-$0.00" in the seller's; a figure that shows a cent keeps its sign.
TEST_F(DomStatsBoxTest, MoneyUnderACentReadsWithoutASide) {
    LadderStatsBox box;
    SymbolSessionStats s = esSession(2, 2, 1, 1);
    s.hasOpenPosition = true;
    s.hasOpenPnl = true;
    s.openPnl = 0.001;
    s.netPnl = -0.004;
    s.grossPnl = 0.01;
    s.feesAllReported = true;
    box.setStats(s);
    statsBoxTexts().clear();
    SkSetDrawnTextWatch(&keepStatsText);
    boxOverFigures(box, QSize(700, 600), false);
    SkSetDrawnTextWatch(nullptr);
    const QString all = statsBoxTexts().join(QLatin1Char('|'));
    const struct {
        const char* shown;
        bool drawn;
    } figures[] = {{"$0.00", true}, {"+$0.01", true}, {"+$0.00", false}, {"-$0.00", false}};
    for (const auto& f : figures)
        EXPECT_EQ(statsBoxTexts().contains(QString::fromUtf8(f.shown)), f.drawn) << f.shown << " in " << all.toStdString();
}
