// broker.json set aside or refused at a real start of the window (every subsystem, the window at the size
// it opens with): the toast and the status bar say why and the name the file now has, in words
// that show whole.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/StatusMessageBar.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "trading/TradingDesk.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/fix/FixSession.h"

using namespace quorvane;

namespace {

class BrokerFileRefusalWindow : public testkit::TerminalFixture {};

// The card of the toast titled `title`, once the window has put it up.
ToastWidget* toastTitled(const QString& title) {
    for (ToastWidget* card : ToastManager::instance().cards())
        if (auto* t = card->findChild<QLabel*>(QStringLiteral("title")); t && t->text() == title)
            return card;
    return nullptr;
}

// The whole terminal started on the broker.json the test left, at the size its window opens with.
struct StartedTerminal {
    StartedTerminal(EngineHandle& engine, EventDispatcher& dispatcher) : core(&engine, &dispatcher) {
        installSubsystems(core);
        window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
    }
    AppCore core;
    std::unique_ptr<ShellHost> window;
};

// The broker-settings toast comes up and, like the status bar, shows each of `said` whole.
void expectToldWhole(ShellHost& window, const QStringList& said) {
    ToastWidget* card = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (card = toastTitled(QStringLiteral("Broker settings"))) != nullptr; }, 60000));
    // The toast: every line of its message inside the card.
    auto* message = card->findChild<QLabel*>(QStringLiteral("msg"));
    ASSERT_NE(message, nullptr);
    QApplication::processEvents();
    for (const QString& s : said)
        EXPECT_TRUE(message->text().contains(s)) << message->text().toStdString();
    EXPECT_LE(message->heightForWidth(message->width()), message->height())
        << "the message runs past the card: " << message->text().toStdString();
    EXPECT_LE(message->geometry().bottom(), card->height());

    // The status bar: the same things, shown as they are, not elided.
    auto* shown = window.statusBar()->findChild<StatusMessageLabel*>(QStringLiteral("statusMessage"));
    ASSERT_NE(shown, nullptr);
    for (const QString& s : said)
        EXPECT_TRUE(shown->message().contains(s)) << shown->message().toStdString();
    EXPECT_EQ(shown->shownText(), shown->message()) << "cut to: " << shown->shownText().toStdString();
}

} // namespace

TEST_F(BrokerFileRefusalWindow, TheReasonAndTheSetAsideNameReadWholeInTheToastAndTheStatusBar) {
    const QString path = TradingDesk::brokerFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(path)) << "a pipe nobody writes to";

    StartedTerminal terminal(engine, dispatcher);
    const QString aside = QStringLiteral("broker.json.rejected");
    expectToldWhole(*terminal.window, {QStringLiteral("not a regular file"), aside});
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside).isSymLink());
}

// A CompID pasted with its field separator would corrupt every message: at a real start the file
// is left as it is, the toast and the status bar name the setting, and the session never dials.
TEST_F(BrokerFileRefusalWindow, ASettingWithAFieldSeparatorIsNamedAndTheSessionStaysOffline) {
    const QString path = TradingDesk::brokerFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray text = R"({"host": "127.0.0.1", "port": 9, "senderCompId": "DESK\u00017", "password": "pw-1"})";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }

    StartedTerminal terminal(engine, dispatcher);
    expectToldWhole(*terminal.window, {QStringLiteral("\"senderCompId\"")});
    testkit::keepPicture(terminal.window->grab().toImage(), QStringLiteral("broker-settings-control-character.png"));

    const TradingDesk* desk = TradingDesk::of(*terminal.window);
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->session(), nullptr);
    EXPECT_EQ(desk->session()->state(), FixSession::State::OffLine) << "nothing is dialled with these settings";
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), text) << "the trader's file is left as it was";
}

// The broker account has no field in Broker Connections: the refusal names the file, by its full
// path, and the key to correct there; the form opens on the file's own settings, so a Save of
// what it does edit writes none of them over with blanks, and leaves the account to the file.
TEST_F(BrokerFileRefusalWindow, AnAccountWithALineBreakIsToBeCorrectedInTheFileAndASaveLosesNothing) {
    const QString path = TradingDesk::brokerFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray text = R"({"host": "127.0.0.1", "port": 9, "senderCompId": "DESK7", "targetCompId": "BRK9",
        "heartBtIntSecs": 45, "orderAckTimeoutSecs": 12, "brokerAccount": "ACC1\n"})";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }

    StartedTerminal terminal(engine, dispatcher);
    expectToldWhole(*terminal.window, {QStringLiteral("\"brokerAccount\"")});
    const QString told =
        toastTitled(QStringLiteral("Broker settings"))->findChild<QLabel*>(QStringLiteral("msg"))->text();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path)) || told.contains(path)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("text editor"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Broker Connections"))) << "the form has no field for it";
    const TradingDesk* desk = TradingDesk::of(*terminal.window);
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->session(), nullptr);
    EXPECT_EQ(desk->session()->state(), FixSession::State::OffLine) << "nothing is dialled with these settings";

    // The trader opens Broker Connections from the menu and saves the FIX form as it opens.
    QAction* open = terminal.window->menuBar()->findChild<QAction*>(QStringLiteral("brokerConnectionsAction"));
    ASSERT_NE(open, nullptr);
    QString shownSender;
    bool saved = false;
    QTimer::singleShot(0, terminal.window.get(), [&] {
        auto* cw = qobject_cast<ConnectionsWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(cw, nullptr);
        cw->findChild<QComboBox*>(QStringLiteral("brokerCombo"))->setCurrentIndex(ConnectionsWindow::Fix);
        shownSender = cw->findChild<QLineEdit*>(QStringLiteral("fixSender"))->text();
        cw->findChild<QPushButton*>(QStringLiteral("primaryButton"))->click();
        saved = !cw->isVisible();
        if (cw->isVisible()) // a refused save leaves it open: end it so the test goes on
            cw->done(QDialog::Rejected);
    });
    open->trigger();
    EXPECT_EQ(shownSender, QStringLiteral("DESK7")) << "the form opens on the file's settings";
    EXPECT_TRUE(saved) << "the form's own fields are clean, so its Save is taken";

    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(kept.readAll()).object();
    EXPECT_EQ(root.value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(root.value(QStringLiteral("port")).toInt(), 9);
    EXPECT_EQ(root.value(QStringLiteral("senderCompId")).toString(), QStringLiteral("DESK7"));
    EXPECT_EQ(root.value(QStringLiteral("targetCompId")).toString(), QStringLiteral("BRK9"));
    EXPECT_EQ(root.value(QStringLiteral("heartBtIntSecs")).toInt(), 45);
    EXPECT_EQ(root.value(QStringLiteral("orderAckTimeoutSecs")).toInt(), 12);
    EXPECT_EQ(root.value(QStringLiteral("brokerAccount")).toString(), QStringLiteral("ACC1\n"))
        << "the key the form does not edit stays for the trader to correct in the file";
}
