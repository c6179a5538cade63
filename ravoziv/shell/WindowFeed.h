// The live market as the window sees it: the stream thread and client, the history fetcher
// and tick coalescer, the last prices and the symbol on screen, and the clock the feed rules
// read. The main window implements it over the core's feed.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QThread;

namespace quorvane {

class LiveChartFetcher;
class TickCoalescer;
class WsStreamClient;

class WindowFeed {
public:
    virtual LiveChartFetcher* chartFetcher() const = 0;
    virtual TickCoalescer* tickCoalescer() const = 0;
    virtual QThread* streamThread() const = 0;
    // For queued invocations and signal-level test hooks only; the client lives on "ws-stream".
    virtual WsStreamClient* streamClient() const = 0;
    virtual double lastTradePrice(const QString& symbol) const = 0;
    // The symbol's change since the previous day's close, from the engine's recent bars.
    virtual bool dayChangePct(const QString& symbol, double* pctOut) const = 0;
    virtual QString onScreenFocusSymbol() const = 0;
    // Wall clock in ms since the epoch for the feed rules; tests pin it.
    virtual void setClock(std::function<int64_t()> clock) = 0;

protected:
    ~WindowFeed() = default;
};

} // namespace quorvane
