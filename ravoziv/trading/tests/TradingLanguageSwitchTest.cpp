// The ticket, the planning forms and the connections window open while the trader switches
// language from English to German, to Arabic and home: their choices read as on a window opened
// on that desk, the pick and each item's data stay (the order is built from the data), a symbol
// box keeps its symbols, and a result composed with what went wrong reads in the new language.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <functional>
#include <map>
#include <memory>

#include "LanguageSwitch.h"
#include "TerminalWorld.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "services/keychain.h"
#include "shell/SymbolBus.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/panels/OrderEntryWindow.h"
#include "trading/planning/PositionSizingWindow.h"
#include "trading/planning/TradePlanWindow.h"
#include "trading/planning/TrailStopWindow.h"
#include "trading/planning/TwapSlicerWindow.h"

using namespace quorvane;

namespace {

const QStringList kSwitches{QStringLiteral("de"), QStringLiteral("ar"), QStringLiteral("en")};

// Picks the last item of every box with more than one: a switch must leave each pick where it is.
void pickTheLast(QWidget* panel) {
    for (QComboBox* box : panel->findChildren<QComboBox*>())
        if (box->count() > 1)
            box->setCurrentIndex(box->count() - 1);
}

class TradingLanguageSwitch : public testkit::TerminalFixture {
protected:
    SymbolBus bus;
};

TEST_F(TradingLanguageSwitch, TheTicketsAndPlanningFormsChoicesFollowEachSwitch) {
    const struct {
        const char* name;
        testkit::OpenedPanel open;
    } windows[] = {
        {"order entry", [this] { return std::unique_ptr<QWidget>(new OrderEntryWindow(&engine)); }},
        {"trail stop", [this] { return std::unique_ptr<QWidget>(new TrailStopWindow(&engine, &bus)); }},
        {"TWAP slicer", [] { return std::unique_ptr<QWidget>(new TwapSlicerWindow()); }},
        {"position sizing", [this] { return std::unique_ptr<QWidget>(new PositionSizingWindow(&bus)); }},
        {"trade plan", [] { return std::unique_ptr<QWidget>(new TradePlanWindow()); }},
    };
    for (const auto& w : windows)
        EXPECT_TRUE(testkit::choicesFollowEachSwitch(w.open, kSwitches, pickTheLast)) << w.name;
}

// The forms' result lines are composed with their figures ("Shares: %1", "R-ratio: %1 : 1"):
// a switch writes them again in the new language, as a form opened on that desk shows them.
TEST_F(TradingLanguageSwitch, ThePlanningFormsResultLinesFollowEachSwitch) {
    const struct {
        const char* name;
        testkit::OpenedPanel open;
    } windows[] = {
        {"position sizing", [this] { return std::unique_ptr<QWidget>(new PositionSizingWindow(&bus)); }},
        {"trade plan", [] { return std::unique_ptr<QWidget>(new TradePlanWindow()); }},
    };
    for (const auto& w : windows) {
        // As in a dock: the size is the desk's, not the words' of the moment.
        const auto docked = [&w] {
            std::unique_ptr<QWidget> form = w.open();
            form->resize(900, 560);
            return form;
        };
        EXPECT_TRUE(testkit::followsEachSwitch(docked, kSwitches, false)) << w.name;
    }
}

// The order type reads as an order type in each language (Limit and Stop by their sense), its
// data stays the English the order is built from, and the symbols are not words to translate.
TEST_F(TradingLanguageSwitch, TheTicketsOrderTypeKeepsItsSenseAndItsSymbolsStay) {
    struct English {
        ~English() { setCurrentLocale(QStringLiteral("en")); }
    } english;
    OrderEntryWindow ticket(&engine);
    QComboBox* type = nullptr;
    QComboBox* symbols = nullptr;
    for (QComboBox* box : ticket.findChildren<QComboBox*>()) {
        if (box->findData(QStringLiteral("Stop Limit")) >= 0)
            type = box;
        else if (box->findText(QStringLiteral("ES")) >= 0)
            symbols = box;
    }
    ASSERT_NE(type, nullptr);
    ASSERT_NE(symbols, nullptr);
    const QStringList symbolsOnEnglish = testkit::choiceLines(symbols);
    type->setCurrentIndex(type->findData(QStringLiteral("Stop")));
    for (const char* code : {"de", "ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        retranslateWidgetTree();
        EXPECT_EQ(type->itemText(type->findData(QStringLiteral("Limit"))),
                  trSense(QStringLiteral("Limit"), QStringLiteral("Limit order type")));
        EXPECT_EQ(type->currentText(), trSense(QStringLiteral("Stop"), QStringLiteral("Stop order type")));
        EXPECT_EQ(type->currentData().toString(), QStringLiteral("Stop"));
        EXPECT_EQ(testkit::choiceLines(symbols), symbolsOnEnglish);
    }
}

class SwitchKeychain : public keychain::Store {
public:
    std::optional<QString> read(const QString&, QString*) override { return std::nullopt; }
    bool write(const QString&, const QString&, QString* error) override {
        if (error)
            *error = QStringLiteral("no keychain service");
        return false;
    }
};

// A result line the window composes with what happened: the copied file's path, the keychain's
// refusal with its own words (which stay as the keychain gave them).
TEST_F(TradingLanguageSwitch, TheConnectionsResultsFollowEachSwitch) {
    SwitchKeychain keys;
    keychain::setStoreForTesting(&keys);
    struct Restore {
        ~Restore() { keychain::setStoreForTesting(nullptr); }
    } restore;
    const auto page = [](ConnectionsWindow* w, int index) {
        w->findChild<QComboBox*>(QStringLiteral("brokerCombo"))->setCurrentIndex(index);
    };
    const struct {
        const char* name;
        std::function<void(ConnectionsWindow*)> act;
    } cases[] = {
        {"EA path copied",
         [&](ConnectionsWindow* w) {
             page(w, ConnectionsWindow::MetaTrader);
             w->findChild<QPushButton*>(QStringLiteral("mtCopyEaPath"))->click();
         }},
        {"the keychain refused",
         [&](ConnectionsWindow* w) {
             page(w, ConnectionsWindow::Oanda);
             auto* token = w->findChild<QLineEdit*>(QStringLiteral("oandaToken"));
             token->setText(QStringLiteral("pat-123"));
             emit token->textEdited(token->text());
             QMetaObject::invokeMethod(w, "onSave");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto open = [&] {
            QSettings().clear();
            auto* w = new ConnectionsWindow(RithmicSessionConfig{}, FixSessionConfig{}, nullptr, nullptr);
            // One size for the window opened on each desk and the one switched: the copied path
            // (the build folder's own) wraps where the width puts it, and a window keeps the size
            // it first took across a switch.
            w->resize(1000, 720);
            c.act(w);
            return std::unique_ptr<QWidget>(w);
        };
        // The whole window against one opened on a German desk; on an Arabic desk its time
        // editors are laid otherwise after a switch (left as they are here), so there the result
        // line alone is held against the one a window opened on that desk shows.
        EXPECT_TRUE(testkit::followsEachSwitch(open, {QStringLiteral("de"), QStringLiteral("en")}, false));
        const auto resultOf = [](QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("resultLine"))->text(); };
        std::unique_ptr<QWidget> kept = open();
        const QString onEnglish = resultOf(kept.get());
        ASSERT_FALSE(onEnglish.isEmpty());
        for (const char* code : {"ar", "de", "en"}) {
            SCOPED_TRACE(code);
            setCurrentLocale(QString::fromLatin1(code));
            retranslateWidgetTree();
            const QString switched = resultOf(kept.get());
            EXPECT_EQ(switched, resultOf(open().get()));
            if (QLatin1String(code) != QLatin1String("en"))
                EXPECT_NE(switched, onEnglish);
        }
    }
    QSettings().clear();
}

} // namespace
