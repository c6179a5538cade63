// The placeholders stand in the very dock the real window will use, so saved layouts made now
// restore the real panels later.
#include "panels/CatalogWindows.h"

#include "panels/economy/JoltsWindow.h"
#include "panels/scanners/TrialSetbacksWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "ui/PendingPanelWidget.h"

namespace quorvane {
namespace {

QWidget* catalogPlaceholder(const CatalogEntryTexts& entry, QWidget* parent) {
    return new PendingPanelWidget(entry.title, entry.heading, parent);
}

} // namespace

QWidget* makeFredIndicatorWindow(AppCore&, const CatalogEntryTexts& entry, QWidget* parent) {
    return catalogPlaceholder(entry, parent);
}

QWidget* makeEdgarTapeWindow(AppCore&, const CatalogEntryTexts& entry, QWidget* parent) {
    return catalogPlaceholder(entry, parent);
}

QWidget* makeAwardTapeWindow(AppCore&, const CatalogEntryTexts& entry, QWidget* parent) {
    return catalogPlaceholder(entry, parent);
}

QWidget* makeMacroSheetBulkWindow(AppCore&, const CatalogEntryTexts& entry, const BulkSheetTexts&, QWidget* parent) {
    return catalogPlaceholder(entry, parent);
}

QWidget* makeMacroSheetSeriesWindow(AppCore&, const CatalogEntryTexts& entry, const SeriesSheetTexts&,
                                    QWidget* parent) {
    return catalogPlaceholder(entry, parent);
}

QWidget* makeEdgarSheetWindow(AppCore&, const CatalogEntryTexts& entry, const EdgarSheetTexts&, QWidget* parent) {
    return catalogPlaceholder(entry, parent);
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
