// What each pulse panel makes of its own keys: the thresholds of its colours (at or above against
// above), its number texts, the part of the series its chart shows and the line's colour and
// reference lines, the petroleum panel's thousands shown as millions, and the tables of the
// turnover, product, credit and delinquency panels.
#include <QJsonArray>

#include <cmath>
#include <memory>
#include <vector>

#include "panels/economy/BankCreditWindow.h"
#include "panels/economy/BusinessPulseWindow.h"
#include "panels/economy/ConsumerPulseWindow.h"
#include "panels/economy/GdpNowcastWindow.h"
#include "panels/economy/HeatTable.h"
#include "panels/economy/IndustrialProductionWindow.h"
#include "panels/economy/JoblessClaimsWindow.h"
#include "panels/economy/JoltsWindow.h"
#include "panels/economy/LoanDelinquencyWindow.h"
#include "panels/economy/MoneySupplyWindow.h"
#include "panels/economy/NationalActivityWindow.h"
#include "panels/economy/ProductSuppliedWindow.h"
#include "EconomyTestKit.h"
#include "core/Translation.h"
#include "panels/rates/tests/RatesTestKit.h"
#include "panels/tests/DataPanelTestKit.h"
#include "render/dense.h"

using namespace quorvane;
using namespace quorvane::paneltest;
using namespace quorvane::ratestest;
using namespace quorvane::economytest;
using quorvane::testing_support::RecordedText;
using quorvane::testing_support::RecordedTexts;

namespace {

// Chart is returned by value, so a test keeps its own copy of what the panel would draw and can
// compare several fields of it.
PulsePanel::Chart chartOf(const PulsePanel& panel) { return panel.chart(); }

// Paints the panel after the reply and returns what it drew.
template <typename Panel>
RecordedTexts painted(Panel& panel, const QJsonObject& reply, QSize size = QSize(900, 620)) {
    // The size is set before the reply is delivered and the texts are recorded, so the positions
    // read by the callers belong to this size. onFetched gets the reply directly and no request is
    // involved.
    panel.resize(size);
    panel.onFetched(doc(reply));
    return recordedTexts(&panel);
}

} // namespace

class PulseMembers : public RatesPanel {};

TEST_F(PulseMembers, TheirThresholdsAreAtOrAbove) {
    // Each threshold is tried at the bound and one step below it. Utilisation of 81.0 is kLong
    // while 80.9 is kTextPrimary, and 78.0 is still kTextPrimary while 77.9 is kAccent, so a bound
    // belongs to the better band.
    struct Case {
        double value;
        QColor colour;
    };
    // Capacity utilisation: healthy from 81, slack below 78.
    for (const Case& c : {Case{81.0, kLong}, Case{80.9, kTextPrimary}, Case{78.0, kTextPrimary}, Case{77.9, kAccent}}) {
        // A new panel for each case keeps the figures of the last reply out of the next one.
        IndustrialProductionWindow panel(nullptr);
        const RecordedTexts texts = painted(panel, live({{"indpro", QJsonObject{{"yoy_pct", 1.2}}},
                                                         {"cap_util", c.value},
                                                         {"indpro_yoy_spark", array({1, 2})}}));
        // The figure is looked up by its printed text, 80.9 giving "80.9%", so the other figures
        // in the reply have to print differently or the colour could be read from the wrong one.
        EXPECT_TRUE(sameColour(colourOf(texts, QString::asprintf("%.1f%%", c.value)), c.colour)) << c.value;
    }
    // Sentiment: upbeat from 80, gloomy below 65; a saving rate below 3.5 is thin.
    for (const Case& c : {Case{80.0, kLong}, Case{79.9, kTextPrimary}, Case{65.0, kTextPrimary}, Case{64.9, kShort}}) {
        ConsumerPulseWindow panel(nullptr);
        const RecordedTexts texts = painted(
            panel, live({{"retail", QJsonObject{{"yoy_pct", 3.1}}}, {"sentiment", QJsonObject{{"value", c.value}}}}));
        EXPECT_TRUE(sameColour(colourOf(texts, QString::asprintf("%.1f", c.value)), c.colour)) << c.value;
    }
    // The saving rate is tried at one bound only: 3.5 is still plain text and 3.4 is already
    // kShort.
    for (const Case& c : {Case{3.5, kTextPrimary}, Case{3.4, kShort}}) {
        ConsumerPulseWindow panel(nullptr);
        const RecordedTexts texts =
            painted(panel, live({{"retail", QJsonObject{{"yoy_pct", 3.1}}}, {"saving_rate", c.value}}));
        EXPECT_TRUE(sameColour(colourOf(texts, QString::asprintf("%.1f%%", c.value)), c.colour)) << c.value;
    }
    // The activity index: recession below 0, strong from 0.70.
    for (const Case& c : {Case{0.70, kAccent}, Case{0.0, kLong}, Case{-0.01, kShort}, Case{-0.70, kShort}})
        EXPECT_TRUE(sameColour(NationalActivityWindow::levelColour(c.value), c.colour)) << c.value;
    // GDP growth against the 2 % trend.
    for (const Case& c : {Case{2.0, kLong}, Case{1.9, kTextPrimary}, Case{-0.1, kShort}})
        EXPECT_TRUE(sameColour(GdpNowcastWindow::growthColour(c.value), c.colour)) << c.value;
}

TEST_F(PulseMembers, PetroleumDemandIsShownInMillionsOfBarrels) {
    ProductSuppliedWindow panel(nullptr);
    // The reply is in thousands of barrels, so 20345.6 has to read 20.3, the week's -312 has to
    // read -0.31 and the four-week 152 has to read +0.15. The four products cover a complete row,
    // an empty label, a missing volume and a missing week change.
    const QJsonObject reply =
        live({{"total", QJsonObject{{"value", 20345.6}, {"wow", -312}, {"avg4_chg", 152}}},
              {"products",
               QJsonArray{QJsonObject{{"label", "Gasoline"}, {"value", 8940}, {"wow", 40}},
                          QJsonObject{{"label", ""}, {"value", 5000}}, QJsonObject{{"label", "Propane"}, {"wow", -12}},
                          QJsonObject{{"label", "Jet fuel"}, {"value", 1740}}}},
              {"total_spark", array({20100, 20200, 20050, 20300, 20345.6})}});
    const RecordedTexts texts = painted(panel, reply);
    const RecordedText* total = texts.find("20.3");
    ASSERT_NE(total, nullptr);
    const RecordedText* unit = texts.find("Mb/d");
    ASSERT_NE(unit, nullptr);
    // The unit's place is worked out from the recorded width of the value, so the check does not
    // depend on how wide the font draws "20.3".
    EXPECT_NEAR(unit->pos.x(), total->pos.x() + total->width + 16 - 10, 1.5) << "the unit 16 pixels after the value";
    EXPECT_TRUE(sameColour(colourOf(texts, "-0.31 WoW"), kShort));
    EXPECT_TRUE(texts.says(QStringLiteral("implied petroleum demand \u00b7 weekly  \u00b7  4wk +0.15 Mb/d")));
    ASSERT_EQ(panel.products().size(), 3) << "a product without a label is left out";
    EXPECT_TRUE(texts.contains("8.9"));
    // A missing number must stay distinct from a real zero: Propane has a week change of -12 but
    // no volume, and reading the absent volume as 0 would print "0.0".
    EXPECT_FALSE(texts.contains("0.0")) << "a product without a volume shows no demand of 0.0";
    EXPECT_EQ(countOf(texts, pulse::dash()), 2) << "Propane's volume and Jet fuel's week change";
    // Week changes are divided by a thousand as well and keep two decimals: Gasoline's 40 becomes
    // +0.04 and Propane's -12 becomes -0.01. Propane's change is coloured even though its volume
    // is absent.
    EXPECT_TRUE(sameColour(colourOf(texts, "+0.04"), kLong));
    EXPECT_TRUE(sameColour(colourOf(texts, "-0.01"), kShort));
    EXPECT_TRUE(sameColour(colourOf(texts, pulse::dash()), kTextMuted)) << "no week change";
    // The chart shows the totals in millions, and its colour compares the last total with the
    // one four weeks before it (the first of five).
    const PulsePanel::Chart chart = chartOf(panel);
    ASSERT_EQ(chart.values.size(), 5);
    // The chart's values are converted but not rounded, 20345.6 giving 20.3456. Rounding to one
    // decimal is left to the chart's format function, checked two lines below.
    EXPECT_DOUBLE_EQ(chart.values.last(), 20.3456);
    EXPECT_TRUE(sameColour(chart.colour, kLong));
    EXPECT_EQ(chart.format(20.34), "20.3");
    // The number of weeks in the title follows the length of the series, five points here.
    EXPECT_TRUE(texts.says("TOTAL DEMAND \u00b7 LAST 5 WEEKS"));
}

TEST_F(PulseMembers, TheGdpNowcastShowsItsLastTwentyQuarters) {
    GdpNowcastWindow panel(nullptr);
    QJsonArray track;
    // The track is longer than the chart shows. Value i is 0.1 * i - 1.2, so the last twenty are i
    // = 15 to 34 and run from 0.3 to 2.2, while the dropped beginning starts at -1.2.
    for (int i = 0; i < 35; ++i)
        track.append(QJsonObject{{"value", 0.1 * i - 1.2}});
    const RecordedTexts texts =
        painted(panel, live({{"nowcast_pct", 2.0}, {"prior_actual_pct", 2.0}, {"track", track}}), QSize(900, 700));
    EXPECT_TRUE(texts.says(QStringLiteral("NOWCAST \u00b7 LAST 20 QUARTERS")));
    EXPECT_EQ(panel.hoverSeries().size(), 20);
    EXPECT_DOUBLE_EQ(panel.hoverSeries().first(), 0.1 * 15 - 1.2);
    // Nowcast and prior quarter are both 2.0, which puts the tie on the accelerating side. The
    // same 2.0 less the 2 % trend gives the "+0.0%" of the next check.
    EXPECT_TRUE(sameColour(colourOf(texts, "ACCELERATING"), kLong)) << "equal to the prior quarter";
    EXPECT_TRUE(sameColour(colourOf(texts, "+0.0%"), kLong)) << "at the trend, VS TREND has its plus sign";
    const PulsePanel::Chart chart = chartOf(panel);
    EXPECT_EQ(chart.targetLine, 2.0);
    // NaN stands for no reference line. The whole track does cross 0, at i = 12, so this also
    // shows that the crossing is judged on the quarters shown and not on all 35.
    EXPECT_TRUE(std::isnan(chart.refLine)) << "the last twenty are all above 0";
    picture(&panel);
    const QRect plot = panel.plotRect();
    // QRect::right() is the last pixel inside the plot, so the pointer is on the chart and not one
    // pixel past it. sendEvent delivers the move before it returns, which lets the hover index be
    // read straight after.
    QMouseEvent move(QEvent::MouseMove, QPointF(plot.right(), plot.center().y()), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &move);
    EXPECT_EQ(panel.hoverIndex(), 19) << "the right end is the track's last value";

    // This track goes from -1.2 to 3.4, so it has values on both sides of 0 and must bring the
    // reference line that the first panel lacks.
    GdpNowcastWindow crossing(nullptr);
    painted(crossing, live({{"nowcast_pct", -0.1},
                            {"track", QJsonArray{QJsonObject{{"value", -1.2}}, QJsonObject{{"value", 3.4}}}}}));
    EXPECT_EQ(chartOf(crossing).refLine, 0.0);
    EXPECT_TRUE(paints(&crossing, "-0.1%"));
    EXPECT_FALSE(paints(&crossing, "SLOWING")) << "no prior quarter, no side text";
}

TEST_F(PulseMembers, ChartColoursCompareTheRightPoints) {
    struct Case {
        const char* what;
        // The cases need different panel classes, so each carries a function that makes its panel.
        // The function returns an owning raw pointer, which the loop below must take over.
        std::function<PulsePanel*()> make;
        QJsonObject reply;
        QColor colour;
    };
    // The headline stays at 230000 in all claims cases, so only the spark can account for a
    // difference in colour. More claims is the bad direction: 210 to 211 is kShort. With ten weeks
    // the last, 299, is compared with the 300 four places before it and is kLong; against the
    // first value, 1, it would have been a rise.
    const auto claims = [](std::initializer_list<double> spark) {
        return live({{"initial", QJsonObject{{"value", 230000}}}, {"initial_spark", array(spark)}});
    };
    // Output compares the last month with the one three places before it. In the twelve-month case
    // that is 1.9 against 2.0, a fall and so kShort, although the series starts at 0. With two
    // points the first is used instead, so 3.0 to 2.5 is kShort and 2.5 to 3.0 is kLong.
    const auto output = [](std::initializer_list<double> spark) {
        return live({{"indpro", QJsonObject{{"yoy_pct", 1.0}}}, {"indpro_yoy_spark", array(spark)}});
    };
    // The later cases differ in what decides the colour. Turnover goes by level: 0.8 to 0.9 rises
    // and is still kShort, being below 1. A series that ends where it began is kShort for
    // delinquency but kLong for credit. Money ending at exactly 0 is kLong, and business
    // expectations ending at -0.1 are kShort.
    const Case cases[] = {
        {"claims, four weeks against the first", [] { return new JoblessClaimsWindow(nullptr); },
         claims({210, 200, 205, 211}), kShort},
        {"claims, ten weeks against the sixth", [] { return new JoblessClaimsWindow(nullptr); },
         claims({1, 1, 1, 1, 1, 300, 1, 1, 1, 299}), kLong},
        {"output, twelve months against the ninth", [] { return new IndustrialProductionWindow(nullptr); },
         output({0, 0, 0, 0, 0, 0, 0, 0, 2.0, 0, 0, 1.9}), kShort},
        {"output, two falling", [] { return new IndustrialProductionWindow(nullptr); }, output({3.0, 2.5}), kShort},
        {"output, two rising", [] { return new IndustrialProductionWindow(nullptr); }, output({2.5, 3.0}), kLong},
        {"turnover below 1", [] { return new JoltsWindow(nullptr); },
         live({{"vu_ratio", QJsonObject{{"value", 0.9}}}, {"vu_spark", array({0.8, 0.9})}}), kShort},
        {"delinquency held", [] { return new LoanDelinquencyWindow(nullptr); },
         live({{"headline", QJsonObject{{"rate_pct", 1.4}}}, {"spark", array({1.4, 1.2, 1.4})}}), kShort},
        {"credit held", [] { return new BankCreditWindow(nullptr); },
         live({{"headline", QJsonObject{{"value_b", 17000}}}, {"spark", array({17000, 16000, 17000})}}), kLong},
        {"money ending at 0 after a rise from -3", [] { return new MoneySupplyWindow(nullptr); },
         live({{"m2", QJsonObject{{"value_b", 21000}}}, {"yoy_spark", array({-3.0, 0})}}), kLong},
        {"business expectations ending below 0", [] { return new BusinessPulseWindow(nullptr); },
         live({{"sales_exp", QJsonObject{{"value", 1.0}}}, {"sales_exp_spark", array({2.0, -0.1})}}), kShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unique_ptr takes ownership of the panel from the factory, so each one is deleted at
        // the end of its round, through the base class.
        std::unique_ptr<PulsePanel> panel(c.make());
        // Nothing is resized or painted here: the chart's colour must be available as soon as the
        // reply has been taken in.
        panel->onFetched(doc(c.reply));
        EXPECT_TRUE(sameColour(chartOf(*panel).colour, c.colour));
    }
    // Reference lines: at 1 for the turnover ratio always, at 0 only for a series that crosses it.
    JoltsWindow jolts(nullptr);
    jolts.onFetched(doc(live({{"vu_ratio", QJsonObject{{"value", 0.9}}}, {"vu_spark", array({0.8, 0.9})}})));
    EXPECT_EQ(chartOf(jolts).refLine, 1.0);
    // The last pair is the edge case: a series that starts at 0 and then rises touches zero
    // without crossing it, so it gets no line. Only -1.2 to 0.4 has values on both sides.
    for (const auto& [spark, crosses] : {std::pair{array({0.4, 1.1, 2.0}), false}, std::pair{array({-1.2, 0.4}), true},
                                         std::pair{array({0, 1.5}), false}}) {
        IndustrialProductionWindow panel(nullptr);
        panel.onFetched(doc(live({{"indpro", QJsonObject{{"yoy_pct", 1.0}}}, {"indpro_yoy_spark", spark}})));
        // The check goes through isnan because NaN equals nothing, itself included, so an equality
        // check could never confirm an absent line.
        EXPECT_EQ(std::isnan(chartOf(panel).refLine), !crosses);
    }
    MoneySupplyWindow money(nullptr);
    // The series 2, 3 stays well above zero, where the output chart would have no line.
    money.onFetched(doc(live({{"m2", QJsonObject{{"value_b", 21000}}}, {"yoy_spark", array({2, 3})}})));
    EXPECT_EQ(chartOf(money).refLine, 0.0) << "the money chart always keeps zero growth in view";
}

TEST_F(PulseMembers, TheTurnoverTableAndItsInvertedLayoffs) {
    JoltsWindow panel(nullptr);
    // The change is inserted unless it is undefined. A default QJsonValue() is null and not
    // undefined, so the quits below carry a "mom" key holding null, and the panel has to treat
    // that as no change known.
    const auto metric = [](double value, QJsonValue mom) {
        QJsonObject o{{"value", value}};
        if (!mom.isUndefined())
            o.insert("mom", mom);
        return o;
    };
    // Levels and changes arrive in thousands: 8140 reads 8.14M and -120 reads -120K. The hires
    // change of 0 tests the tie, which has to print with a plus sign and take the colour of a
    // rise.
    const RecordedTexts texts = painted(panel, live({{"vu_ratio", metric(1.0, 0.02)},
                                                     {"openings", metric(8140, -120)},
                                                     {"hires", metric(5500, 0)},
                                                     {"quits", metric(3300, QJsonValue())},
                                                     {"layoffs", metric(1600, 35)},
                                                     {"unemployed", metric(6900, 50)},
                                                     {"vu_spark", array({1.1, 1.0})}}));
    EXPECT_TRUE(sameColour(colourOf(texts, "1.00"), kLong)) << "a ratio of exactly 1 is tight";
    EXPECT_TRUE(texts.contains("8.14M"));
    EXPECT_TRUE(sameColour(colourOf(texts, "-120K"), kShort));
    EXPECT_TRUE(sameColour(colourOf(texts, "+0K"), kLong));
    EXPECT_TRUE(sameColour(colourOf(texts, "+35K"), kShort)) << "rising layoffs are bad";
    EXPECT_TRUE(sameColour(colourOf(texts, pulse::dash()), kTextDimmed)) << "quits without a change";
    EXPECT_FALSE(texts.contains("6.90M")) << "unemployed is read, not shown";
    // A second panel covers the other side of both rules: a ratio of 0.99 just misses 1, and
    // falling layoffs take the good colour.
    JoltsWindow falling(nullptr);
    const RecordedTexts fell =
        painted(falling, live({{"vu_ratio", metric(0.99, QJsonValue())}, {"layoffs", metric(1600, -20)}}));
    EXPECT_TRUE(sameColour(colourOf(fell, "-20K"), kLong));
    EXPECT_TRUE(sameColour(colourOf(fell, "0.99"), kShort));
}

TEST_F(PulseMembers, TheCreditAndDelinquencyTables) {
    // Values are in billions and turn into trillions from 1000 on, by size without sign, so -1500
    // becomes -$1.50T with the minus before the dollar sign.
    EXPECT_EQ(BankCreditWindow::valueText(21640.5), "$21.64T");
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in billions and then
    // rounds up to $1000B instead of becoming $1.00T.
    EXPECT_EQ(BankCreditWindow::valueText(999.6), "$1000B");
    EXPECT_EQ(BankCreditWindow::valueText(-1500), "-$1.50T");
    EXPECT_EQ(BankCreditWindow::valueText(512.4), "$512B");
    // The range is the largest absolute value but never less than 1. Small changes such as 0.4 and
    // -0.2 therefore do not fill the whole colour scale, and an empty list still gives a range
    // other than zero.
    EXPECT_DOUBLE_EQ(pulse::heatRange({0.4, -0.2}), 1.0);
    EXPECT_DOUBLE_EQ(pulse::heatRange({8, -12}), 12.0);
    EXPECT_DOUBLE_EQ(pulse::heatRange({}), 1.0);

    BankCreditWindow credit(nullptr);
    const RecordedTexts texts = painted(
        credit, live({{"headline", QJsonObject{{"value_b", 21640.5}, {"yoy_pct", -0.4}}},
                      {"rows", QJsonArray{QJsonObject{{"label", "C&I"}, {"value_b", 2790}, {"chg3m_pct", 0}},
                                          QJsonObject{{"label", "Consumer"}, {"yoy_pct", 1.25}}, QJsonValue(7)}},
                      {"spark", array({1, 2})}}));
    ASSERT_EQ(credit.rows().size(), 3) << "an element that is no object is still a row";
    EXPECT_TRUE(sameColour(colourOf(texts, "-0.4% YoY"), kShort));
    EXPECT_TRUE(sameColour(colourOf(texts, "+0.0%"), kLong)) << "no three-month change counts as growth";
    // 1.25 is exactly halfway between the two texts, and the result depends on how the formatter
    // rounds ties, so either is accepted.
    EXPECT_TRUE(texts.contains("+1.2%") || texts.contains("+1.3%"));
    EXPECT_TRUE(texts.says("weekly \u00b7 YoY heat: contracting \u2192 expanding")) << "no as-of, nothing in its place";

    // For delinquency a rise in basis points is bad and a fall is good. Zero is neutral here,
    // unlike in the credit table, where no change takes the growth colour.
    EXPECT_TRUE(sameColour(LoanDelinquencyWindow::stressColour(12), kShort));
    EXPECT_TRUE(sameColour(LoanDelinquencyWindow::stressColour(-7), kLong));
    EXPECT_TRUE(sameColour(LoanDelinquencyWindow::stressColour(0), kTextMuted));
    LoanDelinquencyWindow delinquency(nullptr);
    const RecordedTexts rates = painted(
        delinquency,
        live({{"headline", QJsonObject{{"rate_pct", 1.456}, {"yoy_bps", 12}}},
              {"rows", QJsonArray{QJsonObject{{"label", "Cards"}, {"rate_pct", 3.1}, {"qoq_bps", 0}, {"yoy_bps", 30}},
                                  QJsonObject{{"label", "Homes"}, {"rate_pct", 1.7}, {"yoy_bps", -12}}}},
              {"spark", array({1.2, 1.456})}}));
    EXPECT_TRUE(rates.contains("1.46%"));
    EXPECT_TRUE(sameColour(colourOf(rates, "+12 bps YoY"), kShort));
    EXPECT_TRUE(sameColour(colourOf(rates, "+0"), kTextMuted));
    EXPECT_TRUE(sameColour(colourOf(rates, pulse::dash()), kTextDimmed)) << "no quarterly change";
    // A rise in delinquency sits on the stressed (low) end of the heat scale, a fall on the high.
    const QImage image = picture(&delinquency);
    const int W = delinquency.width();
    const RecordedText* cards = rates.find("Cards");
    ASSERT_NE(cards, nullptr);
    // The heat cell is sampled at the height of the row's own label, slightly above the label's
    // recorded position, so the check follows the row if the table moves.
    const int cardsY = int(cards->pos.y()) - 4;
    const RecordedText* homes = rates.find("Homes");
    ASSERT_NE(homes, nullptr);
    const int homesY = int(homes->pos.y()) - 4;
    // Cards carry a yearly change of +30 bps and Homes one of -12, so the two samples come from
    // opposite ends of the scale. Only red against blue is compared, which leaves the exact shades
    // free to change.
    const QRgb rising = image.pixel(W - 78, cardsY);
    const QRgb falling = image.pixel(W - 78, homesY);
    EXPECT_GT(qRed(rising), qBlue(rising)) << "stress is red";
    EXPECT_GT(qBlue(falling), qRed(falling)) << "healing is blue";
}

TEST_F(PulseMembers, AbsentFiguresShowADash) {
    // The velocity takes its colour from its change, even without a level.
    MoneySupplyWindow money(nullptr);
    const RecordedTexts velocity = painted(money, live({{"m2", QJsonObject{{"value_b", 21862.4}, {"yoy_pct", -1.27}}},
                                                        {"velocity", QJsonObject{{"qoq", -0.01}}}}));
    EXPECT_TRUE(velocity.contains("$21.86T"));
    EXPECT_TRUE(sameColour(colourOf(velocity, "-1.3% YoY"), kShort));
    // The dashes are collected in the order they are painted, so their index tells which figure
    // they stand for. The count is asserted first because at(1), the velocity, needs the list to
    // be that long.
    QList<QColor> dashes;
    for (const RecordedText& t : velocity.texts())
        if (t.text == pulse::dash())
            dashes << t.colour;
    ASSERT_EQ(dashes.size(), 3) << "M1, velocity and the three-month growth";
    EXPECT_TRUE(sameColour(dashes.at(1), kShort));
    MoneySupplyWindow levelOnly(nullptr);
    const RecordedTexts flat = painted(
        levelOnly, live({{"m2", QJsonObject{{"value_b", 999.6}}}, {"velocity", QJsonObject{{"value", 1.372}}}}));
    EXPECT_TRUE(flat.contains("$1000B"));
    // With a level but no change there is nothing to judge, so the velocity falls back to the
    // plain text colour.
    EXPECT_TRUE(sameColour(colourOf(flat, "1.372"), kTextPrimary));

    // Uncertainty stays amber without a number; its labels are 7 points.
    BusinessPulseWindow business(nullptr);
    // The employment uncertainty is the string "2.0" and not a number. It must not be converted,
    // so its place shows a dash.
    const RecordedTexts survey = painted(business, live({{"sales_exp", QJsonObject{{"value", -0.4}}},
                                                         {"sales_unc", QJsonObject{{"value", 2.34}}},
                                                         {"emp_unc", QJsonObject{{"value", "2.0"}}}}));
    EXPECT_TRUE(sameColour(colourOf(survey, "-0.4%"), kShort));
    EXPECT_TRUE(sameColour(colourOf(survey, "2.3"), kAccent));
    const RecordedText* label = survey.find("EMPLOY UNC");
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->font.pointSizeF(), 7.0);
    // Text and colour are both matched, so a dash in another colour is not counted. The sales
    // uncertainty has a number and adds none.
    int amberDashes = 0;
    for (const RecordedText& t : survey.texts())
        amberDashes += t.text == pulse::dash() && sameColour(t.colour, kAccent);
    EXPECT_EQ(amberDashes, 1) << "the employment uncertainty given as text";

    // A capacity utilisation sent as text counts as absent; without as-of the note ends at ~78%.
    IndustrialProductionWindow output(nullptr);
    // Had the text "77.5" been converted, it would have shown as a utilisation below 78 and not as
    // a dash. Output growth of exactly 0 is on the good side and prints with a plus sign.
    const RecordedTexts industry =
        painted(output, live({{"indpro", QJsonObject{{"yoy_pct", 0}}}, {"cap_util", "77.5"}}));
    EXPECT_TRUE(sameColour(colourOf(industry, "+0.0%"), kLong));
    EXPECT_TRUE(industry.contains(pulse::dash()));
    EXPECT_TRUE(industry.says("cap-util slack below ~78%"));
    EXPECT_FALSE(industry.says("~78% \u00b7")) << "nothing after the percent sign";
    IndustrialProductionWindow dated(nullptr);
    EXPECT_TRUE(painted(dated, live({{"indpro", QJsonObject{{"yoy_pct", 0}}}, {"as_of", "2026-07"}}))
                    .says("below ~78% \u00b7 as of 2026-07"));

    // Claims rising by nothing read as rising.
    JoblessClaimsWindow claims(nullptr);
    const RecordedTexts weekly = painted(claims, live({{"initial", QJsonObject{{"value", 231000}, {"wow_chg", 0}}}}));
    // A tie counts as a rise in this panel too, but for claims a rise is bad, so zero change takes
    // kShort where zero growth in output takes kLong.
    EXPECT_TRUE(sameColour(colourOf(weekly, "+0K WoW"), kShort));
    int claimDashes = 0;
    for (const RecordedText& t : weekly.texts())
        claimDashes += t.text == pulse::dash();
    EXPECT_EQ(claimDashes, 3) << "no average and no continuing claims";

    // The activity panel without this month's reading, and without a regime.
    NationalActivityWindow activity(nullptr);
    const RecordedTexts index = painted(activity, live({{"ma3", 0.70}, {"diffusion", -0.2}}));
    EXPECT_TRUE(sameColour(colourOf(index, "+0.70"), kAccent));
    // The missing monthly reading takes the plain text colour, while the three-month average
    // beside it is still coloured by its own value, 0.70 being exactly the bound for strong.
    EXPECT_TRUE(sameColour(colourOf(index, pulse::dash()), kTextPrimary));
    EXPECT_TRUE(sameColour(colourOf(index, "-0.20"), kShort));
    EXPECT_TRUE(index.says("0 = trend \u00b7 below -0.70")) << "no as-of: trend is followed by the rest";
}

// The side word of a slowing nowcast is the panel's own, as its accelerating twin is.
TEST_F(PulseMembers, ASlowingNowcastSaysSoInTheTradersLanguage) {
    // A nowcast of 1.0 against a prior 2.0 is slowing in every case, so only the language changes
    // the word.
    const struct {
        const char* code;
        const char* slowing;
    } cases[] = {{"ja", "減速"}, {"de", "VERLANGSAMEND"}, {"ar", "تباطؤ"}, {"en", "SLOWING"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The language is switched before the panel is made, so that both its construction and its
        // painting happen under it.
        setCurrentLocale(QString::fromLatin1(c.code));
        GdpNowcastWindow panel(nullptr);
        const RecordedTexts texts = painted(panel, live({{"nowcast_pct", 1.0}, {"prior_actual_pct", 2.0}}));
        // The locale is shared by the whole process. It goes back to English as soon as the texts
        // are recorded, so the checks work on the recording and later tests do not inherit the
        // language.
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.slowing))) << texts.all().join('|').toStdString();
        // The English case is left out because there the English word is the right one; elsewhere
        // it would mean that the translation was not used.
        if (QByteArray(c.code) != "en")
            EXPECT_FALSE(texts.says(QStringLiteral("SLOWING"))) << texts.all().join('|').toStdString();
    }
}

// The products are the agency's categories: those the terminal has rows for read in the trader's
// language and keep to their cell; a name it does not know is shown as the service sent it.
TEST_F(PulseMembers, TheProductsReadInTheTradersLanguageAndKeepToTheirCell) {
    QJsonArray products;
    // Four of the labels have translations and the fifth, "Naphtha blend", has none. All rows
    // share the same figures, since only their names are being tested.
    for (const char* label : {"Gasoline", "Jet fuel", "Resid fuel", "Other oils", "Naphtha blend"})
        products.append(QJsonObject{{"label", label}, {"value", 1200}, {"wow", 10}});
    const QJsonObject reply = live({{"total", QJsonObject{{"value", 20345.6}, {"wow", -312}}}, {"products", products}});
    const struct {
        const char* code;
        std::vector<const char*> shown;
    } cases[] = {
        {"ja", {"ガソリン", "ジェット燃料", "重油", "その他石油製品"}},
        {"de", {"Benzin", "Kerosin", "Schweröl", "Sonstige Öle"}},
        {"ar", {"البنزين", "وقود الطائرات", "المازوت", "منتجات أخرى"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        ProductSuppliedWindow panel(nullptr);
        // The recording is finished before the locale is reset below, so the words and widths
        // checked later are those of the tested language.
        const RecordedTexts texts = painted(panel, reply);
        setCurrentLocale(QStringLiteral("en"));
        const std::string all = texts.all().join('|').toStdString();
        for (const char* word : c.shown)
            EXPECT_TRUE(texts.says(QString::fromUtf8(word))) << word << " in " << all;
        // The translated word alone would not prove that the English one is gone, so its absence
        // is checked as well. Naphtha blend is not in this list because it is expected to stay as
        // sent.
        for (const char* english : {"Gasoline", "Jet fuel", "Resid fuel", "Other oils"})
            EXPECT_FALSE(texts.says(QString::fromLatin1(english))) << english << " in " << all;
        EXPECT_TRUE(texts.says(QStringLiteral("Naphtha"))) << "a name without a row stays as sent: " << all;
        // The name's cell: 88 px from 16 in, at the right edge on an Arabic desk, which reads the
        // row from there.
        const double cell = QLatin1String(c.code) == QLatin1String("ar") ? panel.width() - 16 - 88 : 16;
        // Product names are picked out by place and font: texts starting inside the cell, bold, at
        // 8.5 points. At the default width of 900 the cell runs from 16 to 104, and on the Arabic
        // desk from 796 to 884. Half a pixel is allowed for fractional text widths.
        for (const RecordedText& t : texts.texts())
            if (t.pos.x() >= cell && t.pos.x() < cell + 88 && t.font.bold() &&
                std::abs(t.font.pointSizeF() - 8.5) < 0.01)
                EXPECT_LE(t.pos.x() + t.width, cell + 88 + 0.5) << t.text.toStdString() << " runs out of its cell";
    }
}
