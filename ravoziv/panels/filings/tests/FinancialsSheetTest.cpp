// The statements sheet: the rows it computes (margins after their numerators, free cash flow
// after capital expenditure, NaN where an input is missing or revenue is zero), the columns a
// width gives, and what it paints: units, signs, the year-over-year column, the derived-quarter
// dot, the year-ago quarter found by its label, the trend lines, the no-filer and failure notes,
// and the last good sheet kept through a failure.
#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "core/Translation.h"

#include <cmath>
#include <memory>

#include "FilingsTestKit.h"
#include "PaintedCaptionFit.h"
#include "core/Theme.h"
#include "panels/filings/FinancialsSheetWindow.h"

using namespace quorvane;
using namespace quorvane::filingstest;
using namespace quorvane::paneltest;

namespace {

class FinancialsSheet : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kFilingsNowMs;
        applyTheme(Theme::Dark);
        sheet = std::make_unique<FinancialsSheetWindow>(nullptr, nullptr);
        sheet->resize(1000, 700);
    }
    void TearDown() override { fixedNowMsRef() = 0; }

    std::unique_ptr<FinancialsSheetWindow> sheet;
};

// Six quarters: revenue 0 in the third, a missing gross profit in the second, net income
// negative in the latest.
const QByteArray kSheet = R"({
  "periods":[{"label":"Q2 26"},{"label":"Q1 26"},{"label":"Q4 25"},{"label":"Q3 25"},{"label":"Q2 25"},{"label":"Q1 25"}],
  "rows":[
    {"section":"income","label":"Revenue","key":"revenue","unit":"USD","values":[200,180,0,150,100,90],"derived":[0,0,1,0,0,0]},
    {"section":"income","label":"Gross profit","key":"grossProfit","unit":"USD","values":[100,null,50,60,40,30]},
    {"section":"income","label":"Net income","key":"netIncome","unit":"USD","values":[-20,10,5,"x",8]},
    {"section":"income","label":"EPS","key":"eps","unit":"USD/shares","values":[1.234,1.1,1.0,0.9,0.8,0.7]},
    {"section":"balance","label":"Shares","key":"shares","unit":"shares","values":[12.34,12,12,12,12,12]},
    {"section":"cashflow","label":"Operating cash flow","key":"ocf","unit":"USD","values":[80,70,60,50,40,30]},
    {"section":"cashflow","label":"Capital expenditure","key":"capex","unit":"USD","values":[-30,20,null,10,10,10]},
    {"section":"other","label":"Never painted","key":"x","unit":"USD","values":[1,2,3,4,5,6]}
  ]})";

TEST_F(FinancialsSheet, ComputedRowsGoAfterTheirInputsWithNaNRules) {
    sheet->onSheet(kSheet);
    QStringList keys;
    for (const auto& r : sheet->rows())
        keys << r.key;
    EXPECT_EQ(keys, (QStringList{"revenue", "grossProfit", "Gross margin", "netIncome", "Net margin", "eps", "shares",
                                 "ocf", "capex", "fcf", "x"}))
        << "no operating income row, so no operating margin";
    const auto& gross = sheet->rows().at(2);
    EXPECT_TRUE(gross.computed);
    EXPECT_EQ(gross.unit, QStringLiteral("pct"));
    EXPECT_DOUBLE_EQ(gross.values.at(0), 50.0);
    EXPECT_TRUE(std::isnan(gross.values.at(1))) << "missing numerator";
    EXPECT_TRUE(std::isnan(gross.values.at(2))) << "revenue of zero";
    const auto& net = sheet->rows().at(4);
    EXPECT_DOUBLE_EQ(net.values.at(0), -10.0);
    EXPECT_TRUE(std::isnan(net.values.at(3))) << "a text is not a number";
    EXPECT_TRUE(std::isnan(net.values.at(5))) << "past the end of the array";
    EXPECT_EQ(sheet->rows().at(3).values.size(), 6);
    EXPECT_TRUE(sheet->rows().at(0).derived.at(2));
    EXPECT_FALSE(sheet->rows().at(0).derived.at(5)) << "past the end of the flags";
    const auto& fcf = sheet->rows().at(9);
    EXPECT_EQ(fcf.section, QStringLiteral("cashflow"));
    EXPECT_DOUBLE_EQ(fcf.values.at(0), 110.0) << "capital expenditure keeps its filed sign";
    EXPECT_DOUBLE_EQ(fcf.values.at(1), 50.0);
    EXPECT_TRUE(std::isnan(fcf.values.at(2)));
    EXPECT_EQ(sheet->rows().at(6).unit, QStringLiteral("shares"));
    EXPECT_EQ(sheet->rows().at(5).unit, QStringLiteral("USD-shares"));

    // Without capex, no free cash flow; without revenue, no margins.
    sheet->onSheet(R"({"periods":[{"label":"a"}],"rows":[{"section":"cashflow","key":"ocf","values":[1]},
                      {"section":"income","key":"grossProfit","values":[1]}]})");
    EXPECT_EQ(sheet->rows().size(), 2);
}

TEST_F(FinancialsSheet, ColumnsForAWidth) {
    const struct {
        int width, periods, count, colW;
    } cases[] = {{1000, 12, 8, 88}, {1000, 3, 3, 236}, {640, 8, 5, 69}, {300, 8, 2, 4}};
    for (const auto& c : cases) {
        const auto cols = FinancialsSheetWindow::columnsFor(c.width, c.periods);
        EXPECT_EQ(cols.count, c.count) << c.width;
        EXPECT_EQ(cols.width, c.colW) << c.width;
    }
}

// The title names the symbol inside the trader's words, not an English title with it filled in.
TEST_F(FinancialsSheet, TheTitleReadsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    sheet->onSheet(kSheet);
    const struct {
        const char* code;
        const char* title;
    } cases[] = {{"ja", "財務諸表 — NVDA · 提出どおり"}, {"de", "FINANZDATEN — NVDA · wie gemeldet"}};
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        const auto texts = recordedTexts(sheet.get());
        EXPECT_TRUE(texts.says(QString::fromUtf8(c.title))) << c.code << ": " << texts.all().join('|').toStdString();
    }
}

TEST_F(FinancialsSheet, PaintsUnitsSignsYoYAndTrends) {
    sheet->onSheet(kSheet);
    const auto texts = recordedTexts(sheet.get());
    EXPECT_TRUE(texts.says(QStringLiteral("FINANCIALS \u2014 NVDA \u00b7 as filed")));
    for (const char* caption :
         {"INCOME STATEMENT \u00b7 quarterly", "BALANCE SHEET \u00b7 at quarter end", "CASH FLOW \u00b7 quarterly"})
        EXPECT_TRUE(texts.says(QString::fromUtf8(caption))) << caption;
    EXPECT_FALSE(texts.says(QStringLiteral("Never painted")));
    EXPECT_TRUE(texts.contains(QStringLiteral("$1.23"))) << texts.all().join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("50.0%")));
    // The latest net margin is negative: the minus sign and the short colour.
    const auto* negative = texts.find(QStringLiteral("\u221210.0%"));
    ASSERT_NE(negative, nullptr) << texts.all().join('|').toStdString();
    EXPECT_EQ(negative->colour, kShort);
    // The most recent quarter is the rightmost column.
    const auto* latest = texts.find(QStringLiteral("Q2 26"));
    const auto* oldest = texts.find(QStringLiteral("Q1 25"));
    ASSERT_TRUE(latest && oldest);
    EXPECT_GT(latest->pos.x(), oldest->pos.x());
    // YoY against four quarters back: revenue 200 vs 100 is +100%; EPS 1.234 vs 0.8.
    EXPECT_TRUE(texts.contains(QStringLiteral("+100%")));
    EXPECT_TRUE(texts.contains(QStringLiteral("+54%")));
    // The derived fiscal fourth quarter carries its dot.
    EXPECT_TRUE(texts.contains(QStringLiteral("\u00b7")));
    EXPECT_TRUE(texts.contains(QStringLiteral("\u2014")));

    // With four periods every YoY cell is a dash.
    sheet->onSheet(R"({"periods":[{"label":"a"},{"label":"b"},{"label":"c"},{"label":"d"}],
                      "rows":[{"section":"income","label":"Revenue","key":"revenue","unit":"USD","values":[4,3,2,1]}]})");
    const auto four = recordedTexts(sheet.get());
    EXPECT_FALSE(four.says(QStringLiteral("%")) && four.says(QStringLiteral("+")));
}

// A year-over-year change under half a percent writes as "0%" and is painted as no decline:
// revenue of 99.7 against 100 showed "0%" in the decline's red.
TEST_F(FinancialsSheet, AYearOverYearThatWritesAsZeroIsNoDecline) {
    sheet->onSheet(R"({"periods":[{"label":"Q2 26"},{"label":"Q1 26"},{"label":"Q4 25"},{"label":"Q3 25"},{"label":"Q2 25"}],
                      "rows":[{"section":"income","label":"Revenue","key":"revenue","unit":"USD","values":[99.7,99,98,97,100]}]})");
    const auto texts = recordedTexts(sheet.get());
    const auto* yoy = texts.find(QStringLiteral("0%"));
    ASSERT_NE(yoy, nullptr) << texts.all().join('|').toStdString();
    EXPECT_EQ(yoy->colour, kLong);
}

// The year-over-year column compares the latest quarter with the same fiscal quarter a year
// back, found by its label: a quarter missing from the filings neither makes the comparison five
// quarters long nor hides the year-ago quarter that is there. Labels that name no quarter are
// taken as consecutive quarters, as the service sends them.
TEST_F(FinancialsSheet, YearOverYearFindsTheSameQuarterAYearBack) {
    struct Case {
        const char* what;
        QStringList labels;
        QList<double> revenue;
        QString yoy;
    };
    const QString dash = QStringLiteral("\u2014");
    const Case cases[] = {
        {"consecutive quarters",
         {"Q2 2026", "Q1 2026", "Q4 2025", "Q3 2025", "Q2 2025", "Q1 2025"},
         {200, 180, 170, 150, 100, 90},
         QStringLiteral("+100%")},
        {"the year-ago quarter missing",
         {"Q2 2026", "Q1 2026", "Q4 2025", "Q3 2025", "Q1 2025", "Q4 2024"},
         {200, 180, 170, 150, 90, 80},
         dash},
        {"a quarter between missing",
         {"Q2 2026", "Q4 2025", "Q3 2025", "Q2 2025", "Q1 2025"},
         {200, 170, 150, 100, 90},
         QStringLiteral("+100%")},
        {"year first, the year-ago quarter found past a gap",
         {"2026-Q2", "2026-Q1", "2025-Q3", "2025-Q2"},
         {150, 140, 120, 100},
         QStringLiteral("+50%")},
        {"a fiscal year ending in September",
         {"Q1 FY2027", "Q4 FY2026", "Q3 FY2026", "Q2 FY2026", "Q1 FY2026"},
         {300, 250, 220, 210, 200},
         QStringLiteral("+50%")},
        {"two-digit years",
         {"Q2 26", "Q1 26", "Q4 25", "Q3 25", "Q2 25"},
         {80, 90, 95, 99, 100},
         QStringLiteral("\u221220%")},
        {"labels that name no quarter", {"a", "b", "c", "d", "e"}, {200, 180, 170, 150, 100}, QStringLiteral("+100%")},
        {"no quarter a year back", {"Q2 2026", "Q1 2026", "Q4 2025", "Q3 2025"}, {200, 180, 170, 150}, dash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonArray periods;
        for (const QString& label : c.labels)
            periods.append(QJsonObject{{"label", label}});
        QJsonArray values;
        for (const double v : c.revenue)
            values.append(v);
        sheet->onSheet(QJsonDocument(QJsonObject{{"periods", periods},
                                                 {"rows", QJsonArray{QJsonObject{{"section", "income"},
                                                                                 {"label", "Revenue"},
                                                                                 {"key", "revenue"},
                                                                                 {"unit", "USD"},
                                                                                 {"values", values}}}}})
                           .toJson());
        const auto cols = FinancialsSheetWindow::columnsFor(sheet->width(), int(c.labels.size()));
        const int left = 158 + cols.count * cols.width;
        QStringList yoy;
        for (const auto& t : recordedTexts(sheet.get()).texts())
            if (t.pos.x() >= left && t.pos.x() <= left + 48 && t.text != QStringLiteral("YoY"))
                yoy << t.text;
        EXPECT_EQ(yoy.join(QLatin1Char('|')).toStdString(), c.yoy.toStdString());
    }
}

TEST_F(FinancialsSheet, TrendLineNeedsThreeValuesAndColoursItsEnd) {
    const auto trendPixels = [&](const QByteArray& doc, const QColor& colour) {
        sheet->onSheet(doc);
        const QImage img = picture(sheet.get());
        const auto cols = FinancialsSheetWindow::columnsFor(sheet->width(), 6);
        const QRect box(210 + cols.count * cols.width, 22 + 17 + 17, 68, 17);
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += QColor(img.pixel(x, y)) == colour ? 1 : 0;
        return n;
    };
    const QByteArray rising = R"({"periods":[{"label":"a"},{"label":"b"},{"label":"c"}],
        "rows":[{"section":"income","label":"Revenue","key":"revenue","unit":"USD","values":[9,5,1]}]})";
    const QByteArray falling = R"({"periods":[{"label":"a"},{"label":"b"},{"label":"c"}],
        "rows":[{"section":"income","label":"Revenue","key":"revenue","unit":"USD","values":[1,5,9]}]})";
    const QByteArray two = R"({"periods":[{"label":"a"},{"label":"b"},{"label":"c"}],
        "rows":[{"section":"income","label":"Revenue","key":"revenue","unit":"USD","values":[1,null,9]}]})";
    EXPECT_GT(trendPixels(rising, kLong), 0);
    EXPECT_GT(trendPixels(falling, kShort), 0);
    EXPECT_EQ(trendPixels(two, kLong) + trendPixels(two, kShort), 0);
}

TEST_F(FinancialsSheet, NotesAndFailures) {
    sheet->onSheet(R"({"data_state":"no_filer","periods":[{"label":"a"}],"rows":[{"key":"revenue","values":[1]}]})");
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("NVDA has no SEC filings")));
    sheet->onSheet("{}");
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("Loading statements")));
    sheet->onSheetFailed(QStringLiteral("timeout"));
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("Statements unavailable \u2014 timeout")));

    sheet->onSheet(kSheet);
    sheet->onSheetFailed(QStringLiteral("Connection refused"));
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("Revenue"))) << "the sheet stays";
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("STALE")));
    sheet->onSheet("not json");
    EXPECT_EQ(sheet->errorText(), QStringLiteral("bad json"));
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("Revenue")));
    sheet->onSymbolChanged(QStringLiteral("brk.b"));
    EXPECT_TRUE(sheet->rows().isEmpty()) << "a symbol change clears the sheet";
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("FINANCIALS \u2014 brk.b")));
}

// The header says LIVE only over statements on screen: before the first reply, after a reply
// without statements (empty, no periods, no rows, no filer) and after garbage there are none.
TEST_F(FinancialsSheet, LiveOnlyWhileStatementsAreShown) {
    const auto live = [&] { return paints(sheet.get(), QStringLiteral("LIVE")); };
    EXPECT_FALSE(live()) << "before the first reply";
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("Loading statements")));
    const char* const withoutStatements[] = {
        "{}",
        R"({"periods":[{"label":"Q2 26"}]})",
        R"({"rows":[{"section":"income","label":"Revenue","key":"revenue","values":[1]}]})",
        R"({"periods":"Q2","rows":{"revenue":1}})",
        R"({"data_state":"no_filer","periods":[{"label":"a"}],"rows":[{"key":"revenue","values":[1]}]})",
        "not json",
        "[]",
    };
    for (const char* body : withoutStatements) {
        SCOPED_TRACE(body);
        sheet->onSheet(body);
        EXPECT_FALSE(live()) << paintedTexts(sheet.get()).join('|').toStdString();
    }
    sheet->onSheet(kSheet);
    EXPECT_TRUE(live());
    EXPECT_TRUE(paints(sheet.get(), QStringLiteral("Revenue")));
    sheet->onSheet("{}");
    EXPECT_FALSE(live()) << "a later reply without statements";
    sheet->onSheet(kSheet);
    sheet->onSymbolChanged(QStringLiteral("AAPL"));
    EXPECT_FALSE(live()) << "another company, nothing of it yet";
}

// The quarter heads, the standard statement lines and the no-filer note read in the trader's
// language, a quarter written out longer than its column set down to keep to it; a line the
// filer named itself stays as filed.
TEST_F(FinancialsSheet, QuartersAndStatementLinesReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QJsonArray periods;
    for (const char* q : {"Q1 2026", "Q4 2025", "Q3 2025", "Q2 2025", "Q1 2025", "Q4 2024", "Q3 2024", "Q2 2024"})
        periods.append(QJsonObject{{"label", q}});
    const QJsonArray values{8, 7, 6, 5, 4, 3, 2, 1};
    const QJsonObject reply{
        {"periods", periods},
        {"rows",
         QJsonArray{
             QJsonObject{
                 {"section", "income"}, {"label", "Revenue"}, {"key", "revenue"}, {"unit", "USD"}, {"values", values}},
             QJsonObject{{"section", "income"},
                         {"label", "Widget backlog"},
                         {"key", "backlog"},
                         {"unit", "USD"},
                         {"values", values}},
             QJsonObject{{"section", "balance"},
                         {"label", "Total assets"},
                         {"key", "totalAssets"},
                         {"unit", "USD"},
                         {"values", values}}}}};
    const struct {
        const char* code;
        const char* quarter;
        const char* revenue;
        const char* assets;
        const char* noFiler;
    } cases[] = {
        {"ja", "2025年第4四半期", "売上高", "総資産", "には SEC 提出書類がありません"},
        {"de", "Q4 2025", "Umsatz", "Bilanzsumme", "hat keine SEC-Meldungen"},
        // In right-to-left text the figures are runs of their own: the words tell.
        {"ar", "الربع", "الإيرادات", "إجمالي الأصول", "لا توجد إفصاحات"},
        {"en", "Q4 2025", "Revenue", "Total assets", "NVDA has no SEC filings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        sheet->onSheet(QJsonDocument(reply).toJson());
        const auto texts = recordedTexts(sheet.get());
        const std::string all = texts.all().join('|').toStdString();
        for (const char* shown : {c.quarter, c.revenue, c.assets, "Widget backlog"})
            EXPECT_TRUE(texts.says(QString::fromUtf8(shown))) << shown << ": " << all;
        if (QLatin1String(c.code) == QLatin1String("ja") || QLatin1String(c.code) == QLatin1String("ar"))
            EXPECT_FALSE(texts.says(QStringLiteral("Q4 2025"))) << all;
        if (QLatin1String(c.code) != QLatin1String("en"))
            EXPECT_FALSE(texts.says(QStringLiteral("Total assets"))) << all;
        // Eight quarters side by side: no head is cut or runs into the next.
        const QStringList misfits = testkit::misfitRuns(testkit::paintedPage(sheet.get()));
        for (const QString& misfit : misfits)
            EXPECT_FALSE(misfit.contains(QString::fromUtf8(c.quarter).left(4))) << misfit.toStdString();
        sheet->onSheet(R"({"data_state":"no_filer"})");
        EXPECT_TRUE(paints(sheet.get(), QString::fromUtf8(c.noFiler)))
            << paintedTexts(sheet.get()).join('|').toStdString();
    }
}

} // namespace
