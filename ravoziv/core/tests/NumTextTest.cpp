// Figure texts: a value that is no number (NaN, either infinity, or a finite sum that overflows)
// writes the missing mark whatever the format; a finite value too large for fixed point writes a
// compact form where the format asks for fixed point; every other value writes exactly what printf
// and QString::number write, so routing a figure through the guard changes nothing that was right.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QString>

#include <limits>
#include <vector>

#include "GlyphRuns.h"
#include "LocaleScope.h"
#include "core/RunningMean.h"
#include "core/Translation.h"
#include "core/numtext.h"

using namespace quorvane;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(NumText, NoNumberWritesTheMissingMarkAndEveryNumberWritesAsBefore) {
    EXPECT_EQ(numtext::missing(), QStringLiteral("\u2014"));
    struct Row {
        double value;
        const char* format;
        QString expected; // empty: the same as QString::asprintf
    };
    volatile double huge = 1e308; // summed at run time, as a panel sums its replies' numbers
    const double overflow = huge + huge;
    const Row rows[] = {
        {kNan, "%+.2f%%", numtext::missing()},
        {kInf, "%+.0f", numtext::missing()},
        {-kInf, "%.1f bps", numtext::missing()},
        {overflow, "%+.1f%%", numtext::missing()},
        {overflow - overflow, "%.2f", numtext::missing()},
        {1.25, "%+.2f%%", {}},
        {-0.4, "%+.2f%%", {}},
        {0.05, "%+.1f", {}}, // a zero has no sign to show: see AFigureThatWritesAsZeroCarriesNoSign
        {1e308, "%.0e", {}},
        {std::numeric_limits<double>::max(), "%+.3g", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        const QString expected = r.expected.isEmpty() ? QString::asprintf(r.format, r.value) : r.expected;
        EXPECT_EQ(numtext::asprintf(r.format, r.value), expected);
        EXPECT_EQ(numtext::number(r.value, 'g', 4),
                  r.expected.isEmpty() ? QString::number(r.value, 'g', 4) : numtext::missing());
        EXPECT_EQ(numtext::orMissing(r.value, [] { return QStringLiteral("shown"); }),
                  r.expected.isEmpty() ? QStringLiteral("shown") : numtext::missing());
    }
    // One value that is no number among several marks the whole figure; integers, characters and
    // texts are always written.
    EXPECT_EQ(numtext::asprintf("%s %d %+.1f", "AMC", 3, 2.5), QStringLiteral("AMC 3 +2.5"));
    EXPECT_EQ(numtext::asprintf("%.1f-%.1f", 1.0, kNan), numtext::missing());
    EXPECT_TRUE(numtext::finite(1, 'x', "text", 2.0f, 3.0));
    EXPECT_FALSE(numtext::finite(1, float(kInf)));
}

// 1e308 in fixed point is 309 digits and runs out of any cell; from 1e15 on (where a double no
// longer holds its units digit) a fixed-point conversion writes two digits and the power of ten,
// keeping the format's sign, width and unit and every other conversion as printf writes it.
TEST(NumText, TooLargeForFixedPointWritesCompactInItsPlace) {
    struct Row {
        const char* name;
        QString text;
        const char* expected;
    };
    const Row rows[] = {
        {"a money figure", numtext::asprintf("%s$%.2f", "+", 1e308), "+$1e308"},
        {"a signed percentage", numtext::asprintf("%+.2f%%", 1.23e308), "+1.2e308%"},
        {"negative, no sign flag", numtext::asprintf("%.1f bps", -3.4e15), "-3.4e15 bps"},
        {"a blank for the sign", numtext::asprintf("% .0f", 2e20), " 2e20"},
        {"padded to its width", numtext::asprintf("[%8.2f]", 1e20), "[    1e20]"},
        {"left in its width", numtext::asprintf("[%-7.0f]", -1e20), "[-1e20  ]"},
        {"width and precision as arguments", numtext::asprintf("%*.*f", 6, 1, 1e16), "  1e16"},
        {"other conversions untouched",
         numtext::asprintf("%lld %u %c %s %x %05.1f %.2e", -5LL, 7u, 'Z', "ES", 255u, 1.5, 1e300),
         "-5 7 Z ES ff 001.5 1.00e+300"},
        {"with a huge value beside them", numtext::asprintf("%d / %d  %.1f%% %.0e", 3, 4, 1e300, 1e300),
         "3 / 4  1e300% 1e+300"},
        {"just below the limit stays whole", numtext::asprintf("%.0f", 999999999999999.0), "999999999999999"},
        {"number in fixed point", numtext::number(-1e308, 'f', 2), "-1e308"},
        {"number in other formats", numtext::number(1e308, 'g', 6), "1e+308"},
        {"fixed", numtext::fixed(1e15, 4), "1e15"},
        {"fixed below the limit", numtext::fixed(123456.789, 2), "123456.79"},
        {"grouped by a locale", numtext::fixed(QLocale(QLocale::English, QLocale::UnitedStates), 1234567.5, 2),
         "1,234,567.50"},
        {"grouped, too large", numtext::fixed(QLocale(QLocale::English, QLocale::UnitedStates), 1e308, 2), "1e308"},
        {"compact of the largest double", numtext::compact(std::numeric_limits<double>::max()), "1.8e308"},
        {"compact of a small one", numtext::compact(2.5e-300, true), "+2.5e-300"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.text.toStdString(), r.expected) << r.name;
}

// A figure that writes as zero reads as the zero it shows, with no sign a trader would read as a
// side: never "-0.00" (a leading indicator's month-on-month change of -0.001 painted as a fall) nor
// "+0.00" under a plus flag (a flat spread, P&L or change read as a rise); a figure that still
// shows a digit keeps its sign, and the texts around the figure are untouched.
TEST(NumText, AFigureThatWritesAsZeroCarriesNoSign) {
    struct Row {
        const char* name;
        QString text;
        const char* expected;
    };
    char buf[32];
    numtext::format(buf, sizeof buf, "%+.2f", -0.001);
    const QString buffered = QString::fromUtf8(buf);
    char exact[32];
    numtext::format(exact, sizeof exact, "\xCE\x94 %+.0f", 0.0);
    const QString bufferedExact = QString::fromUtf8(exact);
    const Row rows[] = {
        {"a signed change", numtext::asprintf("%+.2f", -0.001), "0.00"},
        {"an exact zero under a plus", numtext::asprintf("%+.2f", 0.0), "0.00"},
        {"a small rise under a plus", numtext::asprintf("%+.2f%%", 0.004), "0.00%"},
        {"a whole count under a plus", numtext::asprintf("%+d", 0), "0"},
        {"a rise that shows keeps its plus", numtext::asprintf("%+.2f", 0.005001), "+0.01"},
        {"a width is kept", numtext::asprintf("%+*.*f", 8, 2, 0.0), "    0.00"},
        {"no sign flag", numtext::asprintf("%.2f%%", -0.004), "0.00%"},
        {"no decimals", numtext::asprintf("%.0f", -0.4), "0"},
        {"minus zero itself", numtext::asprintf("%.1f", -0.0), "0.0"},
        {"a fall that shows keeps its minus", numtext::asprintf("%+.2f", -0.005001), "-0.01"},
        {"beside other figures and texts", numtext::asprintf("%s %+.1f / %+.1f %d", "ES-0", -0.04, -1.5, -0),
         "ES-0 0.0 / -1.5 0"},
        {"a plus in the text is no flag", numtext::asprintf("UTC+0 %+.1f", 2.0), "UTC+0 +2.0"},
        {"into a buffer", buffered, "0.00"},
        {"into a buffer, an exact zero", bufferedExact, "\u0394 0"},
        {"a readout that always shows a sign", numtext::asprintfPlusOnZero("%+.2f%%", -0.001), "+0.00%"},
        {"fixed", numtext::fixed(-0.0049, 2), "0.00"},
        {"number in fixed point", numtext::number(-0.0001, 'f', 3), "0.000"},
        {"a locale's fixed", numtext::fixed(QLocale(QLocale::English, QLocale::UnitedStates), -0.001, 1), "0.0"},
        {"fixed that shows keeps its minus", numtext::fixed(-0.006, 2), "-0.01"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.text.toStdString(), r.expected) << r.name;
}

// Painters that keep their texts in character buffers write through the same guard: the same
// bytes as std::snprintf for a writable figure, else the missing mark or the compact form, always
// terminated and never cut inside a character.
TEST(NumText, IntoABufferAsSnprintfWritesButGuarded) {
    char buf[32];
    char peer[32];
    EXPECT_EQ(numtext::format(buf, sizeof buf, "%s$%.2f", "-", 1234.5),
              std::snprintf(peer, sizeof peer, "%s$%.2f", "-", 1234.5));
    EXPECT_STREQ(buf, peer);
    numtext::format(buf, sizeof buf, "%s$%.2f", "+", 1e308);
    EXPECT_STREQ(buf, "+$1e308");
    numtext::format(buf, sizeof buf, "%.2f", kNan);
    EXPECT_STREQ(buf, "\u2014");
    // A text longer than the buffer is cut as snprintf cuts it, but never half an em dash.
    EXPECT_EQ(numtext::format(buf, 5, "%.1f", 123456.0), 4);
    EXPECT_STREQ(buf, "1234");
    EXPECT_EQ(numtext::format(buf, 3, "%.1f", kInf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(numtext::format(buf, 0, "%.1f", kInf), 0);
}

TEST(RunningMean, StaysFiniteWhereASumWouldOverflowAndLeavesOutNoNumber) {
    struct Row {
        const char* name;
        std::initializer_list<double> values;
        double mean;
        int count;
    };
    const double max = std::numeric_limits<double>::max();
    const Row rows[] = {
        {"nothing", {}, 0.0, 0},
        {"plain", {1.0, 2.0, 6.0}, 3.0, 3},
        {"two of 1e308", {1e308, 1e308}, 1e308, 2},
        {"the largest, twice", {max, max}, max, 2},
        {"1e308 against -1e308", {1e308, -1e308}, 0.0, 2},
        {"no number left out", {4.0, kNan, kInf, -kInf, 8.0}, 6.0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RunningMean mean;
        for (double v : r.values)
            mean.add(v);
        EXPECT_EQ(mean.count, r.count);
        EXPECT_TRUE(std::isfinite(mean.value));
        EXPECT_DOUBLE_EQ(mean.value, r.mean);
    }
}

} // namespace

namespace {

// A signed amount reads with its sign in front of the dollar, as every money cell of the desk
// writes it; a translation that places "$" before its figure is filled the same way.
TEST(NumText, ADollarAmountKeepsItsSignInFrontOfTheCurrency) {
    const struct {
        const char* figure;
        QString amount;
        QString filled; // "Max Loss: $%1" and a translation with the currency after the figure
        QString after;
    } rows[] = {
        {"-250", "-$250", "Max Loss: -$250", "-250 $ perdu"},
        {"+12.50", "+$12.50", "Max Loss: +$12.50", "+12.50 $ perdu"},
        {"40", "$40", "Max Loss: $40", "40 $ perdu"},
        {"\u22121.50T", "\u2212$1.50T", "Max Loss: \u2212$1.50T", "\u22121.50T $ perdu"},
        {"0", "$0", "Max Loss: $0", "0 $ perdu"},
        {"", "$", "Max Loss: $", " $ perdu"},
    };
    for (const auto& r : rows) {
        const QString figure = QString::fromUtf8(r.figure);
        SCOPED_TRACE(r.figure);
        EXPECT_EQ(numtext::dollars(figure), r.amount);
        EXPECT_EQ(numtext::dollarsArg(QStringLiteral("Max Loss: $%1"), figure), r.filled);
        EXPECT_EQ(numtext::dollarsArg(QStringLiteral("%1 $ perdu"), figure), r.after);
        // A message whose earlier figures were filled first: its next marker takes the figure, the
        // later ones stay for theirs.
        EXPECT_EQ(numtext::dollarsArg(QStringLiteral("AVWAP $5.00 · dist $%4 (%5σ) · $%14"), figure),
                  QStringLiteral("AVWAP $5.00 · dist %1 (%5σ) · $%14").arg(r.amount));
    }
}

// A result kept by currency reads each currency's own amount, the dollars first, never one sum of
// them; a part that shows as 0.00 beside another is left out.
TEST(NumText, AResultByCurrencyReadsEachCurrencyApart) {
    const struct {
        double dollars;
        QMap<QString, double> foreign;
        const char* text;
    } rows[] = {
        {50, {}, "+$50.00"},
        {-3, {}, "-$3.00"},
        {0, {}, "$0.00"},
        {-4.5, {{"EUR", 500}}, "-$4.50 +€500.00"},
        {45.5, {{"EUR", 500}}, "+$45.50 +€500.00"},
        {0.001, {{"EUR", -250}}, "-€250.00"},
        {-4.5, {{"EUR", 0}}, "-$4.50"},
        {0, {{"EUR", 0}}, "€0.00"},
        {12, {{"EUR", 10}, {"GBP", -7.25}}, "+$12.00 +€10.00 -GBP 7.25"},
        // Under a cent either way reads as the zero it shows, with no sign.
        {-0.004, {}, "$0.00"},
        {0.004, {}, "$0.00"},
        {0, {{"EUR", -0.003}}, "€0.00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(numtext::money(MoneyByCurrency{r.dollars, r.foreign}).toStdString(), r.text);
    }
}

// On an Arabic desk each currency's part keeps its sign in front of its currency, as painted in a
// right-to-left line: the bidirectional rules alone draw "-$4.50" as "$4.50-" there, and the
// parts read from the right, the dollars first.
TEST(NumText, AResultByCurrencyKeepsEachPartWholeFromTheRight) {
    const i18n_testing::EnglishAfterScope english;
    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    const struct {
        double dollars;
        QMap<QString, double> foreign;
        QString arabic;
    } rows[] = {
        {-4.5, {}, lri + "-$4.50" + pdi},
        {0, {}, lri + "$0.00" + pdi},
        {-4.5, {{"EUR", 500}}, lri + "-$4.50" + pdi + " " + lri + QStringLiteral("+€500.00") + pdi},
        {12, {{"GBP", -7.25}}, lri + "+$12.00" + pdi + " " + lri + "-GBP 7.25" + pdi},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.arabic.toStdString());
        const MoneyByCurrency amount{r.dollars, r.foreign};
        setCurrentLocale(QStringLiteral("ar"));
        EXPECT_EQ(numtext::money(amount), r.arabic);
        setCurrentLocale(QStringLiteral("en"));
        QString english = r.arabic;
        EXPECT_EQ(numtext::money(amount), english.remove(lri).remove(pdi));
    }
    // Painted in a right-to-left line: the leftmost glyph is the loss's short sign, the rightmost
    // a digit of the dollars' tall ones.
    setCurrentLocale(QStringLiteral("ar"));
    QImage picture(220, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setLayoutDirection(Qt::RightToLeft);
        QFont font = p.font();
        font.setPixelSize(22);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(picture.rect(), Qt::AlignRight | Qt::AlignVCenter, numtext::money(MoneyByCurrency{-4.5, {}}));
    }
    const std::vector<QRect> runs = testkit::glyphRuns(picture, picture.pixel(0, 0));
    ASSERT_GE(runs.size(), 5u) << "-$4.50 is a sign, a currency, three digits and a point";
    EXPECT_LT(runs.front().height(), runs.back().height()) << "the leftmost glyph is the sign";
    EXPECT_GT(runs.front().top(), runs.back().top()) << "the sign stands inside the digits' height";
}

// A translation that carries a figure in its words keeps it whole on a right-to-left desk, its
// sign in front: each signed figure, count and code is isolated left to right (a hyphen between
// figures is a range and keeps the rules' reading, a code without a hyphen reads in order as it
// stands); a left-to-right desk gets the text as it is.
TEST(NumText, AFigureInATranslationReadsWholeFromTheRight) {
    const i18n_testing::EnglishAfterScope english;
    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    const struct {
        const char* text;
        QString isolated;
    } rows[] = {
        {"يشتري عند +1 نقطة", QStringLiteral("يشتري عند ") + lri + "+1" + pdi + QStringLiteral(" نقطة")},
        {"عند \u22121 نقطة العكس",
         QStringLiteral("عند ") + lri + QStringLiteral("\u22121") + pdi + QStringLiteral(" نقطة العكس")},
        {"-12.5% · +1,250.75", lri + "-12.5%" + pdi + " · " + lri + "+1,250.75" + pdi},
        {"(+3.", "(" + lri + "+3" + pdi + "."},
        {"ديلاوير · \u00d79", QStringLiteral("ديلاوير · ") + lri + QStringLiteral("\u00d79") + pdi},
        {"الهيكل: 10-K · أودع في 2026-02-21",
         QStringLiteral("الهيكل: ") + lri + "10-K" + pdi + QStringLiteral(" · أودع في ") + lri + "2026-02-21" + pdi},
        // A date and its time: the date reads year first; the time's colon already holds it.
        {"أودع في 2026-02-21 14:30:05 ET",
         QStringLiteral("أودع في ") + lri + "2026-02-21" + pdi + QStringLiteral(" 14:30:05 ET")},
        // Not dates: a range of years, a code, a longer run of figures.
        {"الفترة 2024-2026 · 1-4 · 12026-02-21 · 2026-02-215",
         QStringLiteral("الفترة 2024-2026 · 1-4 · 12026-02-21 · 2026-02-215")},
        {"(10-Q/10-K, 13F-HR", "(" + lri + "10-Q" + pdi + "/" + lri + "10-K" + pdi + ", " + lri + "13F-HR" + pdi},
        {"SC 13E-3 · 5950.25 - 5960.50 · 3\u00d74", "SC " + lri + "13E-3" + pdi + " · 5950.25 - 5960.50 · 3\u00d74"},
        {"Q1 · FY\u22129M · EM+ 6,240.00", "Q1 · FY\u22129M · EM+ 6,240.00"},
        {"", ""},
    };
    for (const auto& r : rows) {
        const QString text = QString::fromUtf8(r.text);
        SCOPED_TRACE(r.text);
        setCurrentLocale(QStringLiteral("ar"));
        EXPECT_EQ(numtext::figuresLeftToRight(text), r.isolated);
        // Already isolated, a figure is not wrapped twice.
        EXPECT_EQ(numtext::figuresLeftToRight(r.isolated), r.isolated);
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_EQ(numtext::figuresLeftToRight(text), text);
    }
}

} // namespace
