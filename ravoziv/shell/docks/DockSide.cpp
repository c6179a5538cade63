/*
 * Turns a panel's place into the docking library's area constant; Right has no case of its own and
 * shares the default with the non-sides.
 */
#include "shell/docks/DockSide.h"

namespace quorvane {

ads::DockWidgetArea dockSideOf(PanelPlace place) {
    switch (place) {
    case PanelPlace::Centre:
        return ads::CenterDockWidgetArea;
    case PanelPlace::Left:
        return ads::LeftDockWidgetArea;
    case PanelPlace::Top:
        return ads::TopDockWidgetArea;
    case PanelPlace::Bottom:
        return ads::BottomDockWidgetArea;
    default:
        return ads::RightDockWidgetArea;
    }
}

} // namespace quorvane
