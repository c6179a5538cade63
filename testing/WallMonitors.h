// Two monitors a wall layout test names: the primary display, and a second, larger one to its
// right that the test can unplug. Each has its own serial number and model, so a layout finds a
// monitor by what it is and never by its size alone.
#pragma once

#include <QGuiApplication>
#include <QScreen>

#include "shell/commands/WallLayoutManager.h"
#include "shell/commands/WallScreenRecord.h"
#include "shell/workspace/WallLayoutsWindow.h"

namespace quorvane::testkit {

struct WallMonitors {
    WallScreenRecord here;
    WallScreenRecord gone;
    // The monitors plugged in now: both at first; the test unplugs `gone` by leaving it out.
    QList<WallScreenRecord> plugged;
};

inline WallMonitors wallMonitors() {
    WallMonitors m;
    m.here = WallScreenRecord::fromScreen(QGuiApplication::primaryScreen());
    m.here.name = QStringLiteral("DP-1");
    m.here.serialNumber = QStringLiteral("SN-1");
    m.here.model = QStringLiteral("U2723QE");
    m.here.manufacturer = QStringLiteral("DEL");
    m.gone = m.here;
    m.gone.name = QStringLiteral("DP-2");
    m.gone.serialNumber = QStringLiteral("SN-2");
    m.gone.model = QStringLiteral("P2419H");
    m.gone.geometry =
        QRect(m.here.geometry.right() + 1, 0, m.here.geometry.width() + 640, m.here.geometry.height() + 360);
    m.plugged = {m.here, m.gone};
    return m;
}

// The window's own wall hooks under these monitors (kept by the caller for the hooks' life): the
// plugged ones are the screens, and the watchlist's floating window stands on `gone`, every
// other on `here`.
inline WallLayoutHooks wallHooksOver(ShellHost& window, const WallMonitors& monitors) {
    WallLayoutHooks hooks = workspace::windowWallHooks(window);
    const WallMonitors* m = &monitors;
    hooks.currentScreens = [m] { return m->plugged; };
    const auto floatingRecords = hooks.floatingWindows;
    hooks.floatingWindows = [m, floatingRecords] {
        QList<WallFloatRecord> records = floatingRecords();
        for (WallFloatRecord& r : records)
            r.screen = r.docks.contains(QStringLiteral("watchlist-panel")) ? m->gone : m->here;
        return records;
    };
    return hooks;
}

} // namespace quorvane::testkit
