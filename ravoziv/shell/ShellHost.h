// The main window as the step tables, receivers, action targets and wirings see it: a main
// window (menu bar, tool bars, status bar, geometry, the parent and context of what they make)
// that is the dock host with the window's panels, tools, chores, feed, state and status-bar
// widgets, each its own small interface. MainShellWindow is the one implementation; code above
// the shell that is handed the window includes this header (or only the facet it uses), never
// the window's, so the window's own members and concerns stay out of every other source.
#pragma once

#include <QMainWindow>

#include "shell/DockHost.h"
#include "shell/ShellState.h"
#include "shell/WindowChores.h"
#include "shell/WindowFeed.h"
#include "shell/WindowPanels.h"
#include "shell/WindowStatusBar.h"
#include "shell/WindowTools.h"

namespace quorvane {

class ShellHost : public QMainWindow,
                  public DockHost,
                  public WindowPanels,
                  public WindowTools,
                  public WindowChores,
                  public WindowFeed,
                  public ShellState,
                  public WindowStatusBar {
    Q_OBJECT
protected:
    explicit ShellHost(QWidget* parent) : QMainWindow(parent) {}
};

} // namespace quorvane
