// The volatility cone: five lookbacks from the engine's bars, the percentile of the current
// volatility and its pin colour, and too little history shown as missing rather than zero.
#include "options/windows/VolConeWindow.h"

#include "KeptPictures.h"
#include "LocaleScope.h"
#include "OptionsWindowsTestKit.h"
#include "PaintedCaptionFit.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/Theme.h"
#include "shell/SymbolBus.h"

#include "TerminalWorld.h"
#include "TraderLook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

using namespace quorvane;
using namespace quorvane::optwintest;

namespace {

// Closes moving by +a and -a in turn: every window has the same realised volatility.
std::vector<double> zigzag(int n, double a) {
    std::vector<double> c;
    for (int i = 0; i < n; ++i)
        c.push_back(i % 2 ? 100 * std::exp(a) : 100.0);
    return c;
}

// Small uneven moves, then one jump of 20 % on the last bar: no history window holds it.
std::vector<double> jumpAtEnd(int n) {
    std::vector<double> c{100};
    for (int i = 1; i < n; ++i)
        c.push_back(c.back() * std::exp(i == n - 1 ? 0.2 : 0.002 * ((i * 7) % 5 - 2)));
    return c;
}

// Swings of several percent, then the last five returns barely move.
std::vector<double> calmAtEnd(int n) {
    std::vector<double> c{100};
    for (int i = 1; i < n; ++i)
        c.push_back(c.back() * std::exp((i >= n - 5 ? 0.0001 : 0.03) * ((i * 7) % 5 - 2)));
    return c;
}

class VolConeWindowTest : public testkit::TerminalFixture {
protected:
    void TearDown() override { applyTheme(Theme::Dark); }
};

} // namespace

TEST_F(VolConeWindowTest, LookbacksAppearOnlyWithEnoughHistory) {
    const struct {
        int bars;
        std::vector<int> lookbacks;
    } cases[] = {{29, {}}, {34, {}}, {35, {5}}, {50, {5, 10, 20}}, {90, {5, 10, 20, 40}}, {129, {5, 10, 20, 40}}, {130, {5, 10, 20, 40, 60}}, {240, {5, 10, 20, 40, 60}}};
    for (const auto& c : cases) {
        const auto rows = VolConeWindow::coneRowsFor(zigzag(c.bars, 0.01));
        std::vector<int> got;
        for (const auto& r : rows)
            got.push_back(r.lookback);
        EXPECT_EQ(got, c.lookbacks) << c.bars << " bars";
    }
    // Alternating moves of 1 %: an odd window's mean is a/5, an even one's 0.
    const auto rows = VolConeWindow::coneRowsFor(zigzag(240, 0.01));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NEAR(rows[0].currentVol, 0.01 * std::sqrt(1.2 * 252), 1e-9);
    EXPECT_NEAR(rows[1].currentVol, 0.01 * std::sqrt(10.0 / 9 * 252), 1e-9);
    for (const auto& r : rows) {
        EXPECT_NEAR(r.minVol, r.maxVol, 1e-9) << r.lookback;
        EXPECT_NEAR(r.p50, r.currentVol, 1e-9) << r.lookback;
    }
    // Non-positive closes remove only the returns that touch them.
    std::vector<double> gaps = zigzag(240, 0.01);
    gaps[100] = 0;
    EXPECT_EQ(VolConeWindow::coneRowsFor(gaps).size(), 5u);
}

// The bar feed holds two years of daily bars (about 550 sessions); the cone reads the last 240
// days as they are. Daily closes moving 1 % up and down in turn: a window of L returns has the
// sample variance a² (L + 1) / L when L is odd and a² L / (L - 1) when even, annualised with
// 252 days, whatever older history lies behind it.
TEST_F(VolConeWindowTest, TwoYearsOfDailyBarsReadAsDays) {
    const double a = 0.01;
    ingestCloses(engine, "CONEDAYS", zigzag(550, a), 86400);
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CONEDAYS"));
    VolConeWindow w(&engine, &bus);
    const struct {
        int lookback;
        double annualVol;
    } want[] = {
        {5, a * std::sqrt(6.0 / 5 * 252)},    // 17.39 %
        {10, a * std::sqrt(10.0 / 9 * 252)},  // 16.73 %
        {20, a * std::sqrt(20.0 / 19 * 252)}, // 16.29 %
        {40, a * std::sqrt(40.0 / 39 * 252)}, // 16.08 %
        {60, a * std::sqrt(60.0 / 59 * 252)}, // 16.01 %
    };
    ASSERT_EQ(w.coneRows().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].lookback);
        const auto& row = w.coneRows()[i];
        EXPECT_EQ(row.lookback, want[i].lookback);
        EXPECT_NEAR(row.currentVol, want[i].annualVol, 1e-9);
        // Every window of the last 240 days is alike, so the cone is one value wide.
        EXPECT_NEAR(row.minVol, row.maxVol, 1e-9);
        EXPECT_NEAR(row.p50, row.currentVol, 1e-9);
    }
    EXPECT_TRUE(w.statusText().contains(QString::fromUtf8(" \u00b7 17.4% \u03c3 \u00b7 "))) << w.statusText().toStdString();
}

TEST_F(VolConeWindowTest, PercentilePinFromEngineBars) {
    ingestCloses(engine, "CONEHI", jumpAtEnd(240));
    ingestCloses(engine, "CONELO", calmAtEnd(240));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CONEHI"));
    VolConeWindow w(&engine, &bus);
    ASSERT_EQ(w.coneRows().size(), 5u) << "240 engine bars give all five lookbacks";
    EXPECT_EQ(w.coneRows()[0].pctRank, 1.0) << "the 5-bar volatility is above its whole history";
    EXPECT_TRUE(w.statusText().contains(QString::fromUtf8("CONEHI \u00b7 STRETCHED \u00b7 "))) << w.statusText().toStdString();
    EXPECT_TRUE(w.statusText().endsWith("P100 \u00b7 5 lookbacks")) << w.statusText().toStdString();
    w.resize(700, 320);
    w.ensureContentCache(1.0);
    QImage img = w.contentCache().toImage();
    testkit::keepPicture(img, QStringLiteral("vol_cone_stretched.png"));
    // Rows start at 30 (22 + 8) and are 38 high; the 5-bar pin is red, right of the box.
    EXPECT_GT(countNear(img, QRect(80, 30, 700 - 156, 38), kShort, 40), 20) << "the stretched pin";
    EXPECT_GT(countNear(img, QRect(700 - 72, 30, 72, 38), kShort, 80), 5) << "its percentile text";

    w.setMinimumSize(0, 0);
    w.resize(200, 320);
    ASSERT_EQ(w.width(), 200);
    w.ensureContentCache(1.0);
    EXPECT_EQ(countNear(w.contentCache().toImage(), QRect(0, 24, 200, 296), kShort, 40), 0)
        << "narrower than 206 px: the header only";
    w.resize(700, 320);

    bus.setSymbol(QStringLiteral("CONELO"));
    ASSERT_FALSE(w.coneRows().empty());
    EXPECT_EQ(w.coneRows()[0].pctRank, 0.0) << "calm now after a loud history";
    w.ensureContentCache(1.0);
    img = w.contentCache().toImage();
    EXPECT_GT(countNear(img, QRect(80, 30, 700 - 156, 38), kLong, 40), 20) << "the compressed pin";

    // A market-like walk for the pictures.
    std::vector<double> walk{5800};
    uint32_t seed = 12345;
    for (int i = 1; i < 240; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double u = double(seed >> 8) / double(1u << 24) - 0.5;
        walk.push_back(walk.back() * std::exp(u * (i > 200 ? 0.012 : 0.006)));
    }
    ingestCloses(engine, "CONEWALK", walk);
    bus.setSymbol(QStringLiteral("CONEWALK"));
    ASSERT_EQ(w.coneRows().size(), 5u);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        w.markContentDirty();
        w.ensureContentCache(1.0);
        testkit::keepPicture(w.contentCache().toImage(),
                             theme == Theme::Dark ? QStringLiteral("vol_cone_dark.png") : QStringLiteral("vol_cone_light.png"));
    }
}

TEST_F(VolConeWindowTest, TooFewBarsAreShownAsMissingNotZero) {
    ingestCloses(engine, "CONESHORT", zigzag(29, 0.01));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CONESHORT"));
    VolConeWindow w(&engine, &bus);
    EXPECT_TRUE(w.coneRows().empty());
    EXPECT_EQ(w.statusText(), QString::fromUtf8("CONESHORT \u00b7 \u2014"));
    w.resize(700, 320);
    w.ensureContentCache(1.0);
    const QImage img = w.contentCache().toImage();
    testkit::keepPicture(img, QStringLiteral("vol_cone_awaiting.png"));
    EXPECT_EQ(countNear(img, QRect(80, 30, 700 - 156, 200), kAccentMag, 30), 0) << "no cone drawn at zero";
    EXPECT_GT(countNear(img, QRect(0, 100, 700, 120), kTextMuted, 40), 10) << "the awaiting-history note";

    ingestCloses(engine, "CONESHORT", zigzag(35, 0.01));
    w.recompute();
    ASSERT_EQ(w.coneRows().size(), 1u) << "only the 5-bar lookback has history; the rest stay absent";
    EXPECT_EQ(w.coneRows()[0].lookback, 5);

    // Same text or an empty one changes nothing.
    w.onSymbolChanged(QString());
    w.onSymbolChanged(QStringLiteral("CONESHORT"));
    EXPECT_EQ(w.symbol(), "CONESHORT");
}

// An Arabic desk reads each row's labels from the right: the lookback at the right edge, the
// current vol and its rank at the left, whole and written left to right; the cone's vol axis keeps
// low to high from the left, as a chart's.
TEST_F(VolConeWindowTest, AnArabicDeskReadsTheLabelsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    ingestCloses(engine, "CONEHI", jumpAtEnd(240));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CONEHI"));
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        VolConeWindow w(&engine, &bus);
        w.resize(700, 320);
        const testkit::PaintedPage page = testkit::paintedPage(&w);
        const QString lookback = tr_("%1-bar").arg(5).remove(QLatin1Char('5')).trimmed();
        const testkit::PaintedRun* label = nullptr;
        const testkit::PaintedRun* rank = nullptr;
        for (const testkit::PaintedRun& r : page.runs) {
            if (r.box.center().y() < 30 || r.box.center().y() > 68)
                continue;
            if (r.text.contains(lookback))
                label = &r;
            if (r.text.contains(QStringLiteral("(P100)")))
                rank = &r;
        }
        ASSERT_TRUE(label && rank);
        EXPECT_EQ(label->box.center().x() > 350, arabic) << "the lookback at " << label->box.center().x();
        EXPECT_EQ(rank->box.center().x() < 350, arabic) << "the rank at " << rank->box.center().x();
        EXPECT_GE(rank->box.left(), -1);
        EXPECT_LE(rank->box.right(), 701);
        const QStringList misfits = testkit::misfitRuns(page);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

// On an Arabic desk the header's count of lookbacks stands beside its word ("5 فترات رجوع"), not
// beside the "P96" of the piece before it, which a right-to-left line would join it to.
TEST_F(VolConeWindowTest, AnArabicHeadersCountStandsBesideItsWord) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    ingestCloses(engine, "CONEHI", jumpAtEnd(240));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CONEHI"));
    setCurrentLocale(QStringLiteral("ar"));
    VolConeWindow w(&engine, &bus);
    w.resize(700, 320);
    ASSERT_EQ(w.coneRows().size(), 5u);
    const QString pattern = trCount("%1 \u00b7 %2 \u00b7 %3% \u03c3 \u00b7 P%4 \u00b7 %5 lookback",
                                    "%1 \u00b7 %2 \u00b7 %3% \u03c3 \u00b7 P%4 \u00b7 %5 lookbacks", 5);
    const QString word = pattern.mid(pattern.indexOf(QStringLiteral("%5")) + 2).trimmed();
    const testkit::PaintedPage page = testkit::paintedPage(&w);
    const testkit::PaintedRun* count = nullptr;
    const testkit::PaintedRun* named = nullptr;
    QStringList header;
    for (const testkit::PaintedRun& r : page.runs) {
        if (r.box.top() > 22)
            continue;
        header << r.text;
        if (r.text.trimmed() == QLatin1String("5"))
            count = &r;
        if (r.text.trimmed().size() >= 2 && r.text.trimmed().isRightToLeft() && word.contains(r.text.trimmed()))
            named = &r;
    }
    ASSERT_TRUE(count && named) << word.toStdString() << " among " << header.join('|').toStdString();
    EXPECT_LE(std::abs(count->box.left() - named->box.right()), 12)
        << "the count at " << count->box.left() << ", its word ending at " << named->box.right();
}

// In the languages whose words run longer every text of the cone fits its room at the size the
// panel opens at: the key under it was cut mid-word at the right edge in French, the lookbacks'
// names ("barra de 10") at their column's edge in Spanish.
TEST_F(VolConeWindowTest, EveryTextFitsItsRoomInEveryLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    ingestCloses(engine, "CONEHI", jumpAtEnd(240));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CONEHI"));
    for (const char* locale : {"en", "ar", "de", "fr", "it", "pt", "es"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        // The faces the terminal starts with in that language.
        const testkit::TraderLook look;
        VolConeWindow w(&engine, &bus);
        w.resize(900, 520);
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(&w));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}
