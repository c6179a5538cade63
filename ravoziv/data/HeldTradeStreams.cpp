#include "data/HeldTradeStreams.h"

#include "data/MarketFeed.h"

namespace quorvane {

HeldTradeStreams::HeldTradeStreams(MarketFeed* feed) : m_feed(feed) {}

HeldTradeStreams::~HeldTradeStreams() { hold({}); }

void HeldTradeStreams::hold(QSet<QString> wanted) {
    MarketFeed* feed = m_feed.data();
    if (!feed || !feed->streamClient()) {
        // No stream, or one shut down: what was held went with it, and the next stream takes
        // every wanted symbol afresh.
        m_held.clear();
        return;
    }
    wanted.remove(QString());
    for (const QString& symbol : std::as_const(m_held))
        if (!wanted.contains(symbol))
            feed->invokeOnStream("releaseTradeRef", symbol);
    for (const QString& symbol : std::as_const(wanted))
        if (!m_held.contains(symbol))
            feed->invokeOnStream("acquireTradeRef", symbol);
    m_held = std::move(wanted);
}

} // namespace quorvane
