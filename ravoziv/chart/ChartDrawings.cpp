// The primary chart's drawings on the window; see ChartDrawings.h.
#include "chart/ChartDrawings.h"

#include "chart/ChartEvents.h"
#include "chart/ChartPartsPointer.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartDock.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "levels/DrawingHistory.h"
#include "levels/LevelBackfiller.h"
#include "levels/LevelTouchEngine.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWiring.h"
#include "market/PriceText.h"
#include "core/prompt.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/commands/CommandRegistry.h"

#include <QApplication>

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace quorvane {
namespace {

// Looked up afresh on each call instead of being kept, since a closed dock comes back with a new
// chart. The callers test the result for null before they use it.
ChartParts* drawingsChartOf(ShellHost& window) { return partsOf(PrimaryChartRegistry::of(window)->primary()); }

// The price the chart shows for `symbol`, for a level's alert to take its side from before the
// symbol's first print; 0 when the chart shows another symbol or nothing.
double drawingsShownPrice(ShellHost& window, const QString& symbol) {
    return PrimaryChartRegistry::of(window)->shownPrice(symbol);
}

// Asks for a note's text the way the chart's own editors do (a stand-in answers in tests).
QString drawingsAskNote(ShellHost& window, bool* ok) {
    const QString title = tr_("Chart Note"), label = tr_("Note text:");
    if (const ChartDrawingTools::PromptSeam* seam = ChartDrawingTools::promptSeam(); seam && seam->getText)
        return seam->getText(title, label, QString(), ok);
    return prompt::getText(&window, title, label, QLineEdit::Normal, QString(), ok);
}

// Stores a drawing the chart asked for, then arms its alert, backfills its touches and records it
// for undo. These three come after the upsert because they need the id the store gives.
void drawingsOnCreate(ShellHost& window, const LevelObject& level) {
    LevelObject copy = level;
    // Only a text drawing that arrives without a note opens the prompt; one that already carries
    // its text is stored as it is.
    if (copy.kind == LevelKind::Text && copy.note.isEmpty()) {
        bool ok = false;
        const QString text = drawingsAskNote(window, &ok);
        if (!ok || text.trimmed().isEmpty())
            return; // a cancelled or blank note is dropped without a message
        // The trim above serves the blank test only: " stop " is stored with its spaces, while "
        // " was dropped.
        copy.note = text;
    }
    LevelsStore& store = LevelsStore::instance();
    const int64_t id = store.upsert(copy);
    // Without an id above 0 there is no stored drawing to arm, backfill or undo, so only the push
    // at the end runs.
    if (id > 0) {
        copy.id = id;
        // Read back so that the alert, the backfill and the history work from what the store
        // holds. If the read finds nothing, the requested copy with its new id stands in.
        const LevelObject stored = store.byId(id);
        if (stored.id > 0)
            copy = stored;
        armLevelAlert(window, copy, drawingsShownPrice(window, copy.symbol));
        LevelBackfiller::instance().backfillLevel(copy);
        drawingHistoryOf(window).recordCreate(copy);
    }
    pushLevelsToChart(window);
}

// Writes an edited drawing over the stored one, renews its alert from the new values and records
// both states, so that undo has the old one to return to.
void drawingsOnEdit(ShellHost& window, const LevelObject& level) {
    LevelsStore& store = LevelsStore::instance();
    // Must be read before the upsert, which replaces the state that undo needs.
    const LevelObject before = store.byId(level.id);
    store.upsert(level);
    // The teardown goes by the drawing's id, so it has to come before the arming: run afterwards,
    // it would be aimed at the alert just armed.
    teardownLevelAlert(window, level.id, false);
    armLevelAlert(window, level, drawingsShownPrice(window, level.symbol));
    // An id of 0 means the store held no such drawing, so there is no earlier state to record.
    if (before.id > 0)
        drawingHistoryOf(window).recordEdit(before, level);
    pushLevelsToChart(window);
}

// Removes one drawing with its alert and records it for undo. When the store removes nothing, the
// alert and the history stay untouched, and the chart is still brought back to the store's list.
void drawingsOnDelete(ShellHost& window, qint64 id) {
    LevelsStore& store = LevelsStore::instance();
    // Fetched while the drawing still exists: the history needs the whole object to restore it,
    // and the request brings only the id.
    const LevelObject before = store.byId(id);
    if (store.remove(id)) {
        teardownLevelAlert(window, id, false);
        if (before.id > 0)
            drawingHistoryOf(window).recordDelete(before);
    }
    pushLevelsToChart(window);
}

// Deletes a selection as one undo step. The drawings are copied first, then removed, and only
// those the store reports as removed are recorded.
void drawingsOnDeleteBatch(ShellHost& window, const QList<qint64>& ids) {
    LevelsStore& store = LevelsStore::instance();
    QList<LevelObject> stored;
    for (qint64 id : ids) {
        const LevelObject o = store.byId(id);
        if (o.id > 0)
            stored.append(o);
    }
    // Filled by `removeBatch`. With ids 4, 5 and 9, where 9 is unknown and only 4 gets removed,
    // `stored` holds 4 and 5, and 4 alone loses its alert and enters the history.
    QSet<int64_t> removed;
    store.removeBatch(QList<int64_t>(ids.begin(), ids.end()), &removed);
    DrawingHistory& history = drawingHistoryOf(window);
    // The records up to `closeGroup` belong together, so that a single undo brings back the whole
    // selection instead of one drawing per key press.
    history.openGroup();
    for (const LevelObject& o : stored)
        if (removed.contains(o.id)) {
            teardownLevelAlert(window, o.id, false);
            history.recordDelete(o);
        }
    history.closeGroup();
    pushLevelsToChart(window);
}

// Stores a group edit as one undo step. `before[i]` and `after[i]` are the same drawing, paired by
// position; the old states come from the caller here, while a single edit reads its own from the
// store.
void drawingsOnEditBatch(ShellHost& window, const QList<LevelObject>& before, const QList<LevelObject>& after) {
    LevelsStore& store = LevelsStore::instance();
    DrawingHistory& history = drawingHistoryOf(window);
    // Each announced change makes the window push drawings, engine levels and touch summaries
    // again. Ten moved drawings would mean ten such rounds, so the loop runs silently and one
    // signal follows it.
    store.suppressLevelsChanged = true;
    history.openGroup();
    // Bounds the index for both lists: with three old states and two new ones, two pairs are
    // handled.
    const qsizetype n = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < n; ++i) {
        store.upsert(after[i]);
        teardownLevelAlert(window, after[i].id, false);
        armLevelAlert(window, after[i], drawingsShownPrice(window, after[i].symbol));
        if (before[i].id > 0)
            history.recordEdit(before[i], after[i]);
    }
    history.closeGroup();
    store.suppressLevelsChanged = false;
    // Takes the place of a direct push: the `levelsChanged` handler set up in
    // `wirePrimaryChartDrawings` refreshes the chart. The test of `n` also keeps `front()` off an
    // empty list.
    if (n > 0 && !after.front().symbol.isEmpty())
        emit store.levelsChanged(after.front().symbol);
}

// Muted and armed are stored as opposites: muting sets muted true and armed false, unmuting the
// reverse. The alert is then torn down or armed again to match.
void drawingsOnMute(ShellHost& window, qint64 id, bool muted) {
    LevelsStore& store = LevelsStore::instance();
    store.setMuted(id, muted);
    store.setArmed(id, !muted);
    if (muted) {
        teardownLevelAlert(window, id, true);
    } else if (ChartParts* chart = drawingsChartOf(window)) {
        // Arming needs the whole drawing and only its id is at hand. The list is read after both
        // flags were written, so the object found carries the new state.
        for (const LevelObject& o : store.forSymbol(chart->symbol()))
            if (o.id == id) {
                rearmLevelAlert(window, o, drawingsShownPrice(window, o.symbol));
                break;
            }
    }
    pushLevelsToChart(window);
}

// One command of the palette and the tool it selects. The strings are literals that last for the
// whole run, so bare pointers are enough.
struct DrawingToolCommand {
    const char* id;
    const char* title;
    ChartDrawTool tool;
};

// Each row names its tool, so the order here need not follow the enum. A tool without a row, such
// as `Pitchfork` or `GannFan`, gets no command from this table.
const DrawingToolCommand kDrawingToolCommands[] = {
    {"chart.levels.tool.select", "Levels: Select Tool", ChartDrawTool::Select},
    {"chart.levels.tool.horizontal", "Levels: Draw Horizontal", ChartDrawTool::Horizontal},
    {"chart.levels.tool.zone", "Levels: Draw Zone", ChartDrawTool::Zone},
    {"chart.levels.tool.trendline", "Levels: Draw Trendline", ChartDrawTool::Trendline},
    {"chart.levels.tool.fib", "Levels: Draw Fib Retracement", ChartDrawTool::Fib},
    {"chart.levels.tool.rect", "Levels: Draw Rectangle", ChartDrawTool::Rect},
    {"chart.levels.tool.vertical", "Levels: Draw Vertical Line", ChartDrawTool::Vertical},
    {"chart.levels.tool.arrow", "Levels: Draw Arrow", ChartDrawTool::Arrow},
    {"chart.levels.tool.pricelabel", "Levels: Stamp Price Label", ChartDrawTool::PriceLabel},
    {"chart.levels.tool.avwap", "Levels: Draw Anchored VWAP", ChartDrawTool::Avwap},
    {"chart.levels.tool.measure", "Levels: Measure / Ruler", ChartDrawTool::Measure},
    {"chart.levels.tool.text", "Draw: Text Note", ChartDrawTool::Text},
};

// The main window the trader is working in: the active one, else the first there is.
ShellHost* drawingsCommandWindow() {
    ShellHost* first = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The top-level widgets also include dialogs, menus and floating panels; the cast leaves
        // only main windows.
        auto* window = qobject_cast<ShellHost*>(top);
        if (!window)
            continue;
        if (window->isActiveWindow())
            return window;
        // Remembered for the case where no main window is active, for instance while a dialog has
        // the focus. The result is null only when there is no main window at all.
        if (!first)
            first = window;
    }
    return first;
}

} // namespace

void registerDrawingToolCommands() {
    for (const DrawingToolCommand& row : kDrawingToolCommands) {
        // A copy for the lambda to hold by value, since the command runs long after this loop has
        // ended.
        const ChartDrawTool tool = row.tool;
        CommandRegistry::instance().registerCommand(Command{QString::fromLatin1(row.id), QString::fromLatin1(row.title),
                                                            QStringLiteral("Chart"), QString(), [tool] {
                                                                // The window and its chart are found when the
                                                                // command runs, not when it is registered, so it
                                                                // also serves windows opened later and does nothing
                                                                // when there is none.
                                                                ShellHost* window = drawingsCommandWindow();
                                                                if (!window)
                                                                    return;
                                                                if (ChartParts* chart = drawingsChartOf(*window))
                                                                    chart->drawings().setDrawTool(tool);
                                                            }});
    }
}

// The history belongs to the window, while the store is shared by the whole process: undo steps
// back through what was recorded in this window only.
DrawingHistory& drawingHistoryOf(ShellHost& window) { return PrimaryChartRegistry::of(window)->drawingHistory(); }

// Hands the chart the full list for its symbol in place of the one it shows. A copy moved by a
// drag stays on the chart until this push, so the handlers call it even when the store took
// nothing.
void pushLevelsToChart(ShellHost& window) {
    if (ChartParts* chart = drawingsChartOf(window))
        chart->drawings().setLevels(LevelsStore::instance().forSymbol(chart->symbol()));
}

void pushLevelTouchSummariesToChart(ShellHost& window) {
    if (ChartParts* chart = drawingsChartOf(window))
        chart->drawings().setLevelTouchSummaries(LevelsStore::instance().summariesForSymbol(chart->symbol()));
}

void pushAlertLinesToChart(ShellHost& window) {
    ChartParts* chart = drawingsChartOf(window);
    AlertsModel* model = AlertsWiring::of(window)->model();
    if (chart && model)
        chart->drawings().setAlertLines(alertLinesForChart(*model, chart->symbol()));
}

namespace {

// Row of the alert with this id, or -1. Callers hold ids, not rows, and look the row up at the
// moment they need it.
int drawingsAlertRow(const AlertsModel& model, const QString& id) {
    for (int row = 0; row < model.count(); ++row)
        if (model.entryAt(row)->id == id)
            return row;
    return -1;
}

} // namespace

// Gives a dragged alert line's price to its rule, then redraws the lines from the rules, so the
// chart shows what the model kept and not where the line was dropped.
void moveChartAlert(ShellHost& window, const QString& alertId, double price) {
    AlertsModel* model = AlertsWiring::of(window)->model();
    const int row = model && model->count() > 0 ? drawingsAlertRow(*model, alertId) : -1;
    if (row < 0)
        return;
    // A copy, not the pointer: the comparison below needs the old threshold, and through the
    // pointer it would read the entry after the change and find no difference.
    const AlertEntry before = *model->entryAt(row);
    model->setThreshold(row, price);
    pushAlertLinesToChart(window);
    // In the symbol's own digits (two decimals told a 6E line moved to 1.08455 as "1.08"), and only
    // a move the rule took: a line let go where the rule cannot go stays where it was.
    if (model->entryAt(row)->threshold == before.threshold)
        return;
    ToastManager::instance().push(ToastManager::Info,
                                  tr_("Alert moved to %1").arg(priceStrForSymbol(price, before.symbol)),
                                  tr_("Still armed \u2014 drag it again to adjust."));
}

void disarmChartAlert(ShellHost& window, const QString& alertId) {
    AlertsModel* model = AlertsWiring::of(window)->model();
    const int row = model && model->count() > 0 ? drawingsAlertRow(*model, alertId) : -1;
    if (row < 0)
        return;
    // Copied before the row changes, so that the toast can still name the rule's price and symbol.
    const AlertEntry rule = *model->entryAt(row);
    model->setArmed(row, false);
    pushAlertLinesToChart(window);
    ToastManager::instance().push(ToastManager::Info,
                                  tr_("Alert at %1 disarmed").arg(priceStrForSymbol(rule.threshold, rule.symbol)),
                                  tr_("Still in the Alerts panel \u2014 re-arm it there."));
}

// Tells the touch engine which drawings to watch for the chart's symbol. `backfill` is true on a
// symbol switch; a plain store change passes false, so that one edit does not start a backfill for
// every drawing.
void activateChartLevels(ShellHost& window, bool backfill) {
    ChartParts* chart = drawingsChartOf(window);
    if (!chart)
        return;
    const QList<LevelObject> levels = LevelsStore::instance().forSymbol(chart->symbol());
    LevelTouchEngine::instance().setActiveLevels(chart->symbol(), levels);
    if (backfill)
        for (const LevelObject& level : levels)
            LevelBackfiller::instance().backfillLevel(level);
}

void applyDrawingHistory(ShellHost& window, bool redo) {
    ChartParts* chart = drawingsChartOf(window);
    if (!chart)
        return;
    DrawingHistory& history = drawingHistoryOf(window);
    // Only looks at the next step without taking it, so the refusal below leaves the step in place
    // for when the chart returns to that symbol.
    const QString stepSymbol = history.nextStepSymbol(redo);
    if (stepSymbol.isEmpty())
        return;
    if (stepSymbol.compare(chart->symbol(), Qt::CaseInsensitive) != 0) {
        logFormatted(LogLevel::Warn,
                     "drawing undo/redo: op symbol '{}' != chart symbol '{}' \u2014 refusing cross-symbol apply "
                     "(stack kept intact)",
                     stepSymbol.toStdString(), chart->symbol().toStdString());
        // Ctrl+Z that does nothing reads as a broken key: the trader is told whose step it is.
        ToastManager::instance().push(
            ToastManager::Info,
            (redo ? tr_("Nothing to redo on %1") : tr_("Nothing to undo on %1")).arg(chart->symbol()),
            (redo ? tr_("The next redo is a drawing on %1 \u2014 switch the chart to %1 to redo it.")
                  : tr_("The last change is a drawing on %1 \u2014 switch the chart to %1 to undo it."))
                .arg(stepSymbol));
        return;
    }
    const QList<DrawingUndoAction> actions = redo ? history.redoStep() : history.undoStep();
    if (actions.isEmpty())
        return;
    LevelsStore& store = LevelsStore::instance();
    // A step can hold many actions, such as a deleted group, so the store stays quiet during the
    // replay and one signal follows. Nothing is recorded here either: a replay that recorded
    // itself would add new steps to the history it is walking through.
    store.suppressLevelsChanged = true;
    for (const DrawingUndoAction& a : actions) {
        if (a.kind == DrawingUndoAction::Remove) {
            teardownLevelAlert(window, a.removeId, false);
            store.remove(a.removeId);
        } else if (a.kind == DrawingUndoAction::Upsert) {
            store.upsert(a.level);
            // Same order as in a direct edit: the old alert goes by id before the restored drawing
            // arms its own.
            teardownLevelAlert(window, a.level.id, false);
            armLevelAlert(window, a.level, drawingsShownPrice(window, a.level.symbol));
        }
    }
    store.suppressLevelsChanged = false;
    // The signal reaches every window wired to the store, so another window showing this symbol
    // follows the undo as well.
    emit store.levelsChanged(stepSymbol);
    pushLevelsToChart(window);
}

// Connects the chart's requests to the handlers above and the store's, backfiller's and alert
// rules' changes back to the chart, then fills the chart with what exists now.
void wirePrimaryChartDrawings(ShellHost& window, ChartParts* chart) {
    if (!chart)
        return;
    // The lambdas outlive this call and hold this pointer. The window is also the context of the
    // connections that use it, so Qt drops them when it is destroyed.
    ShellHost* w = &window;
    LevelsStore* store = &LevelsStore::instance();
    QObject::connect(&chart->events(), &ChartEvents::levelCreateRequested, w,
                     [w](const LevelObject& level) { drawingsOnCreate(*w, level); });
    QObject::connect(&chart->events(), &ChartEvents::levelEditRequested, w,
                     [w](const LevelObject& level) { drawingsOnEdit(*w, level); });
    QObject::connect(&chart->events(), &ChartEvents::levelDeleteRequested, w,
                     [w](qint64 id) { drawingsOnDelete(*w, id); });
    QObject::connect(&chart->events(), &ChartEvents::levelDeleteBatchRequested, w,
                     [w](const QList<qint64>& ids) { drawingsOnDeleteBatch(*w, ids); });
    QObject::connect(&chart->events(), &ChartEvents::levelEditBatchRequested, w,
                     [w](const QList<LevelObject>& before, const QList<LevelObject>& after) {
                         drawingsOnEditBatch(*w, before, after);
                     });
    QObject::connect(&chart->events(), &ChartEvents::undoRequested, w, [w] { applyDrawingHistory(*w, false); });
    QObject::connect(&chart->events(), &ChartEvents::redoRequested, w, [w] { applyDrawingHistory(*w, true); });
    QObject::connect(&chart->events(), &ChartEvents::levelMuteToggleRequested, w,
                     [w](qint64 id, bool muted) { drawingsOnMute(*w, id, muted); });
    QObject::connect(store, &LevelsStore::levelsChanged, w, [w](const QString&) {
        pushLevelsToChart(*w);
        activateChartLevels(*w, false);
        pushLevelTouchSummariesToChart(*w);
    });
    // The object tree is linked by its own dock factory when it opens after the chart.
    pushLevelsToChart(window);
    activateChartLevels(window, false);
    // The store and the backfiller outlive the chart, so their signals can arrive after its widget
    // is gone; the guard is null by then and the lambdas do nothing.
    const ChartPartsPointer guard(*chart);
    QObject::connect(store, &LevelsStore::touchesChanged, w, [w, guard](const QString& symbol) {
        if (guard && symbol.compare(guard->symbol(), Qt::CaseInsensitive) == 0)
            pushLevelTouchSummariesToChart(*w);
    });
    // Connected before the backfills below are asked for, so that each one's end finds its
    // listener. Results for a symbol the chart no longer shows are passed over.
    QObject::connect(&LevelBackfiller::instance(), &LevelBackfiller::backfillDone, w,
                     [w, guard](qint64, const QString& symbol, int) {
                         if (guard && symbol.compare(guard->symbol(), Qt::CaseInsensitive) == 0)
                             pushLevelTouchSummariesToChart(*w);
                     });
    pushLevelTouchSummariesToChart(window);
    for (const LevelObject& level : store->forSymbol(chart->symbol()))
        LevelBackfiller::instance().backfillLevel(level);
    // The backfills serve this window's chart: a window that goes takes the pending ones with it,
    // so the process-wide backfiller asks for no ticks for a chart that is gone.
    QObject::connect(w, &QObject::destroyed, &LevelBackfiller::instance(),
                     [] { LevelBackfiller::instance().abortAll(); });
    // A symbol the chart switches to shows that symbol's drawings, touches and alerts. The undo
    // history stays, so a level deleted before a look at another symbol can still be brought
    // back: a step of the other symbol is refused and the trader told whose it is (the
    // link-group relay starts the history afresh).
    QObject::connect(&chart->events(), &ChartEvents::symbolChanged, w, [w](const QString&) {
        // Must come first: `activateChartLevels` below asks for the new symbol's backfills, and an
        // abort after it would cancel those along with the old ones.
        LevelBackfiller::instance().abortAll();
        pushLevelsToChart(*w);
        pushAlertLinesToChart(*w);
        activateChartLevels(*w, true);
        pushLevelTouchSummariesToChart(*w);
    });
    // The alert lines follow the rules.
    QObject::connect(AlertsWiring::of(window), &AlertsWiring::alertsChanged, w, [w] { pushAlertLinesToChart(*w); });
    pushAlertLinesToChart(window);
}

} // namespace quorvane
