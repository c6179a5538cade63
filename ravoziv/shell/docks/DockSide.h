// The side of the main container a panel's place names; the places that are not a side (the
// cascade, the anchors) fall back to the right side, as a first open of such a panel does when
// its anchor is nowhere to be found.
#pragma once

#include <ads_globals.h>

#include "shell/PanelCatalog.h"

namespace quorvane {

ads::DockWidgetArea dockSideOf(PanelPlace place);

} // namespace quorvane
