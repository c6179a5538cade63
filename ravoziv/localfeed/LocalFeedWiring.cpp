// The loopback services in the window; see LocalFeedWiring.h.
#include "localfeed/LocalFeedWiring.h"

#include "data/FeedReceivers.h"
#include "journal/TradeStore.h"
#include "levels/alerts/AlertsWiring.h"
#include "localfeed/AlertWebhook.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalFeeds.h"
#include "localfeed/LocalMarketCache.h"
#include "localfeed/WebhookDeliveryNotice.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"

#include <QCoreApplication>
#include <QDateTime>

namespace quorvane {

// Places the loopback services' hooks in the tables that drive the window. At construction the
// "fills" feed is registered before preferences are applied, and a later change of preferences
// goes through the same two calls. Market data arrives by push from the trade and depth receivers,
// while fired alerts take a separate path through the alert sink. The callbacks reach the services
// through their instance() accessors, so they hold no pointer to them.
void registerLocalFeed(AppCore& core) {
    ShellTables& t = core.tables();
    t.construction.fill(ConstructionStep::RegisterFillsFeed, [](ShellHost& w) {
        LocalDataServer& server = LocalDataServer::instance();
        // The producer reads the clock when it runs, so a window left open past a trade day's end
        // serves the new day.
        server.registerFeed(
            QStringLiteral("fills"),
            [] { return produceFillsFeed(TradeStore::instance(), QDateTime::currentMSecsSinceEpoch()); }, 0);
        server.applyPreferences();
        AlertWebhook::instance().applyPreferences();
        // Fired alerts that stop reaching the trader's receiver are told in this window.
        new WebhookDeliveryNotice(AlertWebhook::instance(), &w);
    });
    // Accepted preferences may switch either service on or off, or move the port or the URL.
    t.preferencesApplied.fill(PreferencesAppliedStep::LocalServices, [](ShellHost&) {
        LocalDataServer::instance().applyPreferences();
        AlertWebhook::instance().applyPreferences();
    });
    t.construction.fill(ConstructionStep::HookQuitLocalServerStop, [](ShellHost& w) {
        // The window is the connection's context object, so Qt drops this handler once the window
        // is destroyed.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &w, [] {
            LocalDataServer::instance().stop();
            AlertWebhook::instance().shutdown();
        });
    });
    core.receivers().trades.fill(TradeReceiver::LocalFeedCache, [](const TradeTickList& trades) {
        LocalMarketCache& cache = LocalMarketCache::instance();
        // Tested once per batch, so a long trade list is not walked while collecting is off.
        if (!cache.enabled())
            return;
        // The 0 makes the cache stamp arrival with its own clock; trade.timeUs serves to order the
        // prints.
        for (const TradeTick& trade : trades)
            cache.noteTrade(trade.symbol, trade.price, trade.size, trade.buy, 0, trade.timeUs);
    });
    core.receivers().depth.fill(DepthReceiver::LocalFeedCache, [](const QString& symbol, const DepthBookPtr& book) {
        if (book)
            LocalMarketCache::instance().noteDepth(symbol, *book, 0);
    });
    setAlertFireSink([](const AlertEntry& entry, double price) { AlertWebhook::instance().postAlertFired(entry, price); });
}

} // namespace quorvane
