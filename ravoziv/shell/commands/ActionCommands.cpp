// The built-in action commands: their table and the steps of the longer ones.
#include "shell/commands/ActionCommands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QStatusBar>

#include <DockManager.h>
#include <DockWidget.h>

#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/ShownText.h"
#include "shell/ToastManager.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/PanelCatalog.h"
#include "shell/menus/MenuChrome.h"
#include "shell/terminal_polish.h"
#include "shell/windows/HotkeyCheatSheet.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

namespace {

using Row = ActionCommandRow;
using W = ShellHost;

// Name of the dynamic property on the window under which acToggleRenko keeps the timeframe to go
// back to. Each window therefore has its own memory, and it goes when the window does.
constexpr char kAcRenkoMemory[] = "actionRenkoMemory";
// A study template is a short list of studies and their inputs (a few hundred bytes each); a
// file past this is not one, and reading it whole would only stall the window.
constexpr qint64 kStudyTemplateMaxBytes = 2 * 1024 * 1024;

// One shared set of dialog hooks, built on first use and returned by reference so that
// setActionDialogs can replace it. Each helper below tests its own hook and falls back to the real
// dialog when that hook is empty, so a set may be filled in part.
ActionDialogs& acDialogs() {
    static ActionDialogs dialogs;
    return dialogs;
}

// Gives back an empty path when the user cancels, which the callers take as a silent stop and not
// as a failure.
QString acSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
    if (acDialogs().saveFileName)
        return acDialogs().saveFileName(parent, caption, suggested, filter);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

// The real dialog gets an empty start folder, so Qt chooses where it opens. A cancelled dialog
// gives an empty path, as with saving.
QString acOpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
    if (acDialogs().openFileName)
        return acDialogs().openFileName(parent, caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void acAlert(QWidget* parent, const QString& title, const QString& text) {
    if (acDialogs().alert)
        acDialogs().alert(parent, title, text);
    else
        prompt::alert(parent, title, text);
}

// The answer guards a change that replaces existing work: acImportStudies goes on only when this
// returns true.
bool acConfirm(QWidget* parent, const QString& title, const QString& text) {
    if (acDialogs().confirm)
        return acDialogs().confirm(parent, title, text);
    return prompt::confirm(parent, title, text);
}

void acStatus(W& w, const QString& text, int ms) {
    // Looks for an existing bar among the window's direct children, so a status bar nested inside
    // a docked panel is not used by mistake. Without a bar the message is dropped, so nothing that
    // must be seen should depend on this route alone.
    if (QStatusBar* bar = w.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, ms);
}

// May return null, so each caller tests the pointer before it reads a handler from it.
ActionTargets* acTargets(W& w) { return ActionTargets::find(w.core()); }

// A window operation that a later subsystem provides; until then the trader is told so
// rather than the command doing nothing silently.
void acWindowAction(W& w, const Row& row) {
    const QString id = QString::fromLatin1(row.id);
    // Handlers are keyed by the command id. The contains() test has to come first, because value()
    // for an unknown id would hand back an empty default with nothing to call.
    if (ActionTargets* t = acTargets(w); t && t->windowActions.contains(id)) {
        t->windowActions.value(id)(w);
        return;
    }
    // Reached when no handler is registered for the id. For example, "journal.simGym" without an
    // entry writes its id to the log and shows the notice for 3000 ms.
    logFormatted(LogLevel::Info, "commands: {} has no target yet", id.toStdString());
    acStatus(w, tr_("Not available yet"), 3000);
}

// ----------------------------------------------------------------------- application and view

void acCommandLine(W& w, const Row&) {
    // The mnemonic bar lives in the marquee; without one, nothing happens.
    auto* bar = w.findChild<QLineEdit*>(QStringLiteral("mnemonicBar"));
    if (!bar)
        return;
    // Selecting the old text after taking focus means the next key typed replaces it instead of
    // adding to it.
    bar->setFocus(Qt::ShortcutFocusReason);
    bar->selectAll();
}

void acPreferences(W& w, const Row&) { w.openPreferencesDialog(); }

void acThemeToggle(W& w, const Row&) {
    // Holds the theme as it was before the switch, so both uses below are inverted: when it is
    // true, setUiTheme gets false for its light argument and the status line names DARK, the theme
    // now in force.
    const bool light = currentThemeRef() == Theme::Light;
    menus::setUiTheme(w, !light, true);
    acStatus(w, light ? tr_("Theme: DARK") : tr_("Theme: LIGHT"), 2500);
}

void acSymbolSwitcher(W& w, const Row&) { w.onShowSymbolSwitcher(); }
void acCheatSheet(W& w, const Row&) { w.onShowHotkeyCheatSheet(); }
// A dialog the trader left open (a modal one blocks the window behind it) is dismissed first, as
// its Cancel would: Quit always quits.
void acQuit(W& w, const Row&) {
    // Hidden and modeless dialogs are passed over. A dialog run through exec() has its code resume
    // only after this command returns to the event loop, so the window is asked to close before
    // that code sees the rejected result.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    w.close();
}
void acAbout(W& w, const Row&) { menus::showAboutBox(w); }

// ----------------------------------------------------------------- tables, replay and journal

void acInstantReplay(W& w, const Row& row) {
    // A window without a symbol bus and a bus without a symbol both end up as an empty string, so
    // one check and one message cover the two cases.
    const QString symbol = w.symbolBus() ? w.symbolBus()->symbol() : QString();
    if (symbol.isEmpty()) {
        acStatus(w, tr_("Instant replay: no active symbol"), 4000);
        return;
    }
    // The film room replays the recorded tape; while it is absent the trader is told so.
    ActionTargets* t = acTargets(w);
    // Falling back to acWindowAction still gives a handler registered under this row's id its
    // chance before the "Not available yet" notice appears.
    if (!t || !t->openGameFilm) {
        acWindowAction(w, row);
        return;
    }
    // The clock is read once so that both ends of the range come from the same instant. The range
    // is in milliseconds: 300000 is 5 × 60 × 1000, so with now at 1,000,000 the replay would run
    // from 700,000 to 1,000,000.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    w.openGameFilm(symbol, now - 300000, now, false, QStringLiteral("Instant replay \u2014 last 5 minutes"), false, 0);
}

void acCopyAll(W&, const Row&) {
    QAbstractItemView* view = lastFocusedTable();
    if (!view)
        return;
    // Tabs between the cells let a spreadsheet split the pasted text into columns. An empty result
    // leaves the clipboard as it was, so the user does not lose what was there.
    const QString text = viewAllText(view, QLatin1Char('\t'), true);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void acExportCsv(W& w, const Row&) {
    QAbstractItemView* view = lastFocusedTable();
    // The table is rendered here just to learn whether it has any text, so the user is not asked
    // for a file name for nothing. writeTableCsv renders it again after the dialog, so the file
    // holds the rows as they stand at the time of writing.
    if (!view || viewAllText(view, QLatin1Char(','), true).isEmpty())
        return;
    const QString path = acSaveFileName(&w, QStringLiteral("Export CSV"), QStringLiteral("quorvane-table.csv"),
                                        tr_("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    // A failed write is reported: a trader must never believe a file holds the table when it
    // does not.
    if (!writeTableCsv(view, path, &error))
        acAlert(&w, tr_("Export failed"), tr_("Couldn't write %1.").arg(path));
    else
        acStatus(w, tr_("Table exported to %1").arg(path), 4000);
}

// Brings a keyed dock to the front, creating it if needed. The stem finds the catalog row and its
// slot, while the key is passed to surfaceSingletonDock; the two are separate names for the same
// panel and must be given as a matching pair.
void acSurfaceKeyed(W& w, const char* stem, const char* key) {
    KeyedDocks* keyed = w.keyedDocks();
    const PanelRow* row = keyed ? keyed->rowByStem(stem) : nullptr;
    if (!keyed || !row || !w.dockManager())
        return;
    bool created = false;
    ads::CDockWidget* dock = keyed->ensureSlot(*row, &created);
    if (!dock)
        return;
    // A dock made just now has no place in the layout yet, so it is added at the bottom before it
    // is surfaced. One that already existed skips this step, otherwise each use of the command
    // would pull it away from where the user had put it.
    if (created)
        w.dockManager()->addDockWidget(ads::BottomDockWidgetArea, dock);
    w.surfaceSingletonDock(dock, key);
}

// Surfaces the journal first, so that a handler registered for this row runs after the panel has
// been brought up. With no handler the command ends there without the "Not available yet" notice,
// since showing the journal is already a visible result.
void acDayCard(W& w, const Row& row) {
    acSurfaceKeyed(w, "Journal", "journal");
    if (ActionTargets* t = acTargets(w); t && t->windowActions.contains(QString::fromLatin1(row.id)))
        t->windowActions.value(QString::fromLatin1(row.id))(w);
}

// Works in the same two steps as acDayCard: open the gallery panel, then run the handler for this
// id if there is one. The gallery goes through openByStem and needs no key.
void acGalleryAttach(W& w, const Row& row) {
    if (KeyedDocks* keyed = w.keyedDocks())
        keyed->openByStem("TradeGallery");
    if (ActionTargets* t = acTargets(w); t && t->windowActions.contains(QString::fromLatin1(row.id)))
        t->windowActions.value(QString::fromLatin1(row.id))(w);
}

// ---------------------------------------------------------------------------- focused panel

void acFocusedPanel(W& w, const Row& row) {
    // The target is the dock that the dock manager reports as focused, not the widget with
    // keyboard focus. A missing manager, no focused dock or an empty dock all come out as a null
    // panel and end the command.
    ads::CDockManager* manager = w.dockManager();
    ads::CDockWidget* dock = manager ? manager->focusedDockWidget() : nullptr;
    QWidget* panel = dock ? dock->widget() : nullptr;
    if (!panel)
        return;
    const QString id = QString::fromLatin1(row.id);
    ActionTargets* t = acTargets(w);
    // A registered entry names the class it expects; for an id without an entry the class comes
    // from panelClassFor. An entry with an empty class name does not fall through to that second
    // source, and the check below then stops the command.
    const QByteArray cls =
        t && t->panelActions.contains(id) ? t->panelActions.value(id).className : ActionTargets::panelClassFor(id);
    // Several rows share a key: "G" belongs to the DOM, TPO and footprint overlays alike.
    // Comparing the panel's class keeps "panel.tpo.toggleGex" from acting on a focused DOM panel.
    // The comparison uses Qt's class names, so the panel headers are not needed here.
    if (cls.isEmpty() || !panel->inherits(cls.constData()))
        return;
    // An entry can carry a class name without a function to run, so the function is tested as well
    // before the call.
    if (t && t->panelActions.contains(id) && t->panelActions.value(id).run)
        t->panelActions.value(id).run(panel);
}

// -------------------------------------------------------------------------------------- chart

void acDrawTool(W& w, const Row& row) {
    // One function serves all the drawing rows, and row.arg tells the chart which tool to select:
    // "chart.levels.tool.fib" passes 4 and "chart.levels.tool.select" passes 0. The numbers in the
    // table must therefore agree with those the chart handler expects.
    QWidget* chart = mainChartOf(w);
    ActionTargets* t = acTargets(w);
    if (chart && t && t->chartSetDrawTool)
        t->chartSetDrawTool(chart, row.arg);
}

void acCopySnapshot(W& w, const Row&) {
    QWidget* chart = mainChartOf(w);
    ActionTargets* t = acTargets(w);
    if (chart && t && t->chartCopySnapshot)
        t->chartCopySnapshot(chart);
}

// Reads the chart's symbol when the flag is true and its timeframe when it is false. Missing
// targets or a missing reader give an empty string, so callers must cope with one. The chart
// pointer is handed on unchecked, and callers test it beforehand.
QString acChartText(W& w, QWidget* chart, bool symbol) {
    ActionTargets* t = acTargets(w);
    if (!t)
        return QString();
    const auto& read = symbol ? t->chartSymbol : t->chartTimeframe;
    return read ? read(chart) : QString();
}

void acSetTimeframe(W& w, QWidget* chart, const QString& timeframe) {
    if (ActionTargets* t = acTargets(w); t && t->chartSetTimeframe) {
        t->chartSetTimeframe(chart, timeframe);
        return;
    }
    // Without a registered setter the slot is called by name, which needs a setTimeframe taking a
    // QString to be known to Qt's meta-object system. The direct connection makes the change
    // happen before this function returns.
    QMetaObject::invokeMethod(chart, "setTimeframe", Qt::DirectConnection, Q_ARG(QString, timeframe));
}

void acToggleRenko(W& w, const Row&) {
    QWidget* chart = mainChartOf(w);
    if (!chart)
        return;
    const QString timeframe = acChartText(w, chart, false);
    // A timeframe starting with a capital K counts as Renko. Starting from "5m", the first toggle
    // stores "5m" and sets "K1"; the second sees "K1" and goes back to "5m". If the chart was
    // already on a K timeframe and nothing is stored, it goes to "VOL".
    if (timeframe.startsWith(QLatin1Char('K'), Qt::CaseSensitive)) {
        const QString memory = w.property(kAcRenkoMemory).toString();
        acSetTimeframe(w, chart, memory.isEmpty() ? QStringLiteral("VOL") : memory);
        return;
    }
    // Stored on this branch alone, so a K timeframe never overwrites the memory and the way back
    // is kept. If the timeframe could not be read, an empty string is stored, and the next toggle
    // back then uses "VOL".
    w.setProperty(kAcRenkoMemory, timeframe);
    acSetTimeframe(w, chart, QStringLiteral("K1"));
}

void acExportStudies(W& w, const Row&) {
    QWidget* chart = mainChartOf(w);
    ActionTargets* t = acTargets(w);
    // Without a chart, or a chart that cannot give its studies yet, nothing happens.
    if (!chart || !t || !t->chartExportStudyTemplate)
        return;
    // The studies are collected before the file dialog opens, so the file holds them as they were
    // when the command was given. An empty document means there is nothing to export, and the user
    // is told so before being asked for a name.
    const QByteArray doc = t->chartExportStudyTemplate(chart);
    if (doc.isEmpty()) {
        acAlert(&w, tr_("Export Study Template"), tr_("This chart has no studies on it yet."));
        return;
    }
    // Both values are filled in by a single arg() call, so a percent sign in the symbol cannot be
    // taken for the second placeholder. Symbol "ESZ5" with timeframe "5M" suggests
    // "esz5-5m-studies.json".
    const QString suggested = QStringLiteral("%1-%2-studies.json")
                                  .arg(acChartText(w, chart, true).toLower(), acChartText(w, chart, false).toLower());
    const QString path = acSaveFileName(&w, tr_("Export study template"), suggested, tr_("Study templates (*.json)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeFileAtomically(path, doc, &error)) {
        acAlert(&w, tr_("Export failed"), tr_("Couldn't write %1.").arg(path));
        return;
    }
    // Reached only after the write has succeeded, so the toast never announces a file that was not
    // saved. It shows the bare file name to stay short.
    ToastManager::instance().push(ToastManager::Info, tr_("Study template exported"),
                                  tr_("%1 — import it on any chart.").arg(QFileInfo(path).fileName()));
}

void acImportStudies(W& w, const Row&) {
    QWidget* chart = mainChartOf(w);
    ActionTargets* t = acTargets(w);
    if (!chart || !t || !t->chartImportStudyTemplate)
        return;
    const QString path = acOpenFileName(&w, tr_("Import study template"), tr_("Study templates (*.json)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QString why;
    // The size limit passed here is 2 × 1024 × 1024 = 2,097,152 bytes. The file is read before the
    // user is asked to confirm, so the question about replacing studies is never put for a file
    // that cannot be read.
    const StoredFileRead read = readStoredFile(path, kStudyTemplateMaxBytes, &bytes, &why);
    if (read != StoredFileRead::Ok) {
        // A link to a device or an oversized file is refused before anything is read; the
        // reason goes with the usual message.
        QString text = tr_("Couldn't read %1.").arg(path);
        // A refusal is logged and its reason is added to the alert, since the path alone would not
        // explain why an existing file was turned down. Other read failures show just the path.
        if (read == StoredFileRead::Refused) {
            logFormatted(LogLevel::Warn, "ActionCommands: study template refused: {}", why.toStdString());
            text += QLatin1Char(' ') + shellShownText(why);
        }
        acAlert(&w, tr_("Import failed"), text);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    // Answering no leaves the chart untouched, because up to this point the file has only been
    // read into memory.
    if (!acConfirm(&w, tr_("Import Study Template"),
                   tr_("Replace this chart's studies with the ones in %1?").arg(name)))
        return;
    QString error;
    // The bytes have not been checked as a template before this call; the chart's own importer
    // decides. When it returns false, the text it left in error is what the user sees.
    if (t->chartImportStudyTemplate(chart, bytes, &error))
        ToastManager::instance().push(ToastManager::Info, tr_("Study template imported"), name);
    else
        acAlert(&w, tr_("Import failed"), shellShownText(error));
}

// -------------------------------------------------------------------------------------- trade

void acLadder(W& w, const Row& row) {
    // The ladder is looked up from keyboard focus on each call and is never remembered, so an
    // order key cannot reach a ladder that the user has left. With no ladder in focus the command
    // ends in a toast and no handler runs.
    QWidget* ladder = ladderInFocusChain();
    if (!ladder) {
        toastNoFocusedLadder();
        return;
    }
    const QString id = QString::fromLatin1(row.id);
    // The handler is chosen by id and receives just the ladder, so the five quantity presets are
    // told apart by their ids and not by row.arg. An id without an entry leaves the ladder alone.
    if (ActionTargets* t = acTargets(w); t && t->ladderActions.contains(id))
        t->ladderActions.value(id)(ladder);
}

// -------------------------------------------------------------------------- alerts, workspace

void acNewAlert(W& w, const Row&) {
    KeyedDocks* keyed = w.keyedDocks();
    if (!keyed)
        return;
    // The panel is opened only when it has no dock yet, so a second use works with the existing
    // one.
    if (!keyed->dockByStem("Alerts"))
        w.openPanelByOpener("onAddAlertsPanel");
    // Looked up again because the opener above may have just created the dock. If it is still
    // missing or has no content, there is nothing to send the request to.
    ads::CDockWidget* dock = keyed->dockByStem("Alerts");
    QWidget* body = dock ? dock->widget() : nullptr;
    if (!body)
        return;
    // The alerts window lives above this floor; its slot is called by name once the command
    // has returned, and a placeholder without the slot is left alone.
    for (QObject* o : QList<QObject*>{body} + body->findChildren<QObject*>())
        if (o->metaObject()->indexOfMethod("onNewAlert()") >= 0) {
            // Only the first match gets the call, with the dock's own widget tried before its
            // descendants, so one command cannot open several new alerts. Qt drops a queued call
            // if its receiver is destroyed before delivery.
            QMetaObject::invokeMethod(o, "onNewAlert", Qt::QueuedConnection);
            return;
        }
}

void acTemplates(W& w, const Row&) { workspace::onShowWorkspaceTemplates(w); }
void acSave(W& w, const Row&) { workspace::onSaveWorkspace(w); }
void acLoad(W& w, const Row&) { workspace::onImportWorkspaceJson(w); }
void acReset(W& w, const Row&) { workspace::onResetWorkspace(w); }

// The commands in registration order, group by group.
constexpr Row kAcRows[] = {
    // Application, view and navigation.
    {"app.preferences", "Edit: Preferences (Settings)", "Edit", "", acPreferences, 0},
    {"app.commandLine", "Focus: Command Line (mnemonic bar)", "App", "Ctrl+L", acCommandLine, 0},
    {"view.theme.toggle", "View: Toggle light / dark theme", "View", "", acThemeToggle, 0},
    {"view.messageMonitor", "View: Message Monitor (everything the terminal said)", "View", "", acWindowAction, 0},
    {"nav.symbolSwitcher", "Navigate: Go to Symbol…", "Navigation", "Ctrl+K", acSymbolSwitcher, 0},
    {"help.hotkeyCheatSheet", "Help: Show Hotkey Cheat Sheet", "Help", "F1", acCheatSheet, 0},
    {"file.quit", "File: Quit", "File", "Ctrl+Q", acQuit, 0},
    {"help.about", "Help: About Quorvane Ravoziv", "Help", "", acAbout, 0},
    // Tables, replay, narration, journal and studies.
    {"replay.instant", "Replay: Instant replay (last 5 minutes)", "Replay", "", acInstantReplay, 0},
    {"table.copyAll", "Table: Copy All Rows (with headers)", "Table", "", acCopyAll, 0},
    {"table.exportCsv", "Table: Export CSV...", "Table", "", acExportCsv, 0},
    {"ship.marketOverview", "Ship: Market Overview (spoken briefing)", "Ship", "", acWindowAction, 0},
    {"journal.gallery.attach", "Gallery: Attach an image to a trade", "Journal", "", acGalleryAttach, 0},
    {"journal.dayCard", "Journal: Day Card → clipboard (today)", "Journal", "Ctrl+Shift+D", acDayCard, 0},
    {"journal.simGym", "Journal: Sim Gym — Trade a Past Session", "Journal", "", acWindowAction, 0},
    {"studies.windTunnel", "Studies: Wind Tunnel — Test a Study on Recorded Tape", "Studies", "", acWindowAction, 0},
    {"journal.evalGym", "Journal: Eval Gym — Rehearse a Funded Evaluation", "Journal", "", acWindowAction, 0},
    // Focused panel.
    {"panel.dom.toggleGex", "DOM: Toggle gamma (GEX) overlay", "Panel", "G", acFocusedPanel, 0},
    {"panel.dom.toggleFootprint", "DOM: Toggle footprint overlay", "Panel", "F", acFocusedPanel, 0},
    {"panel.dom.toggleVolumeBuckets", "DOM: Toggle volume buckets", "Panel", "V", acFocusedPanel, 0},
    {"panel.dom.toggleTapeStrip", "DOM: Toggle tape strip", "Panel", "T", acFocusedPanel, 0},
    {"panel.dom.toggleDepthProfile", "DOM: Toggle depth profile", "Panel", "D", acFocusedPanel, 0},
    {"panel.tpo.cycleRenderMode", "TPO: Cycle render mode (Letters/Bars/Mixed)", "Panel", "R", acFocusedPanel, 0},
    {"panel.tpo.toggleGex", "TPO: Toggle gamma (GEX) overlay", "Panel", "G", acFocusedPanel, 0},
    {"panel.tpo.compositeMore", "TPO: More composite sessions", "Panel", "C", acFocusedPanel, 0},
    {"panel.tpo.compositeFewer", "TPO: Fewer composite sessions", "Panel", "Shift+C", acFocusedPanel, 0},
    {"panel.footprint.toggleNumbersOnly", "Footprint: Toggle numbers-only mode", "Panel", "N", acFocusedPanel, 0},
    {"panel.footprint.toggleGex", "Footprint: Toggle gamma (GEX) overlay", "Panel", "G", acFocusedPanel, 0},
    {"panel.gamma.cycleView", "Gamma: Cycle view (Spot/Full/Levels)", "Panel", "V", acFocusedPanel, 0},
    {"panel.gamma.toggleZeroDteLens", "Gamma: Toggle 0DTE lens", "Panel", "L", acFocusedPanel, 0},
    {"panel.gamma.toggleAlerts", "Gamma: Toggle alerts armed", "Panel", "A", acFocusedPanel, 0},
    {"panel.timesales.filterUp", "Time & Sales: Increase large-print filter (+5)", "Panel", "+", acFocusedPanel, 0},
    {"panel.timesales.filterDown", "Time & Sales: Decrease large-print filter (-5)", "Panel", "-", acFocusedPanel, 0},
    {"panel.timesales.clear", "Time & Sales: Clear tape", "Panel", "C", acFocusedPanel, 0},
    // Chart.
    {"chart.levels.tool.select", "Levels: Select Tool", "Chart", "", acDrawTool, 0},
    {"chart.levels.tool.horizontal", "Levels: Draw Horizontal", "Chart", "", acDrawTool, 1},
    {"chart.levels.tool.zone", "Levels: Draw Zone", "Chart", "", acDrawTool, 2},
    {"chart.levels.tool.trendline", "Levels: Draw Trendline", "Chart", "", acDrawTool, 3},
    {"chart.levels.tool.fib", "Levels: Draw Fib Retracement", "Chart", "", acDrawTool, 4},
    {"chart.levels.tool.rect", "Levels: Draw Rectangle", "Chart", "", acDrawTool, 5},
    {"chart.studies.exportTemplate", "Chart: Export Study Template…", "Chart", "", acExportStudies, 0},
    {"chart.studies.importTemplate", "Chart: Import Study Template…", "Chart", "", acImportStudies, 0},
    {"chart.levels.tool.vertical", "Levels: Draw Vertical Line", "Chart", "", acDrawTool, 15},
    {"chart.levels.tool.arrow", "Levels: Draw Arrow", "Chart", "", acDrawTool, 16},
    {"chart.levels.tool.pricelabel", "Levels: Stamp Price Label", "Chart", "", acDrawTool, 17},
    {"chart.levels.tool.avwap", "Levels: Draw Anchored VWAP", "Chart", "", acDrawTool, 6},
    {"chart.levels.tool.measure", "Levels: Measure / Ruler", "Chart", "", acDrawTool, 7},
    {"chart.levels.tool.text", "Draw: Text Note", "Chart", "", acDrawTool, 14},
    {"chart.toggleRenko", "Chart: Toggle Renko bricks", "Chart", "Ctrl+Shift+B", acToggleRenko, 0},
    {"chart.copySnapshot", "Chart: Copy Snapshot to Clipboard", "Chart", "F8", acCopySnapshot, 0},
    // Trading.
    {"trade.flattenAll", "Trade: FLATTEN ALL positions (emergency close)", "Trade", "F2", acWindowAction, 0},
    {"trade.dom.buyBid", "Trade: Buy LIMIT at best bid (focused ladder)", "Trade", "B", acLadder, 0},
    {"trade.dom.sellAsk", "Trade: Sell LIMIT at best ask (focused ladder)", "Trade", "S", acLadder, 0},
    {"trade.dom.buyMarket", "Trade: Buy MARKET (focused ladder)", "Trade", "Shift+B", acLadder, 0},
    {"trade.dom.sellMarket", "Trade: Sell MARKET (focused ladder)", "Trade", "Shift+S", acLadder, 0},
    {"trade.dom.qtyPreset1", "Trade: Qty preset 1 — 1 lot (focused ladder)", "Trade", "1", acLadder, 1},
    {"trade.dom.qtyPreset2", "Trade: Qty preset 2 — 2 lots (focused ladder)", "Trade", "2", acLadder, 2},
    {"trade.dom.qtyPreset3", "Trade: Qty preset 3 — 3 lots (focused ladder)", "Trade", "3", acLadder, 3},
    {"trade.dom.qtyPreset4", "Trade: Qty preset 4 — 5 lots (focused ladder)", "Trade", "4", acLadder, 4},
    {"trade.dom.qtyPreset5", "Trade: Qty preset 5 — 10 lots (focused ladder)", "Trade", "5", acLadder, 5},
    {"trade.dom.cancelLast", "Trade: Cancel LAST order (focused ladder)", "Trade", "Backspace", acLadder, 0},
    {"trade.dom.cancelAll", "Trade: Cancel ALL orders on symbol (focused ladder)", "Trade", "Shift+Backspace", acLadder,
     0},
    {"trade.dom.cycleBracket", "Trade: Cycle bracket template (focused ladder)", "Trade", "K", acLadder, 0},
    {"trade.dom.flatten", "Trade: Flatten symbol (focused ladder)", "Trade", "X", acLadder, 0},
    // Alerts and workspace.
    {"alerts.new", "Alert: New alert at current symbol", "Alerts", "", acNewAlert, 0},
    {"workspace.applyTemplate", "Workspace: Apply Template (Scalper/Swing/Options/Macro)", "Workspace", "Ctrl+Shift+Y",
     acTemplates, 0},
    {"workspace.save", "Workspace: Save", "Workspace", "Ctrl+S", acSave, 0},
    {"workspace.load", "Workspace: Import from JSON file...", "Workspace", "Ctrl+O", acLoad, 0},
    {"workspace.reset", "Workspace: Reset to defaults", "Workspace", "", acReset, 0},
};

} // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
// Its order is the order in which registerActionCommands adds the commands.
std::span<const ActionCommandRow> actionCommandRows() { return kAcRows; }

// Matches the whole id, case included, by walking the table. The returned pointer stays valid for
// the life of the program; an unknown id gives null.
const ActionCommandRow* findActionCommandRow(const QString& id) {
    for (const Row& row : kAcRows)
        if (id == QLatin1String(row.id))
            return &row;
    return nullptr;
}

void registerActionCommands(ShellHost& window) {
    CommandRegistry& registry = CommandRegistry::instance();
    // The loop variable must stay a reference: the action below keeps &row, which is then the
    // address of the table entry itself. With a copy in its place the pointer would dangle after
    // each turn of the loop.
    for (const Row& row : kAcRows) {
        Command c;
        c.id = QString::fromLatin1(row.id);
        // Titles are read as UTF-8 because some of them hold characters such as "…" and "—", which
        // Latin-1 would garble. The ids, categories and shortcuts are plain ASCII, so Latin-1 is
        // enough for them.
        c.title = QString::fromUtf8(row.title);
        c.category = QString::fromLatin1(row.category);
        c.shortcut = QString::fromLatin1(row.shortcut);
        // The registry outlives the window; a command run after it is gone does nothing.
        c.action = [w = QPointer<ShellHost>(&window), r = &row] {
            // The row is passed to its own function, which is how one function such as acLadder or
            // acDrawTool can serve many commands and still know which one was run.
            if (w)
                r->run(*w, *r);
        };
        registry.registerCommand(c);
    }
}

// Replaces the whole set at once, so hooks set earlier do not survive. Passing a default-made
// ActionDialogs with empty hooks brings the real dialogs back.
void setActionDialogs(ActionDialogs dialogs) { acDialogs() = std::move(dialogs); }

// Writes to a temporary file beside the target and puts it in place at the commit, so a failure on
// the way leaves an earlier file at that path as it was. The error pointer may be null and is set
// only on failure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A short write counts as a failure just as the -1 of an outright error does. The error text
    // is copied before the write is cancelled, so that it describes the failed write.
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // QSaveFile discards its temporary file unless it is committed, so the new contents count as
    // saved only when this step succeeds.
    if (!commitWhole(file)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeTableCsv(QAbstractItemView* view, const QString& path, QString* error) {
    const QString text = viewAllText(view, QLatin1Char(','), true);
    // An empty table is treated as a failure and no file is touched, so an existing export is not
    // replaced by one without rows.
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("the table is empty");
        return false;
    }
    // The three leading bytes are the UTF-8 byte order mark, which lets spreadsheet programs
    // recognise the encoding and show accented and other non-ASCII text correctly.
    return writeFileAtomically(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), error);
}

QWidget* mainChartOf(ShellHost& window) {
    KeyedDocks* keyed = window.keyedDocks();
    ads::CDockWidget* dock = keyed ? keyed->dockByStem("ChartCanvasV3") : nullptr;
    QWidget* body = dock ? dock->widget() : nullptr;
    if (!body)
        return nullptr;
    // The dock may hold the chart directly or wrapped in another widget, so the content itself is
    // tested before its descendants. The name includes the namespace because that is how Qt
    // records the class; renaming either one would make this return null and silently turn off the
    // chart commands.
    if (body->inherits("quorvane::ChartCanvasV3"))
        return body;
    const QList<QWidget*> inside = body->findChildren<QWidget*>();
    for (QWidget* w : inside)
        if (w->inherits("quorvane::ChartCanvasV3"))
            return w;
    return nullptr;
}

// Climbs from the focused widget through its parents, so focus in a field or button inside a
// ladder still counts as that ladder. If no widget of the application has focus, the loop body
// never runs and the result is null.
QWidget* ladderInFocusChain() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->inherits("quorvane::DomV2Window"))
            return w;
    return nullptr;
}

void toastNoFocusedLadder() {
    ToastManager::instance().push(ToastManager::Warn, tr_("Trade"),
                                  tr_("Keyboard trading acts on the FOCUSED DOM ladder — click a ladder first."));
}

} // namespace quorvane
