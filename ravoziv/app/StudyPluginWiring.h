// Puts the custom-study plug-ins into the window: the folder scans at start-up with their
// report lines and quarantine list, the health watchdog, and the market data the plug-ins
// read (every trade batch after the chart grid, every depth book first).
#pragma once

#include <QStringList>

namespace quorvane {

class AppCore;
class MainShellWindow;

void registerStudyPlugins(AppCore& core);

// The plug-in files held back during this run (untrusted or quarantined), in the order met;
// the plug-in manager shows them.
QStringList quarantinedStudyPlugins(const MainShellWindow& window);

} // namespace quorvane
