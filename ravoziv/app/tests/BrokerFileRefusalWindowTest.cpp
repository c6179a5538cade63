// broker.json set aside or refused at a real start of the window (every subsystem, the window at the size
// it opens with): the toast and the status bar say why and the name the file now has, in words
// that show whole.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

} // namespace

TEST_F(BrokerFileRefusalWindow, TheReasonAndTheSetAsideNameReadWholeInTheToastAndTheStatusBar) {
    const QString path = TradingDesk::brokerFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(path)) << "a pipe nobody writes to";

    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ToastWidget* card = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (card = toastTitled(QStringLiteral("Broker settings"))) != nullptr; }, 60000));
    const QString reason = QStringLiteral("not a regular file");
    const QString aside = QStringLiteral("broker.json.rejected");
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside).isSymLink());

    // The toast: every line of its message inside the card.
    auto* message = card->findChild<QLabel*>(QStringLiteral("msg"));
    ASSERT_NE(message, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(message->text().contains(reason)) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains(aside)) << message->text().toStdString();
    EXPECT_LE(message->heightForWidth(message->width()), message->height())
        << "the message runs past the card: " << message->text().toStdString();
    EXPECT_LE(message->geometry().bottom(), card->height());

    // The status bar: the same two things, shown as they are, not elided.
    auto* shown = window.statusBar()->findChild<StatusMessageLabel*>(QStringLiteral("statusMessage"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->message().contains(reason)) << shown->message().toStdString();
    EXPECT_TRUE(shown->message().contains(aside)) << shown->message().toStdString();
    EXPECT_EQ(shown->shownText(), shown->message()) << "cut to: " << shown->shownText().toStdString();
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

    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ToastWidget* card = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (card = toastTitled(QStringLiteral("Broker settings"))) != nullptr; }, 60000));
    auto* message = card->findChild<QLabel*>(QStringLiteral("msg"));
    ASSERT_NE(message, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(message->text().contains(QStringLiteral("\"senderCompId\""))) << message->text().toStdString();
    testkit::keepPicture(window.grab().toImage(), QStringLiteral("broker-settings-control-character.png"));
    EXPECT_LE(message->heightForWidth(message->width()), message->height())
        << "the message runs past the card: " << message->text().toStdString();
    auto* shown = window.statusBar()->findChild<StatusMessageLabel*>(QStringLiteral("statusMessage"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->message().contains(QStringLiteral("\"senderCompId\""))) << shown->message().toStdString();
    EXPECT_EQ(shown->shownText(), shown->message()) << "cut to: " << shown->shownText().toStdString();

    const TradingDesk* desk = TradingDesk::of(window);
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(desk->session(), nullptr);
    EXPECT_EQ(desk->session()->state(), FixSession::State::OffLine) << "nothing is dialled with these settings";
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), text) << "the trader's file is left as it was";
}
