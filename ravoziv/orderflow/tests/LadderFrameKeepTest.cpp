// The ladder's kept frame: a book update draws only what it changed, and every frame equals,
// byte for byte, the frame a ladder draws whole from the same state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "LadderTestBooks.h"
#include "LocaleScope.h"
#include "PixelDifference.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/feeds/BasketTypes.h"
#include "market/GexLevel.h"
#include "market/PaperTypes.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderColumnList.h"
#include "orderflow/LadderFrameKeep.h"
#include "orderflow/LadderPressureColumn.h"
#include "orderflow/PanelHeader.h"
#include "render/canvas/DamageTiles.h"
#include "render/canvas/KeptDashRow.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkRect.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

constexpr int64_t kT0 = 1765000000000;

// The pixels two frames of one size disagree on, and the box that holds them.
int pixelsApart(const QImage& a, const QImage& b, QRect* where = nullptr) {
    const testkit::Difference d = testkit::differ(a, b);
    if (where)
        *where |= d.where;
    return d.pixels;
}

using ladderbooks::bookOf;
using ladderbooks::Side;

// As the terminal's theme switch does: the palettes, then every open ladder repaints in them.
void applyPalettes(bool light) {
    applyTheme(light ? Theme::Light : Theme::Dark);
    applyDomPalette(light);
    hdr::applyHeaderPalette(light);
    refreshAllDomPalettes();
}

// The basket's seven legs at these pressures, lettered A to G (or on from `first`).
QList<Mag7Leg> basketLegs(std::initializer_list<double> pressures, char first = 'A') {
    QList<Mag7Leg> legs;
    char letter = first;
    for (const double p : pressures) {
        legs.append({QStringLiteral("L") + QChar(letter), QChar(letter), p, 1.0, 0.0});
        ++letter;
    }
    return legs;
}

class LadderFrameKeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kT0;
        applyPalettes(false);
        freshBook();
    }
    // Ten levels a side around 5000.
    void freshBook() {
        bids.clear();
        asks.clear();
        for (int i = 0; i < 10; ++i) {
            bids[5000.00 - 0.25 * i] = 10 + 3 * i;
            asks[5000.25 + 0.25 * i] = 12 + 2 * i;
        }
    }
    void TearDown() override {
        applyPalettes(false);
        fixedNowMsRef() = 0;
    }
    std::unique_ptr<DomV2Window> ladderOfSize(int w, int h) {
        auto ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
        ladder->resize(w, h);
        ladder->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ladder->resizeSettled(); }, 5000));
        return ladder;
    }
    void send(DomV2Window& ladder) const { ladder.ingestDepthSnapshot(QStringLiteral("ES"), bookOf(bids, asks)); }
    // The ladder drawn whole afresh, and the pixels of the kept frame it draws otherwise (their box
    // added to where, when asked); -1 for frames of two sizes.
    static int pixelsOffWhole(DomV2Window& kept, DomV2Window& whole, QRect* where = nullptr) {
        whole.forgetKeptFrame();
        EXPECT_TRUE(whole.renderRasterFrame()) << "the whole frame drew nothing";
        return pixelsApart(kept.rasterImage(), whole.rasterImage(), where);
    }

    testkit::Sandbox sandbox;
    i18n_testing::EnglishAfterScope english;

public:
    Side bids, asks;
};

void ignoreDrawnText(const SkDrawnText&) {}

// While it stands, texts are drawn on the canvas rather than laid from kept pictures.
struct WatchedTexts {
    WatchedTexts() { SkSetDrawnTextWatch(&ignoreDrawnText); }
    ~WatchedTexts() { SkSetDrawnTextWatch(nullptr); }
    WatchedTexts(const WatchedTexts&) = delete;
    WatchedTexts& operator=(const WatchedTexts&) = delete;
};

// Two ladders take the same books and prints: one keeps its frame, the other draws each frame
// whole. Each step's picture must be the same in both, pixel for pixel.
TEST_F(LadderFrameKeepTest, EachFrameAfterABookUpdateEqualsTheFrameDrawnWhole) {
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&, DomV2Window&)> apply; // on each ladder
        std::function<void(LadderFrameKeepTest&)> book;                // once, before
        bool cut;                                                      // drawn again in part
    };
    const auto none = [](LadderFrameKeepTest&, DomV2Window&) {};
    const auto same = [](LadderFrameKeepTest&) {};
    const Step steps[] = {
        {"the first book", none, same, false},
        {"the same book again", none, same, true},
        {"a few sizes change", none,
         [](LadderFrameKeepTest& t) {
             t.bids[4999.50] += 7;
             t.asks[5000.75] -= 5;
         },
         true},
        {"the best bid moves up a tick, which moves every row's fade", none,
         [](LadderFrameKeepTest& t) {
             t.asks.erase(5000.25);
             t.bids[5000.25] = 4;
         },
         false},
        {"a print", [](LadderFrameKeepTest&, DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 5000.50, 3, true); },
         same, false},
        {"gamma levels arrive, one by the session lines and two beyond the view",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             l.setGexLevels({{5000.50, QString(), 2}, {5012.00, QString(), 0}, {4980.00, QString(), 1}});
         },
         same, false},
        {"a size under the gamma level's tag", none, [](LadderFrameKeepTest& t) { t.asks[5000.75] += 2; }, true},
        {"the gamma level moves a row up",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             l.setGexLevels({{5000.75, QString(), 2}, {5012.00, QString(), 0}, {4980.00, QString(), 1}});
         },
         same, false},
        {"a size under its tag again", none, [](LadderFrameKeepTest& t) { t.asks[5001.00] += 1; }, true},
        {"the basket's legs arrive",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             l.setMag7State(basketLegs({0.9, -0.7, 0.4, -0.2, 0.05, 0.6, -0.95}), 1.0, {}, 0.5);
         },
         same, false},
        {"two legs turn while the others still ease",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             l.setMag7State(basketLegs({0.9, 0.3, 0.4, -0.2, -0.5, 0.6, -0.95}), 1.0, {}, 0.5);
         },
         same, false},
        {"a size beside the easing legs", none, [](LadderFrameKeepTest& t) { t.asks[5001.25] += 3; }, false},
        {"the legs take other letters",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             l.setMag7State(basketLegs({0.9, 0.3, 0.4, -0.2, -0.5, 0.6, -0.95}, 'P'), 1.0, {}, 0.5);
         },
         same, false},
        {"the best ask moves down a tick under the last print", none,
         [](LadderFrameKeepTest& t) { t.asks[5000.25] = 6; }, true},
        {"a level empties", none, [](LadderFrameKeepTest& t) { t.bids[4999.25] = 0; }, true},
        {"a level appears beyond the view", none, [](LadderFrameKeepTest& t) { t.asks[5040.00] = 99; }, true},
        {"a size grows past every other", none, [](LadderFrameKeepTest& t) { t.asks[5001.00] = 400; }, false},
        {"the view recentres on the best bid",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             // As a trader does: a double click on the prices.
             const QRectF bid = l.hitRect(DomV2Window::Hit::BidColumn), ask = l.hitRect(DomV2Window::Hit::AskColumn);
             QTest::mouseDClick(&l, Qt::LeftButton, {},
                                QPoint(int((bid.right() + ask.left()) / 2), int(l.rowsTop() + 5 * l.rowHeight())));
         },
         [](LadderFrameKeepTest& t) {
             t.bids.erase(4997.75);
             t.bids[4999.00] = 0;
         },
         false},
        {"a size after the recentre", none, [](LadderFrameKeepTest& t) { t.bids[4999.75] += 1; }, true},
        {"the theme turns light", none, [](LadderFrameKeepTest&) { applyPalettes(true); }, false},
        {"a size in the light theme", none, [](LadderFrameKeepTest& t) { t.asks[5000.50] += 2; }, true},
        {"the desk turns Arabic", none,
         [](LadderFrameKeepTest&) {
             applyPalettes(false);
             setCurrentLocale(QStringLiteral("ar"));
         },
         false},
        {"a size on the Arabic desk", none, [](LadderFrameKeepTest& t) { t.bids[4999.50] -= 2; }, true},
        {"a size too wide for its cell", none, [](LadderFrameKeepTest& t) { t.bids[4999.50] = 4000000000u; }, false},
        {"the wide size goes back", none, [](LadderFrameKeepTest& t) { t.bids[4999.50] = 9; }, false},
        {"a print on the other side at the last print's price",
         [](LadderFrameKeepTest&, DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 5000.50, 1, false); }, same,
         false},
        // The rows stay while the market wanders a dozen ticks: the basket's line rides high.
        {"the book climbs twelve ticks above the rows' centre", none,
         [](LadderFrameKeepTest& t) {
             const auto climbed = [](const Side& side) {
                 Side out;
                 for (const auto& [price, size] : side)
                     out[price + 3.00] = size;
                 return out;
             };
             t.bids = climbed(t.bids);
             t.asks = climbed(t.asks);
         },
         false},
        {"the legs turn up, their bars easing past the rows' top",
         [](LadderFrameKeepTest&, DomV2Window& l) {
             l.setMag7State(basketLegs({0.95, 0.9, 0.97, -0.2, 0.92, 0.6, -0.95}), 1.0, {}, 0.5);
         },
         same, false},
        {"a size while the bars still ease past the rows' top", none,
         [](LadderFrameKeepTest& t) { t.bids.rbegin()->second += 1; }, false},
    };

    const uint64_t laidBefore = keptDashRows().laid;
    for (const QSize size : {QSize(420, 860), QSize(800, 600)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        setCurrentLocale(QStringLiteral("en"));
        applyPalettes(false);
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // A new scale redraws the rows at most every 50 ms of the ladder's clock.
            now += 60;
            fixedNowMsRef() = now;
            step.book(*this);
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                step.apply(*this, *ladder);
                send(*ladder);
            }
            whole->forgetKeptFrame();
            ASSERT_TRUE(kept->renderRasterFrame());
            {
                // The whole frame's dashed rows (the gamma markers') are Qt's own strokes, and
                // its texts are drawn letter by letter, as a caption check watching gets them.
                const StrokedDashRows stroked;
                const WatchedTexts watched;
                ASSERT_TRUE(whole->renderRasterFrame());
            }
            const QImage& a = kept->rasterImage();
            const QImage& b = whole->rasterImage();
            ASSERT_EQ(a.size(), b.size());
            const int differing = pixelsApart(a, b);
            EXPECT_EQ(differing, 0) << "pixels of the kept frame that the whole frame draws otherwise";
            const qint64 all = qint64(a.width()) * a.height();
            if (step.cut)
                EXPECT_LT(kept->lastFramePixelsDrawn(), all / 2) << "a book update draws again only what it changed";
        }
    }
    // The kept frames laid the markers' dashed rows from what earlier frames kept.
    EXPECT_GT(keptDashRows().laid, laidBefore);
}

// The paints a ladder gets and the region each one was asked for.
class PaintRegions : public QObject {
public:
    explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
    std::vector<QRegion> regions;
};

// What the window shows of the ladder's canvas, as the screen has it.
QImage shownCanvas(DomV2Window& ladder) {
    const QPoint at = ladder.mapTo(ladder.window(), QPoint(0, 0));
    const QSize size = ladder.rasterImage().size();
    return ladder.screen()
        ->grabWindow(ladder.window()->winId(), at.x(), at.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A paced frame of a ladder on screen asks the window for the tiles it drew again, not the
// whole canvas, and what the window then shows is, pixel for pixel, the frame a ladder draws
// whole from the same state.
TEST_F(LadderFrameKeepTest, APacedFrameShowsOnlyTheTilesItChanged) {
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&)> book;
        std::function<void(DomV2Window&)> apply;
        bool cut; // drawn again in part
    };
    const auto none = [](DomV2Window&) {};
    const Step steps[] = {
        {"a size changes", [](LadderFrameKeepTest& t) { t.bids[4999.50] += 7; }, none, true},
        {"two sizes on either side",
         [](LadderFrameKeepTest& t) {
             t.bids[4998.75] -= 3;
             t.asks[5001.25] += 4;
         },
         none, true},
        {"a print", [](LadderFrameKeepTest&) {},
         [](DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 5000.25, 2, true); }, false},
        {"a size after the print", [](LadderFrameKeepTest& t) { t.asks[5000.75] += 1; }, none, true},
        {"the best bid moves up a tick",
         [](LadderFrameKeepTest& t) {
             t.asks.erase(5000.25);
             t.bids[5000.25] = 4;
         },
         none, false},
    };
    std::unique_ptr<DomV2Window> kept = ladderOfSize(420, 860);
    std::unique_ptr<DomV2Window> whole = ladderOfSize(420, 860);
    PaintRegions paints(kept.get());
    int64_t now = kT0;
    send(*kept);
    send(*whole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.empty() && kept->hasBook(); }, 5000));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        now += 60;
        fixedNowMsRef() = now;
        step.book(*this);
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            step.apply(*ladder);
            send(*ladder);
        }
        paints.regions.clear();
        kept->frameTick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.empty(); }, 5000)) << "the frame was never shown";
        const QRegion asked = paints.regions.front();
        const QRegion drawn = kept->lastFrameDrawnRegion();
        EXPECT_EQ(asked, drawn) << "the paint covers what the frame drew again, no more and no less";
        const QSize canvas = kept->rasterImage().size();
        qint64 area = 0;
        for (const QRect& r : asked)
            area += qint64(r.width()) * r.height();
        if (step.cut)
            EXPECT_LT(area, qint64(canvas.width()) * canvas.height() / 2) << "a book update shows only what it changed";
        whole->forgetKeptFrame();
        ASSERT_TRUE(whole->renderRasterFrame());
        const QImage shown = shownCanvas(*kept);
        const QImage& expected = whole->rasterImage();
        ASSERT_EQ(shown.size(), expected.size());
        const int differing = pixelsApart(shown, expected);
        EXPECT_EQ(differing, 0) << "pixels the window shows that the whole frame draws otherwise";
    }
}

// The basket's legs ease on the clock. While they ease, the ladder paints a frame only when a
// leg moves a pixel (a frame that showed the last picture again is a wake for nothing), every
// frame it paints equals the frame a ladder draws whole at that moment, and wherever the pacing
// would have let a frame through but the ladder slept, the frame drawn whole shows the legs as
// they are shown.
TEST_F(LadderFrameKeepTest, AnEasingBasketPaintsOnlyTheFramesThatMoveAPixel) {
    const auto legs = [](std::initializer_list<double> pressures) {
        QList<Mag7Leg> out;
        char letter = 'A';
        for (const double p : pressures)
            out.append({QStringLiteral("L") + QChar(letter), QChar(letter++), p, 1.0, 0.0});
        return out;
    };
    Mag7Candle candle;
    candle[100] = {400.0, 100.0};
    candle[101] = {20.0, 300.0};
    struct Push {
        int64_t atMs; // after the start
        QList<Mag7Leg> legs;
        QList<Mag7Candle> candles;
    };
    const Push pushes[] = {
        {0, legs({0.9, -0.7, 0.4, -0.2, 0.05, 0.6, -0.95}), {}},
        {300, legs({0.9, -0.7, 0.38, -0.2, 0.05, 0.6, -0.95}), {candle}},         // one leg moves a little
        {310, legs({0.9, -0.7, 0.38, -0.2, 0.05, 0.6, -0.95}), {candle, candle}}, // and candles
        {700, legs({-0.5, 0.7, 0.38, -0.2, 0.05, 0.6, -0.95}), {candle, candle}}, // two legs turn over
    };
    // Wide enough for the basket's candles beside the core.
    std::unique_ptr<DomV2Window> kept = ladderOfSize(1400, 560);
    std::unique_ptr<DomV2Window> whole = ladderOfSize(1400, 560);
    send(*kept);
    send(*whole);
    const auto wholeFrame = [&]() -> const QImage& {
        whole->forgetKeptFrame();
        EXPECT_TRUE(whole->renderRasterFrame());
        return whole->rasterImage();
    };
    ASSERT_TRUE(kept->renderRasterFrame());
    QImage shown = kept->rasterImage().copy();
    size_t next = 0;
    int painted = 0, slept = 0;
    for (int64_t dt = 0; dt <= 1400; dt += 3) {
        const int64_t now = kT0 + dt;
        fixedNowMsRef() = now;
        const bool pushed = next < std::size(pushes) && pushes[next].atMs <= dt;
        if (pushed) {
            // A push eases the legs from the last frame on: both ladders draw one just before.
            fixedNowMsRef() = now - 1;
            ASSERT_TRUE(kept->renderRasterFrame());
            ASSERT_EQ(pixelsApart(kept->rasterImage(), wholeFrame()), 0) << "the frame before a push";
            fixedNowMsRef() = now;
            // Both ladders draw the push at once.
            for (DomV2Window* ladder : {kept.get(), whole.get()})
                ladder->setMag7State(pushes[next].legs, 1.0, pushes[next].candles, 0.5);
            ++next;
            SCOPED_TRACE(testing::Message() << "the push at " << dt << " ms");
            ASSERT_EQ(pixelsApart(kept->rasterImage(), wholeFrame()), 0) << "the push shows what a whole frame does";
            shown = kept->rasterImage().copy();
            continue;
        }
        SCOPED_TRACE(testing::Message() << dt << " ms after the first push");
        const bool due = now - kept->lastFrameTickMs() >= 33;
        const uint64_t frames = kept->frameCount();
        kept->frameTick();
        if (kept->frameCount() != frames) {
            ++painted;
            EXPECT_NE(pixelsApart(kept->rasterImage(), shown), 0) << "a frame that shows the last picture again";
            ASSERT_EQ(pixelsApart(kept->rasterImage(), wholeFrame()), 0) << "pixels the whole frame draws otherwise";
            shown = kept->rasterImage().copy();
        } else if (due) {
            ++slept;
            // A resting book's age chip waits for the pacing table; the legs' band must not.
            const QRect band = kept->lastSceneColumns().ps.toAlignedRect().adjusted(-1, -1, 1, 1);
            ASSERT_EQ(pixelsApart(shown.copy(band), wholeFrame().copy(band)), 0)
                << "the ladder slept through a frame that moves a pixel of the legs";
        }
    }
    EXPECT_GT(kept->lastSceneColumns().side.width(), 100) << "the candles were in sight";
    EXPECT_GE(painted, 6) << "the legs were seen easing";
    EXPECT_GE(slept, 20) << "and the ladder slept between their pixels";
}

// A long leg of the basket easing a little at a time changes only the rows about its bar's free
// end and its box: each frame draws again only those (not the whole bar down to the line), and
// equals the frame a ladder draws whole at that moment, on either side of the line.
TEST_F(LadderFrameKeepTest, AnEasingLegDrawsAgainOnlyAboutItsFreeEnd) {
    const auto leg = [](double pressure) {
        return QList<Mag7Leg>{{QStringLiteral("LA"), QChar('A'), pressure, 1.0, 0.0},
                              {QStringLiteral("LB"), QChar('B'), 0.3, 1.0, 0.0}};
    };
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign > 0 ? "a leg above the line" : "a leg below the line");
        fixedNowMsRef() = kT0;
        std::unique_ptr<DomV2Window> kept = ladderOfSize(1400, 560);
        std::unique_ptr<DomV2Window> whole = ladderOfSize(1400, 560);
        send(*kept);
        send(*whole);
        for (DomV2Window* ladder : {kept.get(), whole.get()})
            ladder->setMag7State(leg(0.9 * sign), 1.0, {}, 0.5);
        // The legs settle at their first values; both ladders ease them frame by frame alike.
        int64_t now = kT0;
        for (int i = 0; i < 40; ++i) {
            now += 33;
            fixedNowMsRef() = now;
            for (DomV2Window* ladder : {kept.get(), whole.get()})
                ASSERT_TRUE(ladder->renderRasterFrame());
        }
        now += 1;
        fixedNowMsRef() = now;
        for (DomV2Window* ladder : {kept.get(), whole.get()})
            ladder->setMag7State(leg(0.84 * sign), 1.0, {}, 0.5);
        const QRect band = kept->lastSceneColumns().ps.toAlignedRect().adjusted(-1, -1, 1, 1);
        int eased = 0;
        for (int i = 0; i < 30; ++i) {
            now += 9;
            fixedNowMsRef() = now;
            ASSERT_TRUE(kept->renderRasterFrame());
            ASSERT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise, frame " << i;
            // The basket's band alone: the book's age chip reads anew meanwhile.
            const QRect drawn = (kept->lastFrameDrawnRegion() & band).boundingRect();
            if (drawn.isEmpty())
                continue;
            ++eased;
            // The bar runs about 0.4 of the band's height; its box is 13 pixels, a frame's step a
            // few, and the tiles round each out to 8.
            EXPECT_LE(drawn.height(), 48) << "frame " << i << " drew the leg's bar again, " << drawn.height()
                                          << " rows of a band " << band.height() << " high";
        }
        EXPECT_GE(eased, 5) << "the leg was seen easing";
    }
}

// A resting book's age chip reads anew every tenth of a second, and turns amber, red and to whole
// seconds as the book grows old. Each such frame equals the frame a ladder draws whole at that
// moment, and while nothing else changes it draws again only where the chip's text changed: not
// the rest of the header strip, nor the column heads below it.
TEST_F(LadderFrameKeepTest, TheBooksAgeReadingAnewDrawsOnlyTheChip) {
    struct Age {
        int64_t ms;    // since the book
        bool chipOnly; // only the chip's text changes (past 5 s the stale veil dims the rows too)
    };
    const Age ages[] = {{51, true},   {151, true},  {251, true},   {1351, true},  {2451, true},   {2501, true},
                        {3001, true}, {4951, true}, {5001, false}, {9951, false}, {10000, false}, {11000, false}};
    for (const QSize size : {QSize(420, 860), QSize(1400, 560)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        send(*kept);
        send(*whole);
        ASSERT_TRUE(kept->renderRasterFrame());
        for (const Age& age : ages) {
            SCOPED_TRACE(testing::Message() << age.ms << " ms after the book");
            fixedNowMsRef() = kT0 + age.ms;
            ASSERT_TRUE(kept->renderRasterFrame());
            EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise";
            const QRect drawn = kept->lastFrameDrawnRegion().boundingRect();
            EXPECT_FALSE(drawn.isEmpty()) << "the chip reads anew";
            if (age.chipOnly) {
                // The chip's text stands within the strip's top two rows of tiles, clear of the
                // column heads at its foot.
                EXPECT_LE(drawn.bottom(), 15) << "the frame drew below the chip's text";
                EXPECT_LE(drawn.width(), 80) << "the frame drew beyond the chip";
            }
        }
    }
}

// A depth-flow mark beside the inside market (and beside the book's profile) changes its pixels
// only when it comes, changes stage or goes: while one shows, a frame that only reads the book's
// age anew draws the chip alone, not the inside market's lines and the marks again, and every
// frame equals the frame a ladder draws whole at that moment.
TEST_F(LadderFrameKeepTest, AFlowMarkInSightIsDrawnAgainOnlyWhenItChanges) {
    struct Step {
        const char* what;
        int64_t ms;    // after the run's last book
        bool book;     // a size far from the inside changes first
        bool chipOnly; // only the age chip reads anew
    };
    const Step steps[] = {
        {"the age reads anew", 51, false, true},
        {"a tenth on", 151, false, true},
        {"over a second on", 1351, false, true},
        {"the colour turns", 2501, false, true},
        {"a book past the run's hold fades its mark", 2600, true, false},
        {"the faded mark's age reads anew", 2751, false, true},
        {"further on", 3851, false, true},
        {"a book while the mark fades", 5700, true, false},
        {"the fade runs out", 6501, false, false},
        {"the book and the marks grow too old to show them", 10701, false, false},
        {"a new book shows no mark", 10800, true, false},
    };
    // With the basket off, the side column beside a wide ladder shows the book's profile and the
    // marks beside it.
    struct Look {
        QSize size;
        bool basket;
    };
    for (const Look look : {Look{QSize(420, 860), true}, Look{QSize(1400, 560), true}, Look{QSize(1400, 560), false}}) {
        const QSize size = look.size;
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << (look.basket ? "" : ", basket off"));
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        for (DomV2Window* ladder : {kept.get(), whole.get()})
            ladder->setMag7Enabled(look.basket);
        // The bid runs down a tick every 200 ms through levels that emptied without prints; both
        // ladders draw each book.
        int64_t runEnd = kT0;
        for (int k = 0; k <= 4; ++k) {
            runEnd = kT0 + 200 * k;
            fixedNowMsRef() = runEnd;
            if (k > 0)
                bids.erase(std::prev(bids.end()));
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                send(*ladder);
                ASSERT_TRUE(ladder->renderRasterFrame());
            }
        }
        ASSERT_FALSE(kept->flowDetector().marks.empty()) << "the run left a mark";
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            fixedNowMsRef() = runEnd + step.ms;
            if (step.book) {
                asks[5002.50] += 1;
                send(*kept);
                send(*whole);
            }
            if (step.chipOnly) {
                ASSERT_FALSE(kept->flowDetector().marks.empty()) << "a mark is in sight";
            }
            ASSERT_TRUE(kept->renderRasterFrame());
            EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise";
            const QRect drawn = kept->lastFrameDrawnRegion().boundingRect();
            if (step.chipOnly) {
                EXPECT_LE(drawn.bottom(), 15) << "the frame drew below the chip's text, down to " << drawn.bottom();
                EXPECT_LE(drawn.width(), 80) << "the frame drew beyond the chip";
            }
        }
    }
}

// A session traded at every price in sight: each print at the busiest price grows the scale the
// volume columns shade their cells by, which changes the shade of only a few rows. Each such
// frame paints those rows of the grid again, not the whole grid, and equals, pixel for pixel,
// the frame a ladder lays out and draws whole from the same state.
TEST_F(LadderFrameKeepTest, APrintAtTheBusiestPriceRepaintsOnlyTheRowsItsScaleChanges) {
    struct Print {
        const char* what;
        double price, size;
        bool buy;
        bool fewRows; // the scale grows by a sliver: only the rows whose shade turns are painted
    };
    const Print prints[] = {
        {"a buy at the busiest price", 5000.25, 3, true, true},
        {"a sell there", 5000.25, 4, false, true},
        {"a large buy that moves most shades", 5000.25, 900, true, false},
        {"a small buy at the busiest price", 5000.25, 1, true, true},
        // The last print's row anchors the rows' fades: a print elsewhere fades them anew.
        {"a sell a row below", 5000.00, 2, false, false},
        {"a sell that makes another price the busiest", 4999.00, 4200, false, false},
        {"a buy there", 4999.00, 6, true, true},
        // Lit on both sides, the busiest row's volume cells read the same at any scale: only
        // the busiest price's mark tells it apart.
        {"a buy that lights the busiest price on both sides", 4999.00, 2000, true, false},
        {"a small sell a row above, which the last print's mark moves to", 4999.25, 1, false, false},
        {"a sell that makes the first price the busiest again", 5000.25, 4000, false, false},
    };
    for (const QSize size : {QSize(420, 860), QSize(1400, 560)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            send(*ladder);
            // Volume at every price in sight, on both sides, some prices lopsided.
            for (int i = -30; i <= 30; ++i) {
                const double price = 5000.00 + 0.25 * i;
                ladder->ingestTrade(QStringLiteral("ES"), price, 5 + (i * 7 + 40) % 23, true);
                ladder->ingestTrade(QStringLiteral("ES"), price, 3 + (i * 5 + 60) % 19, false);
            }
            ladder->ingestTrade(QStringLiteral("ES"), 5000.25, 1500, true);
        }
        // The session's figures are latched once a second; the last five seconds' column has let
        // these prints go.
        now += 5100;
        fixedNowMsRef() = now;
        ASSERT_TRUE(kept->renderRasterFrame());
        ASSERT_TRUE(whole->renderRasterFrame());
        const int rows = kept->rowCount();
        for (const Print& print : prints) {
            SCOPED_TRACE(print.what);
            for (DomV2Window* ladder : {kept.get(), whole.get()})
                ladder->ingestTrade(QStringLiteral("ES"), print.price, print.size, print.buy);
            now += 1100;
            fixedNowMsRef() = now;
            ASSERT_TRUE(kept->renderRasterFrame());
            EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise";
            if (print.fewRows) {
                EXPECT_LT(kept->rowsPaintedLastFrame(), rows / 3)
                    << "the print painted " << kept->rowsPaintedLastFrame() << " of " << rows << " rows again";
            }
        }
    }
}

// The bars of a side's sizes are drawn to that side's scale (a percentile of its sizes in sight):
// a size that moves the scale repaints the rows of that side whose bars it changes, not the rows
// of the other side nor the empty ones, and each frame equals the frame a ladder lays out and
// draws whole from the same book.
TEST_F(LadderFrameKeepTest, ASizeThatMovesOneSidesScaleRepaintsOnlyThatSidesBars) {
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&)> book;
    };
    // Sizes that shrink, so the rows' resting peaks hold.
    const Step steps[] = {
        {"the largest ask shrinks", [](LadderFrameKeepTest& t) { t.asks[5002.50] = 13; }},
        {"the next largest too", [](LadderFrameKeepTest& t) { t.asks[5002.25] = 12; }},
        {"the largest bid shrinks", [](LadderFrameKeepTest& t) { t.bids[4997.75] = 11; }},
        {"a bid shrinks to one", [](LadderFrameKeepTest& t) { t.bids[4998.00] = 1; }},
    };
    for (const QSize size : {QSize(420, 860), QSize(1400, 560)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        // The first book, then the same again: the rows settle on their anchor.
        for (const int64_t at : {now, now + 60})
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                fixedNowMsRef() = at;
                send(*ladder);
                ASSERT_TRUE(ladder->renderRasterFrame());
            }
        now += 60;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // A new scale redraws the rows at most every 50 ms of the ladder's clock.
            now += 60;
            fixedNowMsRef() = now;
            step.book(*this);
            for (DomV2Window* ladder : {kept.get(), whole.get()})
                send(*ladder);
            ASSERT_TRUE(kept->renderRasterFrame());
            EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise";
            // Ten levels a side: at most that side's rows and the inside market's.
            EXPECT_LE(kept->rowsPaintedLastFrame(), 12) << "rows painted again beyond the side whose scale moved";
            EXPECT_GE(kept->rowsPaintedLastFrame(), 1);
        }
    }
}

// The column names, the session lines, the gamma levels and the tape-delta strip hold while the
// book moves. A cell that changes under one of them draws again only that name, line or level
// (the others are left as they are, not drawn and culled), a cell away from all of them draws
// none, and each frame equals, pixel for pixel, the frame a ladder draws whole from the same
// state, through gamma levels arriving, the light theme and an Arabic desk.
TEST_F(LadderFrameKeepTest, ACellThatChangesDrawsAgainOnlyTheNamesAndLinesOverIt) {
    using Part = LadderFrameKeep::Part;
    struct Reach {
        Part part;
        int drawn; // at most this many of its items drawn; -1: no bound
        int left;  // and at least this many left out
    };
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&, DomV2Window&)> book; // once, reading the kept ladder
        std::function<void(DomV2Window&)> apply;                      // on each ladder
        std::vector<Reach> reach;
    };
    const auto none = [](DomV2Window&) {};
    const auto same = [](LadderFrameKeepTest&, DomV2Window&) {};
    const auto firstRow = [](DomV2Window& l) { return l.rows().front().price; };
    const QList<RavozivGexLevel> levels = {
        {4999.00, QString(), 2}, {5002.50, QString(), 0}, {5040.00, QString(), 1}, {4960.00, QString(), 3}};
    const Step steps[] = {
        {"a size in the first row, under the column names",
         [&](LadderFrameKeepTest& t, DomV2Window& l) { t.asks[firstRow(l)] -= 1; },
         none,
         {{Part::ColumnHeads, 3, 1}, {Part::SessionLines, 0, 0}}},
        // Sizes that shrink, so the rows' resting peaks the bottom strip counts hold.
        {"a size on the VWAP's row",
         [](LadderFrameKeepTest& t, DomV2Window&) { t.bids[5000.00] -= 1; },
         none,
         // The VWAP's line; not its tag, nor the point of control's tag and line.
         {{Part::SessionLines, 1, 3}, {Part::ColumnHeads, 0, 0}}},
        {"a size on a gamma level's row",
         [](LadderFrameKeepTest& t, DomV2Window&) { t.bids[4999.00] -= 2; },
         none,
         // The level's line; not its tag, the other line's tag and line, nor the two markers.
         {{Part::GammaLevels, 1, 5}, {Part::ColumnHeads, 0, 0}}},
        {"a size away from every name and line",
         [](LadderFrameKeepTest& t, DomV2Window&) { t.bids[4998.25] -= 1; },
         none,
         {{Part::ColumnHeads, 0, 0}, {Part::SessionLines, 0, 0}, {Part::GammaLevels, 0, 0}, {Part::Footer, 0, 0}}},
        {"another gamma level arrives",
         same,
         [&](DomV2Window& l) {
             QList<RavozivGexLevel> more = levels;
             more.append({5001.50, QString(), 4});
             l.setGexLevels(more);
         },
         {}},
        {"a size on the new level's row",
         [](LadderFrameKeepTest& t, DomV2Window&) { t.asks[5001.50] -= 3; },
         none,
         {{Part::GammaLevels, 1, 7}}},
        {"the theme turns light", [](LadderFrameKeepTest&, DomV2Window&) { applyPalettes(true); }, none, {}},
        {"a size on the VWAP's row in the light theme",
         [](LadderFrameKeepTest& t, DomV2Window&) { t.bids[5000.00] -= 1; },
         none,
         {{Part::SessionLines, 1, 3}}},
        {"the desk turns Arabic",
         [](LadderFrameKeepTest&, DomV2Window&) {
             applyPalettes(false);
             setCurrentLocale(QStringLiteral("ar"));
         },
         none,
         {}},
        {"a size on a gamma level's row on the Arabic desk",
         [](LadderFrameKeepTest& t, DomV2Window&) { t.bids[4999.00] -= 1; },
         none,
         {{Part::GammaLevels, 1, 7}}},
        {"a size in the first row on the Arabic desk",
         [&](LadderFrameKeepTest& t, DomV2Window& l) { t.asks[firstRow(l)] -= 1; },
         none,
         {{Part::ColumnHeads, 3, 1}}},
    };
    for (const QSize size : {QSize(1400, 560), QSize(520, 860)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        setCurrentLocale(QStringLiteral("en"));
        applyPalettes(false);
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            send(*ladder);
            ladder->setGexLevels(levels);
            // The session's point of control well above its VWAP, which stands on the best bid.
            ladder->ingestTrade(QStringLiteral("ES"), 5004.00, 300, true);
            ladder->ingestTrade(QStringLiteral("ES"), 4996.00, 250, false);
            ladder->ingestTrade(QStringLiteral("ES"), 4997.00, 50, false);
        }
        // Latched, and out of the last five seconds.
        now += 5100;
        fixedNowMsRef() = now;
        ASSERT_TRUE(kept->renderRasterFrame());
        ASSERT_TRUE(whole->renderRasterFrame());
        ASSERT_EQ(kept->latchedVwap() > 4999.8 && kept->latchedVwap() < 5000.2, true) << kept->latchedVwap();
        // A resting level in the first row, under the column names.
        asks[firstRow(*kept)] = 9;
        now += 60;
        fixedNowMsRef() = now;
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            send(*ladder);
            ASSERT_TRUE(ladder->renderRasterFrame());
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Past the book's last age chip change, so only the step changes the picture.
            now += 60;
            fixedNowMsRef() = now;
            // The book once, read by both; anything else on each ladder.
            step.book(*this, *kept);
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                step.apply(*ladder);
                send(*ladder);
            }
            ASSERT_TRUE(kept->renderRasterFrame());
            QRect where;
            EXPECT_EQ(pixelsOffWhole(*kept, *whole, &where), 0)
                << "pixels of the kept frame that the whole frame draws otherwise, within " << where.x() << ","
                << where.y() << " " << where.width() << "x" << where.height();
            const LadderFrameKeep& keep = kept->keptFrame();
            for (const Reach& r : step.reach) {
                SCOPED_TRACE(testing::Message() << "part " << int(r.part));
                if (r.drawn >= 0) {
                    EXPECT_LE(keep.itemsDrawn(r.part), r.drawn) << "items drawn again the change does not reach";
                }
                EXPECT_GE(keep.itemsLeft(r.part), r.left) << "items drawn again the change does not reach";
            }
        }
    }
}

// A ladder drawn in English and then on a desk switched to another language reads its words in
// that language: the header's chips, the session lines' labels, the gamma levels' names, the
// column names and the bottom strip equal, pixel for pixel, those of a ladder that never drew in
// English.
TEST_F(LadderFrameKeepTest, ALanguageSwitchReadsTheLaddersWordsAnew) {
    const auto feed = [this](DomV2Window& ladder) {
        fixedNowMsRef() = kT0;
        send(ladder);
        ladder.setGexLevels({{4999.00, QString(), 2}, {5002.50, QString(), 0}, {5040.00, QString(), 1}});
        ladder.ingestTrade(QStringLiteral("ES"), 5004.00, 300, true);
        ladder.ingestTrade(QStringLiteral("ES"), 4996.00, 250, false);
    };
    for (const char* language : {"de", "ja", "ar"}) {
        SCOPED_TRACE(language);
        setCurrentLocale(QStringLiteral("en"));
        freshBook();
        std::unique_ptr<DomV2Window> switched = ladderOfSize(1400, 560);
        feed(*switched);
        fixedNowMsRef() = kT0 + 1100;
        ASSERT_TRUE(switched->renderRasterFrame());
        setCurrentLocale(QString::fromLatin1(language));
        // Made on the switched desk, from the same book and prints at the same moments.
        std::unique_ptr<DomV2Window> fresh = ladderOfSize(1400, 560);
        feed(*fresh);
        fixedNowMsRef() = kT0 + 1160;
        ASSERT_TRUE(switched->renderRasterFrame());
        ASSERT_TRUE(fresh->renderRasterFrame());
        const QImage& a = switched->rasterImage();
        const QImage& b = fresh->rasterImage();
        ASSERT_EQ(a.size(), b.size());
        const int differing = pixelsApart(a, b);
        EXPECT_EQ(differing, 0) << "pixels the switched ladder draws otherwise than one that only knew the language";
    }
    setCurrentLocale(QStringLiteral("en"));
}

// The volume and delta columns' scales come from the latched session profile at the rows'
// prices: a frame reads them again only after a new latch (a print) or with other rows, not for a
// book or the clock, and each frame equals the frame a ladder draws whole from the same state.
// A book row whose size changed is painted again in its size cell alone, under a clip of the
// cell's band (a neighbour whose band shares an edge pixel with it is painted under that clip
// too); the price, flow and other cells of the row keep their pixels. A size too wide for
// its band reaches its neighbours, so its row is painted whole, and so is the row it leaves; a
// size above every peak so far paints its row, not the whole layer. Each picture equals the
// layer painted whole.
TEST_F(LadderFrameKeepTest, ASizeChangePaintsOnlyItsSizeCell) {
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&)> book;
        // Only the changed rows' size cells are painted again, with at most the neighbours whose
        // bands share an edge pixel with theirs.
        bool sizeCellsOnly;
    };
    const Step steps[] = {
        {"a bid size grows", [](LadderFrameKeepTest& t) { t.bids[4999.50] += 7; }, true},
        {"an ask size shrinks", [](LadderFrameKeepTest& t) { t.asks[5000.75] -= 3; }, true},
        {"a bid and an ask in two rows",
         [](LadderFrameKeepTest& t) {
             t.bids[4999.25] += 2;
             t.asks[5001.00] += 1;
         },
         true},
        {"a size too wide for its band", [](LadderFrameKeepTest& t) { t.bids[4999.00] = 4000000000u; }, false},
        {"the wide size goes back", [](LadderFrameKeepTest& t) { t.bids[4999.00] = 16; }, false},
        {"a size next to the wide one's row", [](LadderFrameKeepTest& t) { t.bids[4998.75] += 1; }, true},
        // The row's peak holds the wide size: the layer is not laid out again for it this time.
        {"the wide size comes again", [](LadderFrameKeepTest& t) { t.bids[4999.00] = 4000000000u; }, false},
        {"and goes back", [](LadderFrameKeepTest& t) { t.bids[4999.00] = 17; }, false},
        {"a level empties", [](LadderFrameKeepTest& t) { t.bids[4998.50] = 0; }, false},
    };
    for (const QSize size : {QSize(420, 860), QSize(800, 600)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> ladder = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        send(*ladder);
        ASSERT_TRUE(ladder->renderRasterFrame());
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // A new scale redraws the rows at most every 50 ms of the ladder's clock.
            now += 60;
            fixedNowMsRef() = now;
            step.book(*this);
            send(*ladder);
            const uint64_t rebuilds = ladder->gridRebuilds();
            ASSERT_TRUE(ladder->renderRasterFrame());
            // A size above every peak so far gives the peaks a new scale, which no cell is
            // painted from: the layer is not laid out again for it.
            ASSERT_EQ(ladder->gridRebuilds(), rebuilds) << "painted row by row";
            if (step.sizeCellsOnly) {
                const int rows = ladder->rowsPaintedLastFrame(), cells = ladder->cellsPaintedLastFrame();
                EXPECT_GT(rows, 0);
                EXPECT_LE(cells, 3 * rows) << "cells painted again in " << rows << " rows";
            }
            const QImage byCells = ladder->rasterImage().copy();
            ladder->refreshPalette();
            ASSERT_TRUE(ladder->renderRasterFrame());
            ASSERT_GT(ladder->gridRebuilds(), rebuilds);
            EXPECT_EQ(pixelsApart(ladder->rasterImage(), byCells), 0)
                << "pixels of the frame painted by cells that the layer painted whole draws otherwise";
        }
    }
}

// A print changes several cells of its row apart from one another (the last print's mark, the
// last seconds' volume, the traded volume), each painted again under its own band's clip. A
// frame paints each cell of a row at most once, not every changed cell under every changed
// cell's clip, and equals, pixel for pixel, the frame a ladder draws whole from the same state.
TEST_F(LadderFrameKeepTest, APrintPaintsEachCellOfItsRowsOnce) {
    struct Print {
        const char* what;
        double price, size;
        bool buy;
        int64_t after; // ms of the ladder's clock since the last frame (a new scale waits 50 ms)
    };
    const Print prints[] = {
        {"a buy at the best ask", 5000.25, 2, true, 60},
        {"a sell at the best bid", 5000.00, 1, false, 60},
        {"a buy at the best ask again", 5000.25, 3, true, 60},
        {"a buy a row through the ask", 5000.50, 1, true, 60},
        {"a sell back at the bid", 5000.00, 4, false, 60},
        // The session's figures are latched once a second: the traded volume cells change too.
        {"a buy once the figures latch", 5000.25, 2, true, 1100},
        {"a sell once they latch again", 5000.00, 5, false, 1100},
        {"a buy at the same price in the same second", 5000.00, 1, true, 60},
    };
    for (const QSize size : {QSize(420, 860), QSize(600, 800), QSize(1400, 560)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            send(*ladder);
            ASSERT_TRUE(ladder->renderRasterFrame());
        }
        int shown = 0;
        for (const auto& column : kept->columns().columns())
            shown += column->place().w > 0 ? 1 : 0;
        int rowsByPrints = 0;
        for (const Print& print : prints) {
            SCOPED_TRACE(print.what);
            now += print.after;
            fixedNowMsRef() = now;
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                ladder->ingestTrade(QStringLiteral("ES"), print.price, print.size, print.buy);
                send(*ladder);
            }
            ASSERT_TRUE(kept->renderRasterFrame());
            EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise";
            const int rows = kept->rowsPaintedLastFrame(), cells = kept->cellsPaintedLastFrame();
            rowsByPrints += rows;
            EXPECT_LE(cells, rows * shown) << cells << " cells painted in " << rows << " rows of " << shown << " cells";
        }
        EXPECT_GT(rowsByPrints, 0) << "the prints painted rows of the grid again";
    }
}

// Prints that bounce between the bid and the ask move the anchor to and fro, and with it the
// fade of every row five to thirty rows away. A row that turns back to a fade it showed before,
// nothing else in it changed, is laid back as it was painted then; a row whose size changed
// meanwhile, a third anchor or a new theme paint the rows anew. Every frame equals the frame a
// ladder draws whole.
TEST_F(LadderFrameKeepTest, ARowFadedBackToAnEarlierAnchorEqualsTheRowPaintedWhole) {
    struct Step {
        const char* what;
        double price;
        bool buy;
        double farBid;  // the size resting at 4998.00, eight rows below the bid (0: as it stands)
        int theme;      // 1 light, 2 dark, 0 as it stands
        bool laysBack;  // whether rows are laid back rather than painted
    };
    const Step steps[] = {
        {"a sell at the bid", 5000.00, false, 0, 0, false},
        {"a buy at the ask: the rows are faded anew", 5000.25, true, 0, 0, false},
        {"back at the bid", 5000.00, false, 0, 0, true},
        {"back at the ask", 5000.25, true, 0, 0, true},
        {"back at the bid as a faded row's size changes", 5000.00, false, 41, 0, true},
        {"back at the ask, that row painted under the new size", 5000.25, true, 0, 0, true},
        {"back at the bid, that row laid back with its new size", 5000.00, false, 0, 0, true},
        {"a buy two rows through the ask: a third anchor", 5000.75, true, 0, 0, false},
        {"back at the bid, faded as before the third anchor", 5000.00, false, 0, 0, true},
        {"at the ask in a dark theme", 5000.25, true, 0, 2, false},
        {"back at the bid", 5000.00, false, 0, 0, false},
        {"back at the ask", 5000.25, true, 0, 0, true},
        {"a size changing with nothing printed", 0, false, 43, 0, false},
        {"back at the bid", 5000.00, false, 0, 0, true},
    };
    for (const QSize size : {QSize(420, 860), QSize(1400, 560)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        applyPalettes(false);
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            send(*ladder);
            ASSERT_TRUE(ladder->renderRasterFrame());
        }
        int64_t now = kT0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            now += 60; // past the 50 ms a new scale waits
            fixedNowMsRef() = now;
            if (step.theme)
                applyPalettes(step.theme == 1);
            if (step.farBid > 0)
                bids[4998.00] = step.farBid;
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                if (step.price > 0)
                    ladder->ingestTrade(QStringLiteral("ES"), step.price, 1, step.buy);
                send(*ladder);
            }
            ASSERT_TRUE(kept->renderRasterFrame());
            EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise";
            if (step.laysBack)
                EXPECT_GT(kept->rowsLaidBackLastFrame(), kept->rowsPaintedLastFrame())
                    << "rows the anchor faded back painted again: " << kept->rowsPaintedLastFrame()
                    << " painted, " << kept->rowsLaidBackLastFrame() << " laid back";
            else
                EXPECT_EQ(kept->rowsLaidBackLastFrame(), 0) << "rows laid back that were not kept as they show";
        }
    }
}

// A new scale comes to the rows at most every 50 ms: a print that brings one sooner leaves the
// rows as they were in its frame. When the wait ends the ladder's clock asks for the frame that
// shows the print, though nothing else changes; that frame equals the frame drawn whole.
TEST_F(LadderFrameKeepTest, APrintWhoseScaleWaitsIsShownWhenTheWaitEnds) {
    std::unique_ptr<DomV2Window> kept = ladderOfSize(600, 800);
    std::unique_ptr<DomV2Window> whole = ladderOfSize(600, 800);
    for (DomV2Window* ladder : {kept.get(), whole.get()}) {
        send(*ladder);
        ASSERT_TRUE(ladder->renderRasterFrame());
    }
    // The book rests: its age reads whole seconds, so the header asks for no frame between them.
    int64_t now = kT0 + 20200;
    const auto print = [&](double price, double size, bool buy) {
        for (DomV2Window* ladder : {kept.get(), whole.get()})
            ladder->ingestTrade(QStringLiteral("ES"), price, size, buy);
    };
    const auto tickAt = [&](int64_t t) {
        fixedNowMsRef() = t;
        const uint64_t frames = kept->frameCount();
        kept->frameTick();
        return kept->frameCount() > frames;
    };
    print(5000.25, 2, true);
    ASSERT_TRUE(tickAt(now)) << "the first print's frame";
    // The session's figures are latched once a second: this print's frame takes new scales.
    now += 1100;
    print(5000.00, 5, false);
    ASSERT_TRUE(tickAt(now)) << "the latched print's frame";
    print(5000.00, 1, true);
    ASSERT_TRUE(tickAt(now + 35)) << "the next print's frame";
    const int waited = pixelsApart(kept->rasterImage(), [&] {
        whole->forgetKeptFrame();
        EXPECT_TRUE(whole->renderRasterFrame());
        return whole->rasterImage();
    }());
    ASSERT_GT(waited, 0) << "the second print's new scale waited, and the rows with it";
    EXPECT_TRUE(tickAt(now + 70)) << "no frame asked for when the wait ended";
    EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0) << "pixels of the kept frame that the whole frame draws otherwise";
}

TEST_F(LadderFrameKeepTest, TheVolumeAndDeltaScalesAreReadOnlyForANewLatchOrOtherRows) {
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&)> book; // once, read by both
        std::function<void(DomV2Window&)> apply;        // on each ladder
        bool read;                                      // the scales are read anew
    };
    const auto none = [](DomV2Window&) {};
    const auto same = [](LadderFrameKeepTest&) {};
    const Step steps[] = {
        {"a size changes", [](LadderFrameKeepTest& t) { t.bids[4999.50] += 4; }, none, false},
        {"another size and a new level", [](LadderFrameKeepTest& t) { t.asks[5002.75] = 9; }, none, false},
        {"the clock alone", same, none, false},
        {"a print at the busiest price", same,
         [](DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 5000.50, 40, true); }, true},
        {"a size after the latch", [](LadderFrameKeepTest& t) { t.asks[5000.75] += 2; }, none, false},
        {"a print selling into the bid", same,
         [](DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 4999.75, 25, false); }, true},
        {"rows of two ticks", same, [](DomV2Window& l) { l.setTickGroup(2); }, true},
        {"a size on the grouped rows", [](LadderFrameKeepTest& t) { t.bids[4999.00] += 3; }, none, false},
    };
    std::unique_ptr<DomV2Window> kept = ladderOfSize(600, 800);
    std::unique_ptr<DomV2Window> whole = ladderOfSize(600, 800);
    int64_t now = kT0;
    for (DomV2Window* ladder : {kept.get(), whole.get()}) {
        send(*ladder);
        for (int i = 0; i < 12; ++i)
            ladder->ingestTrade(QStringLiteral("ES"), 4998.50 + 0.25 * i, 3 + 5 * (i % 4), i % 3 != 0);
    }
    ASSERT_TRUE(kept->renderRasterFrame());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A new scale redraws the rows at most every 50 ms of the ladder's clock.
        now += 60;
        fixedNowMsRef() = now;
        step.book(*this);
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            step.apply(*ladder);
            send(*ladder);
        }
        const uint64_t before = kept->latchedScaleReads();
        ASSERT_TRUE(kept->renderRasterFrame());
        EXPECT_EQ(kept->latchedScaleReads() - before, step.read ? 1u : 0u) << "reads of the latched scales";
        EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0) << "pixels of the kept frame that the whole frame draws otherwise";
    }
}

// The header's figure chips (the rows' grouping, the working orders and the position) read each
// new figure: a ladder that drew every step equals one made with the step's state at once.
TEST_F(LadderFrameKeepTest, TheHeadersFigureChipsReadEachNewFigure) {
    struct State {
        int tickGroup = 1;
        int orders = 0;   // working orders resting
        int position = 0; // signed quantity
    };
    struct Step {
        const char* what;
        State state;
    };
    const Step steps[] = {
        {"the rows grouped by four", {4, 0, 0}},         {"an order rests", {4, 1, 0}},
        {"two orders and a long position", {4, 2, 2}},   {"the position turns short", {4, 2, -3}},
        {"the rows by one tick again, flat", {1, 2, 0}}, {"no orders", {1, 0, 0}},
    };
    const auto apply = [](DomV2Window& ladder, const State& s) {
        ladder.setTickGroup(s.tickGroup);
        QList<PaperOrder> orders;
        for (int i = 0; i < s.orders; ++i) {
            PaperOrder o;
            o.id = quint64(i + 1);
            o.buy = true;
            o.quantity = 1;
            o.price = 4998.00 - i;
            o.kind = QStringLiteral("LMT");
            o.symbol = QStringLiteral("ES");
            orders.append(o);
        }
        ladder.setWorkingOrders(orders);
        PaperPosition position;
        position.quantity = s.position;
        position.averagePrice = s.position ? 5000.00 : 0.0;
        ladder.setPaperPosition(position);
    };
    std::unique_ptr<DomV2Window> shown = ladderOfSize(700, 520);
    send(*shown);
    ASSERT_TRUE(shown->renderRasterFrame());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        apply(*shown, step.state);
        send(*shown);
        ASSERT_TRUE(shown->renderRasterFrame());
        std::unique_ptr<DomV2Window> fresh = ladderOfSize(700, 520);
        apply(*fresh, step.state);
        send(*fresh);
        ASSERT_TRUE(fresh->renderRasterFrame());
        const QImage strip = shown->rasterImage().copy(0, 0, 700, 24);
        EXPECT_EQ(pixelsApart(strip, fresh->rasterImage().copy(0, 0, 700, 24)), 0)
            << "the header strip reads otherwise than one made with the step's figures";
    }
}

// The kept frame on its own, over a scene of three parts: a block whose key is its place, a
// block that never changes, under it, and a block that cannot tell (key 0) and moves. Each frame
// must equal the scene drawn whole; a part that moves beyond its last tiles is mended in a second
// round, and a part left as it was is not drawn.
TEST(LadderFrameKeep, AFrameCutToWhatChangedEqualsTheSceneDrawnWhole) {
    struct Scene {
        int keyed = 0;   // the keyed block's left edge (its key)
        int unknown = 0; // the unknown block's top edge
    };
    struct Case {
        const char* what;
        Scene scene;
        bool whole;       // drawn whole
        bool repair;      // a second round mends what went beyond the cut
        bool steadyDrawn; // the block that never changes is drawn (where the cut reaches it)
    };
    const Case cases[] = {
        {"the first frame", {4, 40}, true, false, true},
        {"nothing moves but the unknown block redraws in place", {4, 40}, false, false, false},
        {"the keyed block moves over the steady one, beyond its last tiles", {30, 40}, false, true, true},
        {"the unknown block moves beyond its last tiles", {30, 4}, false, true, false},
        {"both come back", {4, 40}, false, true, true},
    };
    using Part = LadderFrameKeep::Part;
    const QSize size(96, 64);
    const auto draw = [&](SkCanvas& canvas, LadderFrameKeep* keep, const Scene& scene, bool& steadyDrawn) {
        const auto part = [&](Part p) { return !keep || keep->draw(&canvas, p); };
        if (part(Part::Base))
            canvas.drawColor(0xFF101418, SkBlendMode::kSrc);
        if ((steadyDrawn = part(Part::Header))) {
            SkPaint steady(0xFF3060A0);
            canvas.drawRect(SkRect::MakeLTRB(24, 20, 60, 36), steady);
        }
        if (part(Part::ColumnHeads)) {
            SkPaint keyed(0x80E04020);
            keyed.setAntiAlias(true);
            canvas.drawRect(SkRect::MakeXYWH(float(scene.keyed) + 0.5f, 24, 14, 10), keyed);
        }
        if (part(Part::Grid)) {
            SkPaint unknown(0xC020C060);
            canvas.drawCircle(86, float(scene.unknown) + 6, 5, unknown);
        }
    };
    QImage kept(size, QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    LadderFrameKeep keep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LadderFrameKeep::Keys keys{};
        keys[Part::Base] = 1;
        keys[Part::Header] = 1;
        keys[Part::ColumnHeads] = uint64_t(c.scene.keyed) + 1;
        keys[Part::Grid] = 0;
        bool steadyDrawn = false;
        bool repaired = false;
        {
            SkCanvas canvas(&kept);
            keep.begin(&canvas, size, 7, keys, {}, false);
            int rounds = 0;
            do {
                bool drawn = false;
                draw(canvas, &keep, c.scene, drawn);
                steadyDrawn = steadyDrawn || drawn;
                ++rounds;
            } while (keep.end(&canvas));
            repaired = rounds > 1;
        }
        EXPECT_EQ(keep.lastWhole(), c.whole);
        EXPECT_EQ(repaired, c.repair);
        EXPECT_EQ(steadyDrawn, c.steadyDrawn);
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            SkCanvas canvas(&whole);
            bool drawn = false;
            draw(canvas, nullptr, c.scene, drawn);
        }
        EXPECT_EQ(kept, whole) << "the kept frame differs from the scene drawn whole";
    }
}

// A cut round hands its readers the tiles' spans and pixels, found once from its bands: they are
// the tiles' own, whatever the cut's shape (rows that repeat their runs, a gap between them, runs
// that change from one row to the next, tiles cut short by the surface's edges).
TEST(LadderFrameKeep, ARoundsSpansAndPixelsAreItsTilesOwn) {
    struct Case {
        const char* what;
        std::vector<QRect> changed;
    };
    const Case cases[] = {
        {"one block three tile rows tall", {QRect(10, 10, 20, 20)}},
        {"two blocks in the same columns with a row between", {QRect(8, 0, 16, 8), QRect(8, 16, 16, 8)}},
        {"a wider row under a narrower one", {QRect(16, 8, 8, 8), QRect(8, 16, 24, 8)}},
        {"two runs side by side down the same rows", {QRect(0, 8, 8, 24), QRect(40, 8, 8, 24)}},
        {"one of two runs stops a row early", {QRect(0, 8, 8, 24), QRect(40, 8, 8, 16)}},
        {"the surface's right and bottom edges", {QRect(90, 60, 10, 10), QRect(0, 66, 4, 4)}},
        {"a scatter", {QRect(3, 3, 2, 2), QRect(50, 20, 30, 3), QRect(70, 30, 2, 30), QRect(20, 44, 60, 2)}},
    };
    using Part = LadderFrameKeep::Part;
    const QSize size(100, 70);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    LadderFrameKeep keep;
    LadderFrameKeep::Keys keys{};
    keys.fill(1);
    const auto frame = [&](std::span<const QRect> changed, bool whole) {
        SkCanvas canvas(&image);
        keep.begin(&canvas, size, 7, keys, changed, whole);
        do {
            if (keep.draw(&canvas, Part::Base)) {
                if (const DamageTiles* tiles = keep.roundTiles()) {
                    EXPECT_EQ(keep.roundSpans(), tiles->spans()) << "the round's spans";
                }
                canvas.drawColor(0xFF101418, SkBlendMode::kSrc);
            }
        } while (keep.end(&canvas));
    };
    frame({}, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame(c.changed, false);
        ASSERT_FALSE(keep.lastWhole());
        EXPECT_EQ(keep.lastDrawnPixels(), keep.lastDrawnTiles().pixels()) << "the pixels drawn again";
    }
}

// The area the fills a canvas hands its watch cover, while counted.
double g_filledArea = 0;
bool g_countingFills = false;
void countFill(const SkDrawnFill& drawn) {
    if (g_countingFills)
        g_filledArea += drawn.rect.width() * drawn.rect.height();
}

// Tall fills of a part whose key held (dividers, a band's ground, a bar) under a frame cut at two
// far corners: each frame equals the scene drawn whole, and the kept part fills only about the
// cut's tiles, not the rows between them (which the cut's clip would throw away).
TEST(LadderFrameKeep, AKeptPartFillsOnlyWhereTheCutReaches) {
    using Part = LadderFrameKeep::Part;
    const QSize size(96, 96);
    const auto draw = [&](SkCanvas& canvas, LadderFrameKeep* keep, int moved) {
        const auto part = [&](Part p) { return !keep || keep->draw(&canvas, p); };
        if (part(Part::Base))
            canvas.drawColor(0xFF101418, SkBlendMode::kSrc);
        if (part(Part::Header)) {
            g_countingFills = true;
            // Opaque and translucent, on whole and on fractional edges, and one under a clip of its own.
            fillWithinCut(&canvas, SkRect::MakeLTRB(10.4f, 2, 13.6f, 94), SkPaint(0xFF3060A0), keep);
            fillWithinCut(&canvas, SkRect::MakeLTRB(39, 0.5f, 40, 95.5f), SkPaint(0x88E0E0E0), keep);
            fillWithinCut(&canvas, SkRect::MakeLTRB(20.3f, 5.2f, 70.7f, 90.6f), SkPaint(0x4420C060), keep);
            fillWithinCut(&canvas, SkRect::MakeLTRB(0, 47.5f, 96, 48.5f), SkPaint(0x22000000), keep);
            canvas.save();
            // (It crosses the lower corner's cut below its own clip.)
            canvas.clipRect(SkRect::MakeLTRB(0, 0, 96, 60));
            fillWithinCut(&canvas, SkRect::MakeLTRB(80, 3, 82, 93), SkPaint(0x90C04020), keep);
            canvas.restore();
            g_countingFills = false;
        }
        if (part(Part::ColumnHeads)) {
            const SkPaint block(0xFFE0A020);
            canvas.drawRect(SkRect::MakeXYWH(float(2 + moved), 2, 6, 6), block);
            canvas.drawRect(SkRect::MakeXYWH(float(86 - moved), 86, 6, 6), block);
        }
    };
    struct Case {
        const char* what;
        int moved; // where the two blocks stand (their part's key)
        bool whole;
    };
    const Case cases[] = {
        {"the first frame", 0, true},
        {"the corner blocks move", 9, false},
        {"they move again, over the opaque column", 10, false},
        {"they come back", 0, false},
    };
    SkSetDrawnFillWatch(countFill);
    QImage kept(size, QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    LadderFrameKeep keep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LadderFrameKeep::Keys keys{};
        keys[Part::Base] = 1;
        keys[Part::Header] = 1;
        keys[Part::ColumnHeads] = uint64_t(c.moved) + 1;
        g_filledArea = 0;
        {
            SkCanvas canvas(&kept);
            keep.begin(&canvas, size, 7, keys, {}, false);
            do
                draw(canvas, &keep, c.moved);
            while (keep.end(&canvas));
        }
        const double keptArea = g_filledArea;
        EXPECT_EQ(keep.lastWhole(), c.whole);
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        g_filledArea = 0;
        {
            SkCanvas canvas(&whole);
            draw(canvas, nullptr, c.moved);
        }
        const double wholeArea = g_filledArea;
        EXPECT_EQ(pixelsApart(kept, whole), 0) << "the kept frame differs from the scene drawn whole";
        if (!c.whole) {
            EXPECT_LT(keptArea, wholeArea / 4) << "the kept part filled rows the cut does not reach";
        }
    }
    SkSetDrawnFillWatch(nullptr);
}

// The area of the images a canvas hands its watch, while counted.
double g_laidArea = 0;
void countImage(const SkDrawnImage& drawn) { g_laidArea += drawn.target.width() * drawn.target.height(); }

// A kept picture is laid in pieces only where the cut reaches it, each piece from its own rows
// of the picture: every row of the picture differs, so a piece laid from the wrong rows, or left
// out, shows. It spans tile rows it only partly covers, top and bottom.
TEST(LadderFrameKeep, AKeptPictureIsLaidOnlyWhereTheCutReaches) {
    using Part = LadderFrameKeep::Part;
    const QSize size(96, 128);
    QImage pictureImage(90, 46, QImage::Format_ARGB32);
    for (int y = 0; y < pictureImage.height(); ++y)
        for (int x = 0; x < pictureImage.width(); ++x)
            pictureImage.setPixel(x, y, qRgba(4 * y, 2 * x, 200 - 4 * y, x < 40 ? 255 : 160));
    const QImage picture = pictureImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Two blocks over the picture, each a part of its own: one by its left edge, one by its right.
    struct Scene {
        int left, right; // the blocks' left edges (their parts' keys)
        int top = 37;    // the picture's top (its part's key)
    };
    const auto draw = [&](SkCanvas& canvas, LadderFrameKeep* keep, const Scene& scene) {
        const auto part = [&](Part p) { return !keep || keep->draw(&canvas, p); };
        if (part(Part::Base))
            canvas.drawColor(0xFF101418, SkBlendMode::kSrc);
        // An item of its part: whether a kept frame lays it rests on where it was laid before.
        if (part(Part::Header) && drawsItem(keep))
            drawImageWithinCut(&canvas, SkImage::adopt(picture).get(), 3, scene.top, keep);
        const SkPaint block(0xFFE0A020);
        if (part(Part::ColumnHeads))
            canvas.drawRect(SkRect::MakeXYWH(float(scene.left), 40, 6, 6), block);
        if (part(Part::Grid))
            canvas.drawRect(SkRect::MakeXYWH(float(scene.right), 78, 6, 6), block);
    };
    struct Case {
        const char* what;
        Scene scene;
        bool whole;
        bool kept; // the picture's part is kept: only what the cut reaches of it is laid
    };
    const Case cases[] = {
        {"the first frame", {5, 80}, true, false},
        {"the left block moves", {13, 80}, false, true},
        {"the right block moves, across the picture's last rows", {13, 70}, false, true},
        {"both come back", {5, 80}, false, true},
        // Drawn anew, beyond the tiles it stood on: the rows below are mended in a second round.
        {"the picture moves down twenty rows", {5, 80, 57}, false, false},
        {"the right block moves over it", {5, 72, 57}, false, true},
    };
    SkSetDrawnImageWatch(countImage);
    QImage kept(size, QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    LadderFrameKeep keep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LadderFrameKeep::Keys keys{};
        keys[Part::Base] = 1;
        keys[Part::Header] = uint64_t(c.scene.top) + 1;
        keys[Part::ColumnHeads] = uint64_t(c.scene.left) + 1;
        keys[Part::Grid] = uint64_t(c.scene.right) + 1;
        g_laidArea = 0;
        {
            SkCanvas canvas(&kept);
            keep.begin(&canvas, size, 7, keys, {}, false);
            do
                draw(canvas, &keep, c.scene);
            while (keep.end(&canvas));
        }
        const double keptArea = g_laidArea;
        EXPECT_EQ(keep.lastWhole(), c.whole);
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            SkCanvas canvas(&whole);
            draw(canvas, nullptr, c.scene);
        }
        EXPECT_EQ(pixelsApart(kept, whole), 0) << "the kept frame differs from the scene drawn whole";
        if (c.kept) {
            EXPECT_GT(keptArea, 0) << "the cut crosses the picture, yet none of it was laid";
            EXPECT_LT(keptArea, 90 * 46 / 2) << "the kept picture was laid where the cut does not reach";
        }
    }
    SkSetDrawnImageWatch(nullptr);
}

// The line of resting peaks under the tape-delta strip follows the book; the strip follows the
// prints. A book that moves the peaks draws the line again and leaves the strip's pixels in
// place, a print draws the strip again, and every frame equals the frame drawn whole.
TEST_F(LadderFrameKeepTest, ABookThatMovesTheRestingPeaksLeavesTheTapeStripInPlace) {
    struct Step {
        const char* what;
        std::function<void(LadderFrameKeepTest&)> book; // once, read by both
        std::function<void(DomV2Window&)> apply;        // on each ladder
        bool stripKept;                                 // the strip's pixels stay the last frame's
    };
    const auto none = [](DomV2Window&) {};
    const auto same = [](LadderFrameKeepTest&) {};
    const Step steps[] = {
        {"a bid grows", [](LadderFrameKeepTest& t) { t.bids[4999.50] += 6; }, none, true},
        {"an ask grows and a bid shrinks",
         [](LadderFrameKeepTest& t) {
             t.asks[5001.00] += 9;
             t.bids[4998.75] -= 4;
         },
         none, true},
        {"a print in the newest five seconds", same,
         [](DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 5000.25, 4, true); }, false},
        {"a new level on the ask", [](LadderFrameKeepTest& t) { t.asks[5002.75] = 30; }, none, true},
    };
    for (const QSize size : {QSize(420, 860), QSize(1400, 563)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        int64_t now = kT0;
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            send(*ladder);
            ladder->ingestTrade(QStringLiteral("ES"), 5000.25, 12, true);
            ladder->ingestTrade(QStringLiteral("ES"), 5000.00, 7, false);
            ASSERT_TRUE(ladder->renderRasterFrame());
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            now += 60;
            fixedNowMsRef() = now;
            step.book(*this);
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                step.apply(*ladder);
                send(*ladder);
            }
            ASSERT_TRUE(kept->renderRasterFrame());
            EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                << "pixels of the kept frame that the whole frame draws otherwise";
            // The strip's 46 rows sit over the 14 of the peaks at the ladder's foot; its middle
            // rows share no tile with the peaks below nor with the rows above.
            const LadderFrameKeep& keep = kept->keptFrame();
            ASSERT_FALSE(keep.lastWhole());
            const QImage& a = kept->rasterImage();
            const QRect stripMiddle(0, a.height() - 14 - 46 + 12, a.width(), 20);
            if (step.stripKept)
                EXPECT_FALSE(keep.lastDrawnTiles().touches(stripMiddle)) << "the strip drawn again for the book";
            else
                EXPECT_TRUE(keep.lastDrawnTiles().touches(stripMiddle)) << "a print that never reached the strip";
        }
    }
}

// The basket band's outline is drawn again only where the cut reaches one of its edges. An
// ask's size stands against the band's left edge, so a size that changes cuts the frame across
// that edge: the band fills that tile again and its outline must come back there. The cut frame
// fills the pixels the outline's stroke covers rather than stroking it again under the cut, in
// either theme's colour and wherever the band stands; a leg the cut reaches draws the letter it
// shaped before.
// The side column's outline runs down the whole column: a cut frame that reaches it fills the
// pixels its stroke covers instead of stroking it again under the cut, for the book's profile
// and for the basket's footprint alike, and the frame is the one drawn whole.
TEST_F(LadderFrameKeepTest, ACutThatReachesTheSideColumnLaysItsOutline) {
    Mag7Candle candle;
    for (int64_t bin = 9990; bin <= 10010; ++bin)
        candle[bin] = {double(4 + (bin * 7) % 11), double(3 + (bin * 5) % 9)};
    struct Look {
        const char* what;
        bool basket;
    };
    for (const Look look : {Look{"the book's profile", false}, Look{"the basket's footprint", true}}) {
        for (const QSize size : {QSize(1400, 560), QSize(1100, 860)}) {
            SCOPED_TRACE(testing::Message() << look.what << ", " << size.width() << "x" << size.height());
            fixedNowMsRef() = kT0;
            applyPalettes(false);
            freshBook();
            std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
            std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
            int64_t now = kT0;
            for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                ladder->setMag7Enabled(look.basket);
                send(*ladder);
                if (look.basket)
                    ladder->setMag7State(basketLegs({0.5, -0.4, 0.3, -0.2, 0.1, 0.6, -0.7}), 1.0, {candle, candle},
                                         0.5);
            }
            for (int i = 0; i < 40; ++i) {
                now += 33;
                fixedNowMsRef() = now;
                for (DomV2Window* ladder : {kept.get(), whole.get()})
                    ASSERT_TRUE(ladder->renderRasterFrame());
            }
            const int laidBefore = kept->sideColumnOutlinesLaid();
            struct Step {
                const char* what;
                std::function<void(LadderFrameKeepTest&)> book;
                std::function<void(DomV2Window&)> apply;
            };
            const auto noBook = [](LadderFrameKeepTest&) {};
            const auto nothing = [](DomV2Window&) {};
            const Step steps[] = {
                {"a size near the market", [](LadderFrameKeepTest& t) { t.asks[5000.50] += 3; }, nothing},
                {"a size far up the book", [](LadderFrameKeepTest& t) { t.asks[5003.00] += 40; }, nothing},
                {"a level empties", [](LadderFrameKeepTest& t) { t.bids[4999.25] = 0; }, nothing},
                {"a print", noBook, [](DomV2Window& l) { l.ingestTrade(QStringLiteral("ES"), 5000.25, 6, true); }},
                {"the basket's candles move", noBook,
                 [&](DomV2Window& l) {
                     Mag7Candle moved = candle;
                     moved[10002].first += 9;
                     l.setMag7State(basketLegs({0.5, -0.4, 0.3, -0.2, 0.1, 0.6, -0.7}), 1.0, {candle, moved}, 0.5);
                 }},
                {"a size after them", [](LadderFrameKeepTest& t) { t.bids[4999.50] += 2; }, nothing},
            };
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                now += 60;
                fixedNowMsRef() = now;
                step.book(*this);
                for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                    step.apply(*ladder);
                    send(*ladder);
                }
                ASSERT_TRUE(kept->renderRasterFrame());
                EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                    << "pixels of the kept frame that the whole frame draws otherwise";
            }
            EXPECT_GT(kept->sideColumnOutlinesLaid(), laidBefore) << "no cut reached the side column's outline";
        }
    }
}

TEST_F(LadderFrameKeepTest, ASizeBesideTheBasketBandKeepsTheBandsOutline) {
    const QList<Mag7Leg> legs = {{QStringLiteral("LA"), QChar('A'), 0.6, 1.0, 0.0},
                                 {QStringLiteral("LB"), QChar('B'), 0.3, 1.0, 0.0}};
    for (const QSize size : {QSize(600, 800), QSize(1400, 560)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        fixedNowMsRef() = kT0;
        applyPalettes(false);
        freshBook();
        std::unique_ptr<DomV2Window> kept = ladderOfSize(size.width(), size.height());
        std::unique_ptr<DomV2Window> whole = ladderOfSize(size.width(), size.height());
        for (DomV2Window* ladder : {kept.get(), whole.get()}) {
            send(*ladder);
            ladder->setMag7State(legs, 1.0, {}, 0.5);
        }
        // The legs settle, both ladders alike.
        int64_t now = kT0;
        for (int i = 0; i < 40; ++i) {
            now += 33;
            fixedNowMsRef() = now;
            for (DomV2Window* ladder : {kept.get(), whole.get()})
                ASSERT_TRUE(ladder->renderRasterFrame());
        }
        const LadderPressureColumn* band = nullptr;
        for (const auto& column : kept->columns().columns())
            if (const auto* found = dynamic_cast<const LadderPressureColumn*>(column.get()))
                band = found;
        ASSERT_NE(band, nullptr);
        int lettersDrawn = 0; // by the cut frames
        // Each look and place draws one frame whole, its outline stroked, before the sizes.
        struct Phase {
            const char* what;
            std::function<void(DomV2Window&)> apply; // on each ladder
        };
        const Phase phases[] = {
            {"dark", [](DomV2Window&) {}},
            {"light", [](DomV2Window&) { applyPalettes(true); }},
            {"a wider ladder, the band further right",
             [&](DomV2Window& l) {
                 l.resize(size.width() + 90, size.height());
                 QCoreApplication::processEvents();
                 ASSERT_TRUE(QTest::qWaitFor([&] { return l.resizeSettled(); }, 5000));
             }},
        };
        for (const Phase& phase : phases) {
            SCOPED_TRACE(phase.what);
            for (DomV2Window* ladder : {kept.get(), whole.get()})
                phase.apply(*ladder);
            now += 60;
            fixedNowMsRef() = now;
            for (DomV2Window* ladder : {kept.get(), whole.get()})
                ASSERT_TRUE(ladder->renderRasterFrame());
            // Asks, whose sizes stand beside the band, a leg's bar running up past some of them;
            // then prints above the line, whose session lines cross the band and its bars.
            struct Step {
                const char* what;
                double ask;   // an ask's size to change, or 0
                double print; // a print's price on each ladder, or 0
            };
            const Step steps[] = {
                {"a size beside the band", 5000.50, 0}, {"a size higher up", 5001.50, 0},
                {"a size higher still", 5002.50, 0},    {"a print above the line", 0, 5001.00},
                {"a print further up", 0, 5002.00},
            };
            const int laidBefore = band->outlinesLaid();
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                now += 60;
                fixedNowMsRef() = now;
                if (step.ask > 0)
                    asks[step.ask] -= 1;
                for (DomV2Window* ladder : {kept.get(), whole.get()}) {
                    if (step.print > 0)
                        ladder->ingestTrade(QStringLiteral("ES"), step.print, 40, true);
                    send(*ladder);
                }
                const int strokes = band->outlineStrokes(), shaped = band->lettersShaped(),
                          drawn = band->lettersDrawn();
                ASSERT_TRUE(kept->renderRasterFrame());
                ASSERT_FALSE(kept->keptFrame().lastWhole());
                EXPECT_EQ(band->outlineStrokes(), strokes) << "the cut frame stroked the outline again";
                EXPECT_EQ(band->lettersShaped(), shaped) << "a standing leg's letter was shaped again";
                lettersDrawn += band->lettersDrawn() - drawn;
                EXPECT_EQ(pixelsOffWhole(*kept, *whole), 0)
                    << "pixels of the kept frame that the whole frame draws otherwise";
            }
            EXPECT_GT(band->outlinesLaid(), laidBefore) << "no cut reached the band's edge";
        }
        EXPECT_GT(lettersDrawn, 0) << "no cut reached a leg's letter";
        applyPalettes(false);
    }
}

} // namespace
