// Lazily built docks in a real dock manager: the panel is built once, on first show.
#include "shell/LazyDock.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorvane;

namespace {

// Runs the event loop for at least one pass and until ms have gone by. Deferred deletes are sent
// by hand because processEvents does not deliver them, so a widget dropped with deleteLater would
// otherwise outlive the wait.
void pump(int ms = 30) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
}

// The window is the manager's parent and deletes it, so manager is a plain pointer. The window
// must stay declared first, since the manager's initializer reads it.
struct Desk {
    std::unique_ptr<QMainWindow> window{new QMainWindow};
    ads::CDockManager* manager = new ads::CDockManager(window.get());
    Desk() { window->resize(900, 600); }
};

} // namespace

TEST(LazyDock, BuiltOnceWhenItsTabIsFirstShown) {
    Desk desk;
    int builds = 0;
    QLabel* built = nullptr;
    // The factory writes to locals of the test by reference, so they must be alive whenever events
    // are pumped.
    ads::CDockWidget* lazy = makeLazyDock(desk.manager, "footprint#1", "Footprint", [&](ads::CDockWidget* dock) {
        ++builds;
        built = new QLabel("footprint", dock);
        return built;
    });
    EXPECT_EQ(lazy->objectName(), "footprint#1");
    // With that feature set, closing the dock would delete it together with its built panel, and
    // the reopening below would have nothing to show.
    EXPECT_FALSE(lazy->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    QWidget* placeholder = lazy->widget();
    ASSERT_NE(placeholder, nullptr);

    ads::CDockAreaWidget* area = desk.manager->addDockWidget(ads::CenterDockWidgetArea, lazy);
    auto* front = new ads::CDockWidget("Orders");
    front->setObjectName("orders");
    front->setWidget(new QLabel("orders"));
    desk.manager->addDockWidgetTabToArea(front, area);
    // The other tab is put in front before the window is shown; otherwise the lazy dock would be
    // visible at once and the zero count below would not hold.
    front->setAsCurrentTab();
    desk.window->show();
    pump();
    EXPECT_FALSE(lazy->isCurrentTab());
    EXPECT_EQ(builds, 0) << "a dock behind another tab stays a placeholder";

    lazy->setAsCurrentTab();
    pump();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(lazy->widget(), built);

    // Closing and reopening makes the dock visible a second time, and that must not call the
    // factory again. It is made current explicitly, so the check does not rest on which tab the
    // area picks.
    lazy->toggleView(false);
    pump();
    lazy->toggleView(true);
    lazy->setAsCurrentTab();
    pump();
    EXPECT_EQ(builds, 1) << "closing and reopening keeps the built panel";
    EXPECT_EQ(lazy->widget(), built);
}

TEST(LazyDock, RepeatedVisibilityBeforeTheStepBuildsOnce) {
    Desk desk;
    int builds = 0;
    ads::CDockWidget* lazy = makeLazyDock(desk.manager, "tpo#1", "TPO", [&](ads::CDockWidget* dock) {
        ++builds;
        return new QLabel("tpo", dock);
    });
    desk.manager->addDockWidget(ads::LeftDockWidgetArea, lazy);
    desk.window->show();
    // Both signals come before the event loop runs again, so several requests can be pending at
    // once and must still end in a single build.
    emit lazy->visibilityChanged(true);
    emit lazy->visibilityChanged(true);
    EXPECT_EQ(builds, 0) << "the build step is queued, not run inside the visibility change";
    pump();
    EXPECT_EQ(builds, 1);
}

// A null result counts as the final answer: the dock keeps the very same placeholder widget, and
// becoming visible again does not ask the factory a second time.
TEST(LazyDock, NullFactoryKeepsThePlaceholderForGood) {
    Desk desk;
    int calls = 0;
    ads::CDockWidget* lazy = makeLazyDock(desk.manager, "heavy#1", "Heavy", [&](ads::CDockWidget*) -> QWidget* {
        ++calls;
        return nullptr;
    });
    QWidget* placeholder = lazy->widget();
    desk.manager->addDockWidget(ads::RightDockWidgetArea, lazy);
    desk.window->show();
    pump();
    lazy->toggleView(false);
    lazy->toggleView(true);
    pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lazy->widget(), placeholder);
}

// The first desk only produces a saved state with the lazy dock in front. The second opens with
// the opposite tab in front, so the build can come only from restoreState changing the current
// tab.
TEST(LazyDock, RestoredLayoutBuildsTheCurrentTabOnTheFirstPass) {
    QByteArray state;
    {
        Desk desk;
        ads::CDockWidget* lazy = makeLazyDock(desk.manager, "vp#1", "Volume profile",
                                              [](ads::CDockWidget* dock) { return new QLabel("vp", dock); });
        auto* other = new ads::CDockWidget("Orders");
        other->setObjectName("orders");
        other->setWidget(new QLabel("orders"));
        ads::CDockAreaWidget* area = desk.manager->addDockWidget(ads::CenterDockWidgetArea, other);
        desk.manager->addDockWidgetTabToArea(lazy, area);
        lazy->setAsCurrentTab();
        desk.window->show();
        pump();
        state = desk.manager->saveState();
    }
    Desk desk;
    int builds = 0;
    // The object names must equal those of the first desk, because restoreState finds the docks by
    // name.
    ads::CDockWidget* lazy = makeLazyDock(desk.manager, "vp#1", "Volume profile", [&](ads::CDockWidget* dock) {
        ++builds;
        return new QLabel("vp", dock);
    });
    auto* other = new ads::CDockWidget("Orders");
    other->setObjectName("orders");
    other->setWidget(new QLabel("orders"));
    ads::CDockAreaWidget* area = desk.manager->addDockWidget(ads::CenterDockWidgetArea, lazy);
    desk.manager->addDockWidgetTabToArea(other, area);
    other->setAsCurrentTab();
    desk.window->show();
    pump();
    // Checked before the restore, so that the single build counted at the end is known to come
    // from it.
    EXPECT_EQ(builds, 0);
    ASSERT_TRUE(desk.manager->restoreState(state));
    pump();
    EXPECT_TRUE(lazy->isCurrentTab());
    EXPECT_EQ(builds, 1);
}

// A dock still waiting for its body holds its placeholder alone, no scroll area, viewport or
// scroll bars; when the trader first brings it to the front, the body arrives inside a scroll
// area, as every dock's body does, and shows.
TEST(LazyDock, AWaitingDockHoldsNoScrollAreaAndItsBodyComesInOne) {
    struct Case {
        const char* name;
        const char* bodyText;
        // The label is passed by reference so that the factory, which runs long after make has
        // returned, fills in the loop's own variable and the test can see when the body is built.
        std::function<ads::CDockWidget*(ads::CDockManager*, QLabel*&)> make;
    };
    const Case cases[] = {
        {"a body deferred on an existing dock", "tickets",
         [](ads::CDockManager*, QLabel*& body) {
             auto* dock = new ads::CDockWidget("Order Entry");
             dock->setObjectName("order-entry");
             deferDockBody(dock, [&body](ads::CDockWidget* d) { return body = new QLabel("tickets", d); });
             return dock;
         }},
        {"a dock made lazily", "profile",
         [](ads::CDockManager* manager, QLabel*& body) {
             return makeLazyDock(manager, "tpo#1", "TPO",
                                 [&body](ads::CDockWidget* d) { return body = new QLabel("profile", d); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        QLabel* body = nullptr;
        ads::CDockWidget* waiting = c.make(desk.manager, body);
        ads::CDockAreaWidget* area = desk.manager->addDockWidget(ads::CenterDockWidgetArea, waiting);
        auto* front = new ads::CDockWidget("Orders");
        front->setObjectName("orders");
        front->setWidget(new QLabel("orders"));
        desk.manager->addDockWidgetTabToArea(front, area);
        front->setAsCurrentTab();
        desk.window->show();
        // The dock must be seen waiting while the window is really on screen; before that, an
        // unbuilt body would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window.get()));
        ASSERT_FALSE(waiting->isCurrentTab());
        EXPECT_EQ(body, nullptr);
        // The search covers all descendants, and the base class catches every kind of scroll area,
        // not just QScrollArea.
        EXPECT_TRUE(waiting->findChildren<QAbstractScrollArea*>().isEmpty());
        EXPECT_TRUE(waiting->findChildren<QScrollBar*>().isEmpty());
        ASSERT_NE(waiting->widget(), nullptr) << "the placeholder stands in the dock";

        waiting->setAsCurrentTab();
        // The build is queued, so the test waits up to 5 s for it. The null check comes first
        // because the label does not exist until the factory has run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return body && waiting->widget() == body && body->isVisible(); }, 5000));
        auto* scroll = qobject_cast<QScrollArea*>(waiting->findChild<QAbstractScrollArea*>());
        ASSERT_NE(scroll, nullptr);
        // The dock's widget() gives the body itself even though a scroll area lies between them,
        // so code that asks the dock for its panel need not unwrap it.
        EXPECT_EQ(scroll->widget(), body);
        EXPECT_EQ(body->text(), QLatin1String(c.bodyText));
    }
}
