// The payoff curve by its pixels: the empty state, the spot and breakeven marks at their
// prices (and none outside the grid), the profit and loss shading on the right side of the
// zero line, in both themes.
#include "LocaleScope.h"
#include "options/windows/PnlCurveWidget.h"

#include "OptionsWindowsTestKit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/tests/TextRecorder.h"

#include "GlyphRuns.h"
#include "PaintedCaptionFit.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::optwintest;

namespace {

const QColor kBreakevenBlue(0x55, 0xC0, 0xE8);

QImage renderCurve(PnlCurveWidget& w) {
    w.resize(600, 320);
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

// A bull call spread from 100 to 105 that costs 2: flat -2 below 100, +3 above 105.
void bullSpread(PnlCurveWidget& w, double spot) {
    w.prices.clear();
    w.pnl.clear();
    for (int i = 0; i <= 60; ++i) {
        const double s = 85 + i * 0.5;
        w.prices.push_back(s);
        w.pnl.push_back(std::clamp(s - 100, 0.0, 5.0) - 2);
    }
    w.breakevens = {102};
    w.spot = spot;
}

int xOfPrice(double price) { return int(std::lround(54 + (price - 85) / 30.0 * (600 - 68))); }

class PnlCurveWidgetTest : public ::testing::Test {
protected:
    void TearDown() override { applyTheme(Theme::Dark); }
};

} // namespace

TEST_F(PnlCurveWidgetTest, EmptyOrMismatchedListsShowOnlyTheFrameAndTheHint) {
    struct Case {
        const char* name;
        std::vector<double> prices, pnl;
    } cases[] = {{"empty", {}, {}}, {"single price", {100}, {1}}, {"lengths differ", {100, 101, 102}, {1, 2}}};
    for (const Case& c : cases) {
        PnlCurveWidget w;
        w.prices = c.prices;
        w.pnl = c.pnl;
        w.spot = 100;
        const QImage img = renderCurve(w);
        EXPECT_TRUE(colourNear(img.pixel(300, 40), QColor(0x12, 0x14, 0x18), 6)) << c.name;
        EXPECT_EQ(countNear(img, img.rect(), kAccent, 30), 0) << c.name << ": no spot mark without a curve";
        // The hint sits in the middle, in the dimmed colour.
        EXPECT_GT(countNear(img, QRect(200, 140, 200, 40), QColor(0x70, 0x76, 0x80), 60), 10) << c.name;
    }
}

TEST_F(PnlCurveWidgetTest, SpotAndBreakevenMarksStandAtTheirPrices) {
    PnlCurveWidget w;
    bullSpread(w, 95);
    const QImage img = renderCurve(w);
    img.save(shotPath("payoff_curve_dark.png"));
    const int top = 16, bottom = 16 + 320 - 46;
    const int spotX = xOfPrice(95), beX = xOfPrice(102);
    EXPECT_GT(countNear(img, QRect(spotX - 1, top + 20, 3, bottom - top - 40), kAccent, 60), 40)
        << "the dashed spot line runs down the plot at the spot's price";
    EXPECT_EQ(countNear(img, QRect(xOfPrice(110) - 1, top + 20, 3, bottom - top - 40), kAccent, 60), 0);
    EXPECT_GT(countNear(img, QRect(beX - 1, top + 20, 3, bottom - top - 40), kBreakevenBlue, 60), 15)
        << "the dotted breakeven line stands at 102";
    EXPECT_GT(countNear(img, QRect(beX - 32, bottom + 2, 64, 14), kBreakevenBlue, 80), 5) << "its BE label";
    EXPECT_GT(countNear(img, QRect(spotX - 30, top - 14, 60, 14), kAccent, 80), 5) << "the S= label";

    // Profit shading above the zero line right of 102, loss shading below it left of 102.
    const double lo = -2 - 0.5, hi = 3 + 0.5;
    const int zeroY = int(std::lround(top + (320 - 46) - (0 - lo) / (hi - lo) * (320 - 46)));
    const QRgb profit = img.pixel(xOfPrice(110), zeroY - 10), loss = img.pixel(xOfPrice(90), zeroY + 10);
    EXPECT_GT(qBlue(profit), qRed(profit) + 20) << "profit is shaded blue";
    EXPECT_GT(qRed(loss), qBlue(loss) + 10) << "loss is shaded red";
    const QRgb clear = img.pixel(xOfPrice(110), zeroY + 20);
    EXPECT_TRUE(colourNear(clear, QColor(0x12, 0x14, 0x18), 8)) << "nothing is shaded below zero where P&L is positive";
}

TEST_F(PnlCurveWidgetTest, MarksOutsideTheGridAreSkipped) {
    PnlCurveWidget w;
    bullSpread(w, 140);
    w.breakevens = {70, 102, 130};
    const QImage img = renderCurve(w);
    EXPECT_EQ(countNear(img, QRect(54, 16, 600 - 68, 320 - 46), kAccent, 40), 0) << "no spot mark beyond the grid";
    // Only the one breakeven inside the grid is drawn.
    int columns = 0;
    for (int x = 54; x < 54 + 600 - 68; ++x)
        columns += countNear(img, QRect(x, 40, 1, 200), kBreakevenBlue, 40) > 20 ? 1 : 0;
    EXPECT_GE(columns, 1);
    EXPECT_LE(columns, 3);
}

TEST_F(PnlCurveWidgetTest, LightThemeTakesThePaletteBackground) {
    applyTheme(Theme::Light);
    PnlCurveWidget w;
    bullSpread(w, 95);
    const QImage img = renderCurve(w);
    img.save(shotPath("payoff_curve_light.png"));
    EXPECT_TRUE(colourNear(img.pixel(300, 10), kBg, 6));
    EXPECT_GT(countNear(img, QRect(xOfPrice(95) - 1, 40, 3, 200), kAccent, 60), 40);
}

// The spot mark names the underlying's price in the trader's words, and the spot's and the
// breakeven's boxes grow with their words so that each is painted whole.
TEST_F(PnlCurveWidgetTest, TheSpotMarkReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* mark;
    } cases[] = {{"ja", "\u539f\u8cc7\u7523 95.0"}, {"de", "Kurs 95.0"}, {"ar", "\u0633\u0639\u0631 \u0627\u0644\u0623\u0635\u0644"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        PnlCurveWidget w;
        bullSpread(w, 95);
        w.resize(600, 320);
        testing_support::TextRecorder recorder(600, 320);
        {
            QPainter p(&recorder);
            w.render(&p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        const std::string seen = texts.all().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.mark))) << seen;
        EXPECT_FALSE(texts.says(QStringLiteral("S=95.0"))) << seen;
        // The marks' words are longer than the English ones: none is cut by its box.
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(&w));
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
    }
}

// Right to left, the profit axis still writes a figure's sign before its digits ("+4", never
// "4+"), as the trader reads any signed number.
TEST_F(PnlCurveWidgetTest, TheAxisSignsStayBeforeTheirDigitsInArabic) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        PnlCurveWidget w;
        bullSpread(w, 95);
        // Shown and grabbed as the window paints it: rendered into an image, the painter kept
        // left to right and the sign stood where it belongs either way.
        w.resize(600, 320);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QImage img = w.grab().toImage();
        // The top label is the curve's high, 3.5, written "+4" in the box left of the plot.
        const QImage label = img.copy(QRect(2, 16 - 8, 48, 14));
        const std::vector<QRect> runs = testkit::glyphRuns(label, label.pixel(0, 0));
        ASSERT_EQ(runs.size(), 2u) << "a sign and a digit";
        EXPECT_LT(runs.front().height(), runs.back().height()) << "the leftmost glyph is the sign";
        EXPECT_GT(runs.front().top(), runs.back().top()) << "the sign stands inside the digit's height";
    }
}
