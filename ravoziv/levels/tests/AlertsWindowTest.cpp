// The alerts panel as a trader drives it, headless: the New button's dialog and its symbol,
// deleting, duplicating, snoozing and clearing rows, the Clear All question, the filter box and
// the numeric sort; the price, conditional and book dialogs' own rules; and the panel rendered
// in both themes, checked by pixels.
#include "KeptPictures.h"
#include "LocaleScope.h"
#include "Sandbox.h"
#include "TraderLook.h"
#include "WidgetCaptionFit.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "levels/alerts/AddAlertDialog.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/BookAlertDialog.h"
#include "levels/alerts/ConditionalAlertDialog.h"
#include "shell/SymbolBus.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

AlertEntry rule(const char* symbol, double threshold, const char* note = "") {
    AlertEntry e;
    e.symbol = QString::fromUtf8(symbol);
    e.threshold = threshold;
    e.note = QString::fromUtf8(note);
    return e;
}

// Answers the next modal dialog (whichever opens) with `answer`, which must close it. The poll
// is returned so that a caller expecting no dialog can take it away again.
QTimer* answerNextDialog(std::function<void(QDialog*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start();
    return poll;
}

struct Panel {
    Panel() : window(nullptr, &bus) {
        window.evaluationTimer()->stop();
        window.model()->setCommitHook([] {});
        window.resize(900, 360);
    }
    AlertsModel& model() { return *window.model(); }
    void select(std::initializer_list<int> sourceRows) {
        QItemSelectionModel* sel = window.table()->selectionModel();
        sel->clearSelection();
        for (const int r : sourceRows)
            sel->select(window.proxy()->mapFromSource(model().index(r, 0)),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList notesInOrder() const {
        QStringList out;
        for (int r = 0; r < window.model()->count(); ++r)
            out.append(window.model()->entryAt(r)->note);
        return out;
    }
    SymbolBus bus;
    AlertsWindow window;
};

} // namespace

TEST(AlertsWindowTest, NewOpensThePriceDialogOnTheBusSymbolAndAZeroThresholdAddsNothing) {
    Sandbox sandbox;
    Panel panel;
    struct Case {
        const char* bus;
        const char* expected;
    };
    for (const Case& c : {Case{"", "ES"}, Case{"NQ", "NQ"}}) {
        if (*c.bus)
            panel.bus.setSymbol(QString::fromLatin1(c.bus));
        QString shown;
        answerNextDialog([&shown](QDialog* d) {
            auto* price = qobject_cast<AddAlertDialog*>(d);
            ASSERT_NE(price, nullptr);
            shown = price->symbolEdit()->text();
            EXPECT_EQ(price->opCombo()->currentText(), ">=");
            EXPECT_EQ(price->thresholdSpin()->value(), 0.0);
            d->accept(); // threshold 0: the window discards it
        });
        panel.window.onNewAlert();
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(panel.model().count(), 0);
    }
    answerNextDialog([](QDialog* d) {
        qobject_cast<AddAlertDialog*>(d)->thresholdSpin()->setValue(18250.5);
        d->accept();
    });
    panel.window.onNewAlert();
    ASSERT_EQ(panel.model().count(), 1);
    EXPECT_EQ(panel.model().entryAt(0)->symbol, "NQ");
    EXPECT_EQ(panel.model().entryAt(0)->threshold, 18250.5);
    // A conditional dialog accepted without a condition row adds nothing.
    answerNextDialog([](QDialog* d) {
        auto* cond = qobject_cast<ConditionalAlertDialog*>(d);
        ASSERT_NE(cond, nullptr);
        while (cond->rows().size() > 1)
            cond->removeLastRow();
        d->reject();
    });
    panel.window.onNewConditionalAlert();
    EXPECT_EQ(panel.model().count(), 1);
}

TEST(AlertsWindowTest, RowActionsDeleteDuplicateSnoozeAndClear) {
    Sandbox sandbox;
    Panel panel;
    int64_t now = 1765900800000;
    panel.model().setClock([&now] { return now; });
    panel.model().setSteadyClock([&now] { return now; });
    panel.window.setClock([&now] { return now; });
    // Added in reverse so the table reads r0 .. r5 from the top.
    for (int i = 5; i >= 0; --i)
        panel.model().addAlert(rule("ES", 5000 + i, QStringLiteral("r%1").arg(i).toUtf8().constData()));
    panel.select({2, 5});
    panel.window.onDeleteSelected();
    EXPECT_EQ(panel.notesInOrder(), (QStringList{"r0", "r1", "r3", "r4"}));

    panel.model().setFired(0, 5000, QString());
    panel.model().setFired(2, 5003, QString());
    AlertEntry breakout = *panel.model().entryAt(2);
    breakout.note = QStringLiteral("breakout");
    panel.model().updateById(breakout);
    panel.select({2});
    panel.window.onDuplicateSelected();
    ASSERT_EQ(panel.model().count(), 5);
    const AlertEntry copy = *panel.model().entryAt(0);
    EXPECT_EQ(copy.note, "breakout (copy)");
    EXPECT_FALSE(copy.armed);
    EXPECT_FALSE(copy.fired);
    EXPECT_NE(copy.id, breakout.id);

    // Snooze on a fired rule un-fires it and keeps it out of evaluation for five minutes.
    panel.select({1}); // r0, fired
    ASSERT_TRUE(panel.model().entryAt(1)->fired);
    panel.window.onSnoozeSelected();
    EXPECT_FALSE(panel.model().entryAt(1)->fired);
    EXPECT_EQ(panel.model().entryAt(1)->nextEligibleMs, now + 300000);
    panel.window.onLiveTrade(QStringLiteral("ES"), 9999);
    EXPECT_FALSE(panel.model().entryAt(1)->fired);
    now += 300000;
    panel.window.onLiveTrade(QStringLiteral("ES"), 9999);
    EXPECT_TRUE(panel.model().entryAt(1)->fired);

    // Clear Fired leaves the unfired rules; the fire-log line still names the last fire.
    const int fired = [&] {
        int n = 0;
        for (const AlertEntry& e : panel.model().entries())
            n += e.fired ? 1 : 0;
        return n;
    }();
    const int before = panel.model().count();
    const QString last = panel.window.fireLogLabel()->text();
    panel.window.onClearFired();
    EXPECT_EQ(panel.model().count(), before - fired);
    for (const AlertEntry& e : panel.model().entries())
        EXPECT_FALSE(e.fired);
    EXPECT_EQ(panel.window.fireLogLabel()->text(), last);
    EXPECT_NE(last, "No alert has fired yet.");
}

// The line under the table tells the trader the last fire. It was written when the panel opened
// and when fired rules were cleared, so after a fire it still said no alert had fired; and it was
// composed in English, "Last fire: … logged" on a German desk. It reads each fire as it comes, in
// the desk's words, and a switch of language while the panel is open writes it again.
TEST(AlertsWindowTest, TheFireLogLineTellsEachFireInTheDesksWords) {
    const i18n_testing::EnglishAfterScope english;
    Sandbox sandbox;
    setCurrentLocale(QStringLiteral("de"));
    Panel panel;
    panel.window.show();
    retranslateWidgetSubtree(&panel.window);
    const QLabel& line = *panel.window.fireLogLabel();
    EXPECT_EQ(line.text(), QStringLiteral("Noch kein Alarm ausgelöst."));
    panel.model().addAlert(rule("ES", 5000, "breakout"));
    panel.window.onLiveTrade(QStringLiteral("ES"), 5001);
    ASSERT_TRUE(panel.model().entryAt(0)->fired);
    EXPECT_TRUE(line.text().startsWith(QStringLiteral("Letzte Auslösung: "))) << line.text().toStdString();
    EXPECT_TRUE(line.text().endsWith(QStringLiteral("1 protokolliert"))) << line.text().toStdString();
    setCurrentLocale(QStringLiteral("fr"));
    retranslateWidgetTree();
    EXPECT_EQ(line.text(), panel.model().lastFireSummary());
    EXPECT_TRUE(line.text().startsWith(tr_("Last fire: %1%2%3 at %4  ·  %5 logged").section(u'%', 0, 0)))
        << line.text().toStdString();
}

TEST(AlertsWindowTest, ClearAllAsksWithTheCountAndCancelKeepsEverything) {
    Sandbox sandbox;
    Panel panel;
    bool asked = false;
    QTimer* unused = answerNextDialog([&asked](QDialog* d) {
        asked = true;
        d->reject();
    });
    panel.window.onClearAll(); // empty: no question
    EXPECT_FALSE(asked);
    delete unused;
    for (int i = 0; i < 3; ++i)
        panel.model().addAlert(rule("ES", 5000 + i));
    QString text;
    asked = false;
    answerNextDialog([&](QDialog* d) {
        asked = true;
        for (const QLabel* l : d->findChildren<QLabel*>())
            text += l->text();
        d->reject();
    });
    panel.window.onClearAll();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(text.contains("(3 total)")) << text.toStdString();
    EXPECT_EQ(panel.model().count(), 3);
}

TEST(AlertsWindowTest, TheFilterMatchesSymbolOrNoteAndThresholdsSortAsNumbers) {
    Sandbox sandbox;
    Panel panel;
    panel.model().addAlert(rule("ES", 10));
    panel.model().addAlert(rule("MES", 9.5));
    panel.model().addAlert(rule("NQ", 100, "Test idea"));
    panel.model().addAlert(rule("CL", 75));
    // Newest on top while no header is clicked.
    EXPECT_EQ(panel.window.proxy()->index(0, AlertsModel::ColSymbol).data().toString(), "CL");
    panel.window.filterBox()->setText(QStringLiteral("es"));
    QStringList shown;
    for (int r = 0; r < panel.window.proxy()->rowCount(); ++r)
        shown.append(panel.window.proxy()->index(r, AlertsModel::ColSymbol).data().toString());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"ES", "MES", "NQ"}));
    panel.window.filterBox()->clear();
    EXPECT_EQ(panel.window.proxy()->rowCount(), 4);
    panel.window.table()->sortByColumn(AlertsModel::ColThreshold, Qt::AscendingOrder);
    QStringList order;
    for (int r = 0; r < panel.window.proxy()->rowCount(); ++r)
        order.append(panel.window.proxy()->index(r, AlertsModel::ColSymbol).data().toString());
    EXPECT_EQ(order, (QStringList{"MES", "ES", "CL", "NQ"}));
}

TEST(AlertDialogsTest, ThePriceDialogKeepsWhatAnEditMustKeep) {
    AlertEntry fired = rule("ES", 5010.25, "edge");
    fired.id = QStringLiteral("keep-me");
    fired.fired = true;
    fired.armed = false;
    fired.firedAtMs = 123;
    fired.firedPrice = 5011;
    fired.firedDetail = QStringLiteral("d");
    fired.created = QDateTime::fromMSecsSinceEpoch(1765900000000, Qt::UTC);
    fired.nextEligibleMs = 777;
    fired.timeframe = QStringLiteral("5m");
    AddAlertDialog dialog(nullptr, &fired, fired.symbol, fired.threshold);
    const AlertEntry e = dialog.resultEntry();
    EXPECT_EQ(e.id, fired.id);
    EXPECT_EQ(e.armed, fired.armed);
    EXPECT_EQ(e.fired, fired.fired);
    EXPECT_EQ(e.created, fired.created);
    EXPECT_EQ(e.nextEligibleMs, 777);
    EXPECT_EQ(e.timeframe, "5m");
    EXPECT_EQ(e.firedAtMs, 0);
    EXPECT_EQ(e.firedPrice, 0);
    EXPECT_TRUE(e.firedDetail.isEmpty());
}

// The price dialog keeps a threshold in the digits its symbol trades in: at four decimals a SHIB
// alert at 0.00001234 was saved at 0 and fired on every print, the yen future's 0.0066455 at
// 0.0066, and ZN's 110.984375 at 110.9844, which a print at the level never reached; a coin the
// terminal does not name at 0.000000001523 was saved at 0 as a share's. A coin named
// without a price takes its finest digits, so a typed SHIB price is kept whole too.
TEST(AlertDialogsTest, ThePriceDialogKeepsEveryDigitOfTheSymbolsPrice) {
    struct Case {
        const char* symbol;
        double price;
        const char* typed; // typed into the threshold after the dialog opened, or null
        double kept;
    };
    const Case cases[] = {
        {"SHIB-PERP", 0.00001234, nullptr, 0.00001234},
        {"6J", 0.0066455, nullptr, 0.0066455},
        {"ZN", 110.984375, nullptr, 110.984375},
        {"ES", 5999.75, nullptr, 5999.75},
        {"ABCD", 0.0001, nullptr, 0.0001},
        {"BABYDOGEUSD", 0.000000001523, nullptr, 0.000000001523},
        {"SHIB", 0, "0.00001236", 0.00001236},
        // A share named without a price keeps its four, not every digit a price can have.
        {"AAPL", 0, "150.123456", 150.1234},
        {"CL", 70.25, nullptr, 70.25},
        {"EURUSD", 1.08765, nullptr, 1.08765},
        {"EURUSD", 1.08765, "1.08767", 1.08767},
        // Below zero where the symbol trades there: crude, a dated contract, a calendar spread.
        {"CL", -37.63, nullptr, -37.63},
        {"CLK0", 18.27, "-5.25", -5.25},
        {"CLM6-CLN6", -0.45, nullptr, -0.45},
        // A share, a coin and an option stay at zero and above.
        {"AAPL", -5, nullptr, 0},
        {"BTC-PERP", -1, nullptr, 0},
        {"ES_CALL_7450", -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        AddAlertDialog dialog(nullptr, nullptr, QString::fromLatin1(c.symbol), c.price);
        if (c.typed) {
            dialog.thresholdSpin()->selectAll();
            QTest::keyClicks(dialog.thresholdSpin(), QString::fromLatin1(c.typed));
            dialog.thresholdSpin()->interpretText();
        }
        EXPECT_DOUBLE_EQ(dialog.resultEntry().threshold, c.kept);
    }
    // The range follows the symbol as it is typed: a share's form turned to crude takes -12.5.
    AddAlertDialog dialog(nullptr, nullptr, QStringLiteral("AAPL"), 150);
    dialog.symbolEdit()->selectAll();
    QTest::keyClicks(dialog.symbolEdit(), QStringLiteral("CL"));
    dialog.thresholdSpin()->selectAll();
    QTest::keyClicks(dialog.thresholdSpin(), QStringLiteral("-12.5"));
    dialog.thresholdSpin()->interpretText();
    EXPECT_DOUBLE_EQ(dialog.resultEntry().threshold, -12.5);

    // The symbol typed again key by key passes through symbols of coarser digits or no figures
    // below zero ("S", "C"): the threshold comes out whole, fitted only to the symbol finished.
    struct Retyped {
        const char* opened;
        double price;
        const char* typed;
        double kept;
    };
    const Retyped retyped[] = {
        {"SHIB-PERP", 0.00001234, "SHIB-PERP", 0.00001234},
        {"6J", 0.0066455, "6J", 0.0066455},
        {"CLK0", -5.25, "CLK0", -5.25},
        {"CLM6-CLN6", -0.45, "CLM6-CLN6", -0.45},
        {"AAPL", 150.37, "MSFT", 150.37},
        // Finished on a symbol that cannot hold the figure: its own rule, as when it opened so.
        {"CL", -37.63, "AAPL", 0},
    };
    for (const Retyped& r : retyped) {
        SCOPED_TRACE(r.typed);
        AddAlertDialog again(nullptr, nullptr, QString::fromLatin1(r.opened), r.price);
        again.symbolEdit()->selectAll();
        QTest::keyClicks(again.symbolEdit(), QString::fromLatin1(r.typed));
        EXPECT_DOUBLE_EQ(again.resultEntry().threshold, r.kept);
    }
}

TEST(AlertDialogsTest, TheConditionalDialogTakesAnySymbolAndHoldsAtMostSixRows) {
    for (const char* symbol : {"ABCDEFGHIJKLMNOPQ", "日経225先物ミニ限月"}) {
        ConditionalAlertDialog dialog;
        dialog.symbolEdit()->setText(QString::fromUtf8(symbol));
        ASSERT_FALSE(dialog.rows().empty());
        dialog.rows()[0].value->setValue(5000);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.resultEntry().symbol, QString::fromUtf8(symbol));
    }
    ConditionalAlertDialog dialog;
    for (int i = 0; i < 10; ++i)
        dialog.addRow();
    EXPECT_EQ(int(dialog.rows().size()), ConditionalAlertDialog::kMaxRows);
    while (dialog.rows().size() > 1)
        dialog.removeLastRow();
    dialog.removeLastRow();
    EXPECT_EQ(dialog.rows().size(), 1u);

    AlertEntry eight = rule("ES", 0);
    for (int i = 0; i < 8; ++i) {
        AlertEntry::Condition c;
        c.op = i == 0 ? AlertEntry::CrossesUp : AlertEntry::Above;
        c.value = 5000 + i;
        eight.conditions.append(c);
    }
    ConditionalAlertDialog edit(nullptr, &eight);
    EXPECT_EQ(int(edit.rows().size()), 6);
    edit.accept();
    ASSERT_EQ(edit.resultEntry().conditions.size(), 6);
    EXPECT_EQ(edit.resultEntry().conditions[0].op, AlertEntry::Above);
}

// A condition's figure keeps the digits of the symbol it is on, made and edited: at a fixed four
// decimals a SHIB price of 0.00001234 was saved as 0, and the yen future's 0.0066455 as 0.0066.
TEST(AlertDialogsTest, TheConditionalDialogKeepsEveryDigitOfTheSymbolsPrice) {
    struct Case {
        const char* symbol;
        const char* typed;
        double price;
    };
    for (const Case& c : {Case{"SHIB-PERP", "0.00001234", 0.00001234}, Case{"6J", "0.0066455", 0.0066455}}) {
        const char* symbol = c.symbol;
        const double price = c.price;
        SCOPED_TRACE(symbol);
        ConditionalAlertDialog dialog;
        dialog.symbolEdit()->selectAll();
        QTest::keyClicks(dialog.symbolEdit(), QString::fromLatin1(symbol));
        dialog.addRow();
        ASSERT_EQ(dialog.rows().size(), 2u);
        for (const ConditionalAlertDialog::RowWidgets& r : dialog.rows()) {
            r.value->selectAll();
            QTest::keyClicks(r.value, QString::fromLatin1(c.typed));
            r.value->interpretText();
        }
        dialog.accept();
        const AlertEntry made = dialog.resultEntry();
        ASSERT_EQ(made.conditions.size(), 2);
        EXPECT_DOUBLE_EQ(made.conditions[0].value, price);
        EXPECT_DOUBLE_EQ(made.conditions[1].value, price);

        ConditionalAlertDialog edit(nullptr, &made);
        edit.accept();
        ASSERT_EQ(edit.resultEntry().conditions.size(), 2);
        EXPECT_DOUBLE_EQ(edit.resultEntry().conditions[0].value, price);
        EXPECT_DOUBLE_EQ(edit.resultEntry().conditions[1].value, price);
    }
}

// The connector shows the trader's word and is read back by its place, so an OR rule written in
// another language stays an OR rule, and reopens as one.
TEST(AlertDialogsTest, ATranslatedConnectorKeepsItsMeaning) {
    Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOCALE", {});
    i18n_testing::overrideTables(
        {{QStringLiteral("de"),
          {{QStringLiteral("AND"), QStringLiteral("UND")}, {QStringLiteral("OR"), QStringLiteral("ODER")}}}});
    setCurrentLocale(QStringLiteral("de"));
    {
        ConditionalAlertDialog dialog;
        dialog.addRow();
        ASSERT_EQ(dialog.rows().size(), 2u);
        EXPECT_EQ(dialog.rows()[1].connector->itemText(1), QStringLiteral("ODER"));
        dialog.rows()[1].connector->setCurrentIndex(1);
        dialog.accept();
        const AlertEntry built = dialog.resultEntry();
        ASSERT_EQ(built.conditions.size(), 2);
        EXPECT_EQ(built.conditions[1].comb, AlertEntry::Or);
        ConditionalAlertDialog reopened(nullptr, &built);
        ASSERT_EQ(reopened.rows().size(), 2u);
        EXPECT_EQ(reopened.rows()[1].connector->currentText(), QStringLiteral("ODER"));
    }
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

TEST(AlertDialogsTest, ANewBookRuleStartsOnTheRegimeFlip) {
    BookAlertDialog dialog(nullptr, nullptr, QStringLiteral("ES"));
    EXPECT_EQ(AlertEntry::BookMetric(dialog.metricCombo()->currentData().toInt()), AlertEntry::GammaRegime);
    EXPECT_TRUE(dialog.thresholdSpin()->isHidden());
    EXPECT_TRUE(dialog.directionCombo()->isHidden());
    EXPECT_TRUE(dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    const AlertEntry e = dialog.result();
    EXPECT_EQ(e.bookMetric, AlertEntry::GammaRegime);
    EXPECT_EQ(e.threshold, 0);
}

TEST(AlertDialogsTest, TheBookDialogShowsWhatEachMetricNeeds) {
    AlertEntry firedBook;
    firedBook.id = QStringLiteral("book-1");
    firedBook.symbol = QStringLiteral("ES");
    firedBook.bookMetric = AlertEntry::CallWallMove;
    firedBook.threshold = 10;
    firedBook.fired = true;
    firedBook.nextEligibleMs = 99;
    firedBook.timeframe = QStringLiteral("5m");
    BookAlertDialog dialog(nullptr, &firedBook, firedBook.symbol);
    const AlertEntry edited = dialog.result();
    EXPECT_EQ(edited.id, "book-1");
    EXPECT_FALSE(edited.fired);
    EXPECT_EQ(edited.nextEligibleMs, 0);
    EXPECT_EQ(edited.timeframe, "1D");

    QPushButton* ok = dialog.buttons()->button(QDialogButtonBox::Ok);
    const auto choose = [&](AlertEntry::BookMetric m) {
        dialog.metricCombo()->setCurrentIndex(dialog.metricCombo()->findData(int(m)));
        dialog.syncForm();
    };
    choose(AlertEntry::ZeroDteShare);
    EXPECT_FALSE(dialog.directionCombo()->isHidden());
    EXPECT_EQ(dialog.thresholdSpin()->suffix(), " %");
    for (const AlertEntry::BookMetric m :
         {AlertEntry::CallWallMove, AlertEntry::PutWallMove, AlertEntry::ZeroGammaMove}) {
        choose(m);
        EXPECT_TRUE(dialog.directionCombo()->isHidden()) << int(m);
        EXPECT_TRUE(dialog.thresholdSpin()->suffix().endsWith("pts")) << int(m);
        dialog.thresholdSpin()->setValue(0);
        dialog.syncForm();
        EXPECT_FALSE(ok->isEnabled()) << int(m);
        dialog.thresholdSpin()->setValue(5);
        dialog.syncForm();
        EXPECT_TRUE(ok->isEnabled()) << int(m);
    }
    choose(AlertEntry::GammaRegime);
    EXPECT_TRUE(dialog.thresholdSpin()->isHidden());
    EXPECT_EQ(dialog.result().threshold, 0);
}

// The book dialog's threshold typed key by key as a trader types it: "42.5" is 42.5. The form
// follows each value typed and set the field's suffix and step again each time, which rewrote the
// field mid-figure ("4.00 %" after the first key), so the point landed in the decimals and the
// rule went in at 425.
TEST(AlertDialogsTest, TheBookDialogTakesAThresholdTypedKeyByKey) {
    BookAlertDialog dialog(nullptr, nullptr, QStringLiteral("ES"));
    dialog.metricCombo()->setCurrentIndex(dialog.metricCombo()->findData(int(AlertEntry::ZeroDteShare)));
    dialog.syncForm();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.thresholdSpin()->setFocus();
    dialog.thresholdSpin()->selectAll();
    QTest::keyClicks(dialog.thresholdSpin(), QStringLiteral("42.5"));
    EXPECT_EQ(dialog.thresholdSpin()->text(), QStringLiteral("42.5 %"));
    QTest::mouseClick(dialog.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(static_cast<QDialog&>(dialog).result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.result().threshold, 42.5);
}

// On a German desk a price typed the way the desk writes it, with a decimal comma, is the alert's
// figure in each alert dialog, typed into the shown dialog and taken with its OK button:
// a plain spin box read "5046,25" as 504625, so the alert sat a hundred times above the market.
TEST(AlertDialogsTest, OnAGermanDeskAFigureTypedWithADecimalCommaIsTheAlertsFigure) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    const auto typeAndOk = [](QDialog& dialog, QDoubleSpinBox* field, const char* typed) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(typed));
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    {
        AddAlertDialog dialog(nullptr, nullptr, QStringLiteral("ES"), 5000);
        typeAndOk(dialog, dialog.thresholdSpin(), "5046,25");
        EXPECT_DOUBLE_EQ(dialog.resultEntry().threshold, 5046.25);
    }
    {
        AddAlertDialog dialog(nullptr, nullptr, QStringLiteral("EURUSD"), 1.08);
        typeAndOk(dialog, dialog.thresholdSpin(), "1,08765");
        EXPECT_DOUBLE_EQ(dialog.resultEntry().threshold, 1.08765);
    }
    {
        BookAlertDialog dialog(nullptr, nullptr, QStringLiteral("ES"));
        dialog.metricCombo()->setCurrentIndex(dialog.metricCombo()->findData(int(AlertEntry::ZeroDteShare)));
        dialog.syncForm();
        typeAndOk(dialog, dialog.thresholdSpin(), "42,5");
        EXPECT_DOUBLE_EQ(dialog.result().threshold, 42.5);
    }
    {
        ConditionalAlertDialog dialog;
        ASSERT_FALSE(dialog.rows().empty());
        typeAndOk(dialog, dialog.rows()[0].value, "5.046,25");
        ASSERT_FALSE(dialog.resultEntry().conditions.isEmpty());
        EXPECT_DOUBLE_EQ(dialog.resultEntry().conditions.front().value, 5046.25);
    }
}

TEST(AlertDialogsTest, ASymbolWithoutIntradayBarsAllowsOnlyTheDailySeries) {
    ConditionalAlertDialog dialog;
    ASSERT_FALSE(dialog.rows().empty());
    // All rows on Price: no timeframe applies and the rule stores the daily one.
    dialog.timeframeCombo()->setCurrentText(QStringLiteral("5m"));
    dialog.refreshTimeframeAvailability();
    EXPECT_FALSE(dialog.timeframeCombo()->isEnabled());
    dialog.symbolEdit()->setText(QStringLiteral("ES"));
    dialog.rows()[0].value->setValue(5000);
    dialog.accept();
    EXPECT_EQ(dialog.resultEntry().timeframe, "1D");

    ConditionalAlertDialog dxy;
    ASSERT_GT(dxy.rows()[0].field->count(), 1);
    dxy.rows()[0].field->setCurrentIndex(1); // a study output
    dxy.timeframeCombo()->setCurrentText(QStringLiteral("5m"));
    dxy.symbolEdit()->setText(QStringLiteral("DXY"));
    dxy.refreshTimeframeAvailability();
    auto* items = qobject_cast<QStandardItemModel*>(dxy.timeframeCombo()->model());
    ASSERT_NE(items, nullptr);
    for (int i = 0; i < items->rowCount(); ++i)
        EXPECT_EQ(items->item(i)->isEnabled(), items->item(i)->text() == "1D") << items->item(i)->text().toStdString();
    EXPECT_EQ(dxy.timeframeCombo()->currentText(), "1D");
    EXPECT_TRUE(dxy.hintLabel()->text().contains("DXY"));
    EXPECT_TRUE(dxy.hintLabel()->text().contains("1D"));
    dxy.symbolEdit()->clear();
    dxy.refreshTimeframeAvailability();
    for (int i = 0; i < items->rowCount(); ++i)
        EXPECT_TRUE(items->item(i)->isEnabled());
}

TEST(AlertsWindowTest, TheContextMenuWithoutASelectionOffersOnlyTheTableWideActions) {
    Sandbox sandbox;
    Panel panel;
    panel.model().addAlert(rule("ES", 5000));
    panel.window.show();
    panel.window.table()->clearSelection();
    QStringList enabled;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &enabled] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll->stop();
        poll->deleteLater();
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled())
                enabled.append(a->text());
        menu->close();
    });
    poll->start();
    emit panel.window.table()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(enabled, (QStringList{"New Alert\u2026", "New Book Alert\u2026", "Clear Fired", "Clear All"}));
}

TEST(AlertsWindowTest, EditingABookRuleStartsItsConfirmationAgain) {
    Sandbox sandbox;
    Panel panel;
    AlertEntry wall = rule("ES", 10);
    wall.id = QStringLiteral("wall");
    wall.bookMetric = AlertEntry::CallWallMove;
    panel.model().addAlert(wall);
    BookSnapshot s;
    s.symbol = QStringLiteral("ES");
    s.asOfMs = s.receivedMs = QDateTime::currentMSecsSinceEpoch();
    s.callWall = 6350;
    panel.window.bookTracker().observe(wall, s);
    s.asOfMs += 60000;
    s.receivedMs = s.asOfMs;
    s.callWall = 6375;
    panel.window.bookTracker().observe(wall, s);
    ASSERT_EQ(panel.window.bookTracker().pendingHolds("wall"), 1);
    panel.select({0});
    bool bookDialog = false;
    answerNextDialog([&bookDialog](QDialog* d) {
        auto* book = dynamic_cast<BookAlertDialog*>(d);
        bookDialog = book != nullptr;
        if (book)
            book->thresholdSpin()->setValue(12);
        d->accept();
    });
    emit panel.window.table()->doubleClicked(panel.window.proxy()->index(0, 0));
    EXPECT_TRUE(bookDialog);
    EXPECT_EQ(panel.model().entryAt(0)->threshold, 12);
    EXPECT_EQ(panel.window.bookTracker().track("wall"), nullptr);
}

// A one-shot rule fires while the trader has its edit dialog open, and the trader then changes
// its note: the dialog handed back the rule as it was when it opened, armed and unfired, so the
// fire was undone and the next print fired the one-shot rule a second time. What the market did
// meanwhile stands; the edit changes what the trader typed.
TEST(AlertsWindowTest, ARuleThatFiresWhileItsEditIsOpenStaysFired) {
    Sandbox sandbox;
    Panel panel;
    panel.model().addAlert(rule("ES", 5010, "break"));
    panel.window.onLiveTrade(QStringLiteral("ES"), 5000);
    ASSERT_FALSE(panel.model().entryAt(0)->fired);
    panel.select({0});
    QSignalSpy fired(&panel.model(), &AlertsModel::alertFired);
    answerNextDialog([&panel](QDialog* d) {
        auto* price = qobject_cast<AddAlertDialog*>(d);
        if (price) {
            panel.window.onLiveTrade(QStringLiteral("ES"), 5012);
            price->noteEdit()->setText(QStringLiteral("break of the high"));
        }
        d->accept();
    });
    emit panel.window.table()->doubleClicked(panel.window.proxy()->index(0, 0));
    ASSERT_EQ(fired.count(), 1) << "the print fired the rule while its dialog was open";
    const AlertEntry* edited = panel.model().entryAt(0);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->note, QStringLiteral("break of the high")) << "the edit is kept";
    EXPECT_TRUE(edited->fired);
    EXPECT_EQ(edited->firedPrice, 5012.0);
    EXPECT_GT(edited->firedAtMs, 0);
    panel.window.onLiveTrade(QStringLiteral("ES"), 5014);
    EXPECT_EQ(fired.count(), 1) << "a one-shot rule fires once";
}

// The panel in both themes, with a fired and an armed row: its table draws its rows on the
// theme's own background, and the two themes differ.
TEST(AlertsWindowTest, ThePanelRendersInBothThemes) {
    Sandbox sandbox;
    QImage shots[2];
    const Theme themes[] = {Theme::Dark, Theme::Light};
    for (int i = 0; i < 2; ++i) {
        applyTheme(themes[i]);
        seedAppPalette(qApp);
        qApp->setStyleSheet(globalStyleSheet());
        Panel panel;
        panel.model().addAlert(rule("ES", 5046.25, "armed"));
        panel.model().addAlert(rule("NQ", 18250.5, "fired"));
        panel.model().setFired(0, 18251, QString());
        panel.window.refreshFireLogLabel();
        panel.window.show();
        QApplication::processEvents();
        shots[i] = panel.window.grab().toImage();
        const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR");
        if (!dir.isEmpty())
            shots[i].save(dir + QStringLiteral("/alerts-panel-%1.png").arg(i == 0 ? "dark" : "light"));
        // The table's rows carry text: many pixels far from the background.
        const QColor bg = shots[i].pixelColor(shots[i].width() / 2, shots[i].height() - 40);
        int ink = 0;
        for (int y = 40; y < 100; ++y)
            for (int x = 4; x < shots[i].width() - 4; ++x) {
                const QColor c = shots[i].pixelColor(x, y);
                ink += std::abs(c.lightness() - bg.lightness()) > 60;
            }
        EXPECT_GT(ink, 50) << "theme " << i;
    }
    EXPECT_NE(shots[0], shots[1]);
    const auto meanLightness = [](const QImage& img) {
        qint64 sum = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4)
                sum += img.pixelColor(x, y).lightness();
        return double(sum) / ((img.height() / 4 + 1) * (img.width() / 4 + 1));
    };
    EXPECT_LT(meanLightness(shots[0]), meanLightness(shots[1]));

    // The three dialogs in both themes: drawn (not one flat colour) and the themes apart.
    const auto flat = [](const QImage& img) {
        QHash<QRgb, int> counts;
        int top = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                top = std::max(top, ++counts[img.pixel(x, y) & 0xF8F8F8]);
        return double(top) / ((img.height() / 2 + 1) * (img.width() / 2 + 1));
    };
    const char* names[] = {"price", "conditional", "book"};
    for (int d = 0; d < 3; ++d) {
        double lightness[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            applyTheme(themes[i]);
            seedAppPalette(qApp);
            qApp->setStyleSheet(globalStyleSheet());
            std::unique_ptr<QDialog> dialog;
            if (d == 0)
                dialog = std::make_unique<AddAlertDialog>(nullptr, nullptr, QStringLiteral("ES"), 5046.25);
            else if (d == 1)
                dialog = std::make_unique<ConditionalAlertDialog>();
            else
                dialog = std::make_unique<BookAlertDialog>(nullptr, nullptr, QStringLiteral("ES"));
            dialog->show();
            QApplication::processEvents();
            const QImage img = dialog->grab().toImage();
            const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR");
            if (!dir.isEmpty())
                img.save(dir + QStringLiteral("/alert-dialog-%1-%2.png").arg(names[d], i == 0 ? "dark" : "light"));
            EXPECT_LT(flat(img), 0.95) << names[d] << " theme " << i;
            lightness[i] = meanLightness(img);
        }
        // The conditional dialog keeps its own dark look in both themes.
        if (d != 1) {
            EXPECT_LT(lightness[0], lightness[1]) << names[d];
        }
    }
    applyTheme(Theme::Dark);
}

namespace {

QStringList labelTextsOf(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        out << l->text();
    return out;
}

} // namespace

// The three alert dialogs' field captions read in the trader's language, as their other rows do.
TEST(AlertDialogsTest, TheirFieldCaptionsReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        std::vector<const char*> price;       // the price alert's captions
        std::vector<const char*> book;        // the book alert's
        std::vector<const char*> conditional; // the conditional alert's
    };
    const Said cases[] = {
        {"de",
         {"Bedingung:", "Basis:", "Erneut scharf nach:", "Notiz:"},
         {"Beobachten:", "Erneut scharf nach:", "Notiz:"},
         {"Erneut scharf nach"}},
        {"ja",
         {"条件:", "基準:", "再有効化までの時間:", "メモ:"},
         {"監視対象:", "再有効化までの時間:", "メモ:"},
         {"再有効化までの時間"}},
        {"ar",
         {"الشرط:", "الأساس:", "إعادة التفعيل بعد:", "ملاحظة:"},
         {"مراقبة:", "إعادة التفعيل بعد:", "ملاحظة:"},
         {"إعادة التفعيل بعد"}},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        const AddAlertDialog price(nullptr);
        const BookAlertDialog book(nullptr, nullptr, QStringLiteral("ES"));
        const ConditionalAlertDialog conditional;
        const std::pair<const QWidget*, const std::vector<const char*>*> dialogs[] = {
            {&price, &c.price}, {&book, &c.book}, {&conditional, &c.conditional}};
        for (const auto& [dialog, captions] : dialogs) {
            const QStringList shown = labelTextsOf(*dialog);
            for (const char* caption : *captions)
                EXPECT_TRUE(shown.contains(QString::fromUtf8(caption)))
                    << caption << " in " << shown.join(" | ").toStdString();
        }
        setCurrentLocale(QStringLiteral("en"));
    }
}

// The three alert dialogs in every interface language, with the trader's look, as the terminal
// shows them: the translator that re-expresses every dialog on its show (installed on the
// application by the main window; here on each dialog) puts the translated texts in, and every
// caption then shows whole. The price dialog kept the width of its English rows, so the Spanish
// "último precio — verificado en cada operación" ran out of the dialog at "cada".
TEST(AlertDialogsTest, EveryCaptionShowsWholeInEveryLanguage) {
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_LOCALE", {});
    const i18n_testing::EnglishAfterScope english;
    for (const LocaleInfo& locale : kLocales) {
        const QString code = QString::fromLatin1(locale.code);
        SCOPED_TRACE(code.toStdString());
        setCurrentLocale(code);
        const testkit::TraderLook look;
        AddAlertDialog price(nullptr, nullptr, QStringLiteral("ES"), 5000);
        BookAlertDialog book(nullptr, nullptr, QStringLiteral("ES"));
        ConditionalAlertDialog conditional;
        for (QDialog* dialog : {static_cast<QDialog*>(&price), static_cast<QDialog*>(&book),
                                static_cast<QDialog*>(&conditional)}) {
            installPopupMenuTranslator(dialog);
            dialog->show();
            QApplication::processEvents();
            testkit::keepPicture(dialog->grab().toImage(),
                                 QStringLiteral("%1-%2.png").arg(QLatin1String(dialog->metaObject()->className()), code));
            for (const QString& cut : testkit::captionsCutShort(*dialog))
                ADD_FAILURE() << dialog->metaObject()->className() << ": " << cut.toStdString();
            dialog->hide();
        }
    }
}

// The toolbar at the widths the panel meets with the trader's look: a side column, the desk's
// top dock it opens in beside the co-pilot, and a floating panel. Laid in one line, the row made
// the panel wider than its dock (710 px at the least), so the dock scrolled sideways with
// "Clear All" out of sight, and squeezed the filter box to an empty slot; every control now
// shows whole inside the panel's own width, none over another, all above the table.
TEST(AlertsWindowTest, EveryControlOfTheToolbarShowsWholeAtTheWidthsADockGivesIt) {
    Sandbox sandbox;
    testkit::TraderLook look;
    for (const int width : {320, 480, 630, 1000}) {
        SCOPED_TRACE(width);
        Panel panel;
        panel.window.resize(width, 360);
        panel.window.show();
        QApplication::processEvents();
        EXPECT_EQ(panel.window.width(), width) << "the panel keeps the width its dock gives it";
        QList<QWidget*> controls;
        for (QPushButton* b : panel.window.findChildren<QPushButton*>())
            controls.append(b);
        ASSERT_EQ(controls.size(), 8);
        auto* filter = panel.window.findChild<QLineEdit*>();
        ASSERT_TRUE(filter);
        controls.append(filter);
        const QRect inside = panel.window.rect();
        const int tableTop = panel.window.table()->mapTo(&panel.window, QPoint(0, 0)).y();
        QList<QRect> placed;
        for (QWidget* c : controls) {
            const QRect at(c->mapTo(&panel.window, QPoint(0, 0)), c->size());
            const QString name = qobject_cast<QPushButton*>(c) ? qobject_cast<QPushButton*>(c)->text() : "filter";
            EXPECT_TRUE(c->isVisible()) << name.toStdString();
            EXPECT_TRUE(inside.contains(at)) << name.toStdString() << " stands outside the panel";
            EXPECT_GE(at.width(), c->sizeHint().width()) << name.toStdString() << " is squeezed";
            EXPECT_LE(at.bottom(), tableTop) << name.toStdString() << " stands over the table";
            for (const QRect& other : placed)
                EXPECT_FALSE(at.intersects(other)) << name.toStdString() << " overlaps another control";
            placed.append(at);
        }
    }

    // In the dock it opens in on the desk (the top area beside the co-pilot, about 630 x 250,
    // the panel inside the dock's scroll area) nothing scrolls: the wrapped toolbar, the table
    // and the fire-log line all fit.
    Panel panel;
    QScrollArea dock;
    dock.setWidgetResizable(true);
    dock.setFrameShape(QFrame::NoFrame);
    auto* owned = new AlertsWindow(nullptr, &panel.bus);
    owned->evaluationTimer()->stop();
    owned->model()->setCommitHook([] {});
    owned->refreshFireLogLabel();
    dock.setWidget(owned);
    dock.resize(630, 250);
    dock.show();
    QApplication::processEvents();
    EXPECT_EQ(dock.horizontalScrollBar()->maximum(), 0) << "the panel is wider than its dock";
    EXPECT_EQ(dock.verticalScrollBar()->maximum(), 0) << "the panel is taller than its dock";
    const QRect fireLog(owned->fireLogLabel()->mapTo(dock.viewport(), QPoint(0, 0)), owned->fireLogLabel()->size());
    EXPECT_TRUE(dock.viewport()->rect().contains(fireLog)) << "the fire-log line is out of sight";
}
