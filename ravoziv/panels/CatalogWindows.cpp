// The placeholders stand in the very dock the real window will use, so saved layouts made now
// restore the real panels later.
#include "panels/CatalogWindows.h"

#include "panels/economy/JoltsWindow.h"
#include "panels/filings/AwardTapeWindow.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "panels/filings/EdgarTapeWindow.h"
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

// The heading is the tape's title; registration tied it to the catalog title for translation.
QWidget* makeEdgarTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    return new EdgarTapeWindow(core.engine(), entry.endpoint, entry.heading, parent);
}

QWidget* makeAwardTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent) {
    return new AwardTapeWindow(core.engine(), entry.endpoint, entry.heading, parent);
}

QWidget* makeMacroSheetBulkWindow(AppCore&, const CatalogEntryTexts& entry, const BulkSheetTexts&, QWidget* parent) {
    return catalogPlaceholder(entry, parent);
}

QWidget* makeMacroSheetSeriesWindow(AppCore&, const CatalogEntryTexts& entry, const SeriesSheetTexts&,
                                    QWidget* parent) {
    return catalogPlaceholder(entry, parent);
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

QWidget* makeHedgeTapeWindow(AppCore&, const CatalogEntryTexts& entry, QWidget* parent) {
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
