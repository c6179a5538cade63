// The sizing form: the worked cases, the button, the signal, and inputs kept across openings.
#include "desk/PositionCalcWindow.h"

#include "DeskTestKit.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "LocaleScope.h"
#include "core/Translation.h"

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

// Figures typed into the form's rows key by key and left with Tab, as the trader enters them.
template <size_t N>
void typeInto(PositionCalcWindow& calc, const std::pair<int, const char*> (&typed)[N]) {
    for (const auto& [row, text] : typed) {
        QDoubleSpinBox* field = calc.input(row);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Tab);
    }
}

} // namespace

TEST(PositionSizing, WorkedCases) {
    const struct {
        const char* name;
        double account, pct, entry, stop, tick, value;
        double distance, ticks, perContract;
        int contracts;
        double t1, t2, t3;
    } cases[] = {
        {"defaults: the budget is under one contract", 25000, 1, 5827.25, 5820, 0.25, 12.5, 7.25, 29, 362.5, 0,
         5834.5, 5841.75, 5849},
        {"2 %", 25000, 2, 5827.25, 5820, 0.25, 12.5, 7.25, 29, 362.5, 1, 5834.5, 5841.75, 5849},
        {"stop above entry is short", 25000, 2, 100, 101, 0.25, 12.5, 1, 4, 50, 10, 99, 98, 97},
        {"entry equal to stop", 25000, 2, 100, 100, 0.25, 12.5, 0, 0, 0, 0, 100, 100, 100},
        {"not a whole number of ticks", 10000, 1, 100.3, 100, 0.25, 10, 0.3, 1.2, 12, 8, 100.6, 100.9, 101.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PositionSizing s = sizePosition(c.account, c.pct, c.entry, c.stop, c.tick, c.value);
        EXPECT_NEAR(s.distance, c.distance, 1e-9);
        EXPECT_NEAR(s.ticks, c.ticks, 1e-9);
        EXPECT_NEAR(s.riskPerContract, c.perContract, 1e-9);
        EXPECT_EQ(s.contracts, c.contracts);
        EXPECT_NEAR(s.targets[0], c.t1, 1e-9);
        EXPECT_NEAR(s.targets[1], c.t2, 1e-9);
        EXPECT_NEAR(s.targets[2], c.t3, 1e-9);
    }
}

class PositionCalc : public DeskTest {};

// The count is the whole count the budget buys, though a decimal stop distance is not exact in
// binary: every cent pair from 0.50 to 4.00 at a dollar a cent against the same sizing done in
// whole cents, and 1 % of 10000 over 1.01 to 0.96 typed into the form, 20 contracts where the
// floored quotient 19.99999999999998 gave 19.
TEST_F(PositionCalc, AWholeCountIsNotCutByABinaryHair) {
    for (int entry = 50; entry <= 400; ++entry) {
        for (int stop = 50; stop < entry; ++stop) {
            const PositionSizing s = sizePosition(100000, 0.5, entry / 100.0, stop / 100.0, 0.01, 1.0);
            ASSERT_EQ(s.contracts, 500 / (entry - stop)) << entry << " over " << stop;
        }
    }
    QSettings().remove(QStringLiteral("poscalc"));
    PositionCalcWindow calc;
    calc.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    const std::pair<int, const char*> typed[] = {{0, "10000"}, {1, "1"}, {2, "1.01"}, {3, "0.96"}, {4, "0.01"}, {5, "1"}};
    typeInto(calc, typed);
    EXPECT_EQ(calc.output(0)->text(), QStringLiteral("20 ctr"));
    QSignalSpy sent(&calc, &PositionCalcWindow::sendToOrderEntry);
    QTest::mouseClick(calc.sendButton(), Qt::LeftButton);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].toInt(), 20);
}

TEST_F(PositionCalc, TheFormComputesSendsAndKeepsItsInputs) {
    QSettings().remove(QStringLiteral("poscalc"));
    {
        PositionCalcWindow calc;
        EXPECT_EQ(calc.output(0)->text(), QStringLiteral("0 ctr"));
        EXPECT_EQ(calc.output(1)->text(), QStringLiteral("$0.00 (29.0 ticks \u00D7 $12.50)"));
        EXPECT_EQ(calc.output(2)->text(), QStringLiteral("7.25 pts (29.0 ticks)"));
        EXPECT_EQ(calc.output(3)->text(), QStringLiteral("5834.50  ($0.00 profit)"));
        EXPECT_FALSE(calc.sendButton()->isEnabled());
        // The form says why the size is 0: one contract would risk more than the budget.
        ASSERT_NE(calc.zeroSizeNote(), nullptr);
        EXPECT_TRUE(calc.zeroSizeNote()->isVisibleTo(&calc));
        EXPECT_EQ(calc.zeroSizeNote()->text(),
                  QStringLiteral("One contract risks $362.50, more than the $250.00 risk budget"));
        QSignalSpy sent(&calc, &PositionCalcWindow::sendToOrderEntry);
        calc.onSendToOrderEntry();
        EXPECT_EQ(sent.count(), 0);

        calc.input(1)->setValue(2.0);
        EXPECT_EQ(calc.output(0)->text(), QStringLiteral("1 ctr"));
        EXPECT_EQ(calc.output(1)->text(), QStringLiteral("$362.50 (29.0 ticks \u00D7 $12.50)"));
        EXPECT_EQ(calc.output(5)->text(), QStringLiteral("5849.00  ($1087.50 profit)"));
        ASSERT_TRUE(calc.sendButton()->isEnabled());
        EXPECT_FALSE(calc.zeroSizeNote()->isVisibleTo(&calc)) << "a size of 1 needs no word";
        calc.sendButton()->click();
        ASSERT_EQ(sent.count(), 1);
        EXPECT_EQ(sent[0][0].toInt(), 1);
        EXPECT_DOUBLE_EQ(sent[0][1].toDouble(), 5827.25);
        EXPECT_DOUBLE_EQ(sent[0][2].toDouble(), 5820.0);
        // A stop at the entry risks nothing: the distance row already reads 0 ticks.
        calc.input(3)->setValue(5827.25);
        EXPECT_EQ(calc.output(0)->text(), QStringLiteral("0 ctr"));
        EXPECT_FALSE(calc.zeroSizeNote()->isVisibleTo(&calc));
        calc.input(3)->setValue(5820.0);
        calc.input(4)->setValue(0.5);
    }
    // The next opening shows what was typed; a stored value outside a range is clamped.
    QSettings().setValue(QStringLiteral("poscalc/tick_value"), 1e9);
    PositionCalcWindow again;
    EXPECT_DOUBLE_EQ(again.input(1)->value(), 2.0);
    EXPECT_DOUBLE_EQ(again.input(4)->value(), 0.5);
    EXPECT_DOUBLE_EQ(again.input(5)->value(), 10000.0);
}

// A German desk types its figures as it writes them: the account with a thousands point, the
// risk, entry and stop with a decimal comma. The form sizes the trade on those figures and sends
// them to the ticket; a plain spin box read 50, 25 %, 582725 and 58205.
TEST_F(PositionCalc, OnAGermanDeskFiguresTypedAsTheDeskWritesThemSizeTheTrade) {
    sandbox.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    QSettings().remove(QStringLiteral("poscalc"));
    PositionCalcWindow calc;
    calc.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    const std::pair<int, const char*> typed[] = {{0, "50.000"}, {1, "2,5"}, {2, "5827,25"}, {3, "5820,5"}};
    typeInto(calc, typed);
    EXPECT_DOUBLE_EQ(calc.input(0)->value(), 50000.0);
    EXPECT_DOUBLE_EQ(calc.input(1)->value(), 2.5);
    EXPECT_DOUBLE_EQ(calc.input(2)->value(), 5827.25);
    EXPECT_DOUBLE_EQ(calc.input(3)->value(), 5820.5);
    EXPECT_EQ(calc.output(0)->text(), QStringLiteral("3 Ktr."));
    QSignalSpy sent(&calc, &PositionCalcWindow::sendToOrderEntry);
    QTest::mouseClick(calc.sendButton(), Qt::LeftButton);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].toInt(), 3);
    EXPECT_DOUBLE_EQ(sent[0][1].toDouble(), 5827.25);
    EXPECT_DOUBLE_EQ(sent[0][2].toDouble(), 5820.5);
}

// The distance and the targets are prices of the instrument typed in: they read in the decimals
// its tick writes, so a currency pair's 20-pip stop is not "0.00 pts" with its targets all "1.09".
// The dollar figures keep cents.
TEST_F(PositionCalc, PricesReadInTheDecimalsOfTheTick) {
    const struct {
        const char* name;
        double entry, stop, tick, value;
        const char* distance;
        const char* target1;
        const char* target3;
    } cases[] = {
        {"a currency pair in pips", 1.0850, 1.0830, 0.0001, 10, "0.0020 pts (20.0 ticks)", "1.0870  ($400.00 profit)",
         "1.0910  ($1200.00 profit)"},
        {"a half-cent tick", 12.345, 12.300, 0.005, 5, "0.045 pts (9.0 ticks)", "12.390  ($495.00 profit)",
         "12.480  ($1485.00 profit)"},
        {"a whole-point tick", 27000, 26950, 5, 25, "50 pts (10.0 ticks)", "27050  ($500.00 profit)",
         "27150  ($1500.00 profit)"},
        {"a quarter-point tick keeps two", 5827.25, 5820, 0.25, 12.5, "7.25 pts (29.0 ticks)",
         "5834.50  ($362.50 profit)", "5849.00  ($1087.50 profit)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().remove(QStringLiteral("poscalc"));
        PositionCalcWindow calc;
        calc.input(1)->setValue(2.0);
        calc.input(4)->setValue(c.tick);
        calc.input(5)->setValue(c.value);
        calc.input(2)->setValue(c.entry);
        calc.input(3)->setValue(c.stop);
        EXPECT_EQ(calc.output(2)->text(), QString::fromLatin1(c.distance));
        EXPECT_EQ(calc.output(3)->text(), QString::fromLatin1(c.target1));
        EXPECT_EQ(calc.output(5)->text(), QString::fromLatin1(c.target3));
    }
}
