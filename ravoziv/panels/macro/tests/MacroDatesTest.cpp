// The macro sheet's date and number rules: vintages in their three forms, the N-month change over
// monthly, quarterly and weekly histories, in percent or in points, the overdue limit against the
// pinned clock, the decimals a reply may ask for, and the signed formatting.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "panels/macro/MacroSheetWindow.h"
#include "panels/macro/macro.h"
#include "LocalZone.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

using Row = MacroSheetWindow::Row;

// A row whose history is `values` at `dates` ("yyyy-MM-dd"), its latest print `current`.
Row dateRow(const QList<double>& values, const QStringList& dates, double current, const QString& suffix = {}) {
    Row r;
    r.hasData = true;
    r.spark = values;
    r.sparkDates = dates;
    r.value = current;
    r.suffix = suffix;
    return r;
}

QStringList monthlyDates(const QDate& first, int n, int stepMonths = 1) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << first.addMonths(i * stepMonths).toString(Qt::ISODate);
    return out;
}

QStringList dailyDates(const QDate& first, int n, int days) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << first.addDays(i * days).toString(Qt::ISODate);
    return out;
}

QList<double> dateRamp(int n, double from, double step) {
    QList<double> out;
    for (int i = 0; i < n; ++i)
        out << from + step * i;
    return out;
}

} // namespace

TEST(MacroVintage, TheThreeFormsAndWhatIsNoDate) {
    EXPECT_EQ(macro::parseVintage(QStringLiteral("2024-07-15")), QDate(2024, 7, 15));
    EXPECT_EQ(macro::parseVintage(QStringLiteral("2024-07")), QDate(2024, 7, 31));
    EXPECT_EQ(macro::parseVintage(QStringLiteral("2024-02")), QDate(2024, 2, 29));
    EXPECT_EQ(macro::parseVintage(QStringLiteral("2024")), QDate(2024, 12, 31));
    EXPECT_EQ(macro::parseVintage(QStringLiteral("2024-07-15T13:30:00Z")), QDate(2024, 7, 15));
    for (const char* none : {"1900", "2200", "Q3", "", "n/a"})
        EXPECT_FALSE(macro::parseVintage(QLatin1String(none)).isValid()) << none;
    // A chart's point reads a month as its first day.
    EXPECT_EQ(macro::pointDate(QStringLiteral("2024-05")), QDate(2024, 5, 1));
    EXPECT_FALSE(macro::pointDate(QStringLiteral("Q2 2024")).isValid());
}

TEST(MacroChange, MonthlyQuarterlyAndWeeklySpacing) {
    // Monthly: the 1M base is the month before, 3M three months back.
    const Row m = dateRow(dateRamp(13, 100, 1), monthlyDates(QDate(2024, 1, 1), 13), 112);
    ASSERT_TRUE(MacroSheetWindow::changeOver(m, 1));
    EXPECT_NEAR(MacroSheetWindow::changeOver(m, 1)->value, (112.0 / 111.0 - 1) * 100, 1e-9);
    EXPECT_NEAR(MacroSheetWindow::changeOver(m, 3)->value, (112.0 / 109.0 - 1) * 100, 1e-9);
    EXPECT_NEAR(MacroSheetWindow::changeOver(m, 6)->value, (112.0 / 106.0 - 1) * 100, 1e-9);
    EXPECT_FALSE(MacroSheetWindow::changeOver(m, 1)->points);

    // Quarterly: too sparse for one month; three and six months exist.
    const Row q = dateRow(dateRamp(8, 50, 2), monthlyDates(QDate(2023, 1, 1), 8, 3), 64);
    EXPECT_FALSE(MacroSheetWindow::changeOver(q, 1));
    ASSERT_TRUE(MacroSheetWindow::changeOver(q, 3));
    EXPECT_NEAR(MacroSheetWindow::changeOver(q, 3)->value, (64.0 / 62.0 - 1) * 100, 1e-9);
    EXPECT_NEAR(MacroSheetWindow::changeOver(q, 6)->value, (64.0 / 60.0 - 1) * 100, 1e-9);

    // Weekly (step 7, tolerance 14): a month back is four or five weeks, whichever is nearer.
    const Row w = dateRow(dateRamp(30, 10, 0.5), dailyDates(QDate(2024, 1, 5), 30, 7), 24.5);
    const QDate last = QDate(2024, 1, 5).addDays(29 * 7);
    const QDate target = last.addMonths(-1);
    int nearest = 0;
    for (int i = 0; i < 30; ++i)
        if (std::llabs(QDate(2024, 1, 5).addDays(7 * i).daysTo(target)) <
            std::llabs(QDate(2024, 1, 5).addDays(7 * nearest).daysTo(target)))
            nearest = i;
    ASSERT_TRUE(MacroSheetWindow::changeOver(w, 1));
    EXPECT_NEAR(MacroSheetWindow::changeOver(w, 1)->value, (24.5 / (10 + 0.5 * nearest) - 1) * 100, 1e-9);

    // An undated latest print has no horizon to measure from.
    QStringList undated = dailyDates(QDate(2024, 1, 5), 4, 7);
    undated.last() = QStringLiteral("n/a");
    EXPECT_FALSE(MacroSheetWindow::changeOver(dateRow(dateRamp(4, 1, 1), undated, 6), 1));
}

TEST(MacroChange, PointsForPercentUnitsAndNoneAcrossZero) {
    const QStringList dates = monthlyDates(QDate(2024, 1, 1), 4);
    const auto points = MacroSheetWindow::changeOver(dateRow({3.7, 3.8, 3.9, 4.0}, dates, 4.1, QStringLiteral("%")), 1);
    ASSERT_TRUE(points);
    EXPECT_TRUE(points->points);
    EXPECT_NEAR(points->value, 0.2, 1e-9);
    EXPECT_NEAR(MacroSheetWindow::changeOver(dateRow({100, 100, 100, 100}, dates, 105), 1)->value, 5.0, 1e-9);
    EXPECT_FALSE(MacroSheetWindow::changeOver(dateRow({-2, -2, -2, -2}, dates, 1), 1)) << "the sign crossed";
    EXPECT_FALSE(MacroSheetWindow::changeOver(dateRow({0, 0, 0, 0}, dates, 1), 1)) << "a zero base";
    // Dates that are not one per value give no change at all.
    EXPECT_FALSE(MacroSheetWindow::changeOver(dateRow({1, 2, 3, 4}, dates.mid(0, 3), 5), 1));
    EXPECT_FALSE(MacroSheetWindow::changeOver(dateRow({1}, dates.mid(0, 1), 5), 1));
}

TEST(MacroNumbers, SignedFixedAndDecimals) {
    EXPECT_EQ(macro::signedFixed(-45.26, 1), QString(QChar(0x2212)) + QStringLiteral("45.3"));
    EXPECT_EQ(macro::signedFixed(0, 2), QStringLiteral("+0.00"));
    EXPECT_EQ(macro::signedFixed(3.14159, -2), QStringLiteral("+3"));
    struct Case {
        QJsonValue value;
        int decimals;
    };
    const Case cases[] = {
        {QJsonValue(), 1},           {-2, 0}, {2.5, 1}, {3, 3}, {QStringLiteral("2"), 1}, {99, macro::kMaxDecimals},
        {1e300, macro::kMaxDecimals}};
    for (const Case& c : cases)
        EXPECT_EQ(macro::decimalsOf(c.value), c.decimals) << QJsonDocument(QJsonArray{c.value}).toJson().toStdString();
}

// The overdue limit of a monthly series is 95 days: 95 days old is still on time, 96 is late.
// The age is counted on the desk's day: at 00:00 UTC on 12 August it is 20:00 on the 11th in New
// York and 09:00 on the 12th in Tokyo; a machine in either zone counts from the 11th.
TEST(MacroVintage, OverdueAfterNinetyFiveDaysForAMonthlySeries) {
    fixedNowMsRef() = 1786492800000; // 2026-08-12 00:00 UTC
    const QDate today(2026, 8, 11);
    for (const char* zone : {"Asia/Tokyo", "UTC", "America/New_York"}) {
        const testkit::LocalZone machine(zone);
        for (const int age : {95, 96}) {
            MacroSheetWindow sheet(nullptr, QStringLiteral("T"), QStringLiteral("S"),
                                   QList<MacroSheetWindow::SeriesDef>{{{}, QStringLiteral("CPI"), {}, {}}});
            sheet.onFetched(QJsonDocument(QJsonObject{{"value", 3.1},
                                                      {"data_state", "live"},
                                                      {"mom_str", "+0.2 MoM"},
                                                      {"as_of", today.addDays(-age).toString(Qt::ISODate)}})
                                .toJson());
            ASSERT_EQ(sheet.rows().size(), 1);
            EXPECT_EQ(sheet.rows()[0].ageDays, age) << zone;
            EXPECT_EQ(sheet.rows()[0].cadence, 3);
            EXPECT_EQ(sheet.rows()[0].overdue, age == 96) << zone << " " << age;
        }
    }
    fixedNowMsRef() = 0;
}
