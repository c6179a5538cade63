// The desk a new trader first sees, at the size the window opens, in English and in each desk
// language: what each panel shows there of its texts. The longer Latin words widen a row (the
// French watchlist's heading held the panel 12 px wider than its dock), the CJK faces set their
// lines taller (the Japanese greeting's second line was cut by a pixel).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "Deadlines.h"
#include "KeptPictures.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "PaintedCaptionFit.h"
#include "WidgetCaptionFit.h"
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/WindowCommands.h"
#include "shell/menus/LazySubMenu.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {
namespace {

// A new trader's first start, built as the entry builds it (the bodies of docks the desk keeps
// out of sight wait until they show), up to the opening desk's last layout pass and the status
// bar's first tick.
class OpeningDesk {
public:
    explicit OpeningDesk(const QString& language) {
        EXPECT_TRUE(m_world.start());
        setCurrentLocale(language);
        m_core.setDeferUnshownPanels(true);
        installSubsystems(m_core);
        m_window = testkit::makeShellWindow(&m_core, nullptr, false);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Up to the status bar's first one-second tick, which fills its readouts.
        auto* phase = m_window->findChild<QLabel*>(QStringLiteral("sessionPhase"));
        EXPECT_NE(phase, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const WorkspaceSession* session = WorkspaceSession::find(*m_window);
                return (!session || session->proportionPassesArmed == 0) && phase && !phase->styleSheet().isEmpty();
            },
            testkit::kMustHappenMs));
        QApplication::processEvents();
        // A panel that resizes in that last pass may change what it shows (the voice dock's
        // waveform steps aside) and only posts its layout request; the trader's next turn of the
        // event loop lays it out, so the checks read the desk after that request is processed.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    ~OpeningDesk() {
        m_window.reset();
        setCurrentLocale(QStringLiteral("en"));
    }
    QWidget* window() const { return m_window.get(); }
    ShellHost& host() const { return *m_window; }

private:
    testkit::TerminalWorld m_world;
    AppCore m_core{&m_world.engine, &m_world.dispatcher};
    std::unique_ptr<ShellHost> m_window;
};

// What holds a panel wide: its visible parts whose least width reaches past `room`, named.
QString widerThan(QWidget* panel, int room) {
    QStringList wide;
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (w->isVisibleTo(panel) && std::max(w->minimumWidth(), w->minimumSizeHint().width()) > room - 20) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                text = button->text();
            wide << QStringLiteral("%1 '%2' %3").arg(QString::fromLatin1(w->metaObject()->className()), text.left(40))
                        .arg(std::max(w->minimumWidth(), w->minimumSizeHint().width()));
        }
    return wide.join(QLatin1String("; "));
}

QRect placeIn(QWidget* w, QWidget* window) { return {w->mapTo(window, QPoint(0, 0)), w->size()}; }

// The scroll area a dock shows its panel in (none while its panel waits to be built).
QScrollArea* scrollOf(ads::CDockWidget* dock) {
    QWidget* body = dock->widget();
    return body && body->parentWidget() ? qobject_cast<QScrollArea*>(body->parentWidget()->parentWidget()) : nullptr;
}

class OpeningDeskFitTest : public ::testing::TestWithParam<const char*> {
protected:
    // The faces and style a trader's terminal starts with.
    testkit::TraderLook look;
};

// The voice dock opens with its greeting whole under the status (the waveform steps aside where
// the dock's share of its column has no room for it), nothing laid over another, and the ladder
// below keeps its height.
TEST_P(OpeningDeskFitTest, TheVoiceDockShowsItsGreetingWhole) {
    OpeningDesk desk(QString::fromLatin1(GetParam()));
    QWidget* window = desk.window();
    auto* log = window->findChild<QTextBrowser*>(QStringLiteral("ship-dock-log"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("voice-dock-status"));
    QWidget* waveform = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->inherits("quorvane::VoiceWaveformWidget"))
            waveform = w;
    ASSERT_TRUE(log && status && waveform);
    ASSERT_TRUE(log->isVisible()) << "the voice dock is introduced on a first start";
    EXPECT_EQ(log->verticalScrollBar()->maximum(), 0) << "the greeting takes " << log->document()->size().height()
                                                      << " px, the transcript shows " << log->viewport()->height();
    const QRect s = placeIn(status, window), wave = placeIn(waveform, window), l = placeIn(log, window);
    EXPECT_LT(s.bottom(), l.top()) << "the status over the transcript";
    if (waveform->isVisible()) {
        EXPECT_LT(s.bottom(), wave.top()) << "the status over the waveform";
        EXPECT_LT(wave.bottom(), l.top()) << "the waveform over the transcript";
    }
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->inherits("quorvane::DomV2Window") && w->isVisible())
            EXPECT_GE(w->height(), w->minimumHeight()) << "the ladder below keeps its rows";
    testkit::keepPicture(window->grab().toImage(), QStringLiteral("opening-desk-voice-%1.png").arg(GetParam()));
}

// An item of the status bar the trader reads, the session phase, the alert count or a channel
// key, is cut short only while everything that narrows before it (the lamps' row, then the items
// in the order they give way) is at its least: no text is cut beside room another could give.
TEST_P(OpeningDeskFitTest, TheStatusBarCutsItsItemsInTheOrderTheyGiveWay) {
    OpeningDesk desk(QString::fromLatin1(GetParam()));
    QStatusBar* bar = desk.window()->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    const auto least = [](const QWidget* w) {
        return std::max(0, w->minimumSize().width() > 0 ? w->minimumWidth() : w->minimumSizeHint().width());
    };
    const auto turn = [](const QWidget* w) {
        const int rank = w->property("quorvane_statusGiveWay").toInt();
        return w->objectName() == QLatin1String("statusLead") ? 1000 : rank;
    };
    const auto wrongCuts = [&] {
        QStringList wrong;
        const QList<QWidget*> items = bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* cut : items) {
            if (!cut->isVisible() || cut->objectName() == QLatin1String("statusMessageOverlay") ||
                cut->width() >= std::max(least(cut), cut->sizeHint().width()))
                continue;
            for (QWidget* other : items)
                if (other->isVisible() && turn(other) > turn(cut) && other->width() > least(other))
                    wrong << QStringLiteral("%1 '%2' cut to %3 of %4 beside %5 '%6' at %7 over its least %8")
                                 .arg(QString::fromLatin1(cut->metaObject()->className()), cut->objectName())
                                 .arg(cut->width())
                                 .arg(cut->sizeHint().width())
                                 .arg(QString::fromLatin1(other->metaObject()->className()), other->objectName())
                                 .arg(other->width())
                                 .arg(least(other));
        }
        return wrong;
    };
    // The bar settles within a few layout passes after each tick moves the clock's text.
    QStringList wrong;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (wrong = wrongCuts()).isEmpty(); }, testkit::kMustHappenMs))
        << wrong.join(QLatin1Char('\n')).toStdString();
    testkit::keepPicture(bar->grab().toImage(), QStringLiteral("opening-desk-status-%1.png").arg(GetParam()));
}

// Each panel of the desk is laid out at its dock's width: a panel held wider than its dock hides
// its right edge (the watchlist's later columns, a panel header's feed tag) behind the dock's own
// scroll, where it reads cut short. A table wider than that keeps its own scroll under its rows.
TEST_P(OpeningDeskFitTest, EachPanelIsLaidOutAtItsDocksWidth) {
    OpeningDesk desk(QString::fromLatin1(GetParam()));
    int panels = 0;
    for (ads::CDockWidget* dock : desk.window()->findChildren<ads::CDockWidget*>()) {
        QWidget* body = dock->widget();
        QScrollArea* scroll = scrollOf(dock);
        if (!dock->isVisible() || !scroll)
            continue;
        ++panels;
        EXPECT_LE(body->width(), scroll->viewport()->width())
            << dock->objectName().toStdString() << " is laid out " << body->width() << " px wide in a dock showing "
            << scroll->viewport()->width() << " px of it";
        testkit::keepPicture(dock->grab().toImage(),
                             QStringLiteral("opening-desk-%1-%2.png").arg(dock->objectName(), GetParam()));
    }
    testkit::keepPicture(desk.window()->grab().toImage(), QStringLiteral("opening-desk-window-%1.png").arg(GetParam()));
    EXPECT_GE(panels, 6) << "the desk's panels in their docks";
}

// The planning and risk panels a trader opens from the View menu, one after another, into the
// desk's right column: each is laid out at the width that column gives, every caption whole.
// Brackets, Risk of Ruin, Trail Stop, Concentration Risk and Beta Delta were held to a 640 px
// floor, Trade Plan to 680 px, and Position Sizing read 452 px wide on a French desk, so each read
// behind the dock's sideways scroll (or, joined to the column, widened it over the chart).
TEST_P(OpeningDeskFitTest, PanelsOpenedIntoTheRightColumnAreLaidOutAtItsWidth) {
    OpeningDesk desk(QString::fromLatin1(GetParam()));
    const ads::CDockAreaWidget* column = nullptr;
    int columnWidth = 0;
    for (const char* command :
         {"view.panel.bracketTemplate", "view.panel.marketClock", "view.panel.riskOfRuin", "view.panel.positionSizing", "view.panel.trailStop",
          "view.panel.tradePlan", "view.panel.concentrationRisk", "view.panel.betaDelta", "view.panel.srDetector"}) {
        SCOPED_TRACE(command);
        const QString id = QString::fromLatin1(command);
        ASSERT_TRUE(CommandRegistry::instance().contains(id));
        const QString key = id.mid(int(qstrlen("view.panel.")));
        ASSERT_TRUE(CommandRegistry::instance().exec(id));
        ads::CDockWidget* opened = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (ads::CDockWidget* dock : desk.window()->findChildren<ads::CDockWidget*>())
                    if (dock->isVisible() && dock->isCurrentTab() && scrollOf(dock) &&
                        QString(dock->objectName()).remove(QLatin1Char('-')).contains(key, Qt::CaseInsensitive))
                        opened = dock;
                const WorkspaceSession* session = WorkspaceSession::find(desk.host());
                return opened != nullptr && (!session || session->proportionPassesArmed == 0);
            },
            testkit::kMustHappenMs));
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* body = opened->widget();
        QScrollArea* scroll = scrollOf(opened);
        testkit::keepPicture(opened->grab().toImage(), QStringLiteral("opened-%1-%2.png").arg(key, GetParam()));
        // Each joins the column the first one opened: one more column apiece sliced the desk's
        // width, the fourth left under 180 px. The column stands at its front panel's least width
        // (the chart takes the rest), so a panel of a lower floor shows it a little narrower.
        if (!column) {
            column = opened->dockAreaWidget();
            columnWidth = opened->width();
        }
        EXPECT_EQ(opened->dockAreaWidget(), column)
            << opened->objectName().toStdString() << " took a column of its own";
        EXPECT_LE(opened->width(), columnWidth) << opened->objectName().toStdString() << " widened the column";
        EXPECT_LE(body->width(), scroll->viewport()->width())
            << opened->objectName().toStdString() << " is laid out " << body->width() << " px wide in a dock showing "
            << scroll->viewport()->width() << " px of it (its floor " << body->minimumSizeHint().width() << ": "
            << widerThan(body, scroll->viewport()->width()).toStdString() << ")";
        for (const QString& cut : testkit::captionsCutShort(*body))
            ADD_FAILURE() << opened->objectName().toStdString() << ": " << cut.toStdString();
        for (const QString& m : testkit::misfitCaptions(body))
            ADD_FAILURE() << opened->objectName().toStdString() << ": " << m.toStdString();
    }
}

// The entry of the Add Panel menu whose English text is `english`, sub-menus walked as the
// menu bar's harvest walks them.
QAction* addPanelEntry(QWidget* window, const char* english) {
    QList<QAction*> pending;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* top : bar->actions())
            if (top->menu() && menuSlug(top->property("i18nEnglish").toString()) == QLatin1String("addpanel"))
                pending = top->menu()->actions();
    while (!pending.isEmpty()) {
        QAction* a = pending.takeLast();
        if (menus::opensSubMenu(a))
            pending.append(menus::subMenuEntries(a));
        else if (a->property("i18nEnglish").toString() == QString::fromUtf8(english))
            return a;
    }
    return nullptr;
}

// The Market Clock and Auto S/R added from the Add Panel menu open as a column at the desk's
// right edge (the left one on an Arabic desk) that leaves the desk at least two thirds of its width. The clock the opening desk
// keeps closed was shown as a tab over the chart, whose column widened to 1093 px of the 1400 to
// hold it; Auto S/R's one parameter row held its column to 564 px.
TEST_P(OpeningDeskFitTest, RightColumnPanelsFromTheAddPanelMenuOpenAtTheRightEdge) {
    OpeningDesk desk(QString::fromLatin1(GetParam()));
    auto* manager = desk.window()->findChild<ads::CDockManager*>();
    ASSERT_NE(manager, nullptr);
    for (const auto& panel : {std::pair{"&Market Clock", "market-clock-panel"},
                              std::pair{"Au&to S/R (pivot-cluster detector)", "sr-detector-panel"}}) {
        // Named apart, not bound: a lambda below takes the name, which clang 14 refuses for a binding.
        const char* const entry = panel.first;
        const char* const name = panel.second;
        SCOPED_TRACE(entry);
        QAction* action = addPanelEntry(desk.window(), entry);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ads::CDockWidget* opened = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                opened = manager->findDockWidget(QString::fromLatin1(name));
                const WorkspaceSession* session = WorkspaceSession::find(desk.host());
                return opened && opened->isVisible() && opened->isCurrentTab() && scrollOf(opened) &&
                       (!session || session->proportionPassesArmed == 0);
            },
            testkit::kMustHappenMs));
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* body = opened->widget();
        const ads::CDockAreaWidget* column = opened->dockAreaWidget();
        testkit::keepPicture(desk.window()->grab().toImage(),
                             QStringLiteral("added-%1-%2.png").arg(QLatin1String(name), GetParam()));
        const QRect at(column->mapTo(manager, QPoint(0, 0)), column->size());
        // An Arabic desk mirrors its sides: its right column stands along the left edge.
        if (manager->layoutDirection() == Qt::RightToLeft)
            EXPECT_LE(at.left(), 1) << name << " opened at x " << at.x() << ", not at the mirrored desk's left edge";
        else
            EXPECT_GE(at.right(), manager->width() - 2) << name << " opened at x " << at.x() << ", not at the right edge";
        for (const ads::CDockWidget* other : column->dockWidgets())
            EXPECT_NE(other->objectName(), QLatin1String("chartCanvasV3")) << name << " opened over the chart";
        EXPECT_LE(at.width(), manager->width() / 3) << name << " takes " << at.width() << " px of the desk's "
                                                    << manager->width();
        EXPECT_LE(body->width(), scrollOf(opened)->viewport()->width()) << name << " reads behind a sideways scroll";
        for (const QString& cut : testkit::captionsCutShort(*body))
            ADD_FAILURE() << name << ": " << cut.toStdString();
        for (const QString& m : testkit::misfitCaptions(body))
            ADD_FAILURE() << name << ": " << m.toStdString();
        opened->toggleView(false);
        QApplication::processEvents();
    }
}

// The Market Clock opened from the View menu, as the trader opens it, once the desk has laid it out.
ads::CDockWidget* openClockFromViewMenu(const OpeningDesk& desk, ads::CDockManager* manager) {
    EXPECT_TRUE(CommandRegistry::instance().exec(QStringLiteral("view.panel.marketClock")));
    ads::CDockWidget* clock = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            clock = manager->findDockWidget(QStringLiteral("market-clock-panel"));
            const WorkspaceSession* session = WorkspaceSession::find(desk.host());
            return clock && clock->isVisible() && (!session || session->proportionPassesArmed == 0);
        },
        testkit::kMustHappenMs));
    QApplication::processEvents();
    return clock;
}

// A panel the trader docked alone at the desk's left edge and closed comes back there when opened
// again from the View menu, as a reopened panel does on every docking desk: it was moved back to
// the right column, the trader's place for it lost.
TEST(OpeningDeskReopen, APanelClosedAloneAtTheLeftEdgeComesBackThere) {
    OpeningDesk desk(QStringLiteral("en"));
    auto* manager = desk.window()->findChild<ads::CDockManager*>();
    ASSERT_NE(manager, nullptr);
    ads::CDockWidget* clock = openClockFromViewMenu(desk, manager);
    ASSERT_NE(clock, nullptr);
    manager->addDockWidget(ads::LeftDockWidgetArea, clock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->isVisible(); }, testkit::kMustHappenMs));
    QApplication::processEvents();
    const auto x = [&] { return clock->dockAreaWidget()->mapTo(manager, QPoint(0, 0)).x(); };
    ASSERT_LE(x(), 1);
    clock->closeDockWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->isClosed(); }, testkit::kMustHappenMs));
    ASSERT_EQ(openClockFromViewMenu(desk, manager), clock);
    EXPECT_LE(x(), 1) << "the clock closed at the left edge came back at x " << x();
}

INSTANTIATE_TEST_SUITE_P(Languages, OpeningDeskFitTest,
                         ::testing::Values("en", "de", "fr", "es", "it", "pt", "ja", "ko", "zh", "ar"));

} // namespace
} // namespace quorvane
