// broker.json set aside at a real start of the window (every subsystem, the window at the size
// it opens with): the toast and the status bar say why and the name the file now has, in words
// that show whole.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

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
