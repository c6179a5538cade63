// The cache's collection gate; see CollectionGate.h.
#include "localfeed/CollectionGate.h"

#include "localfeed/AlertWebhook.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalMarketCache.h"

namespace quorvane {

// Collection runs while either switch is on; the webhook's is asked only when the feed's is off,
// so turning one off does not starve the other.
void refreshCollectionGate() {
    LocalMarketCache& cache = LocalMarketCache::instance();
    if (LocalDataServer::prefEnabled()) {
        cache.setEnabled(true);
        return;
    }
    cache.setEnabled(AlertWebhook::prefEnabled());
}

} // namespace quorvane
