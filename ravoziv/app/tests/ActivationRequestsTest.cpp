// The activation channel end to end inside one process: a real local server in the sandbox's
// temporary folder, requests sent the way a second launch sends them, and a main window whose
// catalog records which panel opened.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QStringList>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "app/ActivationRequests.h"
#include "app/SingleInstance.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"

#include <tuple>

using namespace quorvane;

namespace {

// A skeleton main window whose catalog holds the three panels requests name; each panel's
// factory records that it opened.
class PanelWindow : public MainShellWindow {
public:
    PanelWindow() : MainShellWindow(nullptr, nullptr, nullptr, true) {
        const std::tuple<const char*, const char*, const char*> rows[] = {
            {"journal", "onAddJournalPanel", "journal"},
            {"domV2", "onAddDomV2Panel", "dom"},
            {"chartCanvasV3", "onAddChartCanvasV3Panel", "chart"},
        };
        for (const auto& [key, opener, label] : rows) {
            PanelRow row;
            row.key = QString::fromLatin1(key);
            row.title = row.key;
            row.opener = opener;
            row.singleton = false;
            row.factory = [this, label = QString::fromLatin1(label)](AppCore&, QWidget*) -> QWidget* {
                opened.append(label);
                return nullptr;
            };
            core()->panels().add(std::move(row));
        }
    }
    QStringList opened;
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
    EXPECT_TRUE(window.opened.isEmpty());

    const std::pair<QStringList, QString> launches[] = {
        {{QStringLiteral("exe"), QStringLiteral("--panel=journal"), QStringLiteral("--panel=dom")},
         QStringLiteral("journal")},
        {{QStringLiteral("exe"), QStringLiteral("--panel=dom")}, QStringLiteral("dom")},
        {{QStringLiteral("exe"), QStringLiteral("--panel=")}, QStringLiteral("chart")},
        {{QStringLiteral("exe"), QStringLiteral("--panel=Journal")}, QStringLiteral("chart")},
    };
    for (const auto& [args, panel] : launches) {
        window.opened.clear();
        ASSERT_TRUE(SingleInstance::sendToRunningInstance(SingleInstance::activationMessageFor(args)));
        ASSERT_TRUE(pumpUntil([&] { return !window.opened.isEmpty(); })) << panel.toStdString();
        settle();
        EXPECT_EQ(window.opened, QStringList{panel});
    }

    // An empty connection does nothing.
    window.opened.clear();
    {
        QLocalSocket silent;
        silent.connectToServer(kChannel);
        ASSERT_TRUE(silent.waitForConnected(1000));
        silent.disconnectFromServer();
    }
    settle();
    EXPECT_TRUE(window.opened.isEmpty());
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
