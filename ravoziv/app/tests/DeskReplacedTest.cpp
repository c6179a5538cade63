// What replaces the trader's whole desk in one command keeps the desk on screen to come back:
// the full window a trader runs, its commands answered through their own dialogs, and a new
// start on the same settings files.
#include "app/Subsystems.h"

#include "ModalAnswers.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "core/workspace.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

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

TEST_F(DeskReplacedTest, AnImportKeepsTheDeskOnScreenForRestorePrevious) {
    const QString file = sandbox.writeFile(
        QStringLiteral("colleague.json"),
        QJsonDocument(QJsonObject{{QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v2")},
                                  {QStringLiteral("keys"),
                                   QJsonObject{{QStringLiteral("workspace/bus_symbol"),
                                                workspace::encodeVariant(QStringLiteral("GC"))}}}})
            .toJson());
    {
        auto first = launch();
        ShellHost& w = *first->window;
        testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
        // The journal opened since the last save: the autosave has not come round yet.
        w.dispatchOpenPanel(QStringLiteral("journal"));
        ASSERT_TRUE(first->isOpen("journal-board-panel"));

        ModalAnswers answers({[&file](QDialog* d) {
                                  auto* pick = qobject_cast<QFileDialog*>(d);
                                  ASSERT_NE(pick, nullptr) << d->windowTitle().toStdString();
                                  pick->selectFile(file);
                                  static_cast<QDialog*>(pick)->accept();
                              },
                              accept});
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

} // namespace
