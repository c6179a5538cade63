// One factory hook per window class of the catalog. Every catalog entry of a class is built
// through its hook, so the change that brings a class to life replaces one body here (and adds
// that class's wiring) and all of its entries follow. Until then each hook builds the labelled
// placeholder. Every hook takes the entry's resolved texts and the dock as parent, which may
// be null.
#pragma once

#include "panels/CatalogEntries.h"

class QWidget;

namespace quorvane {

class AppCore;

QWidget* makeFredIndicatorWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);
QWidget* makeEdgarTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);
QWidget* makeAwardTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);
// The macro sheet from a bulk endpoint, and from a series list (EUR crosses, oil desk).
QWidget* makeMacroSheetBulkWindow(AppCore& core, const CatalogEntryTexts& entry, const BulkSheetTexts& sheet,
                                  QWidget* parent);
QWidget* makeMacroSheetSeriesWindow(AppCore& core, const CatalogEntryTexts& entry, const SeriesSheetTexts& sheet,
                                    QWidget* parent);
QWidget* makeEdgarSheetWindow(AppCore& core, const CatalogEntryTexts& entry, const EdgarSheetTexts& sheet,
                              QWidget* parent);
QWidget* makeJoltsWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);
QWidget* makeCalloutLogWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);
QWidget* makeHedgeTapeWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);
QWidget* makeTrialSetbacksWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);
QWidget* makeGexExpiriesWindow(AppCore& core, const CatalogEntryTexts& entry, QWidget* parent);

} // namespace quorvane
