// The activation channel end to end inside one process: a real local server in the sandbox's
// temporary folder, requests sent the way a second launch sends them, and a main window whose
// docks show which panel opened.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QStringList>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "app/ActivationRequests.h"
#include "app/SingleInstance.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <utility>

using namespace quorvane;

namespace {

// A skeleton main window; the panels that requests name are told apart by their docks.
class PanelWindow : public MainShellWindow {
public:
    PanelWindow() : MainShellWindow(nullptr, nullptr, nullptr, true) {}

    // The requested panels whose docks are open now.
    QStringList opened() const {
        QStringList open;
        for (const auto& [objectName, label] : kPanels)
            if (ads::CDockWidget* dock = dockManager()->findDockWidget(QLatin1String(objectName));
                dock && !dock->isClosed())
                open.append(QLatin1String(label));
        return open;
    }
    void closeAll() {
        for (const auto& [objectName, label] : kPanels)
            if (ads::CDockWidget* dock = dockManager()->findDockWidget(QLatin1String(objectName)))
                dock->toggleView(false);
    }

private:
    static constexpr std::pair<const char*, const char*> kPanels[] = {
        {"journal-board-panel", "journal"}, {"dom-v2-panel", "dom"}, {"chartCanvasV3", "chart"}};
};

template <typename Pred>
bool pumpUntil(Pred done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets the server handle what arrived, then the queued panel invocations.
void settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const QString kChannel = QStringLiteral("quorvane-desktop-activate");

} // namespace

TEST(ActivationRequests, MessageClassification) {
    struct Case {
        QByteArray message;
        ActivationAction action;
        QByteArray panel;
    };
    const Case cases[] = {
        {"", ActivationAction::Ignore, {}},
        {" \n\t", ActivationAction::Ignore, {}},
        {"activate\n", ActivationAction::Raise, {}},
        {"quit", ActivationAction::Quit, {}},
        {"  quit \n", ActivationAction::Quit, {}},
        {"QUIT", ActivationAction::Raise, {}},
        {"qu", ActivationAction::Raise, {}},
        {"panel:journal\n", ActivationAction::OpenPanel, "journal"},
        {"panel:", ActivationAction::OpenPanel, ""},
        {"panel: journal", ActivationAction::OpenPanel, " journal"},
        {"panel:dom\nquit", ActivationAction::OpenPanel, "dom\nquit"},
        {"anything else", ActivationAction::Raise, {}},
    };
    for (const Case& c : cases) {
        const ActivationRequest request = parseActivationMessage(c.message);
        EXPECT_EQ(request.action, c.action) << c.message.constData();
        EXPECT_EQ(request.panelName, c.panel) << c.message.constData();
    }
}

TEST(ActivationRequests, PanelNamesChooseTheirSlot) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"journal", "onAddJournalPanel"},       {"dom", "onAddDomV2Panel"},
        {"Journal", "onAddChartCanvasV3Panel"}, {" journal", "onAddChartCanvasV3Panel"},
        {"", "onAddChartCanvasV3Panel"},        {"dom\nquit", "onAddChartCanvasV3Panel"}};
    for (const auto& [name, slot] : cases)
        EXPECT_STREQ(panelSlotFor(name), slot) << name.constData();
}

TEST(ActivationRequests, WindowWithoutPanelSlotsIsLeftAlone) {
    QMainWindow plain;
    EXPECT_FALSE(requestPanel(&plain, "journal"));
    EXPECT_FALSE(requestPanel(nullptr, "dom"));
}

TEST(ActivationRequests, TheCatalogSaysWhichPanelsCanBeOpened) {
    // A request goes by the catalog, which alone knows the window's panels, so a core made without the window's panel rows has nothing for it to open.
    AppCore::setWindowPanelRows(nullptr);
    PanelWindow bare;
    AppCore::setWindowPanelRows(&installWindowPanelRows);
    ASSERT_EQ(bare.core()->panels().findByOpener("onAddJournalPanel"), nullptr);
    EXPECT_FALSE(requestPanel(&bare, "journal"));
    EXPECT_FALSE(requestPanel(&bare, "dom"));
    settle();
    EXPECT_TRUE(bare.opened().isEmpty());

    PanelWindow full;
    EXPECT_TRUE(requestPanel(&full, "journal"));
    settle();
    EXPECT_EQ(full.opened(), QStringList{QStringLiteral("journal")});
}

TEST(ActivationRequests, KeySlotAndRequestOpenTheSameDock) {
    // Each way of opening a panel lands on the one dock its catalog row keeps; a second way
    // never makes a second dock of the same name.
    testkit::Sandbox sandbox;
    PanelWindow window;
    window.show();
    auto* server = new ActivationServer(&window);
    ASSERT_TRUE(server->listen(kChannel));
    struct Case {
        const char* key;
        const char* slot;
        const char* argument;
        const char* objectName;
    };
    const Case cases[] = {
        {"journal", "onAddJournalPanel", "--panel=journal", "journal-board-panel"},
        {"domV2", "onAddDomV2Panel", "--panel=dom", "dom-v2-panel"},
        {"chartCanvas", "onAddChartCanvasV3Panel", "--panel=anything", "chartCanvasV3"},
    };
    auto docksNamed = [&](const char* objectName) {
        int n = 0;
        for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap())
            n += d->objectName() == QLatin1String(objectName) ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ads::CDockWidget* byKey = window.openPanel(QLatin1String(c.key));
        ASSERT_NE(byKey, nullptr);
        EXPECT_EQ(byKey->objectName(), QLatin1String(c.objectName));
        EXPECT_FALSE(byKey->isClosed());

        byKey->toggleView(false);
        ASSERT_TRUE(window.openPanelByOpener(c.slot));
        EXPECT_EQ(window.dockManager()->findDockWidget(QLatin1String(c.objectName)), byKey);
        EXPECT_FALSE(byKey->isClosed()) << "the opener brings the same dock back";

        byKey->toggleView(false);
        ASSERT_TRUE(SingleInstance::sendToRunningInstance(
            SingleInstance::activationMessageFor({QStringLiteral("exe"), QLatin1String(c.argument)})));
        ASSERT_TRUE(pumpUntil([&] { return !byKey->isClosed(); })) << "the request brings the same dock back";
        settle();
        EXPECT_EQ(window.dockManager()->findDockWidget(QLatin1String(c.objectName)), byKey);
        EXPECT_EQ(docksNamed(c.objectName), 1);
    }
    EXPECT_EQ(window.openPanel(QStringLiteral("dom")), window.openPanel(QStringLiteral("domV2")))
        << "an alias opens the dock of its row";
}

TEST(ActivationRequests, RunningInstanceServesRequestsOfLaterLaunches) {
    testkit::Sandbox sandbox;
    PanelWindow window;
    window.showMinimized();
    auto* server = new ActivationServer(&window);
    ASSERT_TRUE(server->listen(kChannel));

    // What a second launch without arguments sends.
    ASSERT_TRUE(SingleInstance::sendToRunningInstance(SingleInstance::activationMessageFor({QStringLiteral("exe")})));
    ASSERT_TRUE(pumpUntil([&] { return !(window.windowState() & Qt::WindowMinimized); }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.opened().isEmpty());

    const std::pair<QStringList, QString> launches[] = {
        {{QStringLiteral("exe"), QStringLiteral("--panel=journal"), QStringLiteral("--panel=dom")},
         QStringLiteral("journal")},
        {{QStringLiteral("exe"), QStringLiteral("--panel=dom")}, QStringLiteral("dom")},
        {{QStringLiteral("exe"), QStringLiteral("--panel=")}, QStringLiteral("chart")},
        {{QStringLiteral("exe"), QStringLiteral("--panel=Journal")}, QStringLiteral("chart")},
    };
    for (const auto& [args, panel] : launches) {
        window.closeAll();
        ASSERT_TRUE(SingleInstance::sendToRunningInstance(SingleInstance::activationMessageFor(args)));
        ASSERT_TRUE(pumpUntil([&] { return !window.opened().isEmpty(); })) << panel.toStdString();
        settle();
        EXPECT_EQ(window.opened(), QStringList{panel});
    }

    // An empty connection does nothing.
    window.closeAll();
    {
        QLocalSocket silent;
        silent.connectToServer(kChannel);
        ASSERT_TRUE(silent.waitForConnected(1000));
        silent.disconnectFromServer();
    }
    settle();
    EXPECT_TRUE(window.opened().isEmpty());
    EXPECT_TRUE(server->isListening());
}

// Launches while the running instance still builds its window: a wait inside the construction
// turns the event loop and the server reads them, with no window to serve them yet. They wait,
// and the window serves them in their order once it is attached.
TEST(ActivationRequests, RequestsBeforeTheWindowWaitForItInTheirOrder) {
    testkit::Sandbox sandbox;
    QObject starting;
    auto* server = new ActivationServer(&starting);
    ASSERT_TRUE(server->listen(kChannel));
    for (const char* arg : {"--panel=journal", "--panel=dom"})
        ASSERT_TRUE(SingleInstance::sendToRunningInstance(
            SingleInstance::activationMessageFor({QStringLiteral("exe"), QString::fromLatin1(arg)})));
    settle();

    PanelWindow window;
    window.showMinimized();
    settle();
    EXPECT_TRUE(window.opened().isEmpty());
    server->attachWindow(&window);
    EXPECT_EQ(server->parent(), &window) << "the server lives as long as the window";
    ASSERT_TRUE(pumpUntil([&] { return window.opened().size() == 2; })) << window.opened().join(u',').toStdString();
    EXPECT_EQ(window.opened(), (QStringList{QStringLiteral("journal"), QStringLiteral("dom")}));
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

TEST(ActivationRequests, StaleSocketOfADeadInstanceDoesNotBlockListening) {
    testkit::Sandbox sandbox;
    // A plain file where the socket would be stands for what a killed instance leaves behind.
    sandbox.writeFile(QStringLiteral("tmp/quorvane-desktop-activate"), "left over");
    QMainWindow window;
    auto* server = new ActivationServer(&window);
    EXPECT_TRUE(server->listen(kChannel));
}
