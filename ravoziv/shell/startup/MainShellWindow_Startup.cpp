// The window's deferred start-up kicks, the refetch after a settled sign-in and the first
// launch. The rules they follow are in StartupKicks; steps whose subsystem is not built yet
// (the risk lockout, sound sync, the welcome and greeting, the voice
// warm-ups, the sign-in manager and the tour itself) are marked where they run.
#include "shell/MainShellWindow.h"

#include <QSet>
#include <QSettings>
#include <QTimer>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "data/DemoDataLoader.h"
#include "data/LiveChartFetcher.h"
#include "data/feeds/BarFeed.h"
#include "market/CryptoSymbols.h"
#include "shell/AppCore.h"
#include "shell/ConnectionStatusBar.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/ToastManager.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/feeds/WindowFeeds.h"
#include "shell/startup/FirstVoyageHooks.h"
#include "shell/startup/StartupKicks.h"
#include "shell/windows/SignInGateWiring.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

namespace {

const char* const kMsWarmSymbols[] = {"NQ", "ES", "AAPL", "SPY"};

// The heal outcome is told by the workspace's own queued toast while it still sends one;
// the kicks then tell only the notices it does not.
int msTornHeal(const MainShellWindow& w) {
    const WorkspaceSession* session = WorkspaceSession::find(w);
    if (!session || session->property("workspaceKicksQueued").toBool())
        return 0;
    switch (session->healOutcome) {
    case workspace::HealOutcome::Healed:
    case workspace::HealOutcome::RecoveredFromCopy:
        return 1;
    case workspace::HealOutcome::ResetToDefault:
        return 2;
    default:
        return 0;
    }
}

QString msPrimaryChartSymbol(MainShellWindow& w) {
    QWidget* chart = mainChartOf(w);
    ActionTargets* targets = ActionTargets::find(w.core());
    return chart && targets && targets->chartSymbol ? targets->chartSymbol(chart) : QString();
}

} // namespace

void MainShellWindow::deferStartupKicks() {
    logFormatted(LogLevel::Info, "deferStartupKicks: enter (alreadyDone={})", m_startupKicksDone);
    if (m_startupKicksDone)
        return;
    m_startupKicksDone = true;

    // The daily-loss lockout of the current trade day is restored here once the risk
    // lockout's start-up form exists.

    DemoDataLoader loader(m_engine);
    const int loaded = loader.loadAll(startup::snapshotsFolder());
    logFormatted(LogLevel::Info, "DemoDataLoader: {} cached snapshot file(s) loaded", loaded);

    if (LiveChartFetcher* fetcher = chartFetcher())
        for (const char* symbol : kMsWarmSymbols)
            fetcher->fetchTpoHistory(QLatin1String(symbol), 500, 5);

    // The feed may already run from its own start-up shot; a second start would fetch twice.
    if (WindowFeeds* feeds = WindowFeeds::of(this);
        feeds && feeds->barFeed() && !feeds->barFeed()->refreshTimer()->isActive())
        feeds->barFeed()->start();

    m_core->tables().startupKicks.call(*this);

    ConnectionStatusBar::notifyStartupSettled();

    // A sign-in that settled before the start-up finished refetches here, when one is pending.
    if (const SignInService* signIn = SignInService::find(m_core);
        signIn && signIn->authSettled && signIn->authSettled())
        runAuthSettledRefetch();

    const WorkspaceSession* session = WorkspaceSession::find(*this);
    startup::showNoticesOnDesk(*this, startup::startupNotices(msTornHeal(*this),
                                                              session ? session->backedUpWorkspaceVersion : 0,
                                                              session && session->openingHandoverBackedUp));
    logFormatted(LogLevel::Info, "deferStartupKicks: done");
}

void MainShellWindow::runAuthSettledRefetch() {
    if (!m_authRefetchPending)
        return;
    m_authRefetchPending = false;

    QStringList symbols;
    const auto collect = [&symbols](const QString& raw) {
        const QString symbol = canonicalUserSymbol(raw);
        if (!symbol.isEmpty() && !symbols.contains(symbol))
            symbols.append(symbol);
    };
    if (symbolBus())
        collect(symbolBus()->symbol());
    collect(msPrimaryChartSymbol(*this));
    // The TPO and footprint windows' symbols join when those windows exist.

    if (LiveChartFetcher* fetcher = chartFetcher()) {
        for (const QString& symbol : std::as_const(symbols))
            fetcher->fetchTpoHistory(symbol, 500, 5);
        for (const char* symbol : kMsWarmSymbols)
            fetcher->fetchTpoHistory(QLatin1String(symbol), 500, 5);
    }
    if (WindowFeeds* feeds = WindowFeeds::of(this); feeds && feeds->barFeed())
        for (const QString& symbol : std::as_const(symbols))
            feeds->barFeed()->ensureSymbol(symbol);
    m_core->tables().authRefetch.call(*this);
    logFormatted(LogLevel::Info, "auth-settled refetch fired for {} owning-surface symbol(s)", symbols.size());
}

void MainShellWindow::maybeGreetOnFirstLaunch() {
    // The tour and its one-time offer of the extras read the first-launch mark before it is
    // written below.
    if (const startup::FirstVoyageStarter& start = startup::firstVoyageStarter())
        start(*this, startup::buildFirstVoyageHooks(*this));
    livesettings::write(QStringLiteral("prefs/has_launched_before"), true);
}

} // namespace quorvane
