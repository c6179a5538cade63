// The application's one way into the analytics engine: a stateless wrapper with one
// method per engine call. A failing call throws EngineError carrying the engine's code and
// "<method>: <engine text>".
#pragma once

#include "quorvane_engine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorvane {

class EngineHandle {
public:
    EngineHandle() = default;
    ~EngineHandle() = default;

    QString engineVersion() const;
    std::uint32_t abiVersion() const;
    // The process heap keeps freed pages a moment while the terminal starts; once the start has
    // come to rest it gives them back at once (the delay then reads 0 ms).
    void settleHeapAfterStart() const;
    std::int64_t heapFreedPagesDelayMs() const;

    // Documents handed to the engine as text.
    void setFundamentalsJson(const QByteArray& json);
    void setEarningsJson(const QByteArray& json);
    void setMacroIndicesJson(const QByteArray& json);
    void setVolSurfaceJson(const QByteArray& json);
    void setOptionsChain(const QByteArray& json);
    void setDepthSnapshot(const QByteArray& json);
    void setWorkspaceJson(const QByteArray& json);
    void setAlertsJson(const QByteArray& json);
    void setGexLevels(const QByteArray& json);

    // Number of overlays restored.
    int restoreChromeState(const QByteArray& json);
    QString getChromeStateJson();
    QString getRenderBackend();
    QString getFrameProfile();
    QString getReplayStatus();
    QString getDrawingsJson();
    // Empty when the engine has no entry of that name.
    QString getDemoSource(const QString& name);

    bool isLiveTradingArmed();
    bool isChartGpuCandles();
    bool isHeatmapOiMode();

    void clearChartData();
    void toggleHelpPanel();
    void resetCandleRenderStats();
    void toggleHeatmapOiMode();
    void requestAllChartsRefetch();
    void heartbeat();

    double liveTagPrice(const QString& symbol, double fallback);
    double wallClockMs();

    QuorvaneGreeks computeGreeks(double spot, double strike, double years, double vol, double rate, bool isCall);
    // Volatility as a decimal fraction.
    double solveIv(double spot, double strike, double years, double rate, bool isCall, double price);

    // Series are keyed by the 64-bit FNV-1a hash of the symbol (or of a namespaced key).
    std::vector<QuorvaneBar> getDecimatedBars(std::size_t targetCount, std::uint64_t seed);
    std::vector<QuorvaneBar> getRecentBars(std::size_t count, std::uint64_t seed);
    void ingestBars(std::uint64_t seed, const std::vector<QuorvaneBar>& bars);

    static std::uint64_t seedForKey(const QString& key);

    // One FIX 4.4 NewOrderSingle for the order entry window. The engine refuses (code 3) an
    // order that must not go out: unknown codes, a zero quantity, a price the order type
    // carries that is not above zero, or a text with a control byte.
    QByteArray fixEncodeNewOrderSingle(const QString& senderCompId, const QString& targetCompId,
                                       std::uint64_t msgSeqNum, const QString& sendingTime, const QString& clOrdId,
                                       const QString& symbol, char side, std::uint64_t orderQty, char ordType,
                                       double price, double stopPx, char timeInForce, const QString& transactTime);
};

} // namespace quorvane
