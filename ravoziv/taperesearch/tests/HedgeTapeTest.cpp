// The hedge curve as the model defines it (exact integrals on the fixture grids, nothing off
// the grid, the two covered roots) and the hedge tape over it: a row a minute with its running
// total, a bounded tape, the grid re-read on the pull timer, and a symbol without a projection.
#include "taperesearch/tests/TapeResearchKit.h"

#include "LocaleScope.h"
#include "app/switches/PaintedTextReport.h"
#include "PaintedCaptionFit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "selftest/FixedClock.h"
#include "taperesearch/HedgeCurve.h"
#include "taperesearch/HedgeTapeWindow.h"
#include "PaintedPlaces.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::researchtest;

// Allocation counting for the "allocates nothing" case: only while the flag is on, only on
// this thread's count.
namespace {
thread_local bool g_hedgeCounting = false;
thread_local long g_hedgeAllocations = 0;
} // namespace

void* operator new(std::size_t n) {
    if (g_hedgeCounting)
        ++g_hedgeAllocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const HedgeCurve kLong = hedgeCurveFrom(hedgeFixture({100000, 100000, 100000}));
const HedgeCurve kCrossing = hedgeCurveFrom(hedgeFixture({-100000, 0, 100000}));

TEST(HedgeCurve, FixtureMovesIntegrateExactly) {
    ASSERT_EQ(kLong.spotAxis.size(), 3);
    ASSERT_EQ(kLong.unitsPerPoint.size(), 3);
    struct Case {
        const char* what;
        const HedgeCurve* curve;
        double from, to, units;
    };
    const Case cases[] = {
        {"long gamma sells a rise", &kLong, 7000, 7001, -100000},
        {"and buys the way back", &kLong, 7001, 7000, 100000},
        {"a symmetric move over a zero crossing hedges to nothing", &kCrossing, 6950, 7050, 0},
        {"the half above the crossing is -g'h^2/2", &kCrossing, 7000, 7100, -5000000},
        {"short gamma below the crossing buys the rise into it", &kCrossing, 6900, 7000, 5000000},
        {"equal prices trade nothing", &kCrossing, 7000, 7000, 0},
        {"grid edges are on the grid", &kLong, 6900, 7100, -20000000},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(hedgeUnits(*c.curve, c.from, c.to), c.units, 1e-3) << c.what;
    EXPECT_NEAR(hedgeUnits(kLong, 7000, 7001) / 50, -2000, 1e-6);
}

TEST(HedgeCurve, NothingIsValuedOffTheGrid) {
    EXPECT_TRUE(std::isnan(hedgeUnits(kLong, 7000, 7200)));
    EXPECT_TRUE(std::isnan(hedgeUnits(kLong, 6899.75, 7000)));
    EXPECT_TRUE(std::isnan(hedgeGammaAt(kLong, 6899)));
    EXPECT_TRUE(std::isnan(hedgeGammaAt(kLong, 7100.01)));
    EXPECT_TRUE(std::isnan(hedgeUnits(HedgeCurve{}, 7000, 7001)));
    EXPECT_NEAR(hedgeGammaAt(kCrossing, 7050), 50000, 1e-6);
}

TEST(HedgeCurve, OnlyAWholeProjectionMakesACurve) {
    GexProjection later = hedgeFixture({1, 1, 1});
    later.horizonsMin = {30};
    GexProjection shortRow = hedgeFixture({1, 1, 1});
    shortRow.netGex.front().removeLast();
    GexProjection falling = hedgeFixture({1, 1, 1});
    falling.spotAxis = {7100, 7000, 6900};
    GexProjection absent = hedgeFixture({1, 1, 1});
    absent.present = false;
    for (const GexProjection* p : {&later, &shortRow, &falling, &absent})
        EXPECT_TRUE(hedgeCurveFrom(*p).spotAxis.isEmpty());
}

TEST(HedgeCurve, TheTwoCoveredRoots) {
    const std::pair<const char*, const char*> cases[] = {
        {"MESZ6", "ES"}, {"MNQ", "NQ"}, {"ES", "ES"}, {"NQH27", "NQ"}, {"/ES", "ES"},
        {"RTY", ""},     {"SPY", ""},   {"CL", ""},   {"YM", ""},      {"", ""},
    };
    for (const auto& [symbol, root] : cases)
        EXPECT_EQ(hedgeRoot(QString::fromLatin1(symbol)), QString::fromLatin1(root)) << symbol;
}

TEST(HedgeCurve, UnitsAllocateNothing) {
    double sum = 0;
    g_hedgeAllocations = 0;
    g_hedgeCounting = true;
    for (int i = 0; i < 1000; ++i)
        sum += hedgeUnits(kCrossing, 6950 + i * 0.1, 7050 - i * 0.1);
    sum += hedgeUnits(kLong, 7000, 7300);
    g_hedgeCounting = false;
    EXPECT_EQ(g_hedgeAllocations, 0);
    EXPECT_TRUE(std::isnan(sum));
}

const int64_t kTapeT = QDateTime(QDate(2026, 9, 22), QTime(14, 30), Qt::UTC).toMSecsSinceEpoch();

TEST(HedgeTape, ARowAMinuteNewestFirstWithARunningTotal) {
    applyTheme(Theme::Dark);
    HedgeTapeWindow tape;
    tape.setSymbol(QStringLiteral("ES"));
    tape.applyProjection(hedgeFixture({100000, 100000, 100000}));
    tape.onPrint(7000, kTapeT);
    tape.onPrint(7001, kTapeT + 10000);
    tape.onPrint(7000.5, kTapeT + 70000);
    ASSERT_EQ(tape.rows().size(), 2);
    EXPECT_EQ(tape.rowForTest(0), QStringLiteral("14:31 | 7000.50 | \u22120.50 | 1000 | -1000"));
    EXPECT_TRUE(tape.rowForTest(1).startsWith(QStringLiteral("14:30 | 7001.00 | +1.00 | -2000")))
        << tape.rowForTest(1).toStdString();
    EXPECT_TRUE(tape.rowForTest(2).isEmpty());
    // An off-grid print is counted apart and adds nothing.
    tape.onPrint(7300, kTapeT + 75000);
    EXPECT_TRUE(tape.rowForTest(0).contains(QStringLiteral("OFF GRID")));
    EXPECT_NEAR(tape.runningTotal(), -1000, 1e-6);
    // NQ is 20 dollars a point: the same units are more contracts.
    tape.setSymbol(QStringLiteral("MNQZ6"));
    EXPECT_TRUE(tape.rows().isEmpty()) << "another root's tape means nothing on this grid";
    EXPECT_EQ(tape.dollarsPerPoint(), 20);
}

TEST(HedgeTape, KeepsTheLast240Minutes) {
    HedgeTapeWindow tape;
    tape.applyProjection(hedgeFixture({100000, 100000, 100000}));
    for (int m = 0; m < 300; ++m)
        tape.onPrint(m % 2 ? 7000.25 : 7000, kTapeT + int64_t(m) * 60000);
    ASSERT_EQ(tape.rows().size(), HedgeTapeWindow::kMaxRows);
    EXPECT_EQ(tape.rows().front().minuteMs, kTapeT + 60 * 60000);
    EXPECT_EQ(tape.rows().back().minuteMs, kTapeT + 299 * 60000);
}

TEST(HedgeTape, ReReadsTheGridOnItsFifteenSecondPull) {
    int asked = 0;
    QList<double> units{100000, 100000, 100000};
    HedgeTapeWindow tape;
    tape.setProjectionSource([&](const QString& root) {
        ++asked;
        EXPECT_EQ(root, QStringLiteral("ES"));
        return hedgeFixture(units);
    });
    EXPECT_EQ(asked, 1) << "the grid is read when the source arrives";
    ASSERT_TRUE(tape.pullTimer()->isActive());
    EXPECT_EQ(tape.pullTimer()->interval(), 15000);
    // The timer's own beat, shortened: what a pull does is what the 15 s pull does.
    units = {200000, 200000, 200000};
    tape.pullTimer()->setInterval(5);
    ASSERT_TRUE(pumpFor([&] { return asked >= 2; }, 2000));
    EXPECT_NEAR(hedgeGammaAt(tape.curve(), 7000), 200000, 1e-6);
    // The prints it values are timed by the pinned clock, not by the wall.
    fixedNowMsRef() = kTapeT + 125000;
    TradeTick t;
    t.symbol = QStringLiteral("ESZ6");
    t.price = 7000;
    TradeTick u = t;
    u.price = 7000.5;
    tape.onTrades({t, u});
    fixedNowMsRef() = 0;
    ASSERT_EQ(tape.rows().size(), 1);
    EXPECT_TRUE(tape.rowForTest(0).startsWith(QStringLiteral("14:32 | 7000.50"))) << tape.rowForTest(0).toStdString();
}

TEST(HedgeTape, ASymbolWithoutProjectionStartsNoTapeAndSaysSo) {
    applyTheme(Theme::Dark);
    HedgeTapeWindow tape;
    tape.setProjectionSource([](const QString&) { return GexProjection{}; });
    tape.onPrint(7000, kTapeT);
    tape.onPrint(7001, kTapeT + 1000);
    // Without a curve every move is off the grid: nothing is made up.
    EXPECT_NEAR(tape.runningTotal(), 0, 1e-12);
    EXPECT_TRUE(tape.rowForTest(0).contains(QStringLiteral("OFF GRID")));
    tape.setSymbol(QStringLiteral("CL"));
    tape.onPrint(70, kTapeT + 90000);
    EXPECT_TRUE(tape.rows().isEmpty());
    tape.resize(560, 640);
    const QImage image = tape.grab().toImage();
    keepPicture(image, QStringLiteral("hedgetape-uncovered.png"));
    EXPECT_GT(inkOf(image, QRect(0, 0, 560, 640)), 0.002) << "the panel says why it is empty";
}

// An Arabic desk reads the model's two lines from the right edge, as it reads the tape under
// them; the grid's curve keeps its spot axis left to right.
TEST(HedgeTape, AnArabicDeskReadsTheModelLinesFromTheRight) {
    applyTheme(Theme::Dark);
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        HedgeTapeWindow tape;
        tape.setSymbol(QStringLiteral("ES"));
        tape.applyProjection(hedgeFixture({100000, 100000, 100000}));
        tape.onPrint(7000, kTapeT);
        tape.resize(560, 640);
        const QString line = tr_("Long gamma here: hedging leans against the move");
        const testkit::PaintedPage page = testkit::paintedPage(&tape);
        const auto run = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                      [&](const testkit::PaintedRun& r) { return r.text == line; });
        ASSERT_NE(run, page.runs.cend()) << line.toStdString();
        if (arabic)
            EXPECT_NEAR(run->box.right(), 560 - 10, 3) << "from the right edge";
        else
            EXPECT_NEAR(run->box.left(), 10, 3) << "from the left edge";
        // Its ink, in the long-gamma colour, starts at the desk's reading edge and leaves the
        // other end of the line empty.
        const QImage image = tape.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor lineColour = quorvane::kLong;
        const auto inkIn = [&](int left) {
            int n = 0;
            for (int y = int(run->box.top()); y <= int(run->box.bottom()); ++y)
                for (int x = left; x < left + 50; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += std::abs(c.red() - lineColour.red()) + std::abs(c.green() - lineColour.green()) +
                                     std::abs(c.blue() - lineColour.blue()) <
                                 90
                             ? 1
                             : 0;
                }
            return n;
        };
        EXPECT_GT(inkIn(arabic ? 560 - 60 : 10), 5);
        EXPECT_EQ(inkIn(arabic ? 10 : 560 - 60), 0);
    }
}

// The "+1" and "−1" the model's texts carry in their words keep their signs in front on an Arabic
// desk (drawn "1+" by a right-to-left line before), and the flip's mark reads in the desk's
// direction: "γ" first from the right, its figure after it. An English desk draws them as before.
TEST(HedgeTape, ASignedMoveInTheModelsWordsReadsSignFirstOnEitherDesk) {
    applyTheme(Theme::Dark);
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        HedgeTapeWindow tape;
        tape.setSymbol(QStringLiteral("ES"));
        GexProjection grid = hedgeFixture({100000, 20000, -100000});
        grid.flip = {6950.5};
        tape.applyProjection(grid);
        tape.onPrint(7000, kTapeT);
        tape.resize(560, 640);
        const testkit::PaintedPage page = testkit::paintedPage(&tape);
        QStringList runs;
        for (const testkit::PaintedRun& r : page.runs)
            runs << r.text;
        const QString all = runs.join(QStringLiteral(" | "));
        for (const testkit::PaintedRun& r : page.runs) {
            const QString text = r.text.trimmed();
            EXPECT_FALSE(text.endsWith(QLatin1Char('+')) || text.endsWith(QChar(0x2212)))
                << "a sign drawn apart from its figure: \"" << text.toStdString() << "\" among " << all.toStdString();
        }
        // The banner, the two ends of the scale and the model's line each hold their move whole.
        const auto holding = [&](const QString& figure) {
            return int(std::count_if(page.runs.cbegin(), page.runs.cend(),
                                     [&](const testkit::PaintedRun& r) { return r.text.contains(figure); }));
        };
        EXPECT_GE(holding(QStringLiteral("+1")), 4) << all.toStdString();
        EXPECT_GE(holding(QStringLiteral("\u22121")), 1) << all.toStdString();
        const auto gamma = std::find_if(page.runs.cbegin(), page.runs.cend(),
                                        [](const testkit::PaintedRun& r) { return r.text.contains(QChar(0x03b3)); });
        const auto flip = std::find_if(page.runs.cbegin(), page.runs.cend(), [](const testkit::PaintedRun& r) {
            return r.text.contains(QStringLiteral("6950.5"));
        });
        ASSERT_NE(gamma, page.runs.cend()) << all.toStdString();
        ASSERT_NE(flip, page.runs.cend()) << all.toStdString();
        // "γ" is drawn in a font of its own, so it is a run apart from its words on either desk.
        if (arabic)
            EXPECT_GE(gamma->box.left(), flip->box.right() - 1)
                << "γ reads first from the right: " << all.toStdString();
        else
            EXPECT_LE(gamma->box.right(), flip->box.left() + 1) << all.toStdString();
    }
}

// The curve chart keeps its spot grid left to right and its scale at the left on every desk: the
// scale's figures, the words naming its ends and the grid's marks are placed by the chart, and the
// places report says so, so a comparison of an Arabic picture with the English one leaves them
// out; the model's lines and the tape's heads are laid against the panel.
TEST(HedgeTape, TheCurvesScaleAndGridMarksArePlacedByTheChart) {
    applyTheme(Theme::Dark);
    HedgeTapeWindow tape;
    tape.setSymbol(QStringLiteral("ES"));
    GexProjection grid = hedgeFixture({100000, 20000, -100000});
    grid.flip = {6950.5};
    tape.applyProjection(grid);
    tape.onPrint(7000, kTapeT);
    tape.resize(560, 640);
    tape.show(); // the report reads a panel as a trader has it open
    const QHash<QString, QStringList> places = testkit::placesByText(&tape);
    ASSERT_FALSE(places.isEmpty());
    const std::string all = QStringList(places.keys()).join('|').toStdString();
    const QString axis = QStringLiteral("axis"), panel = QStringLiteral("panel");
    for (const char* text : {"+2,000", "-2,000", "buys on +1 pt", "sells on +1 pt", "6900", "7100", "flips 6950.5"})
        EXPECT_EQ(places.value(QString::fromUtf8(text)), QStringList{axis}) << text << " among " << all;
    for (const char* text : {"Hedge Tape", "CONTRACTS PER +1 PT ACROSS THE GRID", "TIME", "SINCE START",
                             "Long gamma here: hedging leans against the move"})
        EXPECT_EQ(places.value(QString::fromUtf8(text)), QStringList{panel}) << text << " among " << all;
}

// A curve whose top rounds to no contract: its scale read "+0", a sign on a figure that writes as
// zero.
TEST(HedgeTape, AScaleTopThatWritesAsZeroHasNoSign) {
    applyTheme(Theme::Dark);
    for (const double units : {-100000.0, -1000.0, -100.0, -10.0}) {
        SCOPED_TRACE(units);
        HedgeTapeWindow tape;
        tape.setSymbol(QStringLiteral("ES"));
        tape.applyProjection(hedgeFixture({units, units, units}));
        tape.onPrint(7000, kTapeT);
        tape.resize(560, 640);
        tape.show();
        const QHash<QString, QStringList> places = testkit::placesByText(&tape);
        ASSERT_FALSE(places.isEmpty());
        EXPECT_FALSE(places.contains(QStringLiteral("+0"))) << QStringList(places.keys()).join('|').toStdString();
    }
}

} // namespace
