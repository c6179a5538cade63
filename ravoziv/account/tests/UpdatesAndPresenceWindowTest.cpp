// Updates, crash reports and presence in a real window, wired through the application core's
// tables as the terminal wires them: Help's "Check for &Updates..." asks the stand-in and says
// the build is current; the first start of a new version greets it; the silent check offers a
// newer build whose download fails its checksum and says so; a kept previous build gets its
// "Roll Back to" entry, which saves the workspace and really starts the previous build; the
// crash pass sends a log to the stand-in; and presence follows the symbol and the focused dock
// over a played Discord client and clears itself when the window closes.
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <DockManager.h>
#include <DockWidget.h>

#include <deque>
#include <functional>
#include <memory>

#include "HttpService.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "account/PresenceWiring.h"
#include "account/UpdateWiring.h"
#include "core/AppVersion.h"
#include "core/CrashLogger.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "services/CrashUploader.h"
#include "services/DiscordPresence.h"
#include "services/UpdateChecker.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/menus/MenuBar.h"

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

const QString kRunning = QString::fromLatin1(kAppVersion);

// Every visible text of a dialog: its labels, and a message box's own texts.
QString dialogText(QWidget* dialog) {
    QStringList parts;
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        parts << box->text() << box->informativeText();
    for (QLabel* label : dialog->findChildren<QLabel*>())
        parts << label->text();
    return parts.join('\n');
}

// Answers the modal dialogs the window opens, from inside their own event loops: each handler
// is offered the active modal dialog and takes it (returns true) or leaves it for the next
// turn. The progress dialog is never taken: the download closes it.
struct ModalAnswers {
    QTimer timer;
    std::deque<std::function<bool(QWidget*)>> handlers;
    QStringList titles; // of every dialog taken, in order
    QStringList texts;
    QList<QPointer<QWidget>> taken;

    ModalAnswers() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog*>(modal) || handlers.empty())
                return;
            for (const QPointer<QWidget>& t : taken)
                if (t == modal)
                    return;
            const QString title = modal->windowTitle();
            const QString text = dialogText(modal);
            if (handlers.front()(modal)) {
                handlers.pop_front();
                taken << modal;
                titles << title;
                texts << text;
            }
        });
        timer.start();
    }
    void then(std::function<bool(QWidget*)> handler) { handlers.push_back(std::move(handler)); }
    bool waitTaken(int n) {
        return QTest::qWaitFor([&] { return titles.size() >= n; }, 20000);
    }
};

// Closes a prompt dialog with its OK (accept) or Cancel (reject).
bool answerPrompt(QWidget* w, bool ok) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog)
        return false;
    ok ? dialog->accept() : dialog->reject();
    return true;
}

bool clickButton(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) {
            b->click();
            return true;
        }
    return false;
}

// The entry of the window's menus with this text, searched through every sub-menu.
QAction* menuEntry(QMenuBar* bar, const QString& text) {
    std::function<QAction*(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* a : actions) {
            if (a->text() == text)
                return a;
            if (QMenu* sub = a->menu())
                if (QAction* found = walk(sub->actions()))
                    return found;
        }
        return nullptr;
    };
    return walk(bar->actions());
}

QMenu* helpMenu(QMenuBar* bar) {
    QAction* check = menuEntry(bar, "Check for &Updates...");
    if (!check)
        return nullptr;
    for (QObject* o : check->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            return menu;
    return nullptr;
}

// A window built as the terminal builds it, with the menus, the updates and presence wired
// through the core's tables. The checker's quit and the start delays are the test's.
struct UpdatesWindow {
    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core{&engine, &dispatcher};
    std::unique_ptr<ShellHost> window;
    int quits = 0;

    UpdatesWindow() {
        menus::registerMenus(core);
        registerUpdates(core);
        registerPresence(core);
        UpdateChecker::setQuitForTesting([this] { ++quits; });
    }
    ~UpdatesWindow() {
        window.reset();
        UpdateChecker::setQuitForTesting(nullptr);
        UpdateChecker::setExecutablePathForTesting({});
        setUpdateStartDelaysForTesting(0, 0);
    }
    void open() {
        window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
    }
    UpdateChecker* checker() const { return updateCheckerOf(*window); }
    QAction* entry(const QString& text) const { return menuEntry(window->menuBar(), text); }
};

// The install folder of a terminal whose executable is a copy of a small program; nothing of
// the real build is touched.
QString installAside(Sandbox& sandbox) {
    QDir().mkpath(sandbox.path("install"));
    const QString exe = sandbox.path("install/quorvane-ravoziv");
    QFile::copy(QStringLiteral(QUORVANE_UPDATE_PROBE_V2), exe);
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    UpdateChecker::setExecutablePathForTesting(exe);
    return exe;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(UpdatesWindow, HelpChecksTheStandinAndTheFirstStartOfANewVersionGreetsIt) {
    Sandbox sandbox;
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    installAside(sandbox);
    {
        QSettings settings;
        settings.setValue("app/lastSeenVersion", "1.10.240");
        settings.setValue("update/pendingNotes", "  Faster ladder.  ");
        settings.setValue("update/pendingNotesVersion", kRunning);
    }
    ToastManager::instance().setLifetimes(600000, 600000);
    struct Restore {
        ~Restore() {
            ToastManager::instance().setLifetimes(ToastManager::kShortLifetimeMs, ToastManager::kLongLifetimeMs);
        }
    } restore;

    UpdatesWindow w;
    w.open();
    ASSERT_NE(w.checker(), nullptr);
    EXPECT_EQ(w.checker()->currentVersion(), kRunning);

    // The greeting: once, with the notes of the build, and the keys are gone.
    bool greeted = false;
    for (ToastWidget* card : ToastManager::instance().cards()) {
        const QString text = dialogText(card);
        if (text.contains("Updated to " + kRunning) && text.contains("Faster ladder."))
            greeted = true;
    }
    EXPECT_TRUE(greeted);
    {
        QSettings settings;
        EXPECT_EQ(settings.value("app/lastSeenVersion").toString(), kRunning);
        EXPECT_FALSE(settings.contains("update/pendingNotes"));
        EXPECT_FALSE(settings.contains("update/pendingNotesVersion"));
    }

    // Help's entry is live; no previous build is kept, so no rollback is offered.
    QAction* check = w.entry("Check for &Updates...");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isEnabled());
    for (QAction* a : helpMenu(w.window->menuBar())->actions())
        EXPECT_FALSE(a->text().startsWith("Roll Back")) << a->text().toStdString();

    ModalAnswers answers;
    answers.then([](QWidget* d) { return answerPrompt(d, true); });
    check->trigger();
    ASSERT_TRUE(answers.waitTaken(1));
    EXPECT_EQ(answers.titles[0], "Up to date");
    EXPECT_TRUE(answers.texts[0].contains("You're on the latest version (" + kRunning + ")."))
        << answers.texts[0].toStdString();
}

TEST(UpdatesWindow, TheSilentCheckOffersANewerBuildAndAFailedChecksumIsReported) {
    Sandbox sandbox;
    // The automatic check waits for a start on a screen; this one says it is on one.
    sandbox.setEnv("QT_QPA_PLATFORM", QByteArray());
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
    sandbox.setEnv("QUORVANE_NO_SELF_UPDATE", QByteArray());
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    const QByteArray build(4096, 'Q');
    const QByteArray wrong = QCryptographicHash::hash("something else", QCryptographicHash::Sha256).toHex();
    const QJsonObject entry{
        {"version", "1.10.300"}, {"url", service.baseUrl() + "/builds/q.bin"}, {"sha256", QString(wrong)}};
    service.setReply("/ravoziv/updates/latest.json",
                     HttpReply::json(QJsonDocument(QJsonObject{{"notes", "  Sharper charts.  "},
                                                               {"kind", "portable"},
                                                               {"platforms", QJsonObject{{"linux-x86_64", entry}}}})
                                         .toJson(QJsonDocument::Compact)));
    service.setReply("/builds/q.bin", HttpReply::json(build));
    service.setReply("/builds/q.bin.sig", HttpReply::json("sig"));
    installAside(sandbox);
    setUpdateStartDelaysForTesting(50, 600000);

    ModalAnswers answers;
    QString offerInformative;
    answers.then([&](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        if (!box || box->objectName() != "updateOffer")
            return false;
        offerInformative = box->informativeText();
        return clickButton(box, "Download");
    });
    answers.then([](QWidget* d) { return answerPrompt(d, true); });
    // Anything later (an offer made twice) is declined and counted.
    answers.then([](QWidget* d) { return answerPrompt(d, false); });

    UpdatesWindow w;
    w.open();
    ASSERT_TRUE(answers.waitTaken(2));
    EXPECT_EQ(answers.titles[0], "Update available");
    EXPECT_TRUE(answers.texts[0].contains("Quorvane Ravoziv 1.10.300 is available."));
    EXPECT_EQ(offerInformative, "Sharper charts.");
    EXPECT_EQ(answers.titles[1], "Update failed");
    EXPECT_TRUE(answers.texts[1].contains("Update verification failed (checksum mismatch). Nothing was installed."))
        << answers.texts[1].toStdString();
    EXPECT_EQ(service.requestsFor("/builds/q.bin").size(), 1);
    EXPECT_EQ(service.requestsFor("/builds/q.bin.sig").size(), 0) << "a mismatch never asks for the signature";
    EXPECT_EQ(service.requestsFor("/ravoziv/updates/latest.json").value(0).header("user-agent"),
              "QuorvaneRavoziv/" + kRunning.toUtf8());
    EXPECT_FALSE(QFile::exists(UpdateChecker::artifactPath("1.10.300")));
    EXPECT_EQ(w.quits, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.window->findChild<QProgressDialog*>("updateProgress"); }, 5000))
        << "the progress dialog goes with the failure";

    // The same build found again in this run is not offered again.
    w.checker()->checkForUpdates(true);
    ASSERT_TRUE(service.waitForRequests(service.requestCount() + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.checker()->checkInFlight(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.titles.size(), 2) << answers.titles.join(", ").toStdString();
    EXPECT_EQ(service.requestsFor("/builds/q.bin").size(), 1);
}

// An offer without a checksum sends the trader to its download page in the browser; an address
// that is not a web page (a file on this computer, another kind of address) is never opened: the
// desktop would hand it to whatever program handles it.
TEST(UpdatesWindow, AnUncheckedOfferOpensOnlyAWebPage) {
    Sandbox sandbox;
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    installAside(sandbox);
    QList<QUrl> opened;
    setUpdateBrowserForTesting([&](const QUrl& url) {
        opened << url;
        return true;
    });
    struct Reset {
        ~Reset() { setUpdateBrowserForTesting(nullptr); }
    } reset;
    UpdatesWindow w;
    w.open();
    struct Case {
        const char* version;
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"1.10.301", "https://downloads.example.test/quorvane-ravoziv-1.10.301.AppImage", true},
        {"1.10.302", "file:///tmp/quorvane-ravoziv-1.10.302.sh", false},
        {"1.10.303", "smb://files.example.test/share/quorvane-ravoziv.exe", false},
        {"1.10.304", "https:///no-host", false},
        // A manifest written by hand can carry the address with a blank around it.
        {"1.10.305", " https://downloads.example.test/quorvane-ravoziv-1.10.305.AppImage\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QJsonObject entry{{"version", c.version}, {"url", c.url}};
        service.setReply("/ravoziv/updates/latest.json",
                         HttpReply::json(QJsonDocument(QJsonObject{{"platforms", QJsonObject{{"linux-x86_64", entry}}}})
                                             .toJson(QJsonDocument::Compact)));
        opened.clear();
        ModalAnswers answers;
        answers.then([](QWidget* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            return box && box->objectName() == "updateOffer" && clickButton(box, "Download");
        });
        answers.then([](QWidget* d) { return answerPrompt(d, true); });
        w.checker()->checkForUpdates(false);
        ASSERT_TRUE(answers.waitTaken(1));
        if (c.opens) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(c.url).trimmed())});
            continue;
        }
        ASSERT_TRUE(answers.waitTaken(2));
        EXPECT_EQ(answers.titles[1], "Update failed");
        EXPECT_TRUE(answers.texts[1].contains("The download address of this update is not a web page, so it was not "
                                              "opened. Download the update from the website."))
            << answers.texts[1].toStdString();
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST(UpdatesWindow, AKeptBuildIsOfferedAndTheRollbackSavesTheWorkspaceAndStartsIt) {
    Sandbox sandbox;
    const QString exe = installAside(sandbox);
    QFile::copy(QStringLiteral(QUORVANE_UPDATE_PROBE_V1), exe + ".prev");
    QFile::setPermissions(exe + ".prev", QFile::permissions(exe));
    const QString marker = sandbox.path("marker.txt");
    sandbox.setEnv("QUORVANE_UPDATE_PROBE_MARKER", marker.toUtf8());
    QSettings().setValue("update/prevVersion", "1.10.200");

    UpdatesWindow w;
    w.open();
    QMenu* help = helpMenu(w.window->menuBar());
    ASSERT_NE(help, nullptr);
    const QList<QAction*> actions = help->actions();
    const qsizetype at = actions.indexOf(w.entry("Check for &Updates..."));
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, actions.size());
    QAction* rollback = actions.at(at + 1);
    EXPECT_EQ(rollback->text(), "Roll Back to 1.10.200") << "right after the check entry";

    // Cancel leaves both builds where they are.
    ModalAnswers answers;
    answers.then([](QWidget* d) { return answerPrompt(d, false); });
    rollback->trigger();
    ASSERT_TRUE(answers.waitTaken(1));
    EXPECT_EQ(answers.titles[0], "Roll back");
    EXPECT_TRUE(answers.texts[0].contains("Go back to 1.10.200 and restart now?")) << answers.texts[0].toStdString();
    EXPECT_TRUE(QFile::exists(exe + ".prev"));
    EXPECT_EQ(w.quits, 0);

    // Confirmed: the layout is on disk before anything is replaced, the kept build is started.
    QSettings().remove("shell/mainGeometry");
    answers.then([](QWidget* d) { return answerPrompt(d, true); });
    rollback->trigger();
    ASSERT_TRUE(answers.waitTaken(2));
    EXPECT_TRUE(QSettings().contains("shell/mainGeometry")) << "the workspace was saved";
    EXPECT_EQ(w.quits, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(marker).contains("v1"); }, 20000)) << "the previous build started";
    EXPECT_EQ(readAll(exe), readAll(QStringLiteral(QUORVANE_UPDATE_PROBE_V1)));
    EXPECT_EQ(readAll(exe + ".old"), readAll(QStringLiteral(QUORVANE_UPDATE_PROBE_V2)));
    EXPECT_EQ(QSettings().value("update/prevVersion").toString(), kRunning);
}

TEST(UpdatesWindow, TheCrashPassSendsALogToTheStandin) {
    Sandbox sandbox;
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
    sandbox.setEnv("QUORVANE_NO_SELF_UPDATE", "1"); // no silent check in this run
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    installAside(sandbox);
    QDir().mkpath(crashLogDir());
    const QString log = QDir(crashLogDir()).filePath("crash-2026-01-02T03-04-05.log");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("timestamp: 2026-01-02T03:04:05\nreason: Segmentation fault: ladder lost its book\n");
    }
    CrashUploader::setEnabled(true);
    setUpdateStartDelaysForTesting(600000, 50);

    UpdatesWindow w;
    w.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->support().crashReports().isEmpty(); }, 20000));
    const QJsonObject report = server->support().crashReports().first();
    EXPECT_EQ(report.value("crashType").toString(), "Segmentation fault");
    EXPECT_EQ(report.value("appVersion").toString(), kRunning);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(log); }, 10000)) << "an accepted log is removed";
    auto* uploader = w.window->findChild<CrashUploader*>("crashUploader");
    ASSERT_NE(uploader, nullptr);
    EXPECT_EQ(uploader->parent(), w.window.get());
}

// The Discord client's side of the socket.
struct PlayedDiscord {
    QLocalServer server;
    QPointer<QLocalSocket> peer;
    QByteArray buffer;
    QList<DiscordPresence::WireFrame> received;
    bool disconnected = false;

    PlayedDiscord() {
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QLocalSocket::readyRead, [this] {
                buffer += peer->readAll();
                DiscordPresence::WireFrame frame;
                while (DiscordPresence::takeFrame(buffer, &frame) == DiscordPresence::FrameRead::Complete)
                    received.append(frame);
            });
            QObject::connect(peer, &QLocalSocket::disconnected, [this] { disconnected = true; });
        });
    }
    bool waitFrames(int n) {
        return QTest::qWaitFor([&] { return received.size() >= n; }, 10000);
    }
    QJsonValue activity(int i) const {
        return QJsonDocument::fromJson(received.at(i).payload).object().value("args").toObject().value("activity");
    }
};

// A window on the real platform with a Discord application configured, whose IPC socket lives
// in the sandbox's runtime folder.
void presenceBesideAPlayedDiscord(Sandbox& sandbox) {
    QDir().mkpath(sandbox.path("run"));
    sandbox.setEnv("XDG_RUNTIME_DIR", sandbox.path("run").toUtf8());
    sandbox.setEnv("QUORVANE_NO_LIVE_REFRESH", QByteArray());
    sandbox.setEnv("QUORVANE_NO_SELF_UPDATE", "1");
    sandbox.setEnv("QUORVANE_DISCORD_APP_ID", "123456789012345678");
}

TEST(PresenceWindow, FollowsTheSymbolAndTheFocusedDockAndClearsItselfOnClose) {
    Sandbox sandbox;
    presenceBesideAPlayedDiscord(sandbox);
    sandbox.setEnv("QUORVANE_DISCORD_ART", QByteArray());
    DiscordPresence::setSharingEnabled(true);
    DiscordPresence::setContextShared(true);
    PlayedDiscord discord;
    ASSERT_TRUE(discord.server.listen(sandbox.path("run/discord-ipc-0")));
    DiscordPresence* presence = DiscordPresence::instance();
    qint64 nowMs = 1'700'000'000'000;
    presence->setClockForTesting([&] { return nowMs; });
    struct Reset {
        ~Reset() {
            DiscordPresence::instance()->shutdown();
            DiscordPresence::instance()->setClockForTesting(nullptr);
        }
    } reset;

    UpdatesWindow w;
    w.open();
    ASSERT_TRUE(discord.waitFrames(1)) << "the skeleton applied the preferences";
    EXPECT_EQ(discord.received[0].op, quint32(DiscordPresence::Handshake));
    discord.peer->write(DiscordPresence::encodeFrame(DiscordPresence::Frame, R"({"evt":"READY"})"));
    ASSERT_TRUE(discord.waitFrames(2));
    EXPECT_EQ(discord.activity(1).toObject().value("details").toString(), "Terminal open");

    // The symbol bus reaches presence.
    nowMs += 16000;
    w.window->symbolBus()->setSymbol("esz5");
    ASSERT_TRUE(discord.waitFrames(3));
    EXPECT_EQ(discord.activity(2).toObject().value("state").toString(), "ESZ5");

    // The focused dock names the surface.
    nowMs += 16000;
    auto* dock = new ads::CDockWidget(QString::fromUtf8("DOM · ESZ5"));
    dock->setWidget(new QLabel("book"));
    w.window->dockManager()->addDockWidget(ads::CenterDockWidgetArea, dock);
    emit w.window->dockManager()->focusedDockWidgetChanged(nullptr, dock);
    ASSERT_TRUE(discord.waitFrames(4));
    EXPECT_EQ(discord.activity(3).toObject().value("details").toString(), "Reading the book");
    EXPECT_EQ(presence->surface(), DiscordPresence::Surface::Book);

    // Closing the window clears the activity and closes the socket.
    w.window->close();
    ASSERT_TRUE(discord.waitFrames(5));
    EXPECT_TRUE(discord.activity(4).isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return discord.disconnected; }, 10000));
    EXPECT_TRUE(presence->isStopped());
}

TEST(PresenceWindow, AcceptedPreferencesSwitchTheSharingOffAndOnAgain) {
    Sandbox sandbox;
    presenceBesideAPlayedDiscord(sandbox);
    DiscordPresence::setSharingEnabled(true);
    PlayedDiscord discord;
    ASSERT_TRUE(discord.server.listen(sandbox.path("run/discord-ipc-0")));
    struct Reset {
        ~Reset() { DiscordPresence::instance()->shutdown(); }
    } reset;
    UpdatesWindow w;
    w.open();
    ASSERT_TRUE(discord.waitFrames(1));

    // The dialog stored sharing off; the window's application step lets go of the client.
    DiscordPresence::setSharingEnabled(false);
    w.core.tables().preferencesApplied.call(*w.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return discord.disconnected; }, 10000));
    EXPECT_TRUE(DiscordPresence::instance()->isStopped());

    // Switched on again, it says hello again.
    DiscordPresence::setSharingEnabled(true);
    const int before = int(discord.received.size());
    w.core.tables().preferencesApplied.call(*w.window);
    ASSERT_TRUE(discord.waitFrames(before + 1));
    EXPECT_EQ(discord.received.last().op, quint32(DiscordPresence::Handshake));
    EXPECT_FALSE(DiscordPresence::instance()->isStopped());
}

} // namespace
