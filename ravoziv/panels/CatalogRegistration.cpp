// Registration only copies texts and stores factories; no panel is built before it is asked for.
#include "panels/CatalogRegistration.h"

#include "core/Translation.h"
#include "panels/CatalogEntries.h"
#include "panels/CatalogWindows.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"

namespace quorvane {
namespace {

using WindowHook = QWidget* (*)(AppCore&, const CatalogEntryTexts&, QWidget*);

CatalogEntryTexts tableDriven(const QString& key, const QString& title, const QString& menuText,
                              const QString& category, const QString& endpoint, const QString& heading,
                              CatalogRegistrar registrar) {
    CatalogEntryTexts e;
    e.key = key;
    e.title = title;
    e.menuText = menuText;
    e.category = category;
    e.endpoint = endpoint;
    e.heading = heading;
    e.registrar = registrar;
    return e;
}

bool registerTableDriven(AppCore& core, const CatalogEntryTexts& entry, WindowHook hook) {
    registerHeadingTitle(entry.heading, entry.title);
    return registerPanel(core, entry.key, entry.title, entry.menuText, entry.category,
                         [entry, hook](AppCore& c, QWidget* dock) { return hook(c, entry, dock); });
}

CatalogFactory bespokeFactory(const CatalogEntryTexts& entry) {
    switch (entry.bespoke) {
    case BespokePanel::CalloutLog:
        return [entry](AppCore& c, QWidget* dock) { return makeCalloutLogWindow(c, entry, dock); };
    case BespokePanel::HedgeTape:
        return [entry](AppCore& c, QWidget* dock) { return makeHedgeTapeWindow(c, entry, dock); };
    case BespokePanel::TrialSetbacks:
        return [entry](AppCore& c, QWidget* dock) { return makeTrialSetbacksWindow(c, entry, dock); };
    case BespokePanel::Jolts:
        return [entry](AppCore& c, QWidget* dock) { return makeJoltsWindow(c, entry, dock); };
    case BespokePanel::BulkSheet:
        return [entry, sheet = bulkSheetFor(entry.key)](AppCore& c, QWidget* dock) {
            return makeMacroSheetBulkWindow(c, entry, sheet, dock);
        };
    case BespokePanel::FxCrossSheet:
    case BespokePanel::OilSheet:
        return [entry, sheet = seriesSheetFor(entry.bespoke)](AppCore& c, QWidget* dock) {
            return makeMacroSheetSeriesWindow(c, entry, sheet, dock);
        };
    case BespokePanel::GexExpiries:
        return [entry](AppCore& c, QWidget* dock) { return makeGexExpiriesWindow(c, entry, dock); };
    case BespokePanel::FilingsSheet:
    case BespokePanel::DealsSheet:
        return [entry, sheet = edgarSheetFor(entry.bespoke)](AppCore& c, QWidget* dock) {
            return makeEdgarSheetWindow(c, entry, sheet, dock);
        };
    case BespokePanel::None:
        break;
    }
    return {};
}

} // namespace

bool registerPanel(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                   const QString& category, CatalogFactory factory) {
    PanelRow row;
    row.key = key;
    row.title = title;
    row.objectName = key + QStringLiteral("-panel");
    row.factory = std::move(factory);
    row.place = PanelPlace::OnDemand;
    row.menuText = menuText;
    row.category = category;
    return core.panels().add(std::move(row));
}

bool registerFred(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                  const QString& category, const QString& endpoint, const QString& heading) {
    return registerTableDriven(core,
                               tableDriven(key, title, menuText, category, endpoint, heading, CatalogRegistrar::Fred),
                               makeFredIndicatorWindow);
}

bool registerEdgar(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                   const QString& category, const QString& endpoint, const QString& heading) {
    return registerTableDriven(core,
                               tableDriven(key, title, menuText, category, endpoint, heading, CatalogRegistrar::Edgar),
                               makeEdgarTapeWindow);
}

bool registerAward(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                   const QString& category, const QString& endpoint, const QString& heading) {
    return registerTableDriven(core,
                               tableDriven(key, title, menuText, category, endpoint, heading, CatalogRegistrar::Award),
                               makeAwardTapeWindow);
}

void buildPanelCatalog(AppCore& core) {
    for (const CatalogEntryTexts& e : catalogEntries()) {
        switch (e.registrar) {
        case CatalogRegistrar::Bespoke:
            registerPanel(core, e.key, e.title, e.menuText, e.category, bespokeFactory(e));
            break;
        case CatalogRegistrar::Fred:
            registerFred(core, e.key, e.title, e.menuText, e.category, e.endpoint, e.heading);
            break;
        case CatalogRegistrar::Edgar:
            registerEdgar(core, e.key, e.title, e.menuText, e.category, e.endpoint, e.heading);
            break;
        case CatalogRegistrar::Award:
            registerAward(core, e.key, e.title, e.menuText, e.category, e.endpoint, e.heading);
            break;
        }
    }
}

} // namespace quorvane
