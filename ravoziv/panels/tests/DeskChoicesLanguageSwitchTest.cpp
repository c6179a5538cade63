// Windows whose drop-downs and column heads are words of the terminal (a strategy, a side, a
// severity, a news filter, a payoff preset), open while the trader switches language from English
// to German, to Arabic and home: they read as in the same window opened on that desk, the pick and
// each item's data stay, and the symbols and timeframes beside them are left as they are.
#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>

#include "LanguageSwitch.h"
#include "TerminalWorld.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "analytics/OptionsPayoffWindow.h"
#include "desk/ReconTapeWindow.h"
#include "options/windows/StrategyBuilderWindow.h"
#include "panels/backtest/BacktestWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "shell/SymbolBus.h"
#include "shell/windows/LogViewerWindow.h"

using namespace quorvane;

namespace {

const QStringList kSwitches{QStringLiteral("de"), QStringLiteral("ar"), QStringLiteral("en")};

void pickTheLast(QWidget* panel) {
    for (QComboBox* box : panel->findChildren<QComboBox*>())
        if (box->count() > 1)
            box->setCurrentIndex(box->count() - 1);
}

class DeskChoicesLanguageSwitch : public testkit::TerminalFixture {
protected:
    SymbolBus bus;
};

TEST_F(DeskChoicesLanguageSwitch, EachWindowsChoicesAndHeadsFollowEachSwitch) {
    const struct {
        const char* name;
        testkit::OpenedPanel open;
    } windows[] = {
        {"backtest", [this] { return std::unique_ptr<QWidget>(new BacktestWindow(&engine)); }},
        {"recon tape", [this] { return std::unique_ptr<QWidget>(new ReconTapeWindow(&engine, &bus)); }},
        {"log viewer", [] { return std::unique_ptr<QWidget>(new LogViewerWindow()); }},
        {"news feed", [this] { return std::unique_ptr<QWidget>(new NewsFeedWindow(&bus)); }},
        {"strategy builder", [this] { return std::unique_ptr<QWidget>(new StrategyBuilderWindow(&engine, &bus)); }},
        {"options payoff", [] { return std::unique_ptr<QWidget>(new OptionsPayoffWindow()); }},
    };
    for (const auto& w : windows)
        EXPECT_TRUE(testkit::choicesFollowEachSwitch(w.open, kSwitches, pickTheLast)) << w.name;
}

// The backtest's symbol and timeframe boxes hold market names, not words: a switch leaves them.
TEST_F(DeskChoicesLanguageSwitch, TheBacktestsSymbolsAndTimeframesStay) {
    struct English {
        ~English() { setCurrentLocale(QStringLiteral("en")); }
    } english;
    BacktestWindow backtest(&engine);
    QStringList onEnglish;
    QList<QComboBox*> data;
    for (QComboBox* box : backtest.findChildren<QComboBox*>())
        if (box->findText(QStringLiteral("ES")) >= 0 || box->findText(QStringLiteral("5m")) >= 0)
            data << box;
    ASSERT_EQ(data.size(), 2);
    for (QComboBox* box : data)
        onEnglish << testkit::choiceLines(box);
    for (const char* code : {"de", "ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        retranslateWidgetTree();
        QStringList now;
        for (QComboBox* box : data)
            now << testkit::choiceLines(box);
        EXPECT_EQ(now, onEnglish);
    }
}

} // namespace
