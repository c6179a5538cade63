// The stand-in for the service backend and the stream gateway: the test kit's HTTP service
// answers chart history, quotes and panel fixtures, and its WebSocket gateway streams the
// simulated market's trades and depth to the channels each connection subscribed.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

#include "StandinMarket.h"
#include "StandinMovers.h"
#include "StandinOutsideSources.h"
#include "StandinSignIn.h"
#include "StandinSupport.h"

class QTimer;

namespace quorvane::testkit {
class HttpService;
class WsGateway;
struct HttpReply;
struct HttpRequestRecord;
} // namespace quorvane::testkit

namespace quorvane::standin {

struct StandinOptions {
    MarketOptions market;
    quint16 httpPort = 0; // 0 picks a free port
    quint16 wsPort = 0;
    // Panel fixtures, named as the terminal names them; the tree's own folder unless a run names
    // another (a test's sandbox).
    QString fixturesDir = QStringLiteral(QUORVANE_STANDIN_FIXTURES);
    int dropEverySec = 0;    // close every gateway connection this often (0: never)
    int latencyMs = 0;       // added to every answer and every pushed frame
    bool refuseAuth = false; // a bearer token is refused: HTTP 401, gateway error frames
    int depthLevels = 10;
    int depthIntervalMs = 100; // fastest depth frame rate per symbol
    int pumpIntervalMs = 10;
    bool verbose = true; // connection and rate lines on standard error
};

class StandinServer : public QObject {
    Q_OBJECT
public:
    explicit StandinServer(const StandinOptions& options, QObject* parent = nullptr);
    ~StandinServer() override;

    bool start();
    // Builds the equity board's year of history now. Its first build takes seconds and holds the
    // server's one thread: made while a terminal or panel is already asking, it would starve
    // every other answer past the asker's time-out on a loaded machine.
    void prepareBoard();
    QString backendUrl() const;
    QString gatewayUrl() const;
    Market& market() { return *m_market; }
    // The account service: the web sign-in page and the token refresh.
    StandinSignIn& signIn() { return m_signIn; }
    // The update manifest and the crash reports received.
    StandinSupport& support() { return m_support; }
    testkit::WsGateway& gateway() { return *m_gateway; }

    // Counters since the start, for tests and the rate line.
    uint64_t tradeFramesSent() const { return m_tradeFrames; }
    uint64_t depthFramesSent() const { return m_depthFrames; }
    uint64_t framesSentOn(const QString& channel) const { return m_framesByChannel.value(channel); }
    // The channels a connection holds now ("trades:ES", "depth:ES").
    QSet<QString> channelsOf(int connection) const { return m_connections.value(connection).channels; }

    // Runs the markets up to now and pushes what they produced (the pump timer calls it).
    void pump();

    testkit::HttpReply chartReply(const testkit::HttpRequestRecord& request);
    // "/api/chart/similar" (StandinSimilar.cpp): the earlier sessions most like a moment.
    testkit::HttpReply similarReply(const testkit::HttpRequestRecord& request);
    testkit::HttpReply quoteReply(const testkit::HttpRequestRecord& request);
    testkit::HttpReply ticksReply(const testkit::HttpRequestRecord& request);
    // "/api/depth" (StandinDepth.cpp): the books recorded since the run's start.
    testkit::HttpReply depthReply(const testkit::HttpRequestRecord& request);
    // The recorded book of a window and its resting-liquidity episodes (StandinReplay.cpp).
    testkit::HttpReply replayDepthReply(const testkit::HttpRequestRecord& request);
    testkit::HttpReply replayDepthEpisodesReply(const testkit::HttpRequestRecord& request);
    testkit::HttpReply panelReply(const testkit::HttpRequestRecord& request);
    // The simulated BTC and ETH prices, for the public options books' path only.
    OutsideSpot outsideSpotFor(const QString& path);
    // Dealer gamma around the symbol's live price (StandinGamma.cpp): "/api/gex/public" and
    // the morning capture "/live/gamma/levels".
    testkit::HttpReply gexReply(const testkit::HttpRequestRecord& request);
    testkit::HttpReply gammaLevelsReply(const testkit::HttpRequestRecord& request);
    // The stored gamma of the day (StandinGammaHistory.cpp): "/api/gex/history" and
    // "/api/gex/positioning-stats".
    testkit::HttpReply gexHistoryReply(const testkit::HttpRequestRecord& request);
    testkit::HttpReply gexPositioningStatsReply(const testkit::HttpRequestRecord& request);
    // "/api/live/session-range": overnight, Asia and yesterday's range of a trade date.
    testkit::HttpReply sessionRangeReply(const testkit::HttpRequestRecord& request);
    // Options around the symbol's live price (StandinOptions.cpp): "/api/panels/options-chain"
    // and "/api/panels/vol-surface".
    testkit::HttpReply optionsChainReply(const testkit::HttpRequestRecord& request);
    testkit::HttpReply volSurfaceReply(const testkit::HttpRequestRecord& request);
    // "/api/backtest/run" (StandinBacktest.cpp): the strategy run over the symbol's bars.
    testkit::HttpReply backtestReply(const testkit::HttpRequestRecord& request);
    // The equity screens and the event wires and calendars (StandinMovers.cpp,
    // StandinWires.cpp), answered by path.
    testkit::HttpReply screenReply(const testkit::HttpRequestRecord& request);

private:
    struct Connection {
        bool authed = false;
        QSet<QString> channels;
    };
    struct DepthState {
        uint64_t sentChanges = UINT64_MAX;
        int64_t lastSentMs = 0;
        uint64_t seq = 0;
    };
    void onFrame(int connection, const QString& text);
    void send(int connection, const QString& text);
    QByteArray tradeFrame(const QString& symbol, const SymbolMarket& m, const Trade& t) const;
    QByteArray depthFrame(const QString& symbol, const SymbolMarket& m, uint64_t seq, int64_t nowNs) const;
    void logRates();

    StandinOptions m_options;
    std::unique_ptr<Market> m_market;
    std::unique_ptr<EquityBoard> m_board;
    StandinSignIn m_signIn;
    StandinSupport m_support;
    testkit::HttpService* m_http;
    testkit::WsGateway* m_gateway;
    QTimer* m_pumpTimer;
    QTimer* m_dropTimer;
    QTimer* m_rateTimer;
    QHash<int, Connection> m_connections;
    QHash<QString, DepthState> m_depth; // by channel symbol as subscribed
    QHash<QString, uint64_t> m_framesByChannel;
    QElapsedTimer m_clock;
    uint64_t m_tradeFrames = 0;
    uint64_t m_depthFrames = 0;
    uint64_t m_lastTradeFrames = 0;
    uint64_t m_lastDepthFrames = 0;
};

} // namespace quorvane::standin
