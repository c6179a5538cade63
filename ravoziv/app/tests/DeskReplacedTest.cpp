// What replaces the trader's whole desk in one command keeps the desk on screen to come back:
// the full window a trader runs, its commands answered through their own dialogs, and a new
// start on the same settings files.
#include "app/Subsystems.h"

#include "app/DirtyBoot.h"

#include "ModalAnswers.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "core/LiveSettings.h"
#include "core/MessageLog.h"
#include "core/workspace.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QAction>
#include <QDir>
#include <QFile>

#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorvane;
using quorvane::apptest::ModalAnswers;

namespace {

class DeskReplacedTest : public testkit::TerminalFixture {
protected:
    struct Launch {
        std::unique_ptr<AppCore> core;
        std::unique_ptr<ShellHost> window;
        ~Launch() {
            window.reset();
            core.reset();
        }
        bool isOpen(const char* name) const {
            ads::CDockWidget* d = window->dockManager()->findDockWidget(QLatin1String(name));
            return d && !d->isClosed();
        }
    };
    std::unique_ptr<Launch> launch() {
        auto l = std::make_unique<Launch>();
        l->core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*l->core);
        l->window = testkit::makeShellWindow(l->core.get(), nullptr, false);
        l->window->show();
        QCoreApplication::processEvents();
        return l;
    }
};

// A dialog's button that accepts, as the trader clicks it.
void accept(QDialog* d) { d->accept(); }

// A desk document holding these settings, as an export writes one.
QByteArray deskFile(const QMap<QString, QVariant>& keys) {
    QJsonObject encoded;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        encoded.insert(it.key(), workspace::encodeVariant(it.value()));
    return QJsonDocument(QJsonObject{{QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v2")},
                                     {QStringLiteral("keys"), encoded}})
        .toJson();
}

// The file dialog answered with this file.
std::function<void(QDialog*)> pickFile(const QString& file) {
    return [file](QDialog* d) {
        auto* pick = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(pick, nullptr) << d->windowTitle().toStdString();
        pick->selectFile(file);
        d->accept();
    };
}

// Everything a dialog says, its labels joined.
QString dialogText(QDialog* d) {
    QStringList texts;
    for (const QLabel* label : d->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

TEST_F(DeskReplacedTest, AnImportKeepsTheDeskOnScreenForRestorePrevious) {
    const QString file = sandbox.writeFile(QStringLiteral("colleague.json"),
                                           deskFile({{QStringLiteral("workspace/bus_symbol"), QStringLiteral("GC")}}));
    {
        auto first = launch();
        ShellHost& w = *first->window;
        testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
        // The journal opened since the last save: the autosave has not come round yet.
        w.dispatchOpenPanel(QStringLiteral("journal"));
        ASSERT_TRUE(first->isOpen("journal-board-panel"));

        ModalAnswers answers({pickFile(file), accept});
        workspace::onImportWorkspaceJson(w);
        ASSERT_EQ(answers.titles, (QStringList{QStringLiteral("Import Workspace"), QStringLiteral("Import Workspace")}));
        ASSERT_EQ(QSettings().value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("GC"))
            << "the colleague's desk is imported";

        ModalAnswers restore({accept, accept});
        workspace::restorePreviousWorkspace(w);
        ASSERT_EQ(restore.titles, (QStringList{QStringLiteral("Restore Previous Workspace"),
                                               QStringLiteral("Restore Previous Workspace")}));
    }
    auto next = launch();
    EXPECT_TRUE(next->isOpen("journal-board-panel")) << "the desk on screen when the import came is what comes back";
}

// A colleague's file with only their watchlists: an import mirrors the file, so the trader's
// own settings of every other group go too, their daily loss limit among them. The question
// before it says so, and names the risk settings among what it removes; declined, nothing changes.
TEST_F(DeskReplacedTest, AnImportSaysWhichOfTheTradersOwnSettingsItRemoves) {
    const QString file = sandbox.writeFile(
        QStringLiteral("watchlists.json"),
        deskFile({{QStringLiteral("watchlist/list/Swing"), QStringList{QStringLiteral("ES"), QStringLiteral("NQ")}}}));
    auto l = launch();
    ShellHost& w = *l->window;
    testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
    ASSERT_TRUE(testkit::choosePreference(&w, QStringLiteral("Risk"), "riskDailyLoss", 750.0));
    ASSERT_EQ(QSettings().value(QStringLiteral("risk/daily_loss_limit")).toDouble(), 750.0);

    for (const bool imported : {false, true}) {
        SCOPED_TRACE(imported ? "imported" : "declined");
        QString asked;
        ModalAnswers answers({pickFile(file), [&asked, imported](QDialog* d) {
                                  asked = dialogText(d);
                                  imported ? d->accept() : d->reject();
                              }});
        workspace::onImportWorkspaceJson(w);
        ASSERT_EQ(answers.titles.size(), 2);
        const qsizetype removed = asked.indexOf(QStringLiteral("Your settings that the file does not hold are removed: "));
        ASSERT_GE(removed, 0) << asked.toStdString();
        const QString removedLine = asked.mid(removed).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(removedLine.contains(QStringLiteral("risk"))) << removedLine.toStdString();
        EXPECT_FALSE(removedLine.contains(QStringLiteral("watchlist"))) << "the file's own group is replaced, not removed";
        EXPECT_TRUE(asked.contains(QStringLiteral("This includes risk, broker or webhook settings: risk")))
            << asked.toStdString();
        QSettings store;
        EXPECT_EQ(store.contains(QStringLiteral("risk/daily_loss_limit")), !imported) << "as the question said";
        EXPECT_EQ(store.contains(QStringLiteral("watchlist/list/Swing")), imported);
    }
}

// A desk file of another version: its panel layout is set aside at the restore and the default
// arrangement opens, so the question says so before anything is replaced.
TEST_F(DeskReplacedTest, AnImportOfAnotherVersionsLayoutSaysItsPanelsOpenInTheDefaultArrangement) {
    auto l = launch();
    ShellHost& w = *l->window;
    testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
    struct Row {
        const char* name;
        int version;
        bool said;
    };
    const Row rows[] = {
        {"a newer version", kWorkspaceVersion + 1, true},
        {"an older version", kWorkspaceVersion - 1, true},
        {"this version", kWorkspaceVersion, false},
    };
    const QString note = QStringLiteral("The file's panel layout is from another version of the terminal (layout "
                                        "version %1, this one reads %2): the panels open in the default arrangement.");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = sandbox.writeFile(QStringLiteral("desk-%1.json").arg(row.version),
                                               deskFile({{QStringLiteral("shell/workspaceVersion"), row.version},
                                                         {QStringLiteral("workspace/bus_symbol"), QStringLiteral("GC")}}));
        QString asked;
        ModalAnswers answers({pickFile(file), [&asked](QDialog* d) {
                                  asked = dialogText(d);
                                  d->reject();
                              }});
        workspace::onImportWorkspaceJson(w);
        ASSERT_EQ(answers.titles.size(), 2);
        EXPECT_EQ(asked.contains(note.arg(row.version).arg(kWorkspaceVersion)), row.said) << asked.toStdString();
        EXPECT_NE(QSettings().value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("GC"))
            << "declined, nothing changed";
    }
    // Taken, the newer file's desk opens on the default arrangement, as said.
    const QString newer = sandbox.path(QStringLiteral("desk-%1.json").arg(kWorkspaceVersion + 1));
    ModalAnswers answers({pickFile(newer), accept});
    workspace::onImportWorkspaceJson(w);
    ASSERT_EQ(answers.titles.size(), 2);
    EXPECT_EQ(WorkspaceSession::of(w).activePresetId, QStringLiteral("one-screen"));
}

// A file from another machine: written by a newer version in a format this one cannot read, or
// damaged on its way, it is refused with the reason and the trader's settings stay as they were
// (before, the newer file was read as this format and the damaged setting was dropped, so the
// trader lost their own value of it too). Taken, it cannot point the terminal's own files at a
// path of its choosing: the trader's export path stays, and their export leaves it out.
TEST_F(DeskReplacedTest, AFileFromAnotherMachineIsRefusedWholeOrTakenWithoutItsPaths) {
    auto l = launch();
    ShellHost& w = *l->window;
    testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
    const QString myRecord = sandbox.path(QStringLiteral("autodesk-record.json"));
    {
        QSettings mine;
        mine.setValue(QStringLiteral("workspace/bus_symbol"), QStringLiteral("ES"));
        mine.setValue(QStringLiteral("watchlist/list/Swing"), QStringList{QStringLiteral("ES"), QStringLiteral("NQ")});
        mine.setValue(QStringLiteral("autodesk/export_path"), myRecord);
    }
    const QString watchlist = workspace::encodeVariant(QStringList{QStringLiteral("CL"), QStringLiteral("GC")});
    const auto document = [&](const QString& format, const QString& watchlistValue, const QString& exportPath) {
        QJsonObject keys{{QStringLiteral("workspace/bus_symbol"), workspace::encodeVariant(QStringLiteral("GC"))},
                         {QStringLiteral("watchlist/list/Swing"), watchlistValue}};
        if (!exportPath.isEmpty())
            keys.insert(QStringLiteral("autodesk/export_path"), workspace::encodeVariant(exportPath));
        return QJsonDocument(QJsonObject{{QStringLiteral("_format"), format},
                                         {QStringLiteral("_appVersion"), QStringLiteral("1.12.3")},
                                         {QStringLiteral("keys"), keys}})
            .toJson();
    };
    struct Row {
        const char* name;
        QByteArray file;
        const char* said;
    };
    const Row refused[] = {
        {"a newer format", document(QStringLiteral("quorvane-workspace-v3"), watchlist, QString()),
         "The file was written by version 1.12.3 of the terminal, in a newer workspace format "
         "(quorvane-workspace-v3); this version (1.10.241) reads quorvane-workspace-v2 and older - nothing was "
         "changed."},
        {"a value cut short", document(QStringLiteral("quorvane-workspace-v2"), watchlist.left(watchlist.size() - 12),
                                       QString()),
         "The file is damaged: 1 of its settings cannot be read (watchlist/list/Swing) - nothing was changed."},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        const QString file = sandbox.writeFile(QStringLiteral("colleague.json"), row.file);
        QString alert;
        ModalAnswers answers({pickFile(file), [&alert](QDialog* d) {
                                  alert = dialogText(d);
                                  d->accept();
                              }});
        workspace::onImportWorkspaceJson(w);
        ASSERT_EQ(answers.titles, (QStringList{QStringLiteral("Import Workspace"), QStringLiteral("Import Workspace")}));
        EXPECT_TRUE(alert.contains(QString::fromUtf8(row.said))) << alert.toStdString();
        QSettings store;
        EXPECT_EQ(store.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("ES"));
        EXPECT_EQ(store.value(QStringLiteral("watchlist/list/Swing")).toStringList(),
                  (QStringList{QStringLiteral("ES"), QStringLiteral("NQ")}));
    }

    const QString elsewhere = QDir(sandbox.path(QStringLiteral("outside"))).filePath(QStringLiteral(".profile"));
    const QString file = sandbox.writeFile(QStringLiteral("colleague.json"),
                                           document(QStringLiteral("quorvane-workspace-v2"), watchlist, elsewhere));
    ModalAnswers answers({pickFile(file), accept});
    workspace::onImportWorkspaceJson(w);
    ASSERT_EQ(answers.titles.size(), 2);
    QSettings store;
    EXPECT_EQ(store.value(QStringLiteral("workspace/bus_symbol")).toString(), QStringLiteral("GC")) << "taken";
    EXPECT_EQ(store.value(QStringLiteral("autodesk/export_path")).toString().toStdString(), myRecord.toStdString());
    const QString exported = sandbox.path(QStringLiteral("mine.json"));
    ASSERT_TRUE(workspace::exportWorkspaceToFile(w, exported, nullptr, nullptr));
    QFile mine(exported);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_FALSE(mine.readAll().contains("autodesk/export_path"));
}

// Two starts in a row died before the window came up: the third sets the saved panel layout
// aside, as a crash loop needs, and the trader hears where it went once the window is up, on
// a card that waits to be read; Restore Previous Workspace brings the layout back.
TEST_F(DeskReplacedTest, ALayoutSetAsideAfterFailedStartsIsSaidAndComesBack) {
    const auto said = [] {
        int n = 0;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            n += e.text.startsWith(QLatin1String("Layout set aside"));
        return n;
    };
    QByteArray layout;
    {
        auto first = launch();
        testkit::putAwayTheGreetingsAndKeepMyDesk(first->window.get());
        first->window->dispatchOpenPanel(QStringLiteral("journal"));
        ASSERT_TRUE(workspace::persistWorkspace(*first->window, true));
        layout = QSettings().value(QStringLiteral("shell/dockState")).toByteArray();
        ASSERT_FALSE(layout.isEmpty());
    }
    // The start before died, then this one: the guard of the next start counts two.
    QSettings& store = livesettings::writer();
    store.setValue(QStringLiteral("boot/in_progress"), true);
    store.setValue(QStringLiteral("boot/dirty_streak"), 1);
    MessageLog::instance().clear();
    ASSERT_EQ(checkDirtyBoot(store), 2);
    ASSERT_FALSE(QSettings().contains(QStringLiteral("shell/dockState")));
    {
        auto healed = launch();
        QCoreApplication::processEvents();
        EXPECT_EQ(said(), 1) << "the card is said once the window is up";
        ModalAnswers restore({accept, accept});
        workspace::restorePreviousWorkspace(*healed->window);
        ASSERT_EQ(restore.titles.size(), 2);
        clearDirtyBootSentinel(store);
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("shell/dockState")).toByteArray(), layout)
        << "Restore Previous Workspace brings the layout back";
    MessageLog::instance().clear();
    auto next = launch();
    QCoreApplication::processEvents();
    EXPECT_EQ(said(), 0) << "a clean start says nothing";
    EXPECT_TRUE(next->isOpen("journal-board-panel"));
}

} // namespace

