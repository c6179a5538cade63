// Every built-in action command run against the full window the terminal builds: none may
// answer "Not available yet", and every command that acts through a hook of a higher floor
// (the focused ladder, the focused panel, the main chart) finds its hook filled, since a
// missing one would make the command do nothing without a word.
#include "app/ActionTargetsRegistration.h"
#include "app/Subsystems.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

class ActionCommandAuditTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        setCurrentLocale(QStringLiteral("en"));
        // No file dialog, alert or confirmation waits for a person.
        ActionDialogs dialogs;
        dialogs.saveFileName = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
        dialogs.openFileName = [](QWidget*, const QString&, const QString&) { return QString(); };
        dialogs.alert = [](QWidget*, const QString&, const QString&) {};
        dialogs.confirm = [](QWidget*, const QString&, const QString&) { return false; };
        setActionDialogs(dialogs);
    }
    void TearDown() override { setActionDialogs(ActionDialogs{}); }
};

// What a command of each id family needs from the hooks, to be anything but silent.
struct HookNeed {
    const char* prefix;
    std::function<bool(const ActionTargets&, const QString& id)> filled;
};

const HookNeed kAuditHookNeeds[] = {
    {"panel.", [](const ActionTargets& t, const QString& id) { return t.panelActions.contains(id); }},
    {"trade.dom.", [](const ActionTargets& t, const QString& id) { return t.ladderActions.contains(id); }},
    {"chart.levels.tool.", [](const ActionTargets& t, const QString&) { return bool(t.chartSetDrawTool); }},
    {"chart.copySnapshot", [](const ActionTargets& t, const QString&) { return bool(t.chartCopySnapshot); }},
    {"chart.studies.export", [](const ActionTargets& t, const QString&) { return bool(t.chartExportStudyTemplate); }},
    {"chart.studies.import", [](const ActionTargets& t, const QString&) { return bool(t.chartImportStudyTemplate); }},
    {"chart.toggleRenko",
     [](const ActionTargets& t, const QString&) { return bool(t.chartTimeframe) && bool(t.chartSetTimeframe); }},
    {"replay.instant", [](const ActionTargets& t, const QString&) { return bool(t.openGameFilm); }},
};

TEST_F(ActionCommandAuditTest, EveryActionCommandHasItsTarget) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    if (window.symbolBus())
        window.symbolBus()->setSymbol(QStringLiteral("ES"));
    const ActionTargets* targets = ActionTargets::find(&core);
    ASSERT_NE(targets, nullptr);

    QStringList silent;
    QStringList waiting;
    // Whatever a command opens modally (the preferences, the cheat sheet, the about box, a
    // workspace chooser) is closed as soon as it stands, so every command returns.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        else if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start();

    QStatusBar* bar = window.statusBar();
    ASSERT_NE(bar, nullptr);
    for (const ActionCommandRow& row : actionCommandRows()) {
        const QString id = QString::fromLatin1(row.id);
        for (const HookNeed& need : kAuditHookNeeds)
            if (id.startsWith(QLatin1String(need.prefix)) && !need.filled(*targets, id))
                silent << id;
        // Quitting ends the window; its target is the window's own close.
        if (id == QLatin1String("file.quit"))
            continue;
        ASSERT_TRUE(CommandRegistry::instance().contains(id)) << id.toStdString();
        bar->clearMessage();
        CommandRegistry::instance().exec(id);
        QApplication::processEvents();
        if (bar->currentMessage() == tr_("Not available yet"))
            waiting << id;
    }
    EXPECT_TRUE(waiting.isEmpty()) << "commands answering \"Not available yet\":\n"
                                   << waiting.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(silent.isEmpty()) << "commands whose hook nobody filled:\n"
                                  << silent.join(QLatin1Char('\n')).toStdString();
}

// The TPO and footprint commands on their windows: the render modes cycle back in three steps,
// the composite count keeps to 1..8, the flags flip each time, and a command of one class
// leaves a window of another alone.
TEST_F(ActionCommandAuditTest, TheTpoAndFootprintCommandsActOnTheirOwnWindows) {
    AppCore core(&engine, &dispatcher);
    registerActionTargets(core);
    const ActionTargets& t = ActionTargets::of(core);
    const auto run = [&t](const char* id, QWidget* panel) {
        const ActionTargets::PanelAction action = t.panelActions.value(QString::fromLatin1(id));
        ASSERT_TRUE(action.run) << id;
        EXPECT_TRUE(panel->inherits(action.className.constData())) << id;
        action.run(panel);
    };
    TpoV2Window tpo(nullptr);
    const TpoV2Window::RenderMode start = tpo.renderMode();
    for (int i = 0; i < 3; ++i)
        run("panel.tpo.cycleRenderMode", &tpo);
    EXPECT_EQ(tpo.renderMode(), start);
    run("panel.tpo.cycleRenderMode", &tpo);
    EXPECT_NE(tpo.renderMode(), start);

    tpo.setCompositeSessions(8);
    run("panel.tpo.compositeMore", &tpo);
    EXPECT_EQ(tpo.compositeSessions(), 8);
    tpo.setCompositeSessions(1);
    run("panel.tpo.compositeFewer", &tpo);
    EXPECT_EQ(tpo.compositeSessions(), 1);
    run("panel.tpo.compositeMore", &tpo);
    EXPECT_EQ(tpo.compositeSessions(), 2);

    const bool gex = tpo.gexEnabled();
    run("panel.tpo.toggleGex", &tpo);
    EXPECT_EQ(tpo.gexEnabled(), !gex);

    FootprintV2Window footprint(nullptr);
    const bool numbers = footprint.numbersOnly();
    run("panel.footprint.toggleNumbersOnly", &footprint);
    EXPECT_EQ(footprint.numbersOnly(), !numbers);
    const bool fpGex = footprint.gexEnabled();
    run("panel.footprint.toggleGex", &footprint);
    EXPECT_EQ(footprint.gexEnabled(), !fpGex);

    // The footprint's "G" on a TPO window does nothing to it.
    const bool tpoGex = tpo.gexEnabled();
    t.panelActions.value(QStringLiteral("panel.footprint.toggleGex")).run(&tpo);
    EXPECT_EQ(tpo.gexEnabled(), tpoGex);
    EXPECT_EQ(t.panelActions.value(QStringLiteral("panel.tpo.toggleGex")).className,
              QByteArray("quorvane::TpoV2Window"));
}

} // namespace
} // namespace quorvane
