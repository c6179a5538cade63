// The options chain behind the chart's option studies: which listed underlying serves the chart's
// symbol, when its chain is fetched and polled, and the engine's chain table turned into per-strike
// points in the chart's own price units. The chart hands it its symbol, whether an option study
// is shown and the price the strikes are scaled to; it says when what it holds changed.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

namespace quorvane {

class PanelDataFetcher;

// The options underlying whose chain serves a chart symbol's option studies (futures and
// indices map to a listed fund; anything else to its upper-cased self).
QString chainSymbolFor(const QString& chartSymbol);
// The instant an expiry date closes: the cash close in New York (13:00 on a half day) on the
// date given as epoch seconds at 00:00 UTC; values not above 0 come back unchanged.
int64_t chainExpiryCloseFor(int64_t expiryDateSec);
// The service path that asks for an underlying's chain, the symbol percent-encoded.
QString chainRequestPath(const QString& chainSymbol);

class ChartOptionsChain : public QObject {
    Q_OBJECT
public:
    struct GreekPt {
        double strike = 0;
        double callDelta = 0;
        double callVega = 0;
        double callMid = 0;
        double putMid = 0;
        double callIv = 0;
        double putIv = 0;
    };
    // What the chart tells the feed when it asks.
    struct Host {
        std::function<QString()> chartSymbol;
        // Whether a visible study draws from the chain.
        std::function<bool()> consumerShown;
        // The chart's price the fund's strikes are scaled to (last trade, else last close; 0 for none).
        std::function<double()> referencePrice;
    };

    ChartOptionsChain(Host host, QObject* parent);

    // Whether a study of this type draws from the chain.
    static bool servesStudy(const char* typeId);

    bool chainConsumerActive() const;
    void maybeFetchChain();
    void onChainFetched(const QByteArray& payload);
    void onChainFailed(const QString& reason);
    void reparseChain();
    // An option study came on: the stored chain is read, a fresh one asked for and polled.
    void consumerAdded();
    // A study went: the polling stops once no option study is left (all: at once).
    void consumerRemoved();
    void consumersCleared();
    // The chart moved to another symbol: the points of the old one are dropped.
    void chartSymbolChanged();

    const std::vector<GreekPt>& greekPts() const { return m_greekPts; }
    double chainSpot() const { return m_chainSpot; }
    int64_t chainExpiryCloseSec() const { return m_chainExpiryCloseSec; }
    const QString& chainStatus() const { return m_chainStatus; }
    uint64_t chainGeneration() const { return m_chainGeneration; }
    QString chainSymbol() const { return m_chainSymbol; }
    bool chainPollActive() const;
    PanelDataFetcher* chainFetcher() const { return m_chainFetcher; }

signals:
    // The points or the status changed: the chart repaints.
    void changed();

private:
    Host m_host;
    std::vector<GreekPt> m_greekPts;
    double m_chainSpot = 0;
    int64_t m_chainExpiryCloseSec = 0;
    QString m_chainStatus;
    uint64_t m_chainGeneration = 0;
    QString m_chainSymbol;
    PanelDataFetcher* m_chainFetcher = nullptr;
    QTimer* m_chainPollTimer = nullptr;
};

} // namespace quorvane
