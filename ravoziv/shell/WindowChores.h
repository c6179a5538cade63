// What the window applies or runs again when asked: a chart theme for every chart that follows
// it, the hotkeys, the display time zone, the status-bar tick, the restore, the start-up kicks
// and the sign-in refetch. The main window implements it through its step tables.
#pragma once

namespace quorvane {

struct ChartTheme;

class WindowChores {
public:
    // The window's chart theme becomes this one, on every chart and themed panel that follows it.
    virtual void applyGlobalChartTheme(const ChartTheme& theme) = 0;
    // Rebinds every command's shortcut from the defaults and the stored "hotkeys/" overrides.
    virtual void applyHotkeyOverrides() = 0;
    virtual void applyDisplayTimezonePreference() = 0;
    virtual void restoreWorkspaceSynchronous() = 0;
    virtual void refreshQuickStats() = 0;
    // Start-up work that waits for the event loop; its body runs once per process.
    virtual void deferStartupKicks() = 0;
    // Refetches what the surfaces on screen show once a sign-in has settled; after a sign-out
    // (markAuthRefetchPending) the next settled sign-in refetches again.
    virtual void runAuthSettledRefetch() = 0;
    virtual void markAuthRefetchPending() = 0;
    // The first-run tour's hooks and the first-launch mark, called once by the entry.
    virtual void maybeGreetOnFirstLaunch() = 0;

protected:
    ~WindowChores() = default;
};

} // namespace quorvane
