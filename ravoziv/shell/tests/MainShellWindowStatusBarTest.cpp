// The main window's status bar: its widgets stand in order, lamps take the colours of their
// states, the engine heartbeat and the feed rate light their lamps, and an idle feed follows
// the notification rules. Also renders the window as a trader first sees it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimeZone>

#include <DockManager.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "EventTally.h"
#include "KeptScreen.h"
#include "LocaleScope.h"
#include "PaintCount.h"
#include "PostedAfter.h"
#include "Sandbox.h"
#include "SettingsText.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/AppCore.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/StatusMessageBar.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "shell/MainShellWindow.h"
#include "shell/PaddedLabel.h"
#include "shell/TurretStrip.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

int64_t utcSec(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch();
}

QRgb lampPixel(QFrame* lamp) { return lamp->grab().toImage().pixel(4, 4) & 0xffffff; }

// One word per status-bar widget, left to right as shown.
QStringList statusBarWords(QStatusBar* bar) {
    QList<QWidget*> widgets;
    QList<QWidget*> items = bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (QWidget* lead = bar->findChild<QWidget*>(QStringLiteral("statusLead"), Qt::FindDirectChildrenOnly))
        items += lead->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : items)
        if (w->isVisible() &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<TurretStrip*>(w) ||
             qobject_cast<ConnectionStatusBar*>(w) || (qobject_cast<QFrame*>(w) && w->size() == QSize(8, 8))))
            widgets.append(w);
    std::sort(widgets.begin(), widgets.end(), [bar](QWidget* a, QWidget* b) {
        return a->mapTo(bar, QPoint(0, 0)).x() < b->mapTo(bar, QPoint(0, 0)).x();
    });
    QStringList words;
    for (QWidget* w : widgets) {
        if (qobject_cast<TurretStrip*>(w))
            words << QStringLiteral("<strip>");
        else if (qobject_cast<ConnectionStatusBar*>(w))
            words << QStringLiteral("<feeds>");
        else if (auto* l = qobject_cast<QLabel*>(w))
            words << l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            words << b->text();
        else
            words << QStringLiteral("<lamp>");
    }
    return words;
}

// The status bar's clock label, where the window shows one.
QLabel* clockLabel(MainShellWindow& window) {
    for (QLabel* l : window.statusBar()->findChildren<QLabel*>())
        if (l->isVisible() &&
            QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\S+$")).match(l->text()).hasMatch())
            return l;
    return nullptr;
}

// The window's first clock ticks, on the clock `nowMs` reads: they fit the clock to its text and
// may mark the session's arc (the tick's memory is the process's), and the bar lays out for
// those, then holds still. A test that counts the bar's paints takes them first, or the window's
// own second timer lays the bar out in the middle of what it counts whenever a loaded machine
// lets its first tick come late. Returns the clock label.
QLabel* takeTheClocksFirstTicks(MainShellWindow& window, int64_t& nowMs) {
    QLabel* clock = nullptr;
    for (int tick = 0; tick < 3; ++tick) {
        nowMs += 1000;
        window.refreshQuickStats();
        clock = clockLabel(window);
        if (!clock)
            return nullptr;
        testkit::PaintCount paints(clock);
        if (!testkit::turnUntil([&] { return paints.count() > 0; }))
            return nullptr;
        // The layout and the repaints it asks for are posted events, all taken within a few turns.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }
    return clock;
}

using MainShellWindowStatusBarTest = testkit::TerminalFixture;

} // namespace

TEST_F(MainShellWindowStatusBarTest, WidgetsStandInOrder) {
    MainShellWindow window(&engine, &dispatcher, nullptr, true);
    window.show();
    window.refreshQuickStats();
    QApplication::processEvents();
    QStringList words = statusBarWords(window.statusBar());
    ASSERT_GE(words.size(), 2);
    EXPECT_TRUE(words.first().startsWith(QStringLiteral("Engine "))) << words.first().toStdString();
    words.first() = QStringLiteral("Engine");
    for (QString& w : words) {
        if (QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\S+$")).match(w).hasMatch())
            w = QStringLiteral("<clock>");
        else if (QStringList{"CLOSED", "PRE", "RTH", "POST", "GLOBEX"}.contains(w))
            w = QStringLiteral("<session>");
    }
    const QStringList expected{"Engine",          "<lamp>", "FEED",     "<lamp>",    "OPT",     "<lamp>",
                               "ROUTE",           "<lamp>", "ENGINE",   "<session>", "<clock>", "<strip>",
                               "ALERTS  0 ARMED", "● Talk", "● Veylor", "<feeds>",   "Pos 0",   "OPEN $0",
                               "DAY $0",          "DD $0"};
    EXPECT_EQ(words.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
}

// The clock moves every second and the bar around it holds still: a new second repaints the clock,
// not the readouts, lamps and chips beside it.
TEST_F(MainShellWindowStatusBarTest, ANewSecondRepaintsTheClockAndNotTheBar) {
    int64_t nowMs = utcSec(2026, 12, 16, 15, 0) * 1000;
    MainShellWindow window(&engine, &dispatcher, nullptr, true);
    window.setClock([&nowMs] { return nowMs; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto labelOf = [&](const QString& pattern) -> QLabel* {
        for (QLabel* l : window.statusBar()->findChildren<QLabel*>())
            if (l->isVisible() && QRegularExpression(pattern).match(l->text()).hasMatch())
                return l;
        return nullptr;
    };
    QLabel* clock = takeTheClocksFirstTicks(window, nowMs);
    ASSERT_TRUE(clock);
    const QString before = clock->text();
    QList<QWidget*> beside;
    for (const char* pattern : {"^Pos 0$", "^DD \\$0$", "^ALERTS"})
        if (QLabel* l = labelOf(QString::fromLatin1(pattern)))
            beside << l;
    beside << window.statusBar()->findChild<ConnectionStatusBar*>();
    ASSERT_EQ(beside.size(), 4);
    ASSERT_FALSE(beside.contains(nullptr));
    std::vector<std::unique_ptr<testkit::PaintCount>> besidePaints;
    for (QWidget* w : beside)
        besidePaints.push_back(std::make_unique<testkit::PaintCount>(w));

    for (int second = 1; second <= 3; ++second) {
        nowMs += 1000;
        testkit::PaintCount clockPaints(clock);
        window.refreshQuickStats();
        ASSERT_TRUE(testkit::turnUntil([&] { return clockPaints.count() > 0; })) << second;
    }
    EXPECT_NE(clock->text(), before);
    EXPECT_TRUE(clock->text().startsWith(QStringLiteral("10:00:06")) ||
                clock->text().startsWith(QStringLiteral("15:00:06")))
        << clock->text().toStdString();
    for (std::size_t i = 0; i < besidePaints.size(); ++i)
        EXPECT_EQ(besidePaints[i]->count(), 0) << beside[int(i)]->metaObject()->className() << " repainted";
}

// The engine's heartbeat counts up on its caption beside the lamps: a new count repaints that
// caption alone, not the readouts, lamps and captions beside it, while it keeps its width.
TEST_F(MainShellWindowStatusBarTest, AHeartbeatRepaintsItsCaptionAndNotTheBar) {
    int64_t nowMs = utcSec(2026, 12, 16, 15, 0) * 1000;
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    window.setClock([&nowMs] { return nowMs; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(takeTheClocksFirstTicks(window, nowMs));
    QLabel* caption = window.engineLabel();
    const auto beat = [&] {
        testkit::PaintCount paints(caption);
        emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(testkit::turnUntil([&] { return paints.count() > 0; })) << caption->text().toStdString();
        // The layout and the repaints it asks for are posted events, all taken within a few turns.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    };
    // The first count takes the caption from its bare word to a figure, a new width.
    beat();
    QList<QWidget*> beside{window.feedLabel(), window.feedLed(), window.engineLed()};
    for (const char* pattern : {"^Pos 0$", "^DD \\$0$", "^ALERTS", "^Engine "})
        for (QLabel* l : window.statusBar()->findChildren<QLabel*>())
            if (l->isVisible() && QRegularExpression(QString::fromLatin1(pattern)).match(l->text()).hasMatch())
                beside << l;
    beside << window.statusBar()->findChild<ConnectionStatusBar*>();
    ASSERT_EQ(beside.size(), 8);
    ASSERT_FALSE(beside.contains(nullptr));
    // Nor what lies beneath it: the bar's lead, the bar and the window.
    beside << window.statusBar()->findChild<QWidget*>(QStringLiteral("statusLead")) << window.statusBar() << &window;
    ASSERT_FALSE(beside.contains(nullptr));
    std::vector<std::unique_ptr<testkit::PaintCount>> besidePaints;
    for (QWidget* w : beside)
        besidePaints.push_back(std::make_unique<testkit::PaintCount>(w));
    for (int n = 2; n <= 5; ++n)
        beat();
    EXPECT_EQ(caption->text(), QStringLiteral("ENGINE 5"));
    for (std::size_t i = 0; i < besidePaints.size(); ++i)
        EXPECT_EQ(besidePaints[i]->count(), 0) << beside[int(i)]->metaObject()->className() << " repainted";
}

// The heartbeat's caption, set so that its bar keeps its layout, still follows a language switch
// made between two heartbeats (at idle none may come for a long while).
TEST_F(MainShellWindowStatusBarTest, TheHeartbeatsCaptionFollowsALanguageSwitch) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLabel* caption = window.engineLabel();
    for (int n = 1; n <= 3; ++n)
        emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
    ASSERT_EQ(caption->text(), QStringLiteral("ENGINE 3"));
    setCurrentLocale(QStringLiteral("fr"));
    retranslateWidgetTree();
    const QString french = tr_("ENGINE %1").arg(3);
    ASSERT_NE(french, QStringLiteral("ENGINE 3")) << "the fixture needs the French row";
    ASSERT_TRUE(testkit::turnUntil([&] { return caption->text() == french; })) << caption->text().toStdString();
    setCurrentLocale(QStringLiteral("en"));
    retranslateWidgetTree();
    ASSERT_TRUE(testkit::turnUntil([&] { return caption->text() == QStringLiteral("ENGINE 3"); }))
        << caption->text().toStdString();
}

// Words the bar keeps in English for its own logic (the session phase, the channel names, a
// message handed over in English) are shown in the trader's language where it has them.
TEST_F(MainShellWindowStatusBarTest, StatusWordsChannelKeysAndMessagesShowTranslated) {
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("CLOSED"), QStringLiteral("ZU")},
                                    {QStringLiteral("PRE"), QStringLiteral("VOR")},
                                    {QStringLiteral("RTH"), QStringLiteral("KASSA")},
                                    {QStringLiteral("POST"), QStringLiteral("NACH")},
                                    {QStringLiteral("GLOBEX"), QStringLiteral("NACHT")},
                                    {QStringLiteral("SHIP"), QStringLiteral("SCHIFF")},
                                    {QStringLiteral("Feed idle"), QStringLiteral("Feed ruht")}}}});
    setCurrentLocale(QStringLiteral("de"));
    QString session;
    QString shipTip;
    QString message;
    {
        MainShellWindow window(&engine, &dispatcher, nullptr, true);
        window.show();
        window.refreshQuickStats();
        for (const QString& w : statusBarWords(window.statusBar()))
            if (QStringList{"ZU", "VOR", "KASSA", "NACH", "NACHT", "CLOSED", "PRE", "RTH", "POST", "GLOBEX"}.contains(
                    w))
                session = w;
        shipTip = window.turretStrip()->tooltipFor(TurretStrip::Ship);
        window.statusBar()->showMessage(QStringLiteral("Feed idle"));
        if (auto* shown = window.statusBar()->findChild<StatusMessageLabel*>(QStringLiteral("statusMessage")))
            message = shown->shownText();
    }
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    EXPECT_TRUE(QStringList({"ZU", "VOR", "KASSA", "NACH", "NACHT"}).contains(session)) << session.toStdString();
    EXPECT_TRUE(shipTip.startsWith(QStringLiteral("SCHIFF — "))) << shipTip.toStdString();
    EXPECT_EQ(message, QStringLiteral("Feed ruht"));
}

// A long message in a narrow window, also one shown before the window was (as start-up
// messages are): the FEED, OPT, ROUTE and ENGINE lamps stay visible and untouched, the
// message is elided into the room between them and the readouts, and nothing else moves.
TEST_F(MainShellWindowStatusBarTest, AMessageIsElidedAndNeverCoversTheLamps) {
    applyDarkTheme(qobject_cast<QApplication*>(QCoreApplication::instance()));
    const QString message =
        QStringLiteral("Workspace imported from /home/trader/Documents/desks/the-very-long-name-of-a-desk-file.json "
                       "(412 settings) — panel layouts with damaged splitter sizes were repaired");
    const auto places = [](QStatusBar* bar) {
        QList<QRect> out;
        // The message's own overlay comes and goes with it; everything else stays put.
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->objectName() != QLatin1String("statusMessageOverlay"))
                out << w->geometry();
        return out;
    };
    // What the bar's readouts and lamps show and the room each asks for, all of which the message
    // leaves alone. A second's tick may not: the session's word wears its arc's mark for one tick
    // (the first time the process's tick meets that arc), and so is wider until the next. Two
    // pictures taken across such a turn tell nothing of the message, and are taken again.
    const auto readouts = [](QStatusBar* bar) {
        QList<QWidget*> widgets = bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (QWidget* lead = bar->findChild<QWidget*>(QStringLiteral("statusLead"), Qt::FindDirectChildrenOnly)) {
            widgets.removeOne(lead);
            widgets += lead->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        }
        QStringList out;
        for (QWidget* w : widgets) {
            if (!w->isVisible() || qobject_cast<StatusMessageLabel*>(w) ||
                w->objectName() == QLatin1String("statusMessageOverlay"))
                continue;
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QPushButton*>(w))
                text = b->text();
            out << QStringLiteral("%1 '%2' {%3} %4/%5")
                       .arg(QString::fromLatin1(w->metaObject()->className()), text, w->styleSheet())
                       .arg(w->sizeHint().width())
                       .arg(w->minimumSizeHint().width());
        }
        return out;
    };
    for (const bool beforeShow : {false, true}) {
        SCOPED_TRACE(beforeShow ? "shown before the window" : "shown on a visible window");
        bool compared = false;
        for (int pair = 0; pair < 3 && !compared; ++pair) {
            MainShellWindow window(&engine, &dispatcher, nullptr, true);
            // The clock's first tick fits it to its text, which moves the readouts beside it. A
            // clock that reads one time throughout, fitted before the message, keeps the bar's
            // places to what the message does.
            window.setClock([] { return utcSec(2026, 12, 16, 15, 0) * 1000; });
            window.refreshQuickStats();
            window.resize(400, 500); // as narrow as the bar lets it be
            if (!beforeShow) {
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            }
            // What the window posted to itself while it was built runs first, as it does before
            // any message of the terminal's.
            testkit::landPaints(window);
            QStatusBar* bar = window.statusBar();
            bar->showMessage(message);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // The bar lays itself out, places the message and paints from posted events.
            testkit::landPaints(window);
            const QStringList busyReadouts = readouts(bar);
            const QImage busy = bar->grab().toImage();
            const QList<QRect> busyPlaces = places(bar);
            const QList<QWidget*> lamps{window.feedLed(), window.engineLed()};
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (QStringList{"FEED", "OPT", "ROUTE", "ENGINE"}.contains(l->text()))
                    EXPECT_TRUE(l->isVisible()) << l->text().toStdString();
            for (QWidget* lamp : lamps)
                ASSERT_TRUE(lamp->isVisible());
            auto* shown = bar->findChild<StatusMessageLabel*>(QStringLiteral("statusMessage"));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->message(), message);
            EXPECT_TRUE(shown->shownText().endsWith(QChar(0x2026))) << shown->shownText().toStdString();
            const QRect messageRect(shown->mapTo(bar, QPoint(0, 0)), shown->size());
            bar->clearMessage();
            testkit::landPaints(window);
            const QImage quiet = bar->grab().toImage();
            const QStringList quietReadouts = readouts(bar);
            if (quietReadouts != busyReadouts)
                continue;
            compared = true;
            // The chips' pixels are the same with and without the message, and the message's
            // place lies right of them.
            QWidget* engineLabel = nullptr;
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (l->text().startsWith(QLatin1String("ENGINE")))
                    engineLabel = l;
            ASSERT_NE(engineLabel, nullptr);
            const QRect chips(window.feedLed()->mapTo(bar, QPoint(0, 0)),
                              engineLabel->mapTo(bar, QPoint(engineLabel->width(), bar->height() - 1)));
            EXPECT_LE(chips.right(), messageRect.left());
            int differing = 0;
            for (int y = chips.top(); y <= chips.bottom() && y < quiet.height(); ++y)
                for (int x = chips.left(); x <= chips.right() && x < quiet.width(); ++x)
                    differing += quiet.pixel(x, y) != busy.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "the message drew over the lamps";
            // Nothing in the bar moves for the message.
            EXPECT_EQ(places(bar), busyPlaces);
            // And the message's place does hold its text.
            EXPECT_NE(quiet.copy(messageRect), busy.copy(messageRect));
        }
        EXPECT_TRUE(compared) << "a readout turned between the two pictures of every pair";
    }
}

TEST_F(MainShellWindowStatusBarTest, LampsTakeTheColourOfTheirState) {
    const struct {
        int state;
        QRgb colour;
    } cases[] = {{0, 0x555a60}, {1, 0x22c55e}, {2, 0xf59e0b}, {3, 0xef4444}, {5, 0x555a60}, {-1, 0x555a60}};
    for (const auto& c : cases) {
        QFrame lamp;
        lamp.setFixedSize(8, 8);
        MainShellWindow::setLedState(&lamp, c.state);
        EXPECT_EQ(lampPixel(&lamp), c.colour) << "state " << c.state;
    }
    MainShellWindow::setLedState(nullptr, 1); // ignored
}

// A lamp that counts its properties looked up by name: each property read or write asks the
// object for its meta-object first.
class CountedLamp : public QFrame {
public:
    const QMetaObject* metaObject() const override {
        ++lookups;
        return QFrame::metaObject();
    }
    mutable int lookups = 0;
};

// The feed lamp is set on every drained batch, nearly always to the state it shows: set again
// to that state it is left alone, and a new state or a theme switched under it still shows, in
// the theme's colour even before the switch's own walk of the widgets reaches it.
TEST_F(MainShellWindowStatusBarTest, ALampSetToTheStateItShowsIsLeftAloneAndANewStateOrThemeShows) {
    CountedLamp lamp;
    lamp.setFixedSize(8, 8);
    const struct {
        Theme theme;
        int state;
        QRgb colour;
    } steps[] = {{Theme::Dark, 1, 0x22c55e},  {Theme::Dark, 3, 0xef4444}, {Theme::Light, 3, 0xb91c1c},
                 {Theme::Light, 1, 0x15803d}, {Theme::Dark, 1, 0x22c55e}, {Theme::Dark, 6, 0x555a60},
                 {Theme::Dark, 0, 0x555a60},  {Theme::Dark, 2, 0xf59e0b}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "theme " << int(step.theme) << ", state " << step.state);
        applyTheme(step.theme);
        MainShellWindow::setLedState(&lamp, step.state);
        const QString sheet = lamp.styleSheet();
        lamp.lookups = 0;
        for (int drain = 0; drain < 40; ++drain)
            MainShellWindow::setLedState(&lamp, step.state);
        EXPECT_EQ(lamp.lookups, 0);
        EXPECT_EQ(lamp.styleSheet(), sheet);
        EXPECT_EQ(lampPixel(&lamp), step.colour);
    }
    applyTheme(Theme::Dark);
}

TEST_F(MainShellWindowStatusBarTest, HeartbeatAndDrainedBatchesLightTheEngineAndFeedLamps) {
    MarketFeed::resetHealth(); // the estimate is process-wide
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    EXPECT_EQ(lampPixel(window.feedLed()), 0x555a60u);
    EXPECT_EQ(window.feedLabel()->text(), QStringLiteral("FEED"));
    ASSERT_EQ(MarketFeed::rateEstimate(), 0.0);

    emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
    emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(window.engineHeartbeatCount(), 2);
    EXPECT_EQ(window.engineLabel()->text(), QStringLiteral("ENGINE 2"));
    EXPECT_EQ(lampPixel(window.engineLed()), 0x22c55eu);

    // Both heartbeats went into the coalescer; its drain lights the feed lamp and moves the
    // rate estimate towards 60 events per drained event.
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.feedLabel()->text().endsWith(QLatin1String("us")); }, 3000));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^FEED \\d+us$")).match(window.feedLabel()->text()).hasMatch());
    EXPECT_EQ(lampPixel(window.feedLed()), 0x22c55eu);
    const double rate = MarketFeed::rateEstimate();
    EXPECT_TRUE(rate == 0.05 * 120.0 || rate == 0.05 * 60.0 + 0.05 * (60.0 - 0.05 * 60.0)) << rate;
}

// Batches drain far more often than a trader reads a figure: a burst of them shows one figure,
// and the newest follows when the caption's pace allows, each a repaint of the bar behind it.
TEST_F(MainShellWindowStatusBarTest, ABurstOfDrainedBatchesShowsOneFigureAndThenTheNewest) {
    MarketFeed::resetHealth();
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    const auto& drains = window.core()->receivers().drains;
    for (int micros = 11; micros <= 40; ++micros)
        drains.callRange(DrainReceiver::FeedLamp, DrainReceiver::FeedRate, 1, micros);
    EXPECT_NE(window.feedLabel()->text(), QStringLiteral("FEED 40us"));
    EXPECT_TRUE(WsGateway::waitFor([&] { return window.feedLabel()->text() == QStringLiteral("FEED 40us"); }, 5000));
    EXPECT_EQ(lampPixel(window.feedLed()), 0x22c55eu);
}

// The drain time's figure turns four times a second and the clock every second: each repaints
// its caption alone, not the lamps' row, the bar and the window under it, and the caption on
// screen is the one the bar shows when it paints everything under it too.
TEST_F(MainShellWindowStatusBarTest, TheFeedFigureAndTheClockRepaintOnlyThemselves) {
    // On the dark desk a new trader starts on, and on the light one.
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        SCOPED_TRACE(int(theme));
        applyTheme(theme);
        MarketFeed::resetHealth();
        int64_t nowMs = utcSec(2026, 12, 16, 15, 0) * 1000;
        MainShellWindow window(&engine, &dispatcher, nullptr, false);
        window.setClock([&nowMs] { return nowMs; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* feed = qobject_cast<PaddedLabel*>(window.feedLabel());
        ASSERT_NE(feed, nullptr);
        QWidget* lead = window.statusBar()->findChild<QWidget*>(QStringLiteral("statusLead"));
        ASSERT_NE(lead, nullptr);
        const auto& drains = window.core()->receivers().drains;
        const auto drain = [&](int micros) {
            const QString figure = QStringLiteral("FEED %1us").arg(micros);
            drains.callRange(DrainReceiver::FeedLamp, DrainReceiver::FeedRate, 1, micros);
            ASSERT_TRUE(testkit::turnUntil([&] { return feed->text() == figure; })) << feed->text().toStdString();
            testkit::PaintCount paints(feed);
            ASSERT_TRUE(testkit::turnUntil([&] { return paints.count() > 0; }));
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
        };
        const auto tick = [&] {
            nowMs += 1000;
            window.refreshQuickStats();
            testkit::PaintCount paints(window.clockLabel());
            ASSERT_TRUE(testkit::turnUntil([&] { return paints.count() > 0; }));
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
        };
        // The first figure takes the caption from its bare word to a new width; the first ticks
        // fit the clock to its text and may mark the session's arc (the process's memory).
        drain(100);
        for (int second = 0; second < 3; ++second)
            tick();
        const QList<QWidget*> beneath{lead, window.statusBar(), &window};
        std::vector<std::unique_ptr<testkit::PaintCount>> under;
        for (QWidget* w : beneath)
            under.push_back(std::make_unique<testkit::PaintCount>(w));
        for (const int micros : {120, 140, 160})
            drain(micros);
        tick();
        for (std::size_t i = 0; i < under.size(); ++i)
            EXPECT_EQ(under[i]->count(), 0) << beneath[int(i)]->metaObject()->className() << " repainted";

        // What the screen shows of the captions, against the bar painted whole beneath captions that
        // lay no ground of their own.
        QScreen* screen = window.screen();
        const auto shown = [&](QLabel* label) {
            const QRect box(label->mapTo(&window, QPoint(0, 0)), label->size());
            return screen->grabWindow(window.winId(), box.x(), box.y(), box.width(), box.height()).toImage();
        };
        auto* clock = qobject_cast<PaddedLabel*>(window.clockLabel());
        ASSERT_NE(clock, nullptr);
        auto* engineCaption = qobject_cast<PaddedLabel*>(window.engineLabel());
        ASSERT_NE(engineCaption, nullptr);
        emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(testkit::turnUntil([&] { return engineCaption->text() == QLatin1String("ENGINE 1"); }));
        window.repaint();
        const QImage feedOwn = shown(feed), clockOwn = shown(clock), engineOwn = shown(engineCaption);
        for (PaddedLabel* label : {feed, clock, engineCaption})
            label->paintGroundOf(nullptr);
        window.repaint();
        EXPECT_TRUE(feedOwn == shown(feed));
        EXPECT_TRUE(clockOwn == shown(clock));
        EXPECT_TRUE(engineOwn == shown(engineCaption));
    }
    applyTheme(Theme::Dark);
}

// In Arabic and Japanese the lamps read in the trader's words, the feed's latency too: no English
// lamp word is left beside the figures once batches drain.
TEST_F(MainShellWindowStatusBarTest, TheLampWordsReadInTheTradersLanguageWithTheFeedsLatency) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* feed;
    } cases[] = {{"ar", "التغذية "}, {"ja", "フィード "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MarketFeed::resetHealth();
        setCurrentLocale(QString::fromLatin1(c.code));
        MainShellWindow window(&engine, &dispatcher, nullptr, false);
        emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(
            WsGateway::waitFor([&] { return window.feedLabel()->text().contains(QRegularExpression("\\d")); }, 3000));
        EXPECT_TRUE(window.feedLabel()->text().startsWith(QString::fromUtf8(c.feed)))
            << window.feedLabel()->text().toStdString();
        QStringList english;
        for (const QString& w : statusBarWords(window.statusBar()))
            for (const char* word : {"FEED", "OPT", "ROUTE", "ENGINE"})
                if (w.contains(QLatin1String(word)))
                    english << w;
        EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(MainShellWindowStatusBarTest, MarketClosedAndSessionPhasesFollowNewYorkTime) {
    const struct {
        int64_t at;
        bool closed;
        int cash;
        int futures;
    } cases[] = {
        {utcSec(2026, 12, 16, 15, 0), false, 2, 2},  // Wednesday 10:00 New York
        {utcSec(2026, 12, 16, 10, 0), false, 1, 4},  // Wednesday 05:00
        {utcSec(2026, 12, 16, 22, 30), true, 3, 0},  // Wednesday 17:30, the daily halt
        {utcSec(2026, 12, 16, 21, 30), false, 3, 3}, // Wednesday 16:30
        {utcSec(2026, 12, 18, 21, 59), false, 3, 3}, // Friday 16:59
        {utcSec(2026, 12, 18, 22, 0), true, 3, 0},   // Friday 17:00
        {utcSec(2026, 12, 19, 17, 0), true, 0, 0},   // Saturday noon
        {utcSec(2026, 12, 20, 22, 59), true, 0, 0},  // Sunday 17:59
        {utcSec(2026, 12, 20, 23, 0), false, 0, 4},  // Sunday 18:00
        {utcSec(2026, 12, 24, 15, 0), false, 2, 2},  // Thursday before Christmas
        {utcSec(2026, 12, 25, 15, 0), true, 0, 4},   // Christmas, a Friday
        {utcSec(2026, 7, 1, 14, 0), false, 2, 2},    // summer time: 10:00 New York
    };
    for (const auto& c : cases) {
        const QString when = QDateTime::fromSecsSinceEpoch(c.at, QTimeZone::utc()).toString(Qt::ISODate);
        EXPECT_EQ(isFuturesMarketClosed(c.at, isUsMarketHoliday), c.closed) << when.toStdString();
        EXPECT_EQ(sessionPhaseAt(c.at, false, isUsMarketHoliday), c.cash) << when.toStdString();
        EXPECT_EQ(sessionPhaseAt(c.at, true, isUsMarketHoliday), c.futures) << when.toStdString();
    }
}

TEST_F(MainShellWindowStatusBarTest, IdleFeedTurnsTheLampRedAndNotifiesAtMostEveryHalfHour) {
    MarketFeed::resetHealth(); // the notifier's spacing is process-wide
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    int64_t now = utcSec(2026, 12, 16, 15, 0) * 1000;
    window.setClock([&] { return now; });
    WsStreamClient* client = window.streamClient();
    ASSERT_NE(client, nullptr);

    // Idle before the feed ever flowed: the lamp only.
    emit client->dataFlowing(false);
    EXPECT_EQ(window.feedLabel()->text(), QStringLiteral("FEED IDLE"));
    EXPECT_EQ(lampPixel(window.feedLed()), 0xef4444u);
    EXPECT_EQ(MarketFeed::idleNotifyAttempts(), 0);

    emit client->dataFlowing(true);
    EXPECT_EQ(window.feedLabel()->text(), QStringLiteral("FEED LIVE"));
    EXPECT_EQ(lampPixel(window.feedLed()), 0x22c55eu);

    const struct {
        int64_t minutes; // after the first idle report in market hours
        bool osEnabled;
        int attempts; // total after this report
    } steps[] = {
        {0, true, 1},      {20, true, 1},          {31, true, 2},
        {70, false, 2},    {7 * 60 + 35, true, 2}, // 17:35 New York, the daily halt
        {8 * 60, true, 3},                         // 18:00: the market is open again
    };
    const int64_t start = now;
    for (const auto& s : steps) {
        now = start + s.minutes * 60000;
        QSettings().setValue(QStringLiteral("notifications/os_enabled"), s.osEnabled);
        emit client->dataFlowing(false);
        EXPECT_EQ(MarketFeed::idleNotifyAttempts(), s.attempts) << "minute " << s.minutes;
        EXPECT_EQ(window.feedLabel()->text(), QStringLiteral("FEED IDLE"));
    }
}

// A half day's futures halt at 13:15 New York and stay shut for the holiday or weekend after it:
// a feed that goes quiet then is the market, not a stopped feed, and raises no notice.
TEST_F(MainShellWindowStatusBarTest, AnIdleFeedAfterAHalfDaysHaltNotifiesNothing) {
    MarketFeed::resetHealth();
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    int64_t now = 0;
    window.setClock([&] { return now; });
    WsStreamClient* client = window.streamClient();
    ASSERT_NE(client, nullptr);
    QSettings().setValue(QStringLiteral("notifications/os_enabled"), true);
    const struct {
        const char* what;
        int64_t at;
        bool notifies;
    } rows[] = {
        // in time order: the notices keep half an hour apart
        {"3 July 2025 14:00", utcSec(2025, 7, 3, 18, 0), false},
        {"day after Thanksgiving 14:00", utcSec(2026, 11, 27, 19, 0), false},
        {"Christmas Eve 12:00", utcSec(2026, 12, 24, 17, 0), true},
        {"Christmas Eve 13:30", utcSec(2026, 12, 24, 18, 30), false},
        {"Christmas Eve 20:00", utcSec(2026, 12, 25, 1, 0), false},
    };
    for (const auto& row : rows) {
        now = row.at * 1000;
        emit client->dataFlowing(true);
        const int before = MarketFeed::idleNotifyAttempts();
        emit client->dataFlowing(false);
        EXPECT_EQ(MarketFeed::idleNotifyAttempts() - before, row.notifies ? 1 : 0) << row.what;
        EXPECT_EQ(window.feedLabel()->text(), QStringLiteral("FEED IDLE"));
    }
}

// The notifications switch as a hand-edited settings file holds it: "off" or "no" keeps the idle
// feed to the lamp, where Qt's own reading took those words as on and raised the notice anyway.
TEST_F(MainShellWindowStatusBarTest, AHandWrittenNotificationsSwitchIsReadAsWritten) {
    MarketFeed::resetHealth();
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    int64_t now = utcSec(2026, 12, 16, 15, 0) * 1000;
    window.setClock([&] { return now; });
    WsStreamClient* client = window.streamClient();
    ASSERT_NE(client, nullptr);
    emit client->dataFlowing(true);

    const struct {
        const char* value;
        bool notifies;
    } rows[] = {{"off", false}, {"no", false}, {"false", false}, {"0", false},
                {"on", true},   {"yes", true}, {"true", true},   {"1", true}};
    for (const auto& row : rows) {
        now += 31 * 60000; // past the half-hour spacing, still in market hours
        testkit::writeSettingsText("[notifications]\nos_enabled=" + QByteArray(row.value) + "\n");
        const int before = MarketFeed::idleNotifyAttempts();
        emit client->dataFlowing(false);
        EXPECT_EQ(MarketFeed::idleNotifyAttempts() - before, row.notifies ? 1 : 0) << row.value;
        EXPECT_EQ(window.feedLabel()->text(), QStringLiteral("FEED IDLE"));
    }
}

// The gateway goes away while the engine keeps talking: its heartbeats and stored documents drain
// through the same coalescer as the prints, and must not light the lamp the lost stream turned
// idle, as if the feed were live again. The next print lights it.
TEST_F(MainShellWindowStatusBarTest, EngineNoticesWhileTheGatewayIsDownLeaveTheFeedLampIdle) {
    MarketFeed::resetHealth();
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    ASSERT_TRUE(gateway.waitForConnections(1));
    const QString print =
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":3,"side":"buy"}})");
    const auto drained = [&](auto notice) {
        const double rate = MarketFeed::rateEstimate();
        notice();
        return WsGateway::waitFor([&] { return MarketFeed::rateEstimate() != rate; }, testkit::kMustHappenMs);
    };
    const auto liveLamp = [&] {
        return WsGateway::waitFor(
            [&] {
                return QRegularExpression(QStringLiteral("^FEED (LIVE|\\d+us)$"))
                           .match(window.feedLabel()->text())
                           .hasMatch() &&
                       lampPixel(window.feedLed()) == 0x22c55eu;
            },
            testkit::kMustHappenMs);
    };
    gateway.sendToAll(print);
    ASSERT_TRUE(liveLamp());

    gateway.dropAll(true);
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.feedLabel()->text() == QStringLiteral("FEED IDLE"); },
                                   testkit::kMustHappenMs));
    const std::function<void()> notices[] = {
        [&] { emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc()); },
        [&] { emit dispatcher.dataRefreshed(QStringLiteral("gamma")); },
    };
    for (const auto& notice : notices) {
        ASSERT_TRUE(drained(notice));
        EXPECT_EQ(window.feedLabel()->text(), QStringLiteral("FEED IDLE"));
        EXPECT_EQ(lampPixel(window.feedLed()), 0xef4444u);
    }

    // The client comes back by itself; its first print is the feed again.
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2 && gateway.openConnections() == 1; },
                                   testkit::kMustHappenMs));
    gateway.sendToAll(print);
    ASSERT_TRUE(liveLamp());
}

TEST_F(MainShellWindowStatusBarTest, RendersOffscreenAsATraderSeesIt) {
    applyDarkTheme(qobject_cast<QApplication*>(QCoreApplication::instance()));
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    window.show();
    emit dispatcher.heartbeatReceived(QDateTime::currentDateTimeUtc());
    emit window.streamClient()->dataFlowing(true);
    window.refreshQuickStats();
    window.connectionBar()->setStatus(QStringLiteral("ibkr"), QStringLiteral("IBKR"), QStringLiteral("Live"));
    window.connectionBar()->setStatus(QStringLiteral("tastytrade"), QStringLiteral("TASTY"),
                                      QStringLiteral("Connecting…"));
    window.turretStrip()->noteActivity(TurretStrip::Brief, QStringLiteral("RTH_AM"), 1.0);
    // The grab paints the window afresh; the relayouts the new captions asked for are posted.
    ASSERT_TRUE(testkit::ranPostedAfter(&window));

    const QImage shot = window.grab().toImage();
    ASSERT_EQ(shot.size(), window.size() * shot.devicePixelRatio());
    const QByteArray out = qgetenv("QUORVANE_MAINWIN_PNG");
    if (!out.isEmpty())
        shot.save(QString::fromUtf8(out));

    const auto pixelAt = [&](QWidget* w) {
        return shot.pixel(w->mapTo(&window, QPoint(w->width() / 2, w->height() / 2))) & 0xffffff;
    };
    EXPECT_EQ(pixelAt(window.feedLed()), 0x22c55eu);
    EXPECT_EQ(pixelAt(window.engineLed()), 0x22c55eu);
    // The dock area is dark, as the dark theme paints it.
    const QColor centre = shot.pixelColor(window.dockManager()->mapTo(&window, window.dockManager()->rect().center()));
    EXPECT_LT(centre.lightness(), 60);
    // The route lamp follows the live broker feed.
    EXPECT_EQ(window.connectionBar()->aggregateState({QStringLiteral("ibkr"), QStringLiteral("tastytrade")}), 1);
}
