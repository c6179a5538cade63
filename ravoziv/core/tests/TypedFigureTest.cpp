// A figure typed into a number field, on a desk that writes "4.512,25" and on one that writes
// "4,512.25": read as meant, never with a decimal comma taken for a thousands separator (a plain
// spin box read "4512,25" as 451225 and "0,5" as 5). The field shows the figure back in the
// terminal's own form once the trader leaves it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "LocaleScope.h"
#include "TranslationTestSupport.h"
#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "core/TypedFigure.h"

using namespace quorvane;

namespace {

TEST(TypedFigure, EachFormReadsAsTheDeskWritesIt) {
    const QChar comma(QLatin1Char(',')), point(QLatin1Char('.'));
    const struct {
        const char* typed;
        QChar desk;
        int decimals;
        const char* reads;
        bool eitherWay;
    } rows[] = {
        {"4512,25", comma, 2, "4512.25", false},
        {"4512,25", point, 2, "4512.25", false}, // four digits before a comma: it groups nothing
        {"0,5", point, 2, "0.5", false},
        {"12,5", point, 2, "12.5", false},
        {"-37,63", comma, 2, "-37.63", false},
        {"4.512,25", comma, 2, "4512.25", false},
        {"4,512.25", point, 2, "4512.25", false},
        {"1.234.567,89", comma, 2, "1234567.89", false},
        {"1,000,000", point, 0, "1000000", false},
        {"1.000.000", comma, 2, "1000000", false},
        {"4 512,25", comma, 2, "4512.25", false},
        {"4\u202F512,25", comma, 2, "4512.25", false}, // the French narrow no-break space
        {"4'512.25", point, 2, "4512.25", false},
        {"4990.25", comma, 2, "4990.25", false}, // the terminal's own form on any desk
        {"4990,", comma, 2, "4990.", false},
        {"4,990", comma, 2, "4.990", true},
        {"4,990", point, 2, "4990", true},
        {"1.085", point, 5, "1.085", true},
        {"1.085", comma, 5, "1.085", true}, // a pair's price: the decimal reading fits the field
        {"4.512", comma, 2, "4512", true},  // three decimals do not fit: only the grouping does
        {"157.325", comma, 3, "157.325", true}, // the yen's tenth of a pip
        {"18.500", comma, -1, "18.500", true},  // digits not known: neither reading, as given
        {"18,500", comma, -1, "18.500", true},  // the desk's own decimal mark reads as one
        {"0,125", point, 3, "0.125", false},
        {"4512", comma, 2, "4512", false},
        {"", comma, 2, "", false},
        {"-", comma, 2, "-", false},
        {"abc", comma, 2, "abc", false},
        {"1,2,3.4,5", point, 2, "1,2,3.4,5", false}, // no reading: left for the field to refuse
        {"2,5,0", point, 2, "2,5,0", false},         // thousands group in threes
        {"1.2,5", comma, 2, "1.2,5", false},
        {"12345.678,9", comma, 2, "12345.678,9", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.typed) + " desk " + char(r.desk.unicode()));
        const TypedFigure read = readTypedFigure(QString::fromUtf8(r.typed), r.desk, r.decimals);
        EXPECT_EQ(read.text.toStdString(), r.reads);
        EXPECT_EQ(read.eitherWay, r.eitherWay);
    }
}

TEST(TypedFigure, TheDeskMarkIsTheInterfaceLanguages) {
    testsupport::TranslationScope scope;
    i18n_testing::EnglishAfterScope english;
    const struct {
        const char* code;
        char mark;
    } rows[] = {{"en", '.'}, {"de", ','}, {"fr", ','}, {"es", ','}, {"pt", ','},
                {"it", ','}, {"ja", '.'}, {"zh", '.'}, {"ko", '.'}, {"ar", '.'}};
    for (const auto& r : rows) {
        setCurrentLocale(QLatin1String(r.code));
        EXPECT_EQ(deskDecimalMark(), QLatin1Char(r.mark)) << r.code;
    }
}

// Typed key by key into the field as a trader does, then Enter: the value while typing is the
// figure so far, the value after Enter is the figure meant, and the field then shows it in the
// terminal's form. A prefix stays out of the reading.
TEST(TypedFigure, TheFieldTakesWhatTheTraderTypes) {
    testsupport::TranslationScope scope;
    i18n_testing::EnglishAfterScope english;
    const struct {
        const char* desk;
        const char* typed;
        int decimals;
        const char* prefix;
        double value;
        const char* shows;
    } rows[] = {
        {"de", "4512,25", 2, "", 4512.25, "4512.25"},     {"de", "0,5", 2, "", 0.5, "0.50"},
        {"de", "4.512,25", 2, "", 4512.25, "4512.25"},    {"de", "4,990", 2, "", 4.99, "4.99"},
        {"de", "1.500,50", 2, "$ ", 1500.5, "$ 1500.50"}, {"fr", "1,08765", 5, "", 1.08765, "1.08765"},
        {"en", "4512,25", 2, "", 4512.25, "4512.25"},     {"en", "12,5", 2, "", 12.5, "12.50"},
        {"en", "4,512.25", 2, "", 4512.25, "4512.25"},    {"en", "4,990", 2, "", 4990, "4990.00"},
        {"en", "4512.25", 2, "$ ", 4512.25, "$ 4512.25"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.desk) + " " + r.typed);
        setCurrentLocale(QLatin1String(r.desk));
        FigureSpinBox box;
        box.setRange(0, 1e7);
        box.setDecimals(r.decimals);
        box.setPrefix(QString::fromUtf8(r.prefix));
        box.setValue(1);
        box.show();
        box.setFocus();
        box.selectAll();
        QTest::keyClicks(&box, QString::fromUtf8(r.typed));
        EXPECT_NEAR(box.value(), r.value, 1e-9) << "while the figure is in the field";
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_NEAR(box.value(), r.value, 1e-9);
        EXPECT_EQ(box.text().toStdString(), r.shows);
    }
}

// A count typed key by key, then Enter: thousands written either way count, a figure with a
// decimal part is no count and the field goes back to the count it held before the typing (a
// plain spin box dropped the mark and took 15 or 25).
TEST(TypedFigure, ACountTakesOnlyAWholeNumber) {
    testsupport::TranslationScope scope;
    i18n_testing::EnglishAfterScope english;
    const struct {
        const char* desk;
        const char* typed;
        int value;
    } rows[] = {
        {"de", "12", 12},      {"de", "1.000", 1000}, {"de", "1,5", 7}, {"de", "2.5", 7},
        {"en", "1,000", 1000}, {"en", "2.5", 7},      {"en", "1,5", 7}, {"fr", "1 000", 1000},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.desk) + " " + r.typed);
        setCurrentLocale(QLatin1String(r.desk));
        CountSpinBox box;
        box.setRange(0, 100000);
        box.setValue(7);
        box.show();
        box.setFocus();
        box.selectAll();
        QTest::keyClicks(&box, QString::fromUtf8(r.typed));
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.value(), r.value);
        EXPECT_EQ(box.text(), QString::number(r.value));
    }
}

// A paste is one text: the whole European figure goes in at once, and leaving the field for the
// next one shows it in the terminal's form.
TEST(TypedFigure, APastedFigureReadsWhole) {
    testsupport::TranslationScope scope;
    i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    QWidget form;
    auto* box = new FigureSpinBox(&form);
    auto* next = new QLineEdit(&form);
    next->move(0, 40);
    box->setRange(0, 1e7);
    box->setDecimals(2);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    box->setFocus();
    box->selectAll();
    QSignalSpy changed(box, &QDoubleSpinBox::valueChanged);
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->insert(QStringLiteral("4.512,25"));
    EXPECT_DOUBLE_EQ(box->value(), 4512.25);
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_TRUE(next->hasFocus());
    EXPECT_EQ(box->text(), QStringLiteral("4512.25"));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_DOUBLE_EQ(changed.back().at(0).toDouble(), 4512.25);
}

} // namespace

// A field fitted to each symbol the trader types keeps the trader's figure whole through the
// coarser ones on the way, and takes a figure the trader typed in between as the new one.
TEST(TypedFigure, AFieldFittedToASymbolKeepsTheTradersFigure) {
    FigureSpinBox box;
    box.setRange(0, 1000);
    box.setDecimals(8);
    box.setValue(0.00001234);
    box.fitKeepingFigure(2, 0, 1000); // on the way: a cent
    EXPECT_DOUBLE_EQ(box.value(), 0.0);
    EXPECT_DOUBLE_EQ(box.heldFigure(), 0.00001234);
    box.fitKeepingFigure(8, 0, 1000); // finished: the coin's digits
    EXPECT_DOUBLE_EQ(box.value(), 0.00001234);

    box.setValue(-5.25);
    EXPECT_DOUBLE_EQ(box.value(), 0.0); // this range has no figures below zero
    box.fitKeepingFigure(2, -1000, 1000);
    box.setValue(-5.25);
    box.fitKeepingFigure(2, 0, 1000);
    EXPECT_DOUBLE_EQ(box.value(), 0.0);
    box.fitKeepingFigure(2, -1000, 1000);
    EXPECT_DOUBLE_EQ(box.value(), -5.25);

    // Typed between two fits: the typed figure is the one kept.
    box.fitKeepingFigure(0, -1000, 1000);
    EXPECT_DOUBLE_EQ(box.value(), -5.0);
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("7"));
    box.interpretText();
    box.fitKeepingFigure(2, -1000, 1000);
    EXPECT_DOUBLE_EQ(box.value(), 7.0);
}
