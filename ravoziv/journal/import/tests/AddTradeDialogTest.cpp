// The manual trade dialog offscreen over a real journal: the preview as the trader types, the
// price steps by symbol, every refusal leaving the book as it was, and the fills it books (two,
// or one while still open; both or neither) read back after a restart on the same file.
#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "core/Theme.h"
#include "core/QtOwnTexts.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/WidgetRetranslation.h"
#include "core/numtext.h"
#include "journal/import/AddTradeDialog.h"
#include "journal/tests/JournalTestKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>

using namespace quorvane;

namespace {

struct Form {
    QString symbol;
    bool shortSide = false;
    int qty = 1;
    double entry = 0;
    double exit = 0;
    double fees = 0;
    double stop = 0;
    double target = 0;
    bool stillOpen = false;
    QString account = QStringLiteral("MANUAL");
    qint64 exitAfterEntryMs = 60000;
};

const QDateTime kEntryAt = QDateTime::fromString(QStringLiteral("2026-03-02T15:30:00"), Qt::ISODate);

void fillIn(AddTradeDialog& d, const Form& f) {
    // Typed as a trader types: the symbol key by key, so every step of the preview runs.
    auto* symbol = d.findChild<QLineEdit*>(QStringLiteral("symbol"));
    symbol->clear();
    QTest::keyClicks(symbol, f.symbol);
    d.findChild<QComboBox*>(QStringLiteral("direction"))->setCurrentIndex(f.shortSide ? 1 : 0);
    d.findChild<QSpinBox*>(QStringLiteral("qty"))->setValue(f.qty);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("entryPrice"))->setValue(f.entry);
    d.findChild<QDateTimeEdit*>(QStringLiteral("entryTime"))->setDateTime(kEntryAt);
    d.findChild<QCheckBox*>(QStringLiteral("stillOpen"))->setChecked(f.stillOpen);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("exitPrice"))->setValue(f.exit);
    d.findChild<QDateTimeEdit*>(QStringLiteral("exitTime"))->setDateTime(kEntryAt.addMSecs(f.exitAfterEntryMs));
    d.findChild<QDoubleSpinBox*>(QStringLiteral("fees"))->setValue(f.fees);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("stop"))->setValue(f.stop);
    d.findChild<QDoubleSpinBox*>(QStringLiteral("target"))->setValue(f.target);
    auto* account = d.findChild<QLineEdit*>(QStringLiteral("account"));
    account->setText(f.account);
}

QString colored(const QColor& c, const QString& text) {
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(c.name(), text);
}

} // namespace

TEST(AddTradeDialog, PreviewFollowsTheFields) {
    journaltest::StoreWorld w;
    struct Case {
        const char* name;
        Form form;
        bool hideMoney;
        QStringList has;
        QStringList hasNot;
    };
    const Case cases[] = {
        {"long ES with fees",
         {QStringLiteral("es"), false, 2, 5000, 5010, 4.5},
         false,
         {colored(kTextMuted, QStringLiteral("ES ×$50/pt")),
          QStringLiteral("net ") + colored(kLong, QStringLiteral("+$995.50"))},
         {QStringLiteral("risk")}},
        {"with a stop: risk and R",
         {QStringLiteral("ES"), false, 2, 5000, 5010, 4.5, 4995},
         false,
         {colored(kTextMuted, QStringLiteral("risk $500.00 · 1.99R"))},
         {}},
        {"short NQ losing",
         {QStringLiteral("NQ"), true, 1, 20000, 20010},
         false,
         {QStringLiteral("net ") + colored(kShort, QStringLiteral("-$200.00"))},
         {}},
        {"still open with a stop",
         {QStringLiteral("ES"), false, 1, 5000, 5010, 0, 4990, 0, true},
         false,
         {colored(kTextMuted, QStringLiteral("risk $500.00 (R tracks live)"))},
         {QStringLiteral("net ")}},
        {"a stop at the entry, closed: no risk",
         {QStringLiteral("ES"), false, 1, 5000, 5010, 0, 5000},
         false,
         {QStringLiteral("+$500.00")},
         {QStringLiteral("risk")}},
        {"a stop at the entry, open: zero risk",
         {QStringLiteral("ES"), false, 1, 5000, 0, 0, 5000, 0, true},
         false,
         {QStringLiteral("risk $0.00 (R tracks live)")},
         {}},
        {"money hidden, risk shown",
         {QStringLiteral("ES"), false, 2, 5000, 5010, 4.5, 4995},
         true,
         {QStringLiteral("net ") + colored(kLong, QStringLiteral("––")), QStringLiteral("1.99R")},
         {QStringLiteral("995.50")}},
        // A hundred shares bought at 10.20 and sold at 10.30 less $10 of fees nets a wash, though
        // the subtraction leaves a ten-trillionth of a dollar: it read "+$0.00" in a gain's green.
        {"a wash to the cent",
         {QStringLiteral("AAPL"), false, 100, 10.20, 10.30, 10.0},
         false,
         {QStringLiteral("net ") + colored(kTextPrimary, QStringLiteral("$0.00"))},
         {QStringLiteral("+$0.00"), QStringLiteral("-$0.00")}},
        {"no entry price yet",
         {QStringLiteral("ES"), false, 1, 0, 5010},
         false,
         {colored(kTextDimmed, QStringLiteral("enter a symbol and entry price…"))},
         {QStringLiteral("×$")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHideTradeModeLabels(c.hideMoney);
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, c.form);
        const QString html = d.previewHtml();
        for (const QString& s : c.has)
            EXPECT_TRUE(html.contains(s)) << html.toStdString() << "\n  wanted: " << s.toStdString();
        for (const QString& s : c.hasNot)
            EXPECT_FALSE(html.contains(s)) << html.toStdString() << "\n  unwanted: " << s.toStdString();
    }
    setHideTradeModeLabels(false);
}

TEST(AddTradeDialog, PriceStepsBySymbolRoot) {
    struct Case {
        const char* symbol;
        double step;
        int decimals;
    };
    const Case cases[] = {
        {"NQZ5", 0.25, 2},
        {"MESZ5", 0.25, 2},
        {"SILH6", 0.005, 3},
        {"6EZ5", 0.00005, 5},
        {"ZT", 1.0 / 256, 7},
        {"ZB", 1.0 / 32, 5},
        {"6J", 0.0000005, 7},
        {"AAPL", 0.01, 2},
        {"X", 0.01, 2},
        {"YMH6", 1, 2},
        {"HG", 0.0005, 4},
        {"CLM26", 0.01, 2},
        // A share whose ticker only begins like a root moves in cents; every tabled root has its tick.
        {"ESTC", 0.01, 2},
        {"MGCZ6", 0.1, 2},
        {"ZO", 0.25, 2},
    };
    journaltest::StoreWorld w;
    AddTradeDialog d(*w.store, nullptr);
    auto* entry = d.findChild<QDoubleSpinBox*>(QStringLiteral("entryPrice"));
    auto* stop = d.findChild<QDoubleSpinBox*>(QStringLiteral("stop"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_DOUBLE_EQ(AddTradeDialog::tickStepFor(QString::fromLatin1(c.symbol)), c.step);
        auto* symbol = d.findChild<QLineEdit*>(QStringLiteral("symbol"));
        symbol->clear();
        QTest::keyClicks(symbol, QString::fromLatin1(c.symbol));
        EXPECT_DOUBLE_EQ(entry->singleStep(), c.step);
        EXPECT_EQ(entry->decimals(), c.decimals);
        EXPECT_EQ(stop->decimals(), c.decimals);
    }

    // A symbol corrected after its prices were typed passes through coarser ones on the way
    // (nothing, then "6"): the prices come out whole at the finished symbol's digits.
    auto* symbol = d.findChild<QLineEdit*>(QStringLiteral("symbol"));
    symbol->clear();
    QTest::keyClicks(symbol, QStringLiteral("6J"));
    entry->setValue(0.0066455);
    stop->selectAll();
    QTest::keyClicks(stop, QStringLiteral("0.0066405"));
    stop->interpretText();
    symbol->selectAll();
    QTest::keyClick(symbol, Qt::Key_Backspace);
    QTest::keyClicks(symbol, QStringLiteral("6J"));
    EXPECT_DOUBLE_EQ(entry->value(), 0.0066455);
    EXPECT_DOUBLE_EQ(stop->value(), 0.0066405);
}

TEST(AddTradeDialog, RefusalsSayWhyAndBookNothing) {
    journaltest::StoreWorld w;
    struct Case {
        const char* name;
        Form form;
        QString error;
    };
    const Case cases[] = {
        {"no symbol", {QStringLiteral("  "), false, 1, 5000, 5010}, QStringLiteral("symbol is required")},
        // A future takes a price below zero, so its refusal is of the unset 0, not "> 0".
        {"no entry", {QStringLiteral("ES"), false, 1, 0, 5010}, QStringLiteral("entry price is required")},
        {"no exit",
         {QStringLiteral("ES"), false, 1, 5000, 0},
         QStringLiteral("exit price is required (or tick \"still open\")")},
        {"exit before entry",
         {QStringLiteral("ES"), false, 1, 5000, 5010, 0, 0, 0, false, QStringLiteral("MANUAL"), -1000},
         QStringLiteral("exit time is before entry time")},
        {"the importer's account",
         {QStringLiteral("ES"), false, 1, 5000, 5010, 0, 0, 0, false, QStringLiteral(" import ")},
         QStringLiteral("account IMPORT is reserved for the CSV importer — pick another label (e.g. MANUAL)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, c.form);
        d.onSubmit();
        EXPECT_TRUE(d.errorShown());
        EXPECT_EQ(d.errorText(), c.error);
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 0);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 0);
        EXPECT_TRUE(w.store->trades(TradeFilter{}).isEmpty());
        // The next change of a field clears the error.
        d.findChild<QSpinBox*>(QStringLiteral("qty"))->setValue(c.form.qty + 1);
        EXPECT_FALSE(d.errorShown());
    }
}

TEST(AddTradeDialog, BooksTheTradeAndItSurvivesARestart) {
    journaltest::StoreWorld w;
    {
        // A closed short with fees and a plan, under a blank account label (booked as MANUAL);
        // the exit at the very entry time is accepted.
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, {QStringLiteral("nq"), true, 2, 20000, 19990, 3.5, 20010, 19980, false, QStringLiteral(" "), 0});
        d.onSubmit();
        EXPECT_FALSE(d.errorShown()) << d.errorText().toStdString();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    {
        // Still open on another account: one fill, an open trip.
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, {QStringLiteral("ES"), false, 1, 5000, 0, 1.25, 4990, 0, true, QStringLiteral("desk2")});
        d.onSubmit();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    w.reopen();
    TradeFilter closedOnly;
    closedOnly.includeOpen = false;
    const QList<RoundTripTrade> closed = w.store->closedAscending(closedOnly);
    ASSERT_EQ(closed.size(), 1);
    const RoundTripTrade& t = closed.first();
    EXPECT_EQ(t.account, QStringLiteral("MANUAL"));
    EXPECT_EQ(t.symbol, QStringLiteral("NQ"));
    EXPECT_EQ(t.direction, -1);
    EXPECT_EQ(t.openMs, kEntryAt.toMSecsSinceEpoch());
    EXPECT_EQ(t.closeMs, kEntryAt.toMSecsSinceEpoch());
    EXPECT_NEAR(t.netPnl, 20.0 * 10 * 2 - 3.5, 1e-9);
    EXPECT_NEAR(t.plannedStop, 20010, 1e-9);
    EXPECT_NEAR(t.plannedTarget, 19980, 1e-9);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 2);
    TradeFilter openDesk;
    openDesk.account = QStringLiteral("DESK2");
    const QList<RoundTripTrade> open = w.store->trades(openDesk);
    ASSERT_EQ(open.size(), 1);
    EXPECT_LE(open.first().closeMs, 0);
    EXPECT_NEAR(open.first().plannedStop, 4990, 1e-9);

    // The open trip warns on its own account only, and a plan entered here replaces its plan.
    AddTradeDialog same(*w.store, nullptr);
    fillIn(same, {QStringLiteral("ES"), false, 1, 5002, 0, 0, 4995, 5020, true, QStringLiteral("DESK2")});
    EXPECT_TRUE(
        same.previewHtml().contains(QStringLiteral("⚠ an OPEN ES trade exists on DESK2 — these fills merge into it")));
    AddTradeDialog other(*w.store, nullptr);
    fillIn(other, {QStringLiteral("ES"), false, 1, 5002, 0, 0, 0, 0, true, QStringLiteral("MANUAL")});
    EXPECT_FALSE(other.previewHtml().contains(QStringLiteral("OPEN")));
    same.onSubmit();
    w.reopen();
    const QList<RoundTripTrade> merged = w.store->trades(openDesk);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.first().qtyMax, 2);
    EXPECT_NEAR(merged.first().plannedStop, 4995, 1e-9);
    EXPECT_NEAR(merged.first().plannedTarget, 5020, 1e-9);
}

// Crude below zero on 2020-04-20, entered by hand: a future's entry or exit below zero books
// the trip with its money; a share's field holds nothing below zero, and its trade is refused.
TEST(AddTradeDialog, ACrudeTradeBelowZeroIsBookedAndAShareBelowZeroIsNot) {
    struct Case {
        const char* symbol;
        double entry;
        double exit;
        const char* error; // empty: booked
        double gross;
        const char* net; // as the preview shows it
    };
    const Case cases[] = {
        {"CL", 10.00, -37.63, "", (-37.63 - 10.00) * 1000, "-$47632.10"},
        {"CLK0", -5.25, 1.00, "", (1.00 + 5.25) * 1000, "+$6247.90"},
        {"AAPL", 10.00, -1.00, "exit price must be > 0 (or tick \"still open\")", 0, ""},
        {"AAPL", -1.00, 10.00, "entry price must be > 0", 0, ""},
        // Crude's unset 0 is still no price, but the reason is not "> 0": -37.63 above was booked.
        {"CL", 0.00, 10.00, "entry price is required", 0, ""},
        {"CL", 10.00, 0.00, "exit price is required (or tick \"still open\")", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.entry) + " to " + std::to_string(c.exit));
        journaltest::StoreWorld w;
        {
            AddTradeDialog d(*w.store, nullptr);
            fillIn(d, {QString::fromLatin1(c.symbol), false, 1, c.entry, c.exit, 2.10});
            if (!*c.error)
                EXPECT_TRUE(d.previewHtml().contains(QString::fromLatin1(c.net))) << d.previewHtml().toStdString();
            d.onSubmit();
            EXPECT_EQ(d.errorShown() ? d.errorText() : QString(), QString::fromLatin1(c.error));
        }
        w.reopen();
        TradeFilter closedOnly;
        closedOnly.includeOpen = false;
        const QList<RoundTripTrade> closed = w.store->closedAscending(closedOnly);
        if (*c.error) {
            EXPECT_TRUE(closed.isEmpty());
            EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 0);
            continue;
        }
        EXPECT_EQ(closed.size(), 1);
        if (closed.size() != 1)
            continue;
        EXPECT_NEAR(closed.first().grossPnl, c.gross, 1e-6);
        EXPECT_NEAR(closed.first().netPnl, c.gross - 2.10, 1e-6);
    }
}

// A crude trade below zero has its plan there too: a stop at -40.00 under a long at -37.63 gives
// the risk and R and is booked as the trip's stop. Crude's empty stop still reads "none"; a
// share's stop field holds nothing below zero.
TEST(AddTradeDialog, ACrudeStopAndTargetBelowZeroGiveRiskAndAreBooked) {
    journaltest::StoreWorld w;
    {
        AddTradeDialog d(*w.store, nullptr);
        d.show();
        fillIn(d, {QStringLiteral("CL"), false, 1, -37.63, -36.00, 2.10});
        auto* stop = d.findChild<QDoubleSpinBox*>(QStringLiteral("stop"));
        auto* target = d.findChild<QDoubleSpinBox*>(QStringLiteral("target"));
        EXPECT_EQ(stop->text(), QStringLiteral("none"));
        EXPECT_EQ(target->text(), QStringLiteral("none"));
        EXPECT_FALSE(d.previewHtml().contains(QStringLiteral("risk"))) << d.previewHtml().toStdString();
        for (const auto& [box, typed, want] :
             {std::tuple{stop, "-40.00", -40.00}, std::tuple{target, "-35.00", -35.00}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(typed));
            QTest::keyClick(box, Qt::Key_Tab); // Return would book the trade there and then
            EXPECT_DOUBLE_EQ(box->value(), want) << typed;
        }
        EXPECT_TRUE(d.previewHtml().contains(QStringLiteral("risk $2370.00 · 0.69R"))) << d.previewHtml().toStdString();
        d.onSubmit();
        EXPECT_EQ(d.result(), QDialog::Accepted) << d.errorText().toStdString();
    }
    {
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, {QStringLiteral("CLM6"), true, 2, -37.63, 0, 0, -36.00, 0, true, QStringLiteral("DESK2")});
        EXPECT_TRUE(d.previewHtml().contains(QStringLiteral("risk $3260.00 (R tracks live)")))
            << d.previewHtml().toStdString();
        d.onSubmit();
        EXPECT_EQ(d.result(), QDialog::Accepted) << d.errorText().toStdString();
    }
    {
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, {QStringLiteral("AAPL"), false, 10, 150.00, 151.00, 0, -5.00, -4.00});
        EXPECT_EQ(d.findChild<QDoubleSpinBox*>(QStringLiteral("stop"))->text(), QStringLiteral("none"));
        EXPECT_FALSE(d.previewHtml().contains(QStringLiteral("risk"))) << d.previewHtml().toStdString();
    }
    w.reopen();
    TradeFilter closedOnly;
    closedOnly.includeOpen = false;
    const QList<RoundTripTrade> closed = w.store->closedAscending(closedOnly);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_NEAR(closed.first().plannedStop, -40.00, 1e-9);
    EXPECT_NEAR(closed.first().plannedTarget, -35.00, 1e-9);
    TradeFilter openDesk;
    openDesk.account = QStringLiteral("DESK2");
    const QList<RoundTripTrade> open = w.store->trades(openDesk);
    ASSERT_EQ(open.size(), 1);
    EXPECT_NEAR(open.first().plannedStop, -36.00, 1e-9);
    EXPECT_TRUE(std::isnan(open.first().plannedTarget));
}

TEST(AddTradeDialog, AClosedTradeIsBookedWholeOrNotAtAll) {
    journaltest::StoreWorld w;
    // The file refuses the round trip's row and the pending close that would hold it: the exit
    // is not booked, and the entry must not stay behind as an open position.
    ASSERT_TRUE(w.refuse(QStringLiteral("no_trades"), QStringLiteral("trades"), QStringLiteral("1")));
    ASSERT_TRUE(w.refuse(QStringLiteral("no_pending"), QStringLiteral("open_trips"),
                         QStringLiteral("NEW.trip_key LIKE '%closing@%'")));
    AddTradeDialog d(*w.store, nullptr);
    fillIn(d, {QStringLiteral("ES"), false, 1, 5000, 5010});
    d.onSubmit();
    EXPECT_TRUE(d.errorShown());
    EXPECT_EQ(d.errorText(), QStringLiteral("the journal could not book this trade — nothing was added"));
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(w.store->trades(TradeFilter{}).isEmpty());
    w.allow(QStringLiteral("no_trades"));
    w.allow(QStringLiteral("no_pending"));
    w.reopen();
    EXPECT_TRUE(w.store->trades(TradeFilter{}).isEmpty());
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 0);
}

// The stop and target a trade was booked without read "none" in the trader's language, as every
// other caption of the form does: the German form said "none" beside "STOP (→ R)" and "ZIEL". A
// stop typed with the desk's decimal comma is the stop.
TEST(AddTradeDialog, AnEmptyStopAndTargetSayNoneInTheTradersLanguage) {
    journaltest::StoreWorld w;
    w.box.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    const std::pair<const char*, const char*> rows[] = {
        {"en", "none"}, {"de", "keine"}, {"fr", "aucun"}, {"es", "ninguno"}};
    for (const auto& [code, none] : rows) {
        SCOPED_TRACE(code);
        setCurrentLocale(QLatin1String(code));
        AddTradeDialog d(*w.store, nullptr);
        d.show();
        auto* stop = d.findChild<QDoubleSpinBox*>(QStringLiteral("stop"));
        auto* target = d.findChild<QDoubleSpinBox*>(QStringLiteral("target"));
        EXPECT_EQ(stop->text(), QString::fromUtf8(none));
        EXPECT_EQ(target->text(), QString::fromUtf8(none));
        stop->setFocus();
        stop->selectAll();
        QTest::keyClicks(stop, QStringLiteral("4995,25"));
        QTest::keyClick(stop, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(stop->value(), 4995.25);
    }
}

// The preview's warning that an open trade takes these fills reads in the desk's language, with
// the symbol and the account as typed, and so does the box that keeps the trade open: both were
// English on every desk.
TEST(AddTradeDialog, TheOpenTradeWarningReadsInTheDesksLanguage) {
    journaltest::StoreWorld w;
    w.box.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    {
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, {QStringLiteral("ES"), false, 1, 5000, 0, 0, 4990, 0, true, QStringLiteral("desk2")});
        d.onSubmit();
        ASSERT_EQ(d.result(), QDialog::Accepted) << d.errorText().toStdString();
    }
    for (const char* code : {"de", "ja", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QLatin1String(code));
        AddTradeDialog d(*w.store, nullptr);
        fillIn(d, {QStringLiteral("ES"), false, 1, 5002, 0, 0, 4995, 5020, true, QStringLiteral("DESK2")});
        const QString warning = tr_("⚠ an OPEN %1 trade exists on %2 — these fills merge into it")
                                    .arg(QStringLiteral("ES"), QStringLiteral("DESK2"));
        EXPECT_FALSE(warning.contains(QStringLiteral("trade exists"))) << warning.toStdString();
        EXPECT_TRUE(d.previewHtml().contains(warning)) << d.previewHtml().toStdString();
        const QCheckBox* stillOpen = d.findChild<QCheckBox*>(QStringLiteral("stillOpen"));
        ASSERT_NE(stillOpen, nullptr);
        EXPECT_NE(stillOpen->text(), QStringLiteral("still open — no exit yet"));
        EXPECT_EQ(stillOpen->text(), tr_("still open — no exit yet"));
    }
}

namespace {

QStringList menuWords(QLineEdit* field) {
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QStringList words;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            words << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    return words;
}

} // namespace

// Qt's own words read in the desk's language: the dialog's standard Cancel, a message box's
// "Show Details...", the symbol field's context menu. They were English on every desk, since the
// terminal loaded none of Qt's translations. A dialog open across the switches keeps the words it
// gave its OK ("Add Trade", never Qt's "OK"), and all of it reads English again on an English desk.
TEST(AddTradeDialog, QtsOwnWordsFollowTheDesksLanguage) {
    if (qtTextsFile(QStringLiteral("de")).isEmpty())
        GTEST_SKIP() << "Qt's translations are not installed in " << qtTextsFolder().toStdString()
                     << " (Debian: qt6-translations-l10n)";
    journaltest::StoreWorld w;
    w.box.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    AddTradeDialog open(*w.store, nullptr);
    open.show();
    const auto cancelOf = [](AddTradeDialog& d) {
        return d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
    };
    const auto okOf = [](AddTradeDialog& d) {
        return d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text();
    };
    struct Desk {
        const char* code;
        const char* cancel;
        const char* selectAll;
        const char* showDetails;
    };
    const Desk desks[] = {
        {"de", "Abbrechen", "Alles auswählen", "Details einblenden..."},
        {"fr", "Annuler", "Tout sélectionner", "Montrer les détails..."},
        {"es", "Cancelar", "Seleccionar todo", "Mostrar los detalles..."},
        {"it", "Annulla", "Seleziona tutto", "Mostra dettagli..."},
        {"pt", "Cancelar", "Selecionar tudo", "Mostrar detalhes..."},
        {"ja", "キャンセル", "すべてを選択", "詳細を表示..."},
        {"ko", "취소", "모두 선택", "자세한 정보 표시..."},
        {"zh", "取消", "全选", "显示详情..."},
        {"ar", "ألغِ", "حدّد الكلّ", "أظهر التّفاصيل..."},
        {"en", "Cancel", "Select All", "Show Details..."},
    };
    for (const Desk& desk : desks) {
        SCOPED_TRACE(desk.code);
        setCurrentLocale(QLatin1String(desk.code));
        retranslateWidgetTree();
        AddTradeDialog fresh(*w.store, nullptr);
        fresh.show();
        EXPECT_EQ(cancelOf(fresh), QString::fromUtf8(desk.cancel));
        EXPECT_TRUE(menuWords(fresh.findChild<QLineEdit*>(QStringLiteral("symbol")))
                        .contains(QString::fromUtf8(desk.selectAll)));
        EXPECT_TRUE(menuWords(open.findChild<QLineEdit*>(QStringLiteral("symbol")))
                        .contains(QString::fromUtf8(desk.selectAll)));
        EXPECT_EQ(okOf(open), tr_("Add Trade"));
        EXPECT_EQ(okOf(fresh), tr_("Add Trade"));
        QMessageBox box(QMessageBox::Warning, tr_("Add Trade"), QStringLiteral("ES"), QMessageBox::Ok);
        box.setDetailedText(QStringLiteral("ES"));
        box.show();
        QStringList shown;
        for (const QAbstractButton* button : box.findChildren<QAbstractButton*>())
            shown << button->text();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(desk.showDetails))) << shown.join(u'|').toStdString();
    }
    EXPECT_EQ(cancelOf(open), QStringLiteral("Cancel"));
    EXPECT_EQ(okOf(open), QStringLiteral("Add Trade"));
}

// On an Arabic desk a losing trade's R in the preview keeps its minus in front, beside its net:
// a bare "-0.50R" among Arabic words is drawn "0.50R-".
TEST(AddTradeDialog, AnArabicDeskReadsALosingTradesRWithItsSignInFront) {
    journaltest::StoreWorld w;
    w.box.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("ar"));
    AddTradeDialog d(*w.store, nullptr);
    d.show();
    // Long 1 ES at 5000 with its stop at 4996, out at 4998: a loss of half the risk.
    fillIn(d, {QStringLiteral("ES"), false, 1, 5000, 4998, 0, 4996});
    const QString figure = numtext::number(-0.5, 'f', 2) + QLatin1Char('R');
    EXPECT_TRUE(d.previewHtml().contains(QChar(0x2066) + figure + QChar(0x2069))) << d.previewHtml().toStdString();
}
