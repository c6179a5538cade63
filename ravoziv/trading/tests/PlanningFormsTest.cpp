// The order-planning forms: the sizer's arithmetic and its mends (the desk symbol's point value,
// risk held at 5 % in every mode, no send under a warning, a restart that reads before it
// writes), the ticket that takes a count only for its own instrument, the slicer's split and
// run states and picture, bracket templates and trade plans in the settings store.
#include "trading/planning/BracketTemplateWindow.h"
#include "trading/planning/PositionSizingWindow.h"
#include "trading/planning/TradePlanWindow.h"
#include "trading/planning/TwapSlicerWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "LocaleScope.h"
#include "MachineClock.h"
#include "ReadingOrder.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "TerminalWorld.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "core/WidgetRetranslation.h"
#include "render/tests/TextRecorder.h"
#include "shell/SymbolBus.h"
#include "trading/panels/OrderEntryWindow.h"

#include <cmath>
#include <memory>
#include <numeric>
#include <string>

using namespace quorvane;

namespace {

void clearGroup(const char* group) {
    QSettings s;
    s.remove(QString::fromLatin1(group));
    s.sync();
}

// A figure typed into a field key by key and left with Tab, as the trader enters it.
void typeFigure(QAbstractSpinBox* field, const char* text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(text));
    QTest::keyClick(field, Qt::Key_Tab);
}

// A plan's entry, stop and target typed key by key.
void typePlanPrices(TradePlanWindow& plan, const char* entry, const char* stop, const char* target) {
    typeFigure(plan.entryBox(), entry);
    typeFigure(plan.stopBox(), stop);
    typeFigure(plan.targetBox(), target);
}

TEST(PositionSizing, TheArithmeticAndItsBounds) {
    using In = PositionSizingWindow::Inputs;
    struct Case {
        const char* name;
        In in;
        int shares;
        double risk;
        bool capped, clamped;
        const char* warning;
    };
    const auto with = [](auto change) {
        In in;
        change(in);
        return in;
    };
    // SHIB at 0.00001234, typed to its eighth decimal, on a stop 34 steps below.
    const auto shib = [](In& i) {
        i.entry = 0.00001234;
        i.stop = 0.000012;
        i.fractional = true;
        i.priceStep = 1e-8;
    };
    const Case cases[] = {
        {"fixed defaults", In{}, 250, 500, false, false, ""},
        {"fixed, stop 97.30", with([](In& i) { i.stop = 97.30; }), 185, 499.50, false, false, ""},
        {"fixed, stop above the entry sizes the mirrored short", with([](In& i) { i.stop = 102; }), 250, 500, false,
         false, ""},
        {"fixed, stop on the entry", with([](In& i) { i.stop = 100; }), 0, 0, false, false,
         "Stop equals entry — undefined risk."},
        {"half Kelly of 55 % at 2:1 is held at 5 % of the account", with([](In& i) { i.mode = 1; }), 2500, 5000, true,
         false, ""},
        {"Kelly, negative edge", with([](In& i) {
             i.mode = 1;
             i.winRatePct = 30;
             i.avgWinR = 1;
         }),
         0, 0, false, false, "Negative edge — Kelly says skip this trade."},
        {"Kelly, stop on the entry", with([](In& i) {
             i.mode = 1;
             i.stop = 100;
         }),
         0, 0, false, false, "Inputs resolve to 0 shares."},
        {"volatility defaults", with([](In& i) { i.mode = 2; }), 333, 666, false, false, ""},
        {"volatility target held at 5 % risk", with([](In& i) {
             i.mode = 2;
             i.targetVol = 1e6;
         }),
         2500, 5000, true, false, ""},
        {"volatility with the stop on the entry: risk undefined", with([](In& i) {
             i.mode = 2;
             i.stop = 100;
         }),
         0, 0, false, false, "Stop equals entry — undefined risk."},
        {"ES points: 10 points of 50 dollars at 0.5 % of 100 000 is one contract", with([](In& i) {
             i.entry = 5000;
             i.stop = 4990;
             i.multiplier = 50;
         }),
         1, 500, false, false, ""},
        {"FDAX: 100 points of 25 euros at 1.08 dollars a euro risk 2700 dollars: one contract", with([](In& i) {
             i.account = 1e6;
             i.entry = 18000;
             i.stop = 17900;
             i.multiplier = 25;
             i.usdPerQuote = 1.08;
         }),
         1, 2700, false, false, ""},
        {"FDAX without a rate: nothing is sized", with([](In& i) {
             i.entry = 18000;
             i.stop = 17990;
             i.multiplier = 25;
             i.usdPerQuote = 0;
         }),
         0, 0, false, false, "Priced in another currency — type its rate in USD to size it."},
        {"BTC: 500 dollars over a 1200-dollar stop is 0.4166 of a coin, no whole one", with([](In& i) {
             i.entry = 60000;
             i.stop = 58800;
             i.fractional = true;
         }),
         0, 1200 * 0.4166, false, false, "Less than one whole coin — the ticket takes whole units."},
        {"BTC: 5000 dollars over a 2000-dollar stop is 2.5 coins, 2 whole ones for the ticket", with([](In& i) {
             i.account = 1e6;
             i.entry = 60000;
             i.stop = 58000;
             i.fractional = true;
         }),
         2, 5000, false, false, ""},
        {"SHIB: 500 dollars over 0.00000034 a coin is 1 470 588 235 coins, a real stop of 34 steps", with(shib),
         1470588235, 500, false, false, ""},
        {"SHIB, stop on the entry", with([&](In& i) {
             shib(i);
             i.stop = i.entry;
         }),
         0, 0, false, false, "Stop equals entry — undefined risk."},
        {"SHIB, volatility target: 50 dollars over 1.5 % of 0.00001234 a day", with([&](In& i) {
             shib(i);
             i.mode = 2;
             i.targetVol = 50;
         }),
         int(50 / (0.00001234 * 1.5 / 100)), 0.00000034 * std::floor(50 / (0.00001234 * 1.5 / 100) * 1e4) / 1e4, false,
         false, ""},
        {"beyond 32 bits: held at the integer limit", with([](In& i) {
             i.account = 1e9;
             i.riskPct = 5;
             i.entry = 0.01;
             i.stop = 0.0111;
         }),
         2147483647, 0.0011 * 2147483647.0, false, true, "The count is held at 2147483647 — check the inputs."},
    };
    for (const Case& c : cases) {
        const auto r = PositionSizingWindow::compute(c.in);
        EXPECT_EQ(r.shares, c.shares) << c.name;
        EXPECT_NEAR(r.dollarRisk, c.risk, 1e-3 * std::max(1.0, c.risk)) << c.name;
        EXPECT_EQ(r.riskCapped, c.capped) << c.name;
        EXPECT_EQ(r.clamped, c.clamped) << c.name;
        EXPECT_EQ(r.warning, QString::fromUtf8(c.warning)) << c.name;
        EXPECT_LE(r.riskPctOfAccount, PositionSizingWindow::kMaxRiskPct + 1e-9) << c.name;
    }
}

TEST(PositionSizing, TheWindowSizesTheDeskSymbolAndSendsOnlyAWholeCount) {
    testkit::Sandbox box; // the settings store of this test alone: cases run side by side
    clearGroup("position_sizing");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    PositionSizingWindow w(&bus);
    QSignalSpy sent(&w, &PositionSizingWindow::sendToOrderEntry);
    EXPECT_EQ(w.shares(), 250);
    ASSERT_TRUE(w.sendButton()->isEnabled());
    w.sendButton()->click();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), QStringLiteral("AAPL"));
    EXPECT_EQ(sent.at(0).at(1).toInt(), 250);

    // The desk moves to ES: the same prices now mean points of 50 dollars.
    bus.setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(w.symbol(), QStringLiteral("ES"));
    EXPECT_EQ(w.shares(), 5) << "500 dollars over 2 points of 50";
    w.input("stop")->setValue(100);
    EXPECT_EQ(w.shares(), 0);
    EXPECT_FALSE(w.sendButton()->isEnabled()) << "no send while a warning shows";
    w.sendButton()->click();
    EXPECT_EQ(sent.count(), 1);

    // Too small an account for one contract: it says what one would risk.
    w.input("acct")->setValue(10000);
    w.input("stop")->setValue(90);
    EXPECT_EQ(w.shares(), 0);
    EXPECT_EQ(w.warningText(), QStringLiteral("Sizes to 0.10 of one unit — one unit risks $500.00."));
    EXPECT_FALSE(w.sendButton()->isEnabled());
    w.input("acct")->setValue(100000);

    // A coin is sized in fractions: 500 dollars over a 1200-dollar stop.
    bus.setSymbol(QStringLiteral("BTC-PERP"));
    w.input("entry")->setValue(60000);
    w.input("stop")->setValue(58800);
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("Shares: 0.4166"))) << w.resultText().toStdString();
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("$ risk: 499.92"))) << w.resultText().toStdString();
    EXPECT_EQ(w.warningText(), QStringLiteral("Less than one whole coin — the ticket takes whole units."));
    EXPECT_FALSE(w.sendButton()->isEnabled());

    // A coin under a cent is sized at its own prices, typed to its eighth decimal: 500 dollars
    // over 0.00000034 a coin.
    bus.setSymbol(QStringLiteral("SHIBUSDT"));
    for (const auto& [key, price] : {std::pair{"entry", 0.00001234}, std::pair{"stop", 0.000012}}) {
        QDoubleSpinBox* box = w.input(key);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(price, 'f', 8));
        EXPECT_DOUBLE_EQ(box->value(), price) << key;
    }
    EXPECT_EQ(w.shares(), 1470588235) << w.resultText().toStdString();
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("$ risk: 500.00"))) << w.resultText().toStdString();
    EXPECT_TRUE(w.warningText().isEmpty()) << w.warningText().toStdString();
    EXPECT_TRUE(w.sendButton()->isEnabled());
}

// The 4x notional headroom is a share's margin rule: five ES contracts at 6800 over a 2-point stop
// (1700000 of notional on 100000) are what 500 dollars of risk buys, sent as such, and so are 50
// crude calendars at 9 over 8.99 (450000); five thousand AAPL shares at 1000 over a 10-cent stop
// still warn and send nothing, as do fifty AAPL calls, while twenty ES calls at 900 send. A crude
// calendar is sized at crude's 1000 dollars a point, where a dollar a point sized 5000 of them
// over a 10-cent stop (500000 dollars of risk); a spread of two roots has no point value to size
// by.
TEST(PositionSizing, ASpreadIsSizedAtItsRootsPointAndAFutureHasNoSharesMarginRule) {
    testkit::Sandbox box;
    clearGroup("position_sizing");
    SymbolBus bus;
    const struct {
        const char* symbol;
        const char* entry;
        const char* stop;
        int count;
        const char* warning; // none: sent
    } cases[] = {
        {"ES", "6800", "6798", 5, nullptr},
        {"CLM6-CLN6", "9", "8.99", 50, nullptr},
        {"CLM6-CLN6", "1.5", "1.4", 5, nullptr},
        {"CLM6-HOM6", "1.5", "1.4", 0, "Contract unknown — no point value to size it by."},
        {"AAPL", "1000", "999.9", 5000, "Notional > 4× account — exceeds Reg-T margin headroom."},
        // An option on ES is margined by the exchange as ES is (900000 of notional); one on a
        // share is a security (1000000 of notional at 100 shares a contract).
        {"ES_CALL_6800", "900", "899.5", 20, nullptr},
        {"AAPL_CALL_200", "200", "199.9", 50, "Notional > 4× account — exceeds Reg-T margin headroom."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.entry);
        bus.setSymbol(QString::fromLatin1(c.symbol));
        PositionSizingWindow w(&bus);
        typeFigure(w.input("entry"), c.entry);
        typeFigure(w.input("stop"), c.stop);
        EXPECT_EQ(w.shares(), c.count) << w.resultText().toStdString();
        EXPECT_EQ(w.warningText(), c.warning ? QString::fromUtf8(c.warning) : QString()) << w.warningText().toStdString();
        QSignalSpy sent(&w, &PositionSizingWindow::sendToOrderEntry);
        QTest::mouseClick(w.sendButton(), Qt::LeftButton);
        EXPECT_EQ(sent.count(), c.warning ? 0 : 1);
        if (!c.warning && sent.count() == 1)
            EXPECT_EQ(sent.at(0).at(1).toInt(), c.count);
    }
}

// A future of a root the contract table does not hold has no point value to size from: the
// window says so and sends nothing, and sizes again once the desk is back on a known symbol.
TEST(PositionSizing, AnUnknownContractIsSizedAsUnknownNeverAtAGuess) {
    testkit::Sandbox box;
    clearGroup("position_sizing");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ZRH6"));
    PositionSizingWindow w(&bus);
    QSignalSpy sent(&w, &PositionSizingWindow::sendToOrderEntry);
    EXPECT_EQ(w.shares(), 0);
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("Shares: unknown"))) << w.resultText().toStdString();
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("$ risk: unknown"))) << w.resultText().toStdString();
    EXPECT_FALSE(w.resultText().contains(QStringLiteral("250")));
    EXPECT_TRUE(w.warningText().contains(QStringLiteral("Contract unknown"))) << w.warningText().toStdString();
    EXPECT_FALSE(w.sendButton()->isEnabled());
    w.sendButton()->click();
    EXPECT_EQ(sent.count(), 0);

    bus.setSymbol(QStringLiteral("AAPL"));
    EXPECT_EQ(w.shares(), 250) << "a share keeps its cent and its unit";
    EXPECT_TRUE(w.warningText().isEmpty());
}

// 6E moves in 0.00005 steps: its entry and stop are typed to the fifth decimal. In cents the
// nearest stop to an entry was 200 ticks away and 1.08125 went in as 1.08.
TEST(PositionSizing, AContractsPricesAreTypedInItsTicks) {
    testkit::Sandbox box;
    clearGroup("position_sizing");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("6E"));
    PositionSizingWindow w(&bus);
    w.show();
    w.input("acct")->setValue(1e6);
    typeFigure(w.input("entry"), "1.08125");
    typeFigure(w.input("stop"), "1.075");
    EXPECT_DOUBLE_EQ(w.input("entry")->value(), 1.08125);
    EXPECT_DOUBLE_EQ(w.input("stop")->value(), 1.075);
    // 0.00625 of 125 000 dollars a point: 781.25 a contract, six within 5000.
    EXPECT_EQ(w.shares(), 6);
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("$ risk: 4687.50"))) << w.resultText().toStdString();

    // The desk looks at ES, priced in quarters, and comes back: the typed prices come back whole
    // and the count with them.
    bus.setSymbol(QStringLiteral("ES"));
    bus.setSymbol(QStringLiteral("6E"));
    EXPECT_DOUBLE_EQ(w.input("entry")->value(), 1.08125);
    EXPECT_DOUBLE_EQ(w.input("stop")->value(), 1.075);
    EXPECT_EQ(w.shares(), 6);
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("$ risk: 4687.50"))) << w.resultText().toStdString();
}

// The account is in dollars; a contract priced in euros is sized only at a rate the trader
// types, kept for the currency through a symbol change and a restart.
TEST(PositionSizing, AEuroContractIsSizedInDollarsAtTheTypedRate) {
    testkit::Sandbox box;
    clearGroup("position_sizing");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("FDAX"));
    auto w = std::make_unique<PositionSizingWindow>(&bus);
    w->show();
    QSignalSpy sent(w.get(), &PositionSizingWindow::sendToOrderEntry);
    w->input("acct")->setValue(1e6);
    w->input("entry")->setValue(18000);
    w->input("stop")->setValue(17900);
    ASSERT_TRUE(w->rateInput()->isVisible()) << "the rate row is shown for a euro contract";
    EXPECT_EQ(w->rateInput()->text(), QStringLiteral("—"));
    EXPECT_EQ(w->shares(), 0);
    EXPECT_TRUE(w->resultText().contains(QStringLiteral("Shares: unknown"))) << w->resultText().toStdString();
    EXPECT_EQ(w->warningText(), QStringLiteral("Priced in another currency — type its rate in USD to size it."));
    EXPECT_FALSE(w->sendButton()->isEnabled());

    // 100 points of 25 euros at 1.08: 2700 dollars a contract, one within the 5000 at risk.
    w->rateInput()->selectAll();
    QTest::keyClicks(w->rateInput(), QStringLiteral("1.08"));
    QTest::keyClick(w->rateInput(), Qt::Key_Tab);
    EXPECT_EQ(w->shares(), 1);
    EXPECT_TRUE(w->resultText().contains(QStringLiteral("$ risk: 2700.00"))) << w->resultText().toStdString();
    EXPECT_TRUE(w->resultText().contains(QStringLiteral("1R=$2700.00"))) << w->resultText().toStdString();
    EXPECT_TRUE(w->resultText().contains(QStringLiteral("Notional: $486000"))) << w->resultText().toStdString();
    ASSERT_TRUE(w->sendButton()->isEnabled());
    w->sendButton()->click();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(1).toInt(), 1);

    bus.setSymbol(QStringLiteral("ES"));
    EXPECT_FALSE(w->rateInput()->isVisible()) << "a dollar contract takes no rate";
    EXPECT_EQ(w->shares(), 1) << "5000 dollars over 100 points of 50";
    bus.setSymbol(QStringLiteral("FDAX"));
    EXPECT_DOUBLE_EQ(w->rateInput()->value(), 1.08);
    EXPECT_EQ(w->shares(), 1);

    w.reset();
    PositionSizingWindow again(&bus);
    EXPECT_DOUBLE_EQ(again.rateInput()->value(), 1.08) << "the rate outlives a restart";
    EXPECT_EQ(again.shares(), 1);
}

// The rate row's caption is the desk's language, on the desk it opens on and after a switch.
TEST(PositionSizing, TheRateRowIsCaptionedInTheDesksLanguage) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    clearGroup("position_sizing");
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("FDAX"));
    PositionSizingWindow w(&bus);
    w.show();
    auto* form = qobject_cast<QFormLayout*>(w.rateInput()->parentWidget()->layout());
    ASSERT_NE(form, nullptr);
    auto* caption = qobject_cast<QLabel*>(form->labelForField(w.rateInput()));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("USD je EUR"));
    setCurrentLocale(QStringLiteral("fr"));
    retranslateWidgetTree();
    EXPECT_EQ(caption->text(), QStringLiteral("USD par EUR"));
    setCurrentLocale(QStringLiteral("en"));
    retranslateWidgetTree();
    EXPECT_EQ(caption->text(), QStringLiteral("USD per EUR"));
}

TEST(PositionSizing, ARestartReadsEveryInputBeforeWritingAny) {
    testkit::Sandbox box; // the settings store of this test alone: cases run side by side
    clearGroup("position_sizing");
    {
        QSettings s;
        s.setValue(QStringLiteral("position_sizing/mode"), 1);
        s.setValue(QStringLiteral("position_sizing/acct"), 50000.0);
        s.setValue(QStringLiteral("position_sizing/win_rate"), 60.0);
        s.setValue(QStringLiteral("position_sizing/risk_pct"), 9.0); // outside its range
    }
    PositionSizingWindow w(nullptr);
    EXPECT_EQ(w.modeBox()->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(w.input("acct")->value(), 50000.0);
    EXPECT_DOUBLE_EQ(w.input("win_rate")->value(), 60.0);
    EXPECT_DOUBLE_EQ(w.input("risk_pct")->value(), 5.0) << "clamped to its range";
    EXPECT_FALSE(w.findChild<QGroupBox*>(QStringLiteral("box_kelly"))->isHidden());
    EXPECT_TRUE(w.findChild<QGroupBox*>(QStringLiteral("box_fixed"))->isHidden());
    EXPECT_TRUE(w.findChild<QGroupBox*>(QStringLiteral("box_vol"))->isHidden());
    QSettings s;
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("position_sizing/acct")).toDouble(), 50000.0);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("position_sizing/win_rate")).toDouble(), 60.0);
    EXPECT_EQ(s.value(QStringLiteral("position_sizing/mode")).toInt(), 1);
}

// A stop some cents from the entry sizes the whole count the budget buys: 500 dollars over
// 1.01 - 0.96 is 10000 shares, though the difference reads 0.05000000000000004 in binary. The
// count is checked against the same sizing in whole cents.
TEST(PositionSizing, AWholeCountIsNotCutByABinaryHair) {
    PositionSizingWindow::Inputs in;
    for (int entryCents = 50; entryCents <= 400; ++entryCents)
        for (int stopCents = 1; stopCents < entryCents; ++stopCents) {
            in.entry = entryCents / 100.0;
            in.stop = stopCents / 100.0;
            const int64_t budgetCents = 100000LL * 100 * 5 / 1000; // 0.5 % of 100 000 dollars
            const int64_t expected = budgetCents / (entryCents - stopCents);
            const auto r = PositionSizingWindow::compute(in);
            ASSERT_EQ(r.shares, expected) << in.entry << " over " << in.stop;
            ASSERT_LE(r.dollarRisk, 500.0 + 1e-6) << in.entry << " over " << in.stop;
        }

    testkit::Sandbox box;
    clearGroup("position_sizing");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    PositionSizingWindow w(&bus);
    w.show();
    typeFigure(w.input("entry"), "1.01");
    typeFigure(w.input("stop"), "0.96");
    EXPECT_EQ(w.shares(), 10000) << w.resultText().toStdString();
    EXPECT_TRUE(w.resultText().contains(QStringLiteral("$ risk: 500.00"))) << w.resultText().toStdString();
}

// Crude trades below zero: its entry and stop are typed there and sized by their distance, the
// day's move and the notional by the price's size; a share's fields stay above zero.
TEST(PositionSizing, CrudeBelowZeroIsSizedByItsDistance) {
    testkit::Sandbox box;
    clearGroup("position_sizing");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("CL"));
    auto w = std::make_unique<PositionSizingWindow>(&bus);
    w->show();
    typeFigure(w->input("acct"), "1000000");
    typeFigure(w->input("entry"), "-5");
    typeFigure(w->input("stop"), "-6");
    ASSERT_DOUBLE_EQ(w->input("entry")->value(), -5.0);
    ASSERT_DOUBLE_EQ(w->input("stop")->value(), -6.0);
    // 0.5 % of a million over a dollar of 1000 barrels.
    const double perContract = std::abs(-5.0 - -6.0) * 1000;
    const int fixed = int(1e6 * 0.5 / 100 / perContract);
    EXPECT_EQ(w->shares(), fixed);
    EXPECT_TRUE(w->resultText().contains(QStringLiteral("$ risk: %1.00").arg(fixed * perContract)))
        << w->resultText().toStdString();
    EXPECT_TRUE(w->resultText().contains(
        QStringLiteral("Notional: $%1 (2.5% of acct)").arg(int(5.0 * 1000 * fixed))))
        << w->resultText().toStdString();
    EXPECT_TRUE(w->warningText().isEmpty()) << w->warningText().toStdString();
    EXPECT_TRUE(w->sendButton()->isEnabled());

    // A day of 1.5 % of 5 dollars on 1000 barrels against a 500-dollar target.
    w->modeBox()->setCurrentIndex(2);
    EXPECT_EQ(w->shares(), int(500 / (5.0 * 1.5 / 100 * 1000))) << w->resultText().toStdString();
    EXPECT_TRUE(w->warningText().isEmpty()) << w->warningText().toStdString();

    // A restart on the same settings brings the prices below zero back.
    w.reset();
    PositionSizingWindow again(&bus);
    EXPECT_DOUBLE_EQ(again.input("entry")->value(), -5.0);
    EXPECT_DOUBLE_EQ(again.input("stop")->value(), -6.0);
    EXPECT_EQ(again.modeBox()->currentIndex(), 2);

    // A share does not trade below zero: its fields hold at a cent.
    bus.setSymbol(QStringLiteral("AAPL"));
    EXPECT_GT(again.input("entry")->value(), 0.0);
    EXPECT_GT(again.input("stop")->value(), 0.0);
}

class SizedTicket : public testkit::TerminalFixture {};

TEST_F(SizedTicket, AnEsTicketRefusesAnAaplCount) {
    OrderEntryWindow ticket(&engine);
    ticket.symbolBox()->setEditText(QStringLiteral("ES"));
    const int before = ticket.qtyBox()->value();
    ticket.applySizedQuantity(QStringLiteral("AAPL"), 250, QStringLiteral("Sizing"));
    EXPECT_EQ(ticket.qtyBox()->value(), before);
    EXPECT_TRUE(
        ticket.logText().contains(QStringLiteral("[SIZED] Sizing sized 250 AAPL for a ES ticket — not applied")))
        << ticket.logText().toStdString();
    ticket.applySizedQuantity(QStringLiteral("ESM6"), 3, QStringLiteral("Sizing"));
    EXPECT_EQ(ticket.qtyBox()->value(), 3) << "a dated contract of the ticket's root is its instrument";
    ticket.symbolBox()->setEditText(QStringLiteral("aapl"));
    ticket.applySizedQuantity(QStringLiteral("AAPL"), 250, QStringLiteral("Sizing"));
    EXPECT_EQ(ticket.qtyBox()->value(), 250);
}

TEST(TwapSlicer, TheSplitNeverLeavesThePlannedQuantity) {
    using A = TwapSlicerWindow::Algo;
    struct Case {
        int64_t qty;
        int slices;
        A algo;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {1000, 4, A::Vwap, {330, 170, 170, 330}},
        {1000, 3, A::Vwap, {400, 200, 400}},
        {1000, 4, A::Pov, {330, 170, 170, 330}},
        {3, 6, A::Twap, {1, 1, 1, 0, 0, 0}},
        {1, 2, A::Twap, {1, 0}},
        {10, 4, A::Twap, {3, 3, 2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwapSlicerWindow::splitQuantity(c.qty, c.slices, c.algo), c.expected) << c.qty << "/" << c.slices;
    for (int slices : {2, 7, 20, 499, 500})
        for (int64_t qty : {1, 3, 499, 10000, 9999999})
            for (A algo : {A::Twap, A::Vwap}) {
                const auto split = TwapSlicerWindow::splitQuantity(qty, slices, algo);
                EXPECT_EQ(std::accumulate(split.begin(), split.end(), int64_t(0)), qty) << qty << "/" << slices;
            }
    const auto vwap = TwapSlicerWindow::splitQuantity(10000, 20, A::Vwap);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(vwap[i], vwap[19 - i]) << "the U curve is symmetric: " << i;
}

TEST(TwapSlicer, ScheduleRunStatesAndPicture) {
    TwapSlicerWindow w;
    int64_t steady = 5000000;
    w.setSteadyClockForTest([&steady] { return steady; });
    ASSERT_EQ(w.schedule().size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(w.schedule()[i].quantity, 500);
        EXPECT_EQ(w.schedule()[i].arrivalMs, int64_t(i + 1) * 30000);
    }
    EXPECT_EQ(w.statusText(), QStringLiteral("IDLE"));
    w.startButton()->click();
    EXPECT_EQ(w.statusText(), QStringLiteral("LIVE ROUTING UNAVAILABLE"));
    EXPECT_FALSE(w.running()) << "START sends nothing and starts nothing";
    EXPECT_FALSE(w.pauseButton()->isEnabled());

    // The run states through their slots: running, a tick past every arrival completes it.
    w.onPause();
    EXPECT_TRUE(w.running());
    EXPECT_EQ(w.statusText(), QStringLiteral("RUNNING"));
    steady += 600000;
    w.onTick();
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.statusText(), QStringLiteral("COMPLETE · 10000 sh"));
    w.onTick();
    EXPECT_EQ(w.statusText(), QStringLiteral("COMPLETE · 10000 sh")) << "a tick while not running does nothing";
    w.onCancel();
    EXPECT_EQ(w.statusText(), QStringLiteral("CANCELLED"));

    w.quantityBox()->setValue(3);
    w.slicesBox()->setValue(6);
    int64_t total = 0;
    for (const auto& s : w.schedule())
        total += s.quantity;
    EXPECT_EQ(total, 3);

    w.quantityBox()->setValue(10000);
    w.slicesBox()->setValue(20);
    w.algoBox()->setCurrentIndex(1);
    w.resize(800, 600);
    const QImage img = w.grab().toImage();
    // The bars are the buy colour at alpha 200 over the chart fill.
    const auto blend = [](int a, int b) { return (a * 200 + b * 55) / 255; };
    const QColor bar(blend(kLong.red(), kBgChart.red()), blend(kLong.green(), kBgChart.green()),
                     blend(kLong.blue(), kBgChart.blue()));
    int chart = 0, side = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            chart += c.rgb() == kBgChart.rgb();
            side +=
                std::abs(c.red() - bar.red()) + std::abs(c.green() - bar.green()) + std::abs(c.blue() - bar.blue()) <
                30;
        }
    EXPECT_GT(chart, 800 * 20) << "the quantity-over-time box";
    EXPECT_GT(side, 300) << "the buy-side bars";
}

// The slicer's run through its own 250 ms ticks in the window as it opens: it runs even before
// any START (which begins none), its first slice comes due 30 s after it begins, not an epoch
// overdue; a pause holds the schedule; and the machine's clock set back or forward an hour in
// the run moves no slice.
TEST(TwapSlicer, ARunKeepsItsScheduleOnTheSteadyClockThroughAPauseAndAClockStep) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    for (const int64_t wallStepMs : {int64_t(-3600000), int64_t(3600000)}) {
        SCOPED_TRACE(wallStepMs);
        TwapSlicerWindow w;
        w.resize(760, 520);
        w.show();
        int64_t steady = 9000000;
        w.setSteadyClockForTest([&steady] { return steady; });
        // Each status the window's own ticks must reach; the deadline only bounds a wait that ends.
        const auto reaches = [&w](const char* status) {
            return QTest::qWaitFor([&] { return w.statusText() == QString::fromUtf8(status); }, 20000);
        };
        w.onPause();
        EXPECT_TRUE(reaches("RUNNING · 0/20 · next 30.0s")) << w.statusText().toStdString();
        {
            const testkit::MachineClockStep set(wallStepMs);
            steady += 45000;
            EXPECT_TRUE(reaches("RUNNING · 1/20 · next 15.0s")) << w.statusText().toStdString();
            w.onPause();
            EXPECT_EQ(w.statusText(), QStringLiteral("PAUSED"));
            steady += 120000;
            w.onPause();
            EXPECT_TRUE(reaches("RUNNING · 1/20 · next 15.0s"))
                << "two paused minutes bring no slice due: " << w.statusText().toStdString();
        }
        steady += 555000 - 1;
        EXPECT_TRUE(reaches("RUNNING · 19/20 · next 0.0s")) << w.statusText().toStdString();
        steady += 1;
        EXPECT_TRUE(reaches("COMPLETE · 10000 sh")) << w.statusText().toStdString();
        EXPECT_FALSE(w.running());
    }
}

TEST(BracketTemplates, StartersNamesAndApply) {
    testkit::Sandbox box; // the settings store of this test alone: cases run side by side
    clearGroup("brackets");
    BracketTemplateWindow w;
    QStringList alerts;
    QString nextName;
    bool confirm = true;
    w.setPrompts({[&nextName](QWidget*, bool* ok) {
                      *ok = true;
                      return nextName;
                  },
                  [&alerts](QWidget*, const QString&, const QString& text) { alerts << text; },
                  [&confirm](QWidget*, const QString&) { return confirm; }});
    EXPECT_EQ(w.allTemplateNames(), (QStringList{QStringLiteral("Breakout_3R"), QStringLiteral("Scalp_1R")}));
    EXPECT_EQ(w.list()->currentRow(), 0);
    EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("Breakout_3R"));
    EXPECT_EQ(w.quantityBox()->value(), 100);

    for (const char* bad : {"ES/NQ", "a\\b"}) {
        w.nameEdit()->setText(QString::fromLatin1(bad));
        w.onSave();
        nextName = QString::fromLatin1(bad);
        w.onNew();
    }
    ASSERT_EQ(alerts.size(), 4);
    EXPECT_EQ(alerts.front(), QStringLiteral("A template name cannot contain \"/\" or \"\\\"."));
    EXPECT_EQ(w.allTemplateNames().size(), 2) << "nothing stored under a separator";
    w.nameEdit()->setText(QStringLiteral("  "));
    w.onSave();
    EXPECT_EQ(alerts.last(), QStringLiteral("Name cannot be empty."));

    nextName = QStringLiteral("scalp");
    w.quantityBox()->setValue(7);
    w.onNew();
    nextName = QStringLiteral("Scalp");
    w.onNew();
    EXPECT_EQ(w.allTemplateNames(), (QStringList{QStringLiteral("Breakout_3R"), QStringLiteral("Scalp"),
                                                 QStringLiteral("Scalp_1R"), QStringLiteral("scalp")}));

    QSignalSpy applied(&w, &BracketTemplateWindow::templateApplied);
    w.targetBox()->setValue(4.5);
    w.onApply();
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toString(), QStringLiteral("Scalp"));
    EXPECT_EQ(applied.at(0).at(1).toInt(), 7);
    EXPECT_DOUBLE_EQ(applied.at(0).at(3).toDouble(), 4.5);

    // Deleting every template brings the starters back.
    while (w.list()->count() > 0 &&
           w.allTemplateNames() != QStringList{QStringLiteral("Breakout_3R"), QStringLiteral("Scalp_1R")}) {
        w.list()->setCurrentRow(0);
        w.onDelete();
    }
    w.list()->setCurrentRow(0);
    w.onDelete();
    w.list()->setCurrentRow(0);
    w.onDelete();
    EXPECT_EQ(w.allTemplateNames(), (QStringList{QStringLiteral("Breakout_3R"), QStringLiteral("Scalp_1R")}));
    EXPECT_EQ(w.list()->currentRow(), -1);
    EXPECT_TRUE(w.nameEdit()->text().isEmpty());
}

// A template is edited under the name it is listed by: a name longer than the name box holds is
// refused when it is made, one that fits comes back whole, and its Save after a new start
// changes that template, not a copy under a cut name.
TEST(BracketTemplates, ANameIsKeptWholeThroughAnEditAndANewStart) {
    testkit::Sandbox box;
    clearGroup("brackets");
    QStringList alerts;
    QString nextName;
    const BracketTemplateWindow::Prompts prompts{[&nextName](QWidget*, bool* ok) {
                                                     *ok = true;
                                                     return nextName;
                                                 },
                                                 [&alerts](QWidget*, const QString&, const QString& text) {
                                                     alerts << text;
                                                 },
                                                 [](QWidget*, const QString&) { return true; }};
    const QString fits = QStringLiteral("ES opening-range breakout, 2 ticks above");
    ASSERT_EQ(fits.size(), 40);
    const QString tooLong = fits + QStringLiteral(" the high");
    {
        BracketTemplateWindow w;
        w.setPrompts(prompts);
        const QStringList starters = w.allTemplateNames();
        nextName = tooLong;
        w.onNew();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.front(), QStringLiteral("A template name has at most 40 characters."));
        EXPECT_EQ(w.allTemplateNames(), starters) << "nothing stored under a name the box cannot hold";
        nextName = fits;
        w.quantityBox()->setValue(3);
        w.onNew();
        EXPECT_EQ(alerts.size(), 1);
        EXPECT_EQ(w.nameEdit()->text(), fits);
    }
    BracketTemplateWindow again;
    again.setPrompts(prompts);
    const QStringList names = again.allTemplateNames();
    ASSERT_TRUE(names.contains(fits)) << names.join('|').toStdString();
    again.list()->setCurrentRow(int(names.indexOf(fits)));
    EXPECT_EQ(again.nameEdit()->text(), fits);
    EXPECT_EQ(again.quantityBox()->value(), 3);
    again.quantityBox()->setValue(4);
    again.onSave();
    EXPECT_EQ(again.allTemplateNames(), names) << "the same template, no second one";
    EXPECT_EQ(QSettings().value(QStringLiteral("brackets/%1/qty").arg(fits)).toInt(), 4);
}

// A template an older build stored under a name longer than the box takes today loads whole, is
// applied under that name and saves into itself: a box that cut it stored a second template
// under the cut name at the next Save, leaving the trader two of them.
TEST(BracketTemplates, ALongerNameAnOlderBuildStoredLoadsWholeAndSavesIntoItself) {
    testkit::Sandbox box;
    clearGroup("brackets");
    const QString stored = QStringLiteral("NQ London open fade, 3 ticks through the Asia high");
    ASSERT_GT(stored.size(), 40);
    {
        // As the older build wrote it.
        QSettings s;
        s.setValue(QStringLiteral("brackets/%1/qty").arg(stored), 6);
        s.setValue(QStringLiteral("brackets/%1/tp_r").arg(stored), 2.5);
    }
    BracketTemplateWindow w;
    const QStringList names = w.allTemplateNames();
    ASSERT_EQ(names, QStringList{stored});
    w.list()->setCurrentRow(0);
    EXPECT_EQ(w.nameEdit()->text(), stored);
    EXPECT_EQ(w.quantityBox()->value(), 6);
    QSignalSpy applied(&w, &BracketTemplateWindow::templateApplied);
    w.onApply();
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toString(), stored);
    w.quantityBox()->setValue(8);
    w.onSave();
    EXPECT_EQ(w.allTemplateNames(), names) << "the same template, no copy under a cut name";
    EXPECT_EQ(QSettings().value(QStringLiteral("brackets/%1/qty").arg(stored)).toInt(), 8);
    EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("brackets/%1/tp_r").arg(stored)).toDouble(), 2.5);

    // A name typed here is still held to the box's length.
    w.list()->setCurrentRow(-1);
    w.nameEdit()->setText(stored + QStringLiteral(" again"));
    EXPECT_EQ(w.nameEdit()->text().size(), 40);
}

// A bracket template typed on a German desk and applied to the ticket with its button: the count
// with a thousands point is that count, the offsets and multiples with a decimal comma are those
// figures, and a count with a decimal part ("2,5") is no count: the field goes back to the count
// it held instead of the 25 a plain spin box ran the digits into.
TEST(BracketTemplates, OnAGermanDeskTheFiguresTypedAreTheTemplatesFigures) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    clearGroup("brackets");
    BracketTemplateWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    typeFigure(w.quantityBox(), "2,5");
    EXPECT_EQ(w.quantityBox()->value(), 100) << "the count it held, never 25";
    EXPECT_EQ(w.quantityBox()->text(), QStringLiteral("100"));
    typeFigure(w.quantityBox(), "1.000");
    typeFigure(w.offsetBox(), "0,25");
    typeFigure(w.targetBox(), "4,5");
    typeFigure(w.stopBox(), "1,5");
    QSignalSpy applied(&w, &BracketTemplateWindow::templateApplied);
    QPushButton* apply = nullptr;
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("\u2192")))
            apply = b;
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(1).toInt(), 1000);
    EXPECT_DOUBLE_EQ(applied.at(0).at(2).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(applied.at(0).at(3).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(applied.at(0).at(4).toDouble(), 1.5);
}

// On an Arabic desk the long entry-offset caption widened the caption column until the name box
// beside it was 90 px and scrolled a starter's name ("reakout_3R"); in the desk's right column the
// name now stands under its caption, whole, and the form is the same at the same width however
// often the dock is widened and narrowed again.
TEST(BracketTemplates, OnAnArabicDeskTheNameReadsWholeInANarrowColumn) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("ar"));
    const testkit::TraderLook look;
    clearGroup("brackets");
    BracketTemplateWindow w;
    // As the desk brings a panel it builds into the trader's language.
    retranslateWidgetSubtree(&w);
    w.resize(344, 800);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QLineEdit* name = w.nameEdit();
    ASSERT_EQ(name->text(), QStringLiteral("Breakout_3R"));
    QMap<int, QRect> seen;
    for (const int width : {344, 700, 344, 700, 344}) {
        SCOPED_TRACE(width);
        w.resize(width, 800);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int need = name->fontMetrics().horizontalAdvance(name->text()) + 12;
        EXPECT_GE(name->width(), need) << "the name box shows " << name->width() << " px of a name needing " << need;
        if (seen.contains(width))
            EXPECT_EQ(name->geometry(), seen[width]) << "laid out otherwise at the same width";
        seen[width] = name->geometry();
    }
}

TEST(TradePlan, ValidationCommitsAndMarks) {
    struct Case {
        double entry, stop, target;
        int qty, confidence;
        double rr, risk, pct, expected, score;
        bool warns;
    };
    const Case cases[] = {
        {100, 98, 106, 100, 3, 3.0, 200, 0.2, 1.2, 10.8, false},
        {100, 98, 95, 100, 3, 0.0, 200, 0.2, -0.45, 0.0, true}, // a target below a long entry is no reward
        {100, 102, 105, 100, 3, 0.0, 200, 0.2, -0.45, 0.0, true},
        {100, 99, 101, 100, 1, 1.0, 100, 0.1, -0.1, 0.0, false},
        {100, 90, 120, 300, 3, 2.0, 3000, 3.0, 0.65, 3.9, false},
    };
    for (const Case& c : cases) {
        const auto v = TradePlanWindow::validate(c.entry, c.stop, c.target, c.qty, 100000, c.confidence);
        EXPECT_NEAR(v.rr, c.rr, 1e-9) << c.target;
        EXPECT_NEAR(v.dollarRisk, c.risk, 1e-9) << c.target;
        EXPECT_NEAR(v.riskPct, c.pct, 1e-9) << c.target;
        EXPECT_NEAR(v.expectedR, c.expected, 1e-9) << c.target;
        EXPECT_NEAR(v.score, c.score, 1e-9) << c.target;
        EXPECT_EQ(!v.warning.isEmpty(), c.warns) << c.target;
    }

    testkit::Sandbox box; // the settings store of this test alone: cases run side by side
    clearGroup("plans");
    TradePlanWindow w;
    EXPECT_EQ(w.nextPlanId(), QStringLiteral("0001"));
    EXPECT_EQ(w.line(0)->text(), QStringLiteral("R-ratio: 3.00 : 1"));
    w.targetBox()->setValue(95);
    EXPECT_EQ(w.line(0)->text(), QStringLiteral("R-ratio: 0.00 : 1"));
    EXPECT_FALSE(w.warningLine()->text().isEmpty());
    w.targetBox()->setValue(106);
    w.onCommit();
    ASSERT_EQ(w.history()->count(), 1);
    EXPECT_TRUE(w.history()->item(0)->text().startsWith(QStringLiteral("[0001] AAPL Breakout — PENDING — ")));
    {
        QSettings s;
        s.setValue(QStringLiteral("plans/0007/symbol"), QStringLiteral("ES"));
    }
    EXPECT_EQ(w.nextPlanId(), QStringLiteral("0008"));
    w.stopBox()->setValue(100);
    w.onCommit();
    EXPECT_EQ(w.nextPlanId(), QStringLiteral("0008")) << "stop on the entry: nothing stored";

    w.history()->setCurrentRow(0);
    w.onMarkSkipped();
    w.history()->setCurrentRow(0);
    w.onMarkTaken();
    EXPECT_EQ(QSettings().value(QStringLiteral("plans/0001/status")).toString(), QStringLiteral("TAKEN"));
    EXPECT_EQ(w.history()->item(0)->foreground().color(), kLong);
    EXPECT_EQ(w.history()->currentRow(), -1);
}

// On an Arabic desk a plan that expects to lose reads its expected R with the minus in front: the
// bare figure among Arabic words was drawn "0.45-".
TEST(TradePlan, AnArabicDeskReadsALosingExpectedRWithItsSignInFront) {
    testkit::Sandbox box;
    clearGroup("plans");
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("ar"));
    TradePlanWindow w;
    w.targetBox()->setValue(95); // a target below a long entry: no reward, the stop's loss expected
    const QString figure = numtext::number(-0.45, 'f', 2);
    EXPECT_TRUE(w.line(3)->text().contains(QChar(0x2066) + figure + QChar(0x2069))) << w.line(3)->text().toStdString();
}

// Past plan 9999 the history keeps its order: the trader's ten-thousandth plan, committed in the
// window, lists after 9999, in this window and in a new one on the same store.
TEST(TradePlan, TheTenThousandthPlanListsAfterTheOnesBeforeIt) {
    testkit::Sandbox box;
    clearGroup("plans");
    {
        QSettings s;
        for (const char* id : {"0998", "9998", "9999"}) {
            s.setValue(QStringLiteral("plans/%1/symbol").arg(QLatin1String(id)), QStringLiteral("ES"));
            s.setValue(QStringLiteral("plans/%1/status").arg(QLatin1String(id)), QStringLiteral("TAKEN"));
        }
    }
    const auto ids = [](const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->data(Qt::UserRole).toString();
        return out;
    };
    const QStringList expected{QStringLiteral("0998"), QStringLiteral("9998"), QStringLiteral("9999"),
                               QStringLiteral("10000"), QStringLiteral("10001")};
    {
        TradePlanWindow w;
        typePlanPrices(w, "100", "98", "106");
        QPushButton* commit = nullptr;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text().contains(QLatin1String("Commit Plan")))
                commit = b;
        ASSERT_NE(commit, nullptr);
        QTest::mouseClick(commit, Qt::LeftButton);
        QTest::mouseClick(commit, Qt::LeftButton);
        EXPECT_EQ(ids(w.history()), expected);
        EXPECT_TRUE(w.history()->item(4)->text().startsWith(QStringLiteral("[10001] AAPL Breakout — PENDING — ")));
    }
    TradePlanWindow again;
    EXPECT_EQ(ids(again.history()), expected);
}

// The plan's dollar risk counts a point at what it is worth for the typed symbol: ES 50 dollars a
// contract, CL 1000, a share 1; a euro contract and a root the table does not hold say unknown.
TEST(TradePlan, TheDollarRiskCountsThePointOfTheTypedSymbol) {
    testkit::Sandbox box;
    clearGroup("plans");
    TradePlanWindow w;
    w.show();
    w.entryBox()->setValue(5000);
    w.stopBox()->setValue(4990);
    w.targetBox()->setValue(5030);
    w.quantityBox()->setValue(2);
    const struct {
        const char* typed;
        const char* risk;
        const char* share;
    } cases[] = {
        {"AAPL", "$ risk: $20", "Risk %: 0.02%"},    {"ES", "$ risk: $1000", "Risk %: 1.00%"},
        {"mesz5", "$ risk: $100", "Risk %: 0.10%"},  {"CL", "$ risk: $20000", "Risk %: 20.00%"},
        {"FDAX", "$ risk: unknown", "Risk: unknown"}, {"ZRH6", "$ risk: unknown", "Risk: unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w.symbolEdit()->selectAll();
        QTest::keyClicks(w.symbolEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(w.line(1)->text(), QString::fromUtf8(c.risk));
        EXPECT_EQ(w.line(2)->text(), QString::fromUtf8(c.share));
        EXPECT_EQ(w.line(0)->text(), QStringLiteral("R-ratio: 3.00 : 1")) << "points over points, whatever their worth";
    }

    // 6E's prices are typed to its fifth decimal: four contracts over 0.00125 of 125 000 dollars.
    w.symbolEdit()->selectAll();
    QTest::keyClicks(w.symbolEdit(), QStringLiteral("6E"));
    w.quantityBox()->setValue(4);
    typePlanPrices(w, "1.08125", "1.08", "1.085");
    EXPECT_DOUBLE_EQ(w.entryBox()->value(), 1.08125);
    EXPECT_EQ(w.line(1)->text(), QStringLiteral("$ risk: $625"));
    EXPECT_EQ(w.line(0)->text(), QStringLiteral("R-ratio: 3.00 : 1"));

    // Retyped key by key, the symbol passes through "6", a share of cents: the typed prices keep
    // their fifth decimal through it, and so do the risk and the ratio.
    w.symbolEdit()->setFocus();
    w.symbolEdit()->selectAll();
    QTest::keyClicks(w.symbolEdit(), QStringLiteral("6E"));
    EXPECT_DOUBLE_EQ(w.entryBox()->value(), 1.08125);
    EXPECT_DOUBLE_EQ(w.stopBox()->value(), 1.08);
    EXPECT_DOUBLE_EQ(w.targetBox()->value(), 1.085);
    EXPECT_EQ(w.line(1)->text(), QStringLiteral("$ risk: $625"));
    EXPECT_EQ(w.line(0)->text(), QStringLiteral("R-ratio: 3.00 : 1"));

    // A coin under a cent is planned at its own prices, not at the cent the boxes began at.
    w.symbolEdit()->setFocus();
    w.symbolEdit()->selectAll();
    QTest::keyClicks(w.symbolEdit(), QStringLiteral("SHIBUSDT"));
    typePlanPrices(w, "0.00001234", "0.00001200", "0.00001336");
    EXPECT_DOUBLE_EQ(w.entryBox()->value(), 0.00001234);
    EXPECT_DOUBLE_EQ(w.stopBox()->value(), 0.000012);
    EXPECT_EQ(w.line(0)->text(), QStringLiteral("R-ratio: 3.00 : 1"));
}

// A stop some ticks from the entry is a stop whatever the cent says: a 6E plan 25 ticks under
// 1.08125 and a coin's 34 steps under 0.00001234 are committed; a stop on the entry is not.
// Crude is planned below zero and comes back there.
TEST(TradePlan, AStopTicksFromTheEntryIsCommittedAndCrudeIsPlannedBelowZero) {
    testkit::Sandbox box;
    clearGroup("plans");
    auto w = std::make_unique<TradePlanWindow>();
    w->show();
    const auto typeSymbol = [&w](const char* symbol) {
        w->symbolEdit()->setFocus();
        w->symbolEdit()->selectAll();
        QTest::keyClicks(w->symbolEdit(), QString::fromLatin1(symbol));
    };
    const struct {
        const char* symbol;
        const char* entry;
        const char* stop;
        const char* target;
        bool committed;
    } cases[] = {
        {"6E", "1.08125", "1.08", "1.085", true},
        {"SHIBUSDT", "0.00001234", "0.00001200", "0.00001336", true},
        {"6E", "1.08125", "1.08125", "1.085", false},
        {"AAPL", "100", "100", "106", false},
        {"CL", "-5", "-6", "-2", true},
    };
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        typeSymbol(c.symbol);
        typePlanPrices(*w, c.entry, c.stop, c.target);
        EXPECT_DOUBLE_EQ(w->entryBox()->value(), std::stod(c.entry));
        EXPECT_DOUBLE_EQ(w->stopBox()->value(), std::stod(c.stop));
        w->onCommit();
        stored += c.committed ? 1 : 0;
        ASSERT_EQ(w->history()->count(), stored);
    }
    // Two crude contracts over a dollar of 1000 barrels, three dollars of reward.
    w->quantityBox()->setValue(2);
    EXPECT_EQ(w->line(1)->text(), QStringLiteral("$ risk: $%1").arg(int(std::abs(-5.0 - -6.0) * 2 * 1000)));
    EXPECT_EQ(w->line(0)->text(), QStringLiteral("R-ratio: 3.00 : 1"));
    EXPECT_TRUE(w->warningLine()->text().isEmpty()) << w->warningLine()->text().toStdString();

    // A new start reads every plan back at its own prices.
    w.reset();
    TradePlanWindow again;
    ASSERT_EQ(again.history()->count(), 3);
    const struct {
        const char* symbol;
        double entry, stop;
    } back[] = {{"6E", 1.08125, 1.08}, {"SHIBUSDT", 0.00001234, 0.000012}, {"CL", -5, -6}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(back[row].symbol);
        again.history()->setCurrentRow(row);
        EXPECT_EQ(again.symbolEdit()->text(), QString::fromLatin1(back[row].symbol));
        EXPECT_DOUBLE_EQ(again.entryBox()->value(), back[row].entry);
        EXPECT_DOUBLE_EQ(again.stopBox()->value(), back[row].stop);
    }
}

// A plan's setup is stored in English whatever language the form shows, so a plan written in one
// language reads back into the same setup in another; the history shows it translated.
TEST(TradePlan, TheSetupIsStoredInEnglishAndShownTranslated) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    clearGroup("plans");
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Pullback"), QStringLiteral("Rücksetzer")},
                                    {QStringLiteral("PENDING"), QStringLiteral("OFFEN")}}}});
    setCurrentLocale(QStringLiteral("de"));
    {
        TradePlanWindow w;
        w.setupBox()->setCurrentIndex(1);
        EXPECT_EQ(w.setupBox()->currentText(), QStringLiteral("Rücksetzer"));
        w.onCommit();
        EXPECT_EQ(QSettings().value(QStringLiteral("plans/0001/setup")).toString(), QStringLiteral("Pullback"));
        ASSERT_EQ(w.history()->count(), 1);
        EXPECT_TRUE(w.history()->item(0)->text().startsWith(QStringLiteral("[0001] AAPL Rücksetzer — OFFEN — ")))
            << w.history()->item(0)->text().toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
    TradePlanWindow english;
    english.history()->setCurrentRow(0);
    EXPECT_EQ(english.setupBox()->currentText(), QStringLiteral("Pullback"));
}

// With the compiled rows in French: the stop price of the sizing, bracket and plan forms reads
// as the order word, not as a halt button's "Arrêter".
TEST(PlanningForms, TheStopPriceIsTheOrderWordInFrench) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::resetProcessState();
    setCurrentLocale(QStringLiteral("fr"));
    ASSERT_EQ(tr_("Stop"), QStringLiteral("Arr\u00eater"));
    {
        PositionSizingWindow sizing(nullptr);
        BracketTemplateWindow bracket;
        TradePlanWindow plan;
        for (QWidget* w : std::initializer_list<QWidget*>{&sizing, &bracket, &plan}) {
            SCOPED_TRACE(w->metaObject()->className());
            translateWidgetTree(w); // as a language switch brings a built form into French
            QStringList labels;
            for (const QLabel* label : w->findChildren<QLabel*>())
                labels << label->text();
            EXPECT_TRUE(labels.contains(QStringLiteral("Stop"))) << labels.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(labels.contains(QStringLiteral("Arr\u00eater")));
        }
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

// With the compiled rows: the slicer's duration says its unit, each slice's arrival its
// seconds, and the start button says start, in the trader's language, also after the window's
// walk has re-expressed the strip.
// On an Arabic desk the slice schedule reads from the right, the slice's number at the right
// edge and its share of the whole at the left; an English desk has them the other way.
TEST(TwapSlicer, AnArabicDeskReadsTheScheduleFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        TwapSlicerWindow w;
        w.resize(640, 620);
        ASSERT_FALSE(w.schedule().isEmpty());
        const std::optional<double> apart = testkit::headsApart(&w, QStringLiteral("#"), tr_("CUM %"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << *apart;
    }
}

TEST(TwapSlicer, TheDurationAndTheArrivalsCountInTheTradersUnits) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    const struct {
        const char* locale;
        const char* duration;
        const char* arrival;
    } cases[] = {
        {"ja", "\u671f\u9593(\u5206)", "T+30.0\u79d2"},
        {"de", "DAUER(Min.)", "T+30.0 s"},
        {"ar", "\u0627\u0644\u0645\u062f\u0629(\u062f)", "\u062b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(c.locale));
        TwapSlicerWindow twap;
        twap.resize(900, 520);
        // The window's walk after a switch re-expresses every text it finds.
        for (QWidget* child : twap.findChildren<QWidget*>())
            relocaliseWidget(child);
        QStringList labels;
        for (const QLabel* label : twap.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.duration))) << labels.join(QLatin1Char('|')).toStdString();
        QStringList buttons;
        for (const QPushButton* button : twap.findChildren<QPushButton*>())
            buttons << button->text();
        EXPECT_TRUE(buttons.contains(tr_("START"))) << buttons.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(buttons.contains(tr_("Opening"))) << "the start button is no opening";
        testing_support::TextRecorder recorder(900, 520);
        {
            QPainter p(&recorder);
            twap.render(&p);
        }
        const testing_support::RecordedTexts painted = recorder.snapshot();
        EXPECT_TRUE(painted.says(QString::fromUtf8(c.arrival))) << painted.all().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(painted.says(QStringLiteral("T+30.0s"))) << painted.all().join(QLatin1Char('|')).toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

// With the compiled rows: the plan's target is the price it aims for, not the "subject" the
// general word reads as, and the expected R line names the win probability in the trader's
// words instead of the estimator's p-hat.
TEST(TradePlan, TheTargetAndTheWinProbabilityReadInTheTradersLanguage) {
    testkit::Sandbox box;
    box.setEnv("QUORVANE_LOCALE", {});
    clearGroup("plans");
    const struct {
        const char* locale;
        const char* target;
        const char* generalTarget;
        const char* probability;
    } cases[] = {
        {"ja", "\u76ee\u6a19\u5024", "\u5bfe\u8c61", "\u52dd\u7387 55%"},
        {"de", "Kursziel", "Ziel", "Trefferquote 55%"},
        {"ar", "\u0627\u0644\u0647\u062f\u0641", "", "\u0627\u062d\u062a\u0645\u0627\u0644 \u0627\u0644\u0631\u0628\u062d 55%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        i18n_testing::resetProcessState();
        setCurrentLocale(QString::fromLatin1(c.locale));
        TradePlanWindow plan;
        translateWidgetTree(&plan); // as a language switch brings a built form into the language
        QStringList labels;
        for (const QLabel* label : plan.findChildren<QLabel*>())
            labels << label->text();
        const std::string seen = labels.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.target))) << seen;
        if (*c.generalTarget)
            EXPECT_FALSE(labels.contains(QString::fromUtf8(c.generalTarget))) << seen;
        EXPECT_FALSE(labels.contains(QStringLiteral("Target"))) << seen;
        const QString expected = plan.line(3)->text();
        EXPECT_TRUE(expected.contains(QString::fromUtf8(c.probability))) << expected.toStdString();
        EXPECT_FALSE(expected.contains(QLatin1String("p&#770;"))) << expected.toStdString();
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::resetProcessState();
}

} // namespace
