// The world map's dock builder; see WorldMapPanels.h. The dock keeps its window when closed,
// so reopening shows the same map with its feeds and view.
#include "panels/world_map/WorldMapPanels.h"

#include <DockWidget.h>

#include "panels/world_map/WorldMapWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"

namespace quorvane {

namespace {

QWidget* buildWorldMap(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* map = new WorldMapWindow(core ? core->symbolBus() : nullptr, dock);
    dock->setWidget(map);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return map;
}

} // namespace

void registerWorldMapPanels(AppCore& core) {
    const PanelRow* row = core.panels().find(QStringLiteral("worldMap"));
    core.dockBuilders().set(row ? row->builderKey() : QStringLiteral("worldMap"), &buildWorldMap);
    // The recorded flat basemap holds the old theme's ink until it is recorded again.
    core.tables().themeSwitch.fill(ThemeSwitchStep::WorldMap, [](ShellHost& window, bool) {
        for (WorldMapWindow* map : window.findChildren<WorldMapWindow*>())
            map->invalidateGeography();
    });
}

} // namespace quorvane
