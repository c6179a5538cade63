// The placeholders stand in the very dock the real window will use, so saved layouts made now
// restore the real panels later.
#include "panels/CatalogWindows.h"

#include <QApplication>

#include "panels/economy/JoltsWindow.h"
#include "panels/filings/AwardTapeWindow.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "panels/filings/EdgarTapeWindow.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/scanners/TrialSetbacksWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/docks/PanelDocks.h"
#include "ui/PendingPanelWidget.h"

namespace quorvane {
namespace {

QWidget* catalogPlaceholder(const CatalogEntryTexts& entry, QWidget* parent) {
    return new PendingPanelWidget(entry.title, entry.heading, parent);
}

// The window whose docks hold the panel; a floating dock's panel is found through the window of
// the same core.
ShellHost* windowOf(const AppCore* core, QWidget* panel) {
    for (QWidget* w = panel; w; w = w->parentWidget())
        if (auto* window = qobject_cast<ShellHost*>(w); window && window->core() == core)
            return window;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ShellHost*>(top); window && window->core() == core)
            return window;
    return nullptr;
}

} // namespace

QWidget* makeFredIndicatorWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    return new FredIndicatorWindow(core.engine(), entry.endpoint, entry.heading, parent);
}

// The heading is the tape's title; registration tied it to the catalog title for translation.
QWidget* makeEdgarTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    return new EdgarTapeWindow(core.engine(), entry.endpoint, entry.heading, parent);
}

QWidget* makeAwardTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    return new AwardTapeWindow(core.engine(), entry.endpoint, entry.heading, parent);
}

QWidget* makeMacroSheetBulkWindow(AppCore& core, const CatalogEntryTexts&, const BulkSheetTexts& sheet,
                                  QWidget* parent) {
    return new MacroSheetWindow(core.engine(), sheet.sheetTitle, sheet.sourceLabel, sheet.endpoint, parent);
}

QWidget* makeMacroSheetSeriesWindow(AppCore& core, const CatalogEntryTexts& entry, const SeriesSheetTexts& sheet,
                                    QWidget* parent) {
    auto* panel = new MacroSheetWindow(core.engine(), sheet.sheetTitle, sheet.sourceLabel,
                                       entry.bespoke == BespokePanel::FxCrossSheet ? MacroSheetWindow::fxCrossBoard()
                                                                                   : MacroSheetWindow::oilDesk(),
                                       parent);
    // A row names its series' own panel: a click opens it, or raises it when it is open.
    QObject::connect(panel, &MacroSheetWindow::seriesActivated, panel, [core = &core, panel](const QString& key) {
        if (ShellHost* window = windowOf(core, panel); window && window->panelDocks())
            window->panelDocks()->openCatalogPanel(key);
    });
    return panel;
}

QWidget* makeEdgarSheetWindow(AppCore& core, const CatalogEntryTexts&, const EdgarSheetTexts& sheet, QWidget* parent) {
    return new EdgarSheetWindow(core.engine(), sheet.title, sheet.sources, sheet.views, sheet.legend, parent);
}

QWidget* makeJoltsWindow(AppCore& core, const CatalogEntryTexts&, QWidget* parent) {
    return new JoltsWindow(core.engine(), parent);
}

QWidget* makeCalloutLogWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    if (const CatalogPanelBuilder* build = core.dockBuilders().findCatalogPanel(entry.key))
        return (*build)(core, parent);
    return catalogPlaceholder(entry, parent);
}

QWidget* makeHedgeTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    if (const CatalogPanelBuilder* build = core.dockBuilders().findCatalogPanel(entry.key))
        return (*build)(core, parent);
    return catalogPlaceholder(entry, parent);
}

QWidget* makeTrialSetbacksWindow(AppCore& core, const CatalogEntryTexts&, QWidget* parent) {
    return new TrialSetbacksWindow(core.engine(), parent);
}

QWidget* makeGexExpiriesWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    if (const CatalogPanelBuilder* build = core.dockBuilders().findCatalogPanel(entry.key))
        return (*build)(core, parent);
    return catalogPlaceholder(entry, parent);
}

} // namespace quorvane
