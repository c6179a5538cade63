// The trade streams one holder keeps open for symbols that no chart, ladder or watchlist may
// show: an armed alert, a working paper order, an open paper position's mark. Each symbol is
// held once, through the stream's counted references, whatever else opens or closes it.
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

namespace quorvane {

class MarketFeed;

class HeldTradeStreams {
public:
    explicit HeldTradeStreams(MarketFeed* feed);
    ~HeldTradeStreams();
    HeldTradeStreams(const HeldTradeStreams&) = delete;
    HeldTradeStreams& operator=(const HeldTradeStreams&) = delete;

    // Holds exactly `wanted` from now on: the symbols no longer wanted are let go, the new ones
    // taken. Before the feed has its stream client nothing can be held and nothing is noted, so
    // the call made when the stream connects takes them all.
    void hold(QSet<QString> wanted);
    const QSet<QString>& held() const { return m_held; }

private:
    QPointer<MarketFeed> m_feed;
    QSet<QString> m_held;
};

} // namespace quorvane
