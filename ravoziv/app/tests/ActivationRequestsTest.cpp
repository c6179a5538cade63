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
#include "shell/MainShellWindow.h"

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

TEST(ActivationRequests, StaleSocketOfADeadInstanceDoesNotBlockListening) {
    testkit::Sandbox sandbox;
    // A plain file where the socket would be stands for what a killed instance leaves behind.
    sandbox.writeFile(QStringLiteral("tmp/quorvane-desktop-activate"), "left over");
    QMainWindow window;
    auto* server = new ActivationServer(&window);
    EXPECT_TRUE(server->listen(kChannel));
}
