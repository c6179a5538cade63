// The window's event filter and the tools it opens: the status bar's free space opens the
// message monitor, the corner labels switch theme and language and keep their clicks, shown
// windows come up in the desk language, interface cues sound where the trader clicks, bound
// keys reach their commands only where typing and modal dialogs allow, and the day change is
// read from the engine's own bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TradingDayBars.h"
#include "core/MessageLog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/fnv1a.h"
#include "engine_bridge/EngineHandle.h"
#include "market/NewYorkClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WindowCommands.h"
#include "shell/filter/DayChange.h"
#include "shell/filter/MessageMonitor.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"
#include "voice/SoundEngine.h"

using namespace quorvane;

namespace {

// Several rounds, because handling one event can post another: a shown window, for example, starts
// the zero timer that relocalises it, and that timer has to fire before a test looks.
void wefSettle() {
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

// Finds monitors by the object name openMessageMonitor gives them, anywhere below the window; it
// works because each dialog has the window as its parent.
QList<QDialog*> monitors(const ShellHost& w) { return w.findChildren<QDialog*>(QStringLiteral("messageMonitor")); }

// A point of the status bar that no child widget covers.
std::optional<QPoint> freeStatusPoint(QStatusBar* bar) {
    // Probes the bar's middle row at x = 1, 4, 7 and so on, and takes the first uncovered point.
    // The same mid-height is returned, so the release lands where childAt was asked.
    for (int x = 1; x < bar->width(); x += 3)
        if (!bar->childAt(QPoint(x, bar->height() / 2)))
            return QPoint(x, bar->height() / 2);
    return std::nullopt;
}

// A terminal with a real shell window over the base fixture's engine and dispatcher. The window is
// not built in SetUp but by launch(), so a test can first register commands that the window should
// come up with.
class WindowEventFilterTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // The log and the command registry are process-wide, so entries left by an earlier test
        // would show up in this one.
        MessageLog::instance().clear();
        CommandRegistry::instance().clearForTest();
    }
    void TearDown() override {
        // Dialogs go first, while the window and core they may depend on still exist; monitors are
        // children of the window and would otherwise go with it.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top))
                delete top;
        // The window was built on a raw pointer to the core, so it has to go before the core does.
        window.reset();
        core.reset();
        // The locale is global too: a test that ends in German would have the filter relocalise
        // the windows of the next one.
        setCurrentLocale(QStringLiteral("en"));
        CommandRegistry::instance().clearForTest();
    }
    // Builds core, menus, command wiring and window in that order, since the window is made from a
    // core that already carries its registrations. The fixed size gives the status bar room for a
    // free stretch, and settling lets the layout finish before a test asks for positions.
    ShellHost& launch() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        menus::registerMenus(*core);
        registerCommandWiring(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        window->resize(1400, 900);
        window->show();
        wefSettle();
        return *window;
    }
    // Members are destroyed in reverse order, so the window still goes before the core should
    // TearDown not have reset them.
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

TEST_F(WindowEventFilterTest, AReleaseOnTheBareStatusBarOpensTheMessageMonitor) {
    ShellHost& w = launch();
    QStatusBar* bar = w.statusBar();
    const auto free = freeStatusPoint(bar);
    ASSERT_TRUE(free.has_value());

    // The filter acts on left releases, so the same point that opens a monitor below must stay
    // quiet for the right button.
    QTest::mouseRelease(bar, Qt::RightButton, {}, *free);
    EXPECT_TRUE(monitors(w).isEmpty()) << "a right-button release does nothing";

    // The clock is recognised by its text, the label with two colons as in "09:30:05"; it serves
    // as a child widget known to sit on the bar.
    QLabel* clock = nullptr;
    for (QLabel* label : bar->findChildren<QLabel*>())
        if (label->text().count(QLatin1Char(':')) == 2)
            clock = label;
    ASSERT_NE(clock, nullptr);
    // A release the label leaves unhandled is offered by Qt to its parents, so the filter can see
    // it again with the bar as the watched object. The position is then mapped to the bar, childAt
    // finds the label there, and no monitor opens.
    QTest::mouseRelease(clock, Qt::LeftButton, {}, clock->rect().center());
    EXPECT_TRUE(monitors(w).isEmpty()) << "a release over a child widget is not the bare bar";

    QTest::mouseRelease(bar, Qt::LeftButton, {}, *free);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, *free);
    const QList<QDialog*> open = monitors(w);
    ASSERT_EQ(open.size(), 2) << "each release opens another monitor";
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("Message Monitor — this session"));
    EXPECT_FALSE(open[0]->isModal());
    EXPECT_TRUE(open[0]->testAttribute(Qt::WA_DeleteOnClose));
}

TEST(MessageMonitorTest, ListsTheLogOldestFirstOrSaysNothingWasSaid) {
    EXPECT_EQ(filter::messageMonitorText({}),
              QStringLiteral("Nothing said yet this session.\n\nStatus-line messages and toasts land here as they "
                             "happen, so a flash you missed is still findable."));
    // Built in local time because the monitor prints local time, so the expected stamps hold in
    // whatever zone the test runs.
    const int64_t t0 = QDateTime(QDate(2024, 6, 25), QTime(9, 30, 5)).toMSecsSinceEpoch();
    const QList<MessageLog::Entry> entries{
        {t0, MessageLog::Kind::Status, QStringLiteral("Workspace saved")},
        {t0 + 61000, MessageLog::Kind::Warn, QStringLiteral("Feed slow")},
        {t0 + 3600000, MessageLog::Kind::Error, QStringLiteral("Order refused")},
    };
    // 61000 ms after 09:30:05 is 09:31:06, and 3600000 ms after it is 10:30:05. Tags are four
    // characters wide, so ERR carries one padding space and a status line four blanks; with one
    // space before and two after, the texts line up.
    EXPECT_EQ(
        filter::messageMonitorText(entries),
        QStringLiteral("09:30:05       Workspace saved\n09:31:06 WARN  Feed slow\n10:30:05 ERR   Order refused\n"));

    MessageLog::instance().clear();
    MessageLog::instance().append(MessageLog::Kind::Info, QStringLiteral("first"));
    MessageLog::instance().append(MessageLog::Kind::Fill, QStringLiteral("second"));
    // Owns the dialog, which is never closed here and so is deleted together with this widget when
    // the test ends.
    QWidget parent;
    QDialog* dialog = filter::openMessageMonitor(&parent);
    auto* view = dialog->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    const QString text = view->toPlainText();
    // Tag, two spaces and text are searched as one piece, so this checks the order and the line
    // format together; texts that were missing would both give -1, and the comparison would fail.
    EXPECT_LT(text.indexOf(QStringLiteral("INFO  first")), text.indexOf(QStringLiteral("FILL  second")));
    EXPECT_EQ(view->textCursor().position(), text.size()) << "the newest line shows";
    EXPECT_EQ(dialog->size(), QSize(720, 460));
}

TEST_F(WindowEventFilterTest, CornerLabelClicksAreConsumedAndSwitch) {
    ShellHost& w = launch();
    QLabel* theme = menus::themeLabel(w);
    QLabel* lang = menus::langLabel(w);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(lang, nullptr);

    // An object filter on the label only sees what the window's application filter let through.
    struct Probe : QObject {
        // Counts releases and returns false, so the probe watches without changing what the label
        // receives.
        int releases = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            releases += e->type() == QEvent::MouseButtonRelease ? 1 : 0;
            return false;
        }
    } probe;
    theme->installEventFilter(&probe);
    lang->installEventFilter(&probe);

    // The starting theme is read, not assumed, so the test works from either one. The two clicks
    // below also lead back to it and leave the global theme as it was found.
    const bool wasLight = currentThemeRef() == Theme::Light;
    QTest::mouseRelease(theme, Qt::LeftButton, {}, theme->rect().center());
    EXPECT_EQ(currentThemeRef() == Theme::Light, !wasLight);
    EXPECT_EQ(QSettings(QStringLiteral("Quorvane"), QStringLiteral("Terminal")).value(QStringLiteral("ui/theme")),
              wasLight ? QStringLiteral("dark") : QStringLiteral("light"))
        << "the toggle is stored";
    QTest::mouseRelease(theme, Qt::LeftButton, {}, theme->rect().center());
    EXPECT_EQ(currentThemeRef() == Theme::Light, wasLight);

    // The language menu opens modally; close it as soon as it shows.
    bool menuShown = false;
    // Armed before the click, because the release does not return until the menu closes: the timer
    // fires inside the menu's own event loop. Without it the test would hang on the next line.
    QTimer::singleShot(50, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QTest::mouseRelease(lang, Qt::LeftButton, {}, lang->rect().center());
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(probe.releases, 0) << "label clicks are consumed";

    // The filter returns false for this button, so the label's own filters get the event and the
    // count moves from 0 to 1.
    QTest::mouseRelease(theme, Qt::RightButton, {}, theme->rect().center());
    EXPECT_EQ(probe.releases, 1) << "other buttons pass on";
    theme->removeEventFilter(&probe);
    lang->removeEventFilter(&probe);
}

TEST_F(WindowEventFilterTest, WindowsShownAfterALanguageSwitchComeUpTranslated) {
    launch();
    const QString english = QStringLiteral("down/short");
    struct Case {
        const char* locale;
        QString shown;
    };
    // English is the control case: the filter leaves such windows alone and the text must stay as
    // built. In German the label is reached as a child of the shown dialog, not as a window of its
    // own.
    for (const Case& c : {Case{"en", english}, Case{"de", QStringLiteral("runter/short")}}) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QLatin1String(c.locale));
        auto* dialog = new QDialog;
        auto* layout = new QVBoxLayout(dialog);
        auto* label = new QLabel(english, dialog);
        layout->addWidget(label);
        // The text is set before the show, because the show event is what schedules the
        // translation; settling then lets the zero timer run.
        dialog->show();
        wefSettle();
        EXPECT_EQ(label->text(), c.shown);
        delete dialog;
    }
    // A window closed before its turn is skipped.
    setCurrentLocale(QStringLiteral("de"));
    // Deleted between the show and the timer's turn. The pending call has the dialog as its
    // context and guards it with a QPointer, so it has to come to nothing; there is no value to
    // compare, the test just has to get through the settling.
    auto* gone = new QDialog;
    gone->show();
    delete gone;
    wefSettle();
}

TEST_F(WindowEventFilterTest, MenusTabsAndButtonsSoundTheirCues) {
    launch();
    SoundEngine& sound = SoundEngine::instance();
    // The sound engine is shared by the whole process and its counts carry over, so the checks
    // below compare against these starting values.
    const int clicks = sound.requestCount(SoundEngine::UiClick);
    const int tabs = sound.requestCount(SoundEngine::UiTab);
    const int menusShown = sound.requestCount(SoundEngine::UiMenu);

    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* tabBar = new QTabBar(&host);
    tabBar->addTab(QStringLiteral("one"));
    tabBar->addTab(QStringLiteral("two"));
    layout->addWidget(tabBar);
    // A child of the tab bar, like a close button on a tab. The cue search starts at the pressed
    // object and climbs, so the button decides at step 0 and the tab bar at step 1 is not reached.
    auto* inTab = new QPushButton(QStringLiteral("x"), tabBar);
    auto* button = new QPushButton(QStringLiteral("go"), &host);
    layout->addWidget(button);
    auto* label = new QLabel(QStringLiteral("plain"), &host);
    layout->addWidget(label);
    host.show();
    wefSettle();

    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(sound.requestCount(SoundEngine::UiClick), clicks + 1);
    QTest::mousePress(inTab, Qt::LeftButton);
    QTest::mouseRelease(inTab, Qt::LeftButton);
    EXPECT_EQ(sound.requestCount(SoundEngine::UiClick), clicks + 2) << "the button is met before the tab";
    EXPECT_EQ(sound.requestCount(SoundEngine::UiTab), tabs);
    // Pressed on the bar itself at its second tab, so the first object examined is already a tab
    // bar.
    QTest::mousePress(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
    EXPECT_EQ(sound.requestCount(SoundEngine::UiTab), tabs + 1);
    QTest::mousePress(button, Qt::RightButton);
    // The climb goes from the label to the host and ends there, as the host has no parent; neither
    // is a tab, menu or button.
    QTest::mousePress(label, Qt::LeftButton);
    EXPECT_EQ(sound.requestCount(SoundEngine::UiClick), clicks + 2) << "right presses and plain labels are silent";

    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    // popup() returns at once, where exec() would block the test; the cue comes from the menu's
    // show event, before anything is pressed.
    menu.popup(QPoint(10, 10));
    wefSettle();
    EXPECT_EQ(sound.requestCount(SoundEngine::UiMenu), menusShown + 1);
    // An item is not a widget, so the press arrives at the menu, where the search stops without a
    // sound.
    QTest::mousePress(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions().first()).center());
    EXPECT_EQ(sound.requestCount(SoundEngine::UiClick), clicks + 2) << "a menu item plays nothing";
    EXPECT_EQ(sound.requestCount(SoundEngine::UiTab), tabs + 1);
    menu.close();
}

TEST_F(WindowEventFilterTest, BoundKeysRunTheirCommandsOnlyWhereTheTraderIsNotTyping) {
    int runs = 0;
    // Registered before launch() so that the shortcut is known when the window is wired. The
    // action refers to the local counter and must not run after this body ends; TearDown empties
    // the registry.
    CommandRegistry::instance().registerCommand(Command{QStringLiteral("test.recorder"), QStringLiteral("Test: Record"),
                                                        QStringLiteral("Test"), QStringLiteral("Ctrl+F9"),
                                                        [&runs] { ++runs; }});
    ShellHost& w = launch();
    // Qt gives keyboard focus to widgets of the active window, so without this the focus set below
    // would not take effect and the key cases would prove little.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget* target = w.centralWidget() ? w.centralWidget() : &w;
    target->setFocus();
    wefSettle();

    struct KeyCase {
        const char* name;
        Qt::KeyboardModifiers mods;
        // The running total, not the runs of this case: the first two presses bring it to 1 and 2,
        // and the bare F9 leaves it at 2.
        int runsAfter;
    };
    const KeyCase cases[] = {
        {"the bound key", Qt::ControlModifier, 1},
        {"the same key on the keypad", Qt::ControlModifier | Qt::KeypadModifier, 2},
        {"without its modifier", Qt::NoModifier, 2},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window itself takes the key when nothing has the focus, for instance because the
        // central widget does not accept it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F9, c.mods);
        EXPECT_EQ(runs, c.runsAfter);
    }
    // The status line names the command by its id, not by its title "Test: Record".
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral("test.recorder")));

    // Same window, same key and modifier as the first case; what differs is that a line edit has
    // the focus, so the total must stay at 2.
    QLineEdit field(&w);
    field.show();
    field.setFocus();
    wefSettle();
    QTest::keyClick(&field, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(runs, 2) << "never from a line edit";

    // On the stack and gone when the body ends, before TearDown deletes the dialogs that are left;
    // otherwise it would be deleted twice.
    QDialog modal(&w);
    modal.setModal(true);
    modal.show();
    wefSettle();
    QTest::keyClick(&modal, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(runs, 2) << "never under a modal dialog";
}

// One engine series and the expected answer; pct counts just when ok is true.
struct DayCase {
    const char* name;
    std::vector<std::pair<int64_t, double>> bars; // time in seconds, close
    bool ok;
    double pct;
};

TEST(DayChangeTest, MeasuresAgainstThePreviousDaysCloseFromEngineBars) {
    // A New York midnight: the bars before it are the previous day's for a stock.
    const int64_t day = newYorkMs(QDate(2024, 6, 27), QTime(0, 0)) / 1000;
    // Worked out: one day gives (110 - 100) / 100 = 10 %. With two days the reference is 100, the
    // last close before midnight, not the older 90 or 95, so 105 gives 5 %. In milliseconds (190 -
    // 200) / 200 gives -5 %, which needs the times scaled to seconds before they are turned into
    // days.
    const DayCase cases[] = {
        {"five bars of one day: against the oldest",
         {{day + 100, 100}, {day + 200, 101}, {day + 300, 102}, {day + 400, 103}, {day + 500, 110}},
         true,
         10.0},
        {"two days: against the previous day's last close",
         {{day - 300, 90}, {day - 200, 95}, {day - 100, 100}, {day + 100, 104}, {day + 200, 105}},
         true,
         5.0},
        {"bars in milliseconds", {{(day - 100) * 1000, 200}, {(day + 100) * 1000, 190}}, true, -5.0},
        {"a reference close of zero", {{day - 100, 0}, {day + 100, 5}}, false, 0},
        {"no bars", {}, false, 0},
    };
    EngineHandle engine;
    int n = 0;
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh symbol per case, DC1 to DC5, because the cases share one engine and their bars
        // would otherwise land in one series.
        const QString symbol = QStringLiteral("DC%1").arg(++n);
        std::vector<QuorvaneBar> bars;
        for (const auto& [t, close] : c.bars)
            bars.push_back(QuorvaneBar{t, close, close, close, close, 1, 0, 0});
        // The bars must be stored under the hash dayChangePct looks up, that of the symbol's UTF-8
        // bytes. The case without bars stores nothing, so its key is unknown to the engine.
        const QByteArray utf8 = symbol.toUtf8();
        if (!bars.empty())
            engine.ingestBars(fnv1a64(utf8.constData(), std::size_t(utf8.size())), bars);
        // A value no case expects, so a call that returned true without writing a result would
        // fail the comparison.
        double pct = -999;
        EXPECT_EQ(filter::dayChangePct(&engine, symbol, &pct), c.ok);
        if (c.ok)
            EXPECT_NEAR(pct, c.pct, 1e-9);
    }
    double pct = 0;
    // DC1 has bars from the first case, so these two refusals come from the null arguments and not
    // from missing data.
    EXPECT_FALSE(filter::dayChangePct(&engine, QStringLiteral("DC1"), nullptr));
    EXPECT_FALSE(filter::dayChangePct(nullptr, QStringLiteral("DC1"), &pct));
    EXPECT_FALSE(filter::dayChangePct(&engine, QStringLiteral("dc1"), &pct)) << "the key is the symbol unchanged";
}

// Bars across the 18:00 New York reopen and the UTC midnight: the previous day is the symbol's
// own trading day, never the UTC date.
TEST(DayChangeTest, ThePreviousDayIsTheSymbolsTradingDay) {
    // Bars go straight to dayChangeFromBars without an engine, so what is tested is the choice of
    // the reference bar. The expected change uses the same formula with the case's own reference:
    // a wrong day boundary picks another close and shows as another percentage.
    for (const testkit::TradingDayCase& c : testkit::tradingDayCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<QuorvaneBar> bars = testkit::nyCloseBars(c.bars);
        double pct = -999;
        ASSERT_TRUE(filter::dayChangeFromBars(QString::fromLatin1(c.symbol), bars, &pct));
        EXPECT_NEAR(pct, (bars.back().close - c.reference) / c.reference * 100.0, 1e-9);
    }
}

} // namespace
