// broker.json set aside or refused at a real start of the window (every subsystem, the window at the size
// it opens with): the toast and the status bar say why and the name the file now has, in words
// that show whole.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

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
