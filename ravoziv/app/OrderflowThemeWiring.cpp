// Fills the order-flow windows' theme position of the interface theme switch and tells their
// list where the window's chart theme is read.
#include "app/OrderflowThemeWiring.h"

#include "chart/ChartDock.h"
#include "chart/ChartTheme.h"
#include "orderflow/flowkit/OrderflowDocks.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"

namespace quorvane {

FlowTheme flowThemeOf(const ChartTheme& theme) {
    FlowTheme f;
    f.bgPanel = theme.bgPanel;
    f.fg = theme.fg;
    f.fgMuted = theme.fgMuted;
    f.fgDimmed = theme.fgDimmed;
    f.borderStrong = theme.borderStrong;
    f.accent = theme.accent;
    f.up = theme.up;
    f.down = theme.down;
    f.signature = theme.signature();
    return f;
}

void registerOrderflowTheme(AppCore& core) {
    // Makes the list (and the windows' dock builders) when this runs first; a later call of
    // the order-flow registration finds it and leaves it alone.
    registerOrderflowWindows(core);
    OrderflowWindowList* list = orderflowWindows(core);
    if (!list)
        return;
    list->setThemeSource([](ShellHost& window) { return flowThemeOf(PrimaryChartRegistry::of(window)->chartTheme()); });
    // The chart's own position has already made the new theme the window's.
    core.tables().themeSwitch.fill(ThemeSwitchStep::OrderflowWindows, [list](ShellHost& window, bool) {
        list->applyTheme(flowThemeOf(PrimaryChartRegistry::of(window)->chartTheme()));
    });
}

} // namespace quorvane
