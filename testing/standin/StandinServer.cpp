/*
 * Serves a simulated market over HTTP and a WebSocket gateway, so that a terminal can run against
 * this process alone. The constructor ties paths to handlers and start() opens both ports, then
 * sets the timers going. onFrame() keeps the set of channels per connection, and pump() walks
 * those sets, advances the markets behind them to the wall clock and sends out the prints and
 * books. Chart, tape and quote requests run pump() first, because a market's prints are handed out
 * once, to whoever advances it. Paths without a handler of their own fall to panelReply(), which
 * tries outside sources, generated documents and fixture files in turn.
 */
#include "StandinServer.h"

#include "StandinBoard.h"
#include "StandinBreadth.h"
#include "StandinMonitor.h"
#include "StandinDocuments.h"
#include "StandinOutsideSources.h"
#include "StandinSound.h"
#include "StandinMarketStatus.h"
#include "StandinVolatilityIndex.h"
#include "StandinWires.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "HttpService.h"
#include "WsGateway.h"
#include "data/PanelDataFetcher.h"
#include "market/Timeframe.h"

namespace quorvane::standin {
namespace {

using testkit::HttpReply;
using testkit::HttpRequestRecord;

// Limits: channels one connection may hold, unsent bytes after which a client's frames are
// dropped, bars in one chart answer (the newest are kept), and the longest an open market's book
// goes unrepeated.
constexpr int kMaxChannelsPerConnection = 200;
constexpr qint64 kMaxPendingBytes = 64 * 1024 * 1024;
constexpr size_t kMaxBars = 20000;
constexpr int64_t kDepthHeartbeatMs = 1000;

// Nanoseconds since the Unix epoch from the system clock, so a change of the computer's time moves
// it. Callers divide by 1000000 for milliseconds and by 1000000000 for seconds; the units are
// mixed throughout, so check which one a callee takes.
int64_t wallNowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// The path member is written only when a path is given, which the 404 answers do.
HttpReply jsonError(int status, const QString& message, const QString& path = {}) {
    QJsonObject o{{QStringLiteral("error"), message}};
    if (!path.isEmpty())
        o.insert(QStringLiteral("path"), path);
    return HttpReply::json(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

// Appends a JSON array in the order given. Past kMaxBars the oldest bars are left out: 20500 bars
// start at index 500. Prices and volumes are printed with the market's own decimals.
void appendBars(QByteArray& out, const std::vector<Bar>& bars, const SymbolMarket& m) {
    const size_t first = bars.size() > kMaxBars ? bars.size() - kMaxBars : 0;
    const int pd = m.priceDecimals();
    const int vd = m.sizeDecimals();
    out += "[";
    for (size_t i = first; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        if (i > first)
            out += ',';
        out += "{\"time\":" + QByteArray::number(static_cast<qlonglong>(b.time)) +
               ",\"open\":" + decimalText(b.open, pd) + ",\"high\":" + decimalText(b.high, pd) +
               ",\"low\":" + decimalText(b.low, pd) + ",\"close\":" + decimalText(b.close, pd) +
               ",\"volume\":" + decimalText(b.volume, vd);
        // Both sides are written as soon as one is above zero, so a bar with buyers only carries
        // an explicit 0.00 for sellers. A bar with no split at all has neither member.
        if (b.buyVolume > 0 || b.sellVolume > 0)
            out += ",\"buy_volume\":" + QByteArray::number(b.buyVolume, 'f', 2) +
                   ",\"sell_volume\":" + QByteArray::number(b.sellVolume, 'f', 2);
        // Every bar here is built from the stand-in's own prints.
        out += ",\"source\":\"trades\"}";
    }
    out += "]";
}

// A chart answer's opening members: the symbol and the resolution or bar kind asked for.
QByteArray chartHead(const QString& symbol, const QString& resolution, const QString& bar) {
    // The object is left open on purpose: the caller appends further members and the closing
    // brace.
    QByteArray head = "{\"symbol\":" + jsonString(symbol);
    if (!resolution.isEmpty())
        head += ",\"resolution\":" + jsonString(resolution);
    if (!bar.isEmpty())
        head += ",\"bar_mode\":" + jsonString(bar);
    return head;
}

// A chart answer of time bars after its opening members.
QByteArray timeBarsBody(QByteArray head, const std::vector<Bar>& bars, const SymbolMarket& m) {
    // Works on its own copy of the head and closes the object that chartHead() opened, so a caller
    // must not add a brace after it.
    head += ",\"delayed\":false,\"provenance\":{\"first_hand\":true},\"ohlc\":";
    appendBars(head, bars, m);
    head += "}";
    return head;
}

// The limit is inclusive: chartReply() serves 5000 bricks and refuses 5001.
constexpr size_t kMaxRenkoBricks = 5000;

// Renko bricks with the volume inside each brick by price: the brick's volume spread evenly
// over the ticks it spans, buyers leading an up brick and sellers a down brick.
void appendRenkoBricks(QByteArray& out, const std::vector<Bar>& bars, const SymbolMarket& m) {
    const size_t first = bars.size() > kMaxBars ? bars.size() - kMaxBars : 0;
    const int pd = m.priceDecimals();
    // The tick is a divisor below, so a market that reports none gets 0.25.
    const double tick = m.tick() > 0 ? m.tick() : 0.25;
    out += "[";
    for (size_t i = first; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        if (i > first)
            out += ',';
        out += "{\"time\":" + QByteArray::number(static_cast<qlonglong>(b.time)) +
               ",\"open\":" + decimalText(b.open, pd) + ",\"high\":" + decimalText(b.high, pd) +
               ",\"low\":" + decimalText(b.low, pd) + ",\"close\":" + decimalText(b.close, pd) +
               ",\"volume\":" + QByteArray::number(b.volume, 'f', 2) + ",\"levels\":[";
        // Rounding to whole ticks absorbs floating-point error in the division. A brick from
        // 100.00 to 101.00 at tick 0.25 covers ticks 400 to 404, five levels with both ends
        // counted; a volume of 50 puts 10 on each, split 6.00 to 4.00 in favour of the brick's
        // direction.
        const long long lo = std::llround(b.low / tick), hi = std::llround(b.high / tick);
        // At least one level, so the division below never meets zero, and at most 400, counted up
        // from the low. The volume is divided by the levels actually written, so they still add up
        // to the brick's volume.
        const long long steps = std::max(1LL, std::min(hi - lo + 1, 400LL));
        const double per = b.volume / double(steps);
        // A brick that closes where it opened counts as an up brick.
        const bool up = b.close >= b.open;
        for (long long k = 0; k < steps; ++k) {
            if (k > 0)
                out += ',';
            out += "{\"p\":" + decimalText(double(lo + k) * tick, pd) +
                   ",\"bv\":" + QByteArray::number(per * (up ? 0.6 : 0.4), 'f', 2) +
                   ",\"sv\":" + QByteArray::number(per * (up ? 0.4 : 0.6), 'f', 2) + "}";
        }
        out += "]}";
    }
    out += "]";
}

// Volume bars with their buy and sell volume and the volume at each price, so the footprint
// and profile windows have cells to draw.
void appendVolumeBarsWithLevels(QByteArray& out, const std::vector<VolumeBarLevels>& bars, const SymbolMarket& m) {
    // As in the other writers, the newest kMaxBars are kept and the older ones dropped.
    const size_t first = bars.size() > kMaxBars ? bars.size() - kMaxBars : 0;
    const int pd = m.priceDecimals();
    const double tick = m.tick() > 0 ? m.tick() : 0.25;
    out += "[";
    for (size_t i = first; i < bars.size(); ++i) {
        const Bar& b = bars[i].bar;
        if (i > first)
            out += ',';
        out += "{\"time\":" + QByteArray::number(static_cast<qlonglong>(b.time)) +
               ",\"open\":" + decimalText(b.open, pd) + ",\"high\":" + decimalText(b.high, pd) +
               ",\"low\":" + decimalText(b.low, pd) + ",\"close\":" + decimalText(b.close, pd) +
               ",\"volume\":" + QByteArray::number(b.volume, 'f', 2) +
               ",\"buy_volume\":" + QByteArray::number(bars[i].buyVolume, 'f', 2) +
               ",\"sell_volume\":" + QByteArray::number(bars[i].sellVolume, 'f', 2) + ",\"levels\":[";
        bool firstLevel = true;
        // Levels are keyed by whole ticks, with buy volume first and sell volume second.
        // Multiplying by the tick gives the price back: 400 at 0.25 is 100.00.
        for (const auto& [ticks, sides] : bars[i].levels) {
            if (!firstLevel)
                out += ',';
            firstLevel = false;
            out += "{\"p\":" + decimalText(double(ticks) * tick, pd) +
                   ",\"bv\":" + QByteArray::number(sides.first, 'f', 2) +
                   ",\"sv\":" + QByteArray::number(sides.second, 'f', 2) + "}";
        }
        out += "]}";
    }
    out += "]";
}

} // namespace

StandinServer::StandinServer(const StandinOptions& options, QObject* parent)
    : QObject(parent), m_options(options), m_http(new testkit::HttpService(this)),
      m_gateway(new testkit::WsGateway(this)), m_pumpTimer(new QTimer(this)), m_dropTimer(new QTimer(this)),
      m_rateTimer(new QTimer(this)) {
    // A start of 0 stands for now. It has to be filled in before the market is made, since the
    // market is built from these options.
    if (m_options.market.startNs == 0)
        m_options.market.startNs = wallNowNs();
    m_market = std::make_unique<Market>(m_options.market);
    // The board works on this same market, so it is made after it.
    m_board = std::make_unique<EquityBoard>(*m_market);
    m_http->setRecording(false);
    m_gateway->setRecording(false);
    // Every answer, refusals and errors included, waits out the added latency.
    auto delayed = [this](HttpReply (StandinServer::*handler)(const HttpRequestRecord&)) {
        // The handler and this are captured by value, because the inner function outlives the
        // constructor. The latency is put on the finished reply, so an answer shows the market as
        // it stood when the handler ran, not when the delay ended.
        return [this, handler](const HttpRequestRecord& r) {
            HttpReply reply = (this->*handler)(r);
            reply.delayMs = m_options.latencyMs;
            return reply;
        };
    };
    m_http->setHandler(QStringLiteral("/api/chart"), delayed(&StandinServer::chartReply));
    m_http->setHandler(QStringLiteral("/api/chart/similar"), delayed(&StandinServer::similarReply));
    m_http->setHandler(QStringLiteral("/replay/ticks"), delayed(&StandinServer::ticksReply));
    m_http->setHandler(QStringLiteral("/api/depth"), delayed(&StandinServer::depthReply));
    m_http->setHandler(QStringLiteral("/replay/depth"), delayed(&StandinServer::replayDepthReply));
    m_http->setHandler(QStringLiteral("/replay/depth/episodes"), delayed(&StandinServer::replayDepthEpisodesReply));
    m_http->setHandler(QStringLiteral("/api/panels/batch-quote"), delayed(&StandinServer::quoteReply));
    m_http->setHandler(QStringLiteral("/api/gex/public"), delayed(&StandinServer::gexReply));
    m_http->setHandler(QStringLiteral("/live/gamma/levels"), delayed(&StandinServer::gammaLevelsReply));
    m_http->setHandler(QStringLiteral("/api/gex/history"), delayed(&StandinServer::gexHistoryReply));
    m_http->setHandler(QStringLiteral("/api/gex/positioning-stats"), delayed(&StandinServer::gexPositioningStatsReply));
    m_http->setHandler(QStringLiteral("/api/live/session-range"), delayed(&StandinServer::sessionRangeReply));
    m_http->setHandler(QStringLiteral("/api/panels/options-chain"), delayed(&StandinServer::optionsChainReply));
    m_http->setHandler(QStringLiteral("/api/panels/vol-surface"), delayed(&StandinServer::volSurfaceReply));
    m_http->setHandler(QStringLiteral("/api/backtest/run"), delayed(&StandinServer::backtestReply));
    // Takes the requests whose path has no handler of its own.
    m_http->setDefaultHandler(delayed(&StandinServer::panelReply));
    // A path listed here also needs a branch or a table entry in screenReply(), which otherwise
    // answers it with 404.
    for (const char* screen :
         {"/api/panels/market-movers", "/api/panels/penny-scanner", "/api/panels/halts", "/api/panels/catalysts",
          "/api/panels/corp-actions-feed", "/api/panels/ipo-pipeline", "/api/panels/fda-catalysts",
          "/api/panels/trial-setbacks", "/api/panels/intel-screen", "/api/panels/earnings-calendar",
          "/api/panels/econ-calendar", "/api/panels/prediction-markets", "/api/panels/opex", "/api/calendar",
          "/api/stocks/screener", "/api/panels/macro-indices", "/api/panels/board", "/api/panels/market-monitor"})
        m_http->setHandler(QString::fromLatin1(screen), delayed(&StandinServer::screenReply));
    registerSoundAnswers(*m_http);
    // The handlers from here on set the delay themselves, because delayed() takes only member
    // functions of this class and these answers come from other objects or free functions.
    m_http->setHandler(QStringLiteral("/ravoziv-auth"), [this](const HttpRequestRecord& r) {
        HttpReply reply = m_signIn.signInPage(r);
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    m_http->setHandler(QStringLiteral("/api/auth/refresh"), [this](const HttpRequestRecord& r) {
        HttpReply reply = m_signIn.refresh(r);
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    m_support.setVerbose(m_options.verbose);
    m_http->setHandler(QStringLiteral("/ravoziv/updates/latest.json"), [this](const HttpRequestRecord& r) {
        HttpReply reply = m_support.updateManifest(r);
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    m_http->setHandler(QStringLiteral("/api/support/ravoziv-crash"), [this](const HttpRequestRecord& r) {
        HttpReply reply = m_support.crashReport(r);
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    m_http->setHandler(QStringLiteral("/ravoziv/bug-report"), [this](const HttpRequestRecord& r) {
        HttpReply reply = m_support.bugReport(r);
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    m_http->setHandler(QStringLiteral("/api/panels/symbol-search"), [this](const HttpRequestRecord& r) {
        // A missing or unreadable limit reaches the search as 0.
        HttpReply reply =
            HttpReply::json(QJsonDocument(standin::symbolSearchJson(r.queryItem(QStringLiteral("q")),
                                                                    r.queryItem(QStringLiteral("limit")).toInt()))
                                .toJson(QJsonDocument::Compact));
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    // The volatility index's public hosts, answered here while the terminal's service is local.
    m_http->setHandler(QLatin1String(standin::kVixChartPath), [this](const HttpRequestRecord&) {
        // The index documents take whole seconds, while the market status below takes
        // milliseconds.
        HttpReply reply = HttpReply::json(standin::vixChartJson(wallNowNs() / 1000000000));
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    m_http->setHandler(QLatin1String(standin::kVixQuotePath), [this](const HttpRequestRecord&) {
        HttpReply reply = HttpReply::json(standin::vixQuoteCsv(wallNowNs() / 1000000000));
        reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/csv"));
        reply.delayMs = m_options.latencyMs;
        return reply;
    });
    m_http->setHandler(QStringLiteral("/api/panels/market-status"), [this](const HttpRequestRecord&) {
        HttpReply reply = HttpReply::json(standin::marketStatusJson(wallNowNs() / 1000000));
        reply.delayMs = m_options.latencyMs;
        return reply;
    });

    connect(m_gateway, &testkit::WsGateway::frameReceived, this, &StandinServer::onFrame);
    connect(m_gateway, &testkit::WsGateway::connectionOpened, this, [this](int c) {
        // A client may sign in through the token item of the gateway address as well as by an auth
        // frame. A token that is not empty is enough; its content is not checked.
        const QString token = QUrlQuery(m_gateway->requestUrl(c)).queryItemValue(QStringLiteral("token"));
        m_connections[c].authed = !token.isEmpty();
        // The token itself is never written anywhere.
        if (m_options.verbose)
            std::fprintf(stderr, "standin: gateway connection %d opened (%s)\n", c,
                         token.isEmpty() ? "guest" : "authed");
    });
    connect(m_gateway, &testkit::WsGateway::connectionClosed, this, [this](int c) {
        // pump() walks this map, so removing the entry ends the work done for the connection.
        // Depth state is kept per symbol in m_depth and stays.
        m_connections.remove(c);
        if (m_options.verbose)
            std::fprintf(stderr, "standin: gateway connection %d closed\n", c);
    });
    // Qt's default coarse timers may stray by about five percent of the interval; a precise one
    // keeps the pump's pace even.
    m_pumpTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pumpTimer, &QTimer::timeout, this, &StandinServer::pump);
    connect(m_dropTimer, &QTimer::timeout, this, [this] {
        if (m_options.verbose)
            std::fprintf(stderr, "standin: dropping %d gateway connections\n", m_gateway->openConnections());
        m_gateway->dropAll(true);
    });
    connect(m_rateTimer, &QTimer::timeout, this, &StandinServer::logRates);
}

StandinServer::~StandinServer() = default;

bool StandinServer::start() {
    // The gateway is tried only after the HTTP port has opened, and no timer is started unless
    // both are open.
    if (!m_http->start(m_options.httpPort) || !m_gateway->listen(m_options.wsPort))
        return false;
    m_clock.start();
    m_pumpTimer->start(m_options.pumpIntervalMs);
    // Given in seconds, while the timer wants milliseconds. Zero or less leaves the connections
    // alone.
    if (m_options.dropEverySec > 0)
        m_dropTimer->start(m_options.dropEverySec * 1000);
    // These 5000 ms must match the five seconds logRates() divides by.
    if (m_options.verbose)
        m_rateTimer->start(5000);
    return true;
}

// Makes the same snapshots() call as the screens do and drops the result.
void StandinServer::prepareBoard() { m_board->snapshots(wallNowNs() / 1000000); }

QString StandinServer::backendUrl() const { return m_http->baseUrl(); }
QString StandinServer::gatewayUrl() const { return m_gateway->baseUrl(); }

// Handles one client frame. Text that is not a JSON object parses to an empty one, so its type is
// empty and it ends in the "unknown frame" error; the connection stays open.
void StandinServer::onFrame(int connection, const QString& text) {
    Connection& conn = m_connections[connection];
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QStringLiteral("type")).toString();
    const QString channel = frame.value(QStringLiteral("channel")).toString();
    // Answers go through send(), so they wait out the added latency like the market frames.
    auto reply = [&](const QJsonObject& o) {
        send(connection, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    };
    auto error = [&](const QString& message) {
        reply({{QStringLiteral("type"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
    };
    if (type == QLatin1String("ping")) {
        reply({{QStringLiteral("type"), QStringLiteral("pong")}});
    } else if (type == QLatin1String("auth")) {
        if (m_options.refuseAuth) {
            error(QStringLiteral("Invalid or expired token"));
            return;
        }
        // An empty token gets the same answer but leaves the connection a guest, which matters to
        // the subscribe check below.
        conn.authed = !frame.value(QStringLiteral("token")).toString().isEmpty();
        reply({{QStringLiteral("type"), QStringLiteral("authenticated")}});
    } else if (type == QLatin1String("subscribe")) {
        // "user:" channels are accepted and confirmed, but pump() has no frames for them.
        const bool known = channel.startsWith(QLatin1String("trades:")) ||
                           channel.startsWith(QLatin1String("depth:")) || channel.startsWith(QLatin1String("user:"));
        // Takes all that follows the first colon, so "trades:" with no symbol is refused.
        if (!known || channel.section(QLatin1Char(':'), 1).isEmpty()) {
            error(QStringLiteral("unknown channel"));
            return;
        }
        // With refuseAuth on, an auth frame never signs anyone in, so this meets connections whose
        // address carried a token. Guests can still subscribe.
        if (m_options.refuseAuth && conn.authed) {
            error(QStringLiteral("Invalid or expired token"));
            return;
        }
        // A channel already held passes even at the limit, as the set will not grow. The 200th
        // channel is accepted and the 201st new one refused.
        if (!conn.channels.contains(channel) && conn.channels.size() >= kMaxChannelsPerConnection) {
            error(QStringLiteral("too many channels on one connection"));
            return;
        }
        conn.channels.insert(channel);
        if (channel.startsWith(QLatin1String("depth:")))
            m_depth[channel.mid(6)].lastSentMs = 0; // a new holder gets a book at the next pump
        reply({{QStringLiteral("type"), QStringLiteral("subscribed")}, {QStringLiteral("channel"), channel}});
    } else if (type == QLatin1String("unsubscribe")) {
        // Leaving a channel that was never held changes nothing and is confirmed all the same.
        conn.channels.remove(channel);
        reply({{QStringLiteral("type"), QStringLiteral("unsubscribed")}, {QStringLiteral("channel"), channel}});
    } else {
        error(QStringLiteral("unknown frame"));
    }
}

// Sends at once without latency, otherwise through a one-shot timer. The timer is tied to this
// object, so it cannot fire after the server is gone, and it keeps the connection's number rather
// than a reference, because the connection may close in the meantime.
void StandinServer::send(int connection, const QString& text) {
    if (m_options.latencyMs <= 0) {
        m_gateway->sendTo(connection, text);
        return;
    }
    QTimer::singleShot(m_options.latencyMs, this, [this, connection, text] { m_gateway->sendTo(connection, text); });
}

// One frame per print. The side is spelled out as buy or sell here, whereas ticksReply() shortens
// it to b or s.
QByteArray StandinServer::tradeFrame(const QString& symbol, const SymbolMarket& m, const Trade& t) const {
    const QByteArray sym = symbol.toUtf8();
    return "{\"channel\":\"trades:" + sym + "\",\"data\":{\"symbol\":\"" + sym +
           "\",\"price\":" + decimalText(t.price, m.priceDecimals()) +
           ",\"size\":" + decimalText(t.size, m.sizeDecimals()) + ",\"side\":\"" + (t.buy ? "buy" : "sell") +
           "\",\"timestamp\":\"" + rfc3339(t.timeNs) + "\"}}";
}

// Writes the top of the book in full, not the changes since the last frame, so a client that
// missed one is right again with the next.
QByteArray StandinServer::depthFrame(const QString& symbol, const SymbolMarket& m, uint64_t seq, int64_t nowNs) const {
    const QByteArray sym = symbol.toUtf8();
    QByteArray out = "{\"channel\":\"depth:" + sym + "\",\"data\":{\"symbol\":\"" + sym + "\"";
    for (const bool bid : {true, false}) {
        out += bid ? ",\"bids\":[" : ",\"asks\":[";
        bool first = true;
        for (const auto& [ticks, lots] : m.book().levels(bid, m_options.depthLevels)) {
            if (!first)
                out += ',';
            first = false;
            // The book counts whole ticks and lots; both are turned into prices and sizes only
            // here. 250 lots of 0.001 are written as 0.25.
            out += "{\"price\":" + decimalText(m.priceOf(ticks), m.priceDecimals()) +
                   ",\"size\":" + decimalText(static_cast<double>(lots) * m.lotSize(), m.sizeDecimals()) + "}";
        }
        out += "]";
    }
    out +=
        ",\"seq\":" + QByteArray::number(static_cast<qulonglong>(seq)) + ",\"timestamp\":\"" + rfc3339(nowNs) + "\"}}";
    return out;
}

// One pass over the connections: advance the markets they follow, gather frames per connection,
// then send. A single clock reading serves the whole pass, so all markets stand at the same
// moment.
void StandinServer::pump() {
    const int64_t nowNs = wallNowNs();
    const int64_t nowMs = nowNs / 1000000;
    // Prints made in this pass, by market. The addresses serve as keys, so a market must stay
    // where it is while others are looked up.
    QHash<SymbolMarket*, std::vector<Trade>> produced;
    auto marketFor = [&](const QString& symbol) -> SymbolMarket* {
        SymbolMarket* m = &m_market->symbol(symbol);
        // A market is advanced once per pass and its prints are kept for later subscribers.
        // Advancing it per subscriber would give the first one the prints and leave the rest with
        // next to nothing.
        if (!produced.contains(m)) {
            // This reference lasts only until the next insertion into the hash, so it is used at
            // once and not kept.
            std::vector<Trade>& trades = produced[m];
            m->advanceTo(nowNs, &trades);
        }
        return m;
    };
    QHash<QString, QString> depthFrames; // built once per symbol and pump
    // Frames wait here until all connections have been walked.
    QHash<int, QStringList> outbox;
    for (auto c = m_connections.begin(); c != m_connections.end(); ++c) {
        const bool backlogged = m_gateway->pendingBytes(c.key()) > kMaxPendingBytes;
        QStringList& frames = outbox[c.key()];
        for (const QString& channel : std::as_const(c->channels)) {
            if (channel.startsWith(QLatin1String("trades:"))) {
                const QString symbol = channel.mid(7);
                // Comes before the backlog check, so the market moves on for a slow client too.
                // What it missed is gone with this pass and is not sent later in one lump.
                SymbolMarket* m = marketFor(symbol);
                if (backlogged)
                    continue; // a client that cannot keep up loses prints rather than the server its memory
                for (const Trade& t : produced[m])
                    frames.append(QString::fromUtf8(tradeFrame(symbol, *m, t)));
                // Counted per recipient: a print sent to three connections adds three.
                m_tradeFrames += produced[m].size();
                m_framesByChannel[channel] += produced[m].size();
            } else if (channel.startsWith(QLatin1String("depth:"))) {
                const QString symbol = channel.mid(6);
                SymbolMarket* m = marketFor(symbol);
                // The choice whether a book is due is made once per symbol, and an empty string
                // records that it is not. Deciding anew for a second holder would fail, because
                // the first decision has already reset the change count and the time.
                auto built = depthFrames.find(symbol);
                if (built == depthFrames.end()) {
                    DepthState& d = m_depth[symbol];
                    // Compares the book's change counter, not its contents.
                    const bool changed = d.sentChanges != m->book().changes();
                    const int64_t since = nowMs - d.lastSentMs;
                    // A closed market falls silent, so the terminal's market-closed handling can
                    // be tried; an open one repeats its book at least once a second.
                    const bool open =
                        !m_options.market.followSessions || sessionActivity(m->kind(), nowNs / 1000000000, true) > 0;
                    QString frame;
                    // Three reasons to send. With an interval of 100 ms, a change 40 ms after the
                    // last frame waits, and is still seen as a change at a later pump. An
                    // unchanged book of an open market goes out after 1000 ms. A last time of 0,
                    // set by a new subscription, sends at once even when the market is closed.
                    if ((changed && since >= m_options.depthIntervalMs) || (open && since >= kDepthHeartbeatMs) ||
                        d.lastSentMs == 0) {
                        d.sentChanges = m->book().changes();
                        d.lastSentMs = nowMs;
                        // The number rises by one for each frame built, not for each one
                        // delivered, so a client that was backlogged sees a gap.
                        frame = QString::fromUtf8(depthFrame(symbol, *m, ++d.seq, nowNs));
                    }
                    built = depthFrames.insert(symbol, frame);
                }
                if (!built->isEmpty() && !backlogged) {
                    frames.append(*built);
                    ++m_depthFrames;
                    ++m_framesByChannel[channel];
                }
            }
        }
    }
    for (auto o = outbox.begin(); o != outbox.end(); ++o) {
        if (o->isEmpty())
            continue;
        // Without latency the frames leave in the order they were gathered.
        if (m_options.latencyMs <= 0) {
            for (const QString& f : std::as_const(*o))
                m_gateway->sendTo(o.key(), f);
            continue;
        }
        const int connection = o.key();
        // One timer carries the connection's whole batch, so the frames within it keep their
        // order. The list is copied into the function because outbox ends with this pass.
        QTimer::singleShot(m_options.latencyMs, this, [this, connection, frames = *o] {
            for (const QString& f : frames)
                m_gateway->sendTo(connection, f);
        });
    }
}

void StandinServer::logRates() {
    // The counters only grow, so a rate is the difference from the last call: from 200 to 1200
    // frames in five seconds is 200 a second.
    const double secs = 5.0;
    std::fprintf(stderr, "standin: %.0f trades/s, %.0f depth frames/s to %d connections\n",
                 double(m_tradeFrames - m_lastTradeFrames) / secs, double(m_depthFrames - m_lastDepthFrames) / secs,
                 m_gateway->openConnections());
    m_lastTradeFrames = m_tradeFrames;
    m_lastDepthFrames = m_depthFrames;
}

HttpReply StandinServer::chartReply(const HttpRequestRecord& request) {
    // Only requests that carry credentials are refused; one without the header is served as a
    // guest even with refuseAuth on.
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return jsonError(401, QStringLiteral("invalid or expired token"));
    const QString symbol = request.queryItem(QStringLiteral("symbol"));
    if (symbol.isEmpty())
        return jsonError(400, QStringLiteral("missing symbol"));
    // Subscribed markets are brought up to now through the pump, so that nothing they print
    // is left out of the stream; others are advanced here.
    pump();
    const int64_t nowNs = wallNowNs();
    const int64_t nowSec = nowNs / 1000000000;
    SymbolMarket& m = m_market->symbol(symbol);
    m.advanceTo(nowNs, nullptr);

    // A missing or unreadable item gives the fallback, while an explicit 0 is a number and is
    // passed on as 0.
    auto number = [&](const char* name, double fallback) {
        bool ok = false;
        const double v = request.queryItem(QString::fromLatin1(name)).toDouble(&ok);
        return ok ? v : fallback;
    };
    const QString bar = request.queryItem(QStringLiteral("bar"));
    const QString resolution = request.queryItem(QStringLiteral("resolution"));
    // Between 864 seconds and ten years. This span serves the range, renko and volume bars; time
    // bars work out their own below.
    const double days = std::clamp(number("days", 2), 0.01, 3650.0);
    const int64_t from = nowSec - static_cast<int64_t>(days * 86400);
    // The extra minute keeps the newest prints inside the window.
    const int64_t to = nowSec + 60;
    std::vector<Bar> bars;
    std::vector<VolumeBarLevels> volumeBars;
    if (bar.isEmpty()) {
        // Bars shorter than a minute are not served by resolution; the "second" bar kind is there
        // for those.
        const int64_t bucket = timeframeBucketSeconds(resolution);
        if (bucket < 60)
            return jsonError(400, QStringLiteral("unknown resolution"));
        // The "to" item alone makes the request a page of older bars. Without "from" the page
        // starts at 0, which passes the check below as long as "to" is above 0.
        const bool page = !request.queryItem(QStringLiteral("to")).isEmpty();
        const int64_t pageTo = static_cast<int64_t>(number("to", 0));
        const int64_t pageFrom = static_cast<int64_t>(number("from", 0));
        if (page && (pageTo <= pageFrom || pageTo <= 0))
            return jsonError(400, QStringLiteral("bad page range"));
        // Room for about 1500 bars, plus a day. One-minute bars need 1500 * 60 / 86400 = 1.04
        // days, rounded up to 2 and then 3; daily bars get 1501 days, and weekly ones would need
        // 10501 and are held to 3650.
        const double defaultDays = std::min(3650.0, std::ceil(1500.0 * double(bucket) / 86400.0) + 1);
        const int64_t wantFrom = page ? pageFrom : nowSec - static_cast<int64_t>(number("days", defaultDays) * 86400);
        // The index's bars are its level, the one its quote and the volatility feed read, not a
        // book of their own at a made-up price.
        if (isVolatilityIndex(symbol)) {
            // A page that reaches past now is cut at now, so the index shows no bars from the
            // future. Bars starting at or after the cursor are removed below, since the
            // neighbouring page begins there.
            bars = vixBars(bucket, wantFrom, page ? std::min(pageTo - 1, nowSec) : nowSec);
            if (page)
                bars.erase(std::remove_if(bars.begin(), bars.end(), [&](const Bar& b) { return b.time >= pageTo; }),
                           bars.end());
        } else {
            // Years of minutes stand behind daily bars: they are walked on a worker of the
            // service, from what the market fixed when it was made and the live minutes as they
            // stand now, so that no other answer (and no test) waits behind them.
            const int64_t wantTo = page ? pageTo : nowSec + bucket;
            HttpReply reply;
            // The live minutes are gathered here, on the server's own thread, because the market
            // goes on changing while the worker runs. All that the work needs is captured by
            // value, and the shared market handle is used in place of the local reference m.
            reply.computed = [market = m_market->share(symbol), live = m.liveMinutesFor(bucket, wantFrom, wantTo),
                              head = chartHead(symbol, resolution, bar), bucket, wantFrom, wantTo, page, pageTo] {
                std::vector<Bar> made = market->timeBarsOver(bucket, wantFrom, wantTo, live);
                if (page) // a page holds only bars that start before its cursor
                    made.erase(std::remove_if(made.begin(), made.end(), [&](const Bar& b) { return b.time >= pageTo; }),
                               made.end());
                return HttpReply::json(timeBarsBody(head, made, *market));
            };
            return reply;
        }
    } else if (bar == QLatin1String("second")) {
        bars = m.secondBars(static_cast<int>(number("secs", 0)));
    } else if (bar == QLatin1String("tick")) {
        bars = m.tickBars(static_cast<int>(number("count", 0)));
    } else if (bar == QLatin1String("range")) {
        bars = m.rangeBars(number("range", 0), from, to);
    } else if (bar == QLatin1String("renko")) {
        const double brick = number("brick", 0);
        // Written as a negation so that a value that is not a number is refused along with zero
        // and negatives.
        if (!(brick > 0))
            return jsonError(400, QStringLiteral("brick must be above 0"));
        // Checked before any bricks are built, so that a tiny size costs no work.
        if (brick < m.tick())
            return jsonError(400, QStringLiteral("brick too small for today"));
        bars = m.renkoBars(brick, from, to);
        // Like the service, a brick so small that the day would need thousands is refused.
        if (bars.size() > kMaxRenkoBricks)
            return jsonError(400, QStringLiteral("brick too small for today"));
    } else if (bar == QLatin1String("volume")) {
        // Bars of 500 unless the request says otherwise. They go into their own list, because they
        // carry volume by price, which a plain bar lacks.
        volumeBars = m.volumeBarsWithLevels(static_cast<int>(number("n", 500)), from, to);
    } else {
        return jsonError(400, QStringLiteral("bar kind not served: %1").arg(bar));
    }
    // Opened here and closed at the end for renko and volume bars. The other kinds leave through
    // timeBarsBody(), which closes the object itself.
    QByteArray body = chartHead(symbol, resolution, bar);
    if (bar == QLatin1String("renko")) {
        body += ",\"bar_brick\":" + QByteArray::number(number("brick", 0)) + ",\"delayed\":false,\"ohlc\":";
        appendRenkoBricks(body, bars, m);
    } else if (bar == QLatin1String("volume")) {
        body += ",\"delayed\":false,\"ohlc\":";
        appendVolumeBarsWithLevels(body, volumeBars, m);
    } else {
        return HttpReply::json(timeBarsBody(body, bars, m));
    }
    body += "}";
    return HttpReply::json(body);
}

// Answers the recorded prints of a window given in milliseconds.
HttpReply StandinServer::ticksReply(const HttpRequestRecord& request) {
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return jsonError(401, QStringLiteral("invalid or expired token"));
    const QString symbol = request.queryItem(QStringLiteral("symbol"));
    if (symbol.isEmpty())
        return jsonError(400, QStringLiteral("missing symbol"));
    bool fromOk = false, toOk = false;
    int64_t from = request.queryItem(QStringLiteral("from")).toLongLong(&fromOk);
    const int64_t to = request.queryItem(QStringLiteral("to")).toLongLong(&toOk);
    // Both ends are required, and an empty or reversed window is an error rather than an empty
    // answer.
    if (!fromOk || !toOk || from <= 0 || to <= from)
        return jsonError(400, QStringLiteral("bad window"));
    // Run before the market is advanced below, so that subscribers are sent the prints this would
    // otherwise use up.
    pump();
    const int64_t nowNs = wallNowNs();
    SymbolMarket& m = m_market->symbol(symbol);
    m.advanceTo(nowNs, nullptr);
    // Like the real service, the tape reaches back a year; an older start is moved up and the
    // answer says so. A window wholly older than that is answered empty.
    const int64_t earliest = nowNs / 1000000 - SymbolMarket::kTapeRetentionMs;
    // True only when the window straddles the limit. A start 10 ms before it with an end 5 ms
    // after is moved up and flagged; a window that ends at or before the limit keeps its start, is
    // not flagged, and gets no ticks.
    const bool clamped = from < earliest && to > earliest;
    if (clamped)
        from = earliest;
    bool truncated = false;
    // At most 50000 prints are asked for, and truncated reports whether the window held more.
    const std::vector<Trade> ticks =
        to > earliest ? m.historicalTicks(from, to, 50000, &truncated) : std::vector<Trade>();
    const int pd = m.priceDecimals();
    const int sd = m.sizeDecimals();
    QByteArray body = "{\"symbol\":" + jsonString(symbol) + ",\"from\":" + QByteArray::number(qlonglong(from)) +
                      ",\"to\":" + QByteArray::number(qlonglong(to)) + ",\"ticks\":[";
    for (size_t i = 0; i < ticks.size(); ++i) {
        const Trade& t = ticks[i];
        if (i)
            body += ',';
        // Microseconds, as the recorded tape keeps them.
        body += "{\"t\":" + QByteArray::number(static_cast<qlonglong>(t.timeNs / 1000)) +
                ",\"p\":" + decimalText(t.price, pd) + ",\"s\":" + decimalText(t.size, sd) + ",\"side\":\"" +
                (t.buy ? "b" : "s") + "\"}";
    }
    // The count is of the ticks in this answer. "from" above is the start after any move, so a
    // client can see what was really covered.
    body += QByteArray("],\"count\":") + QByteArray::number(qulonglong(ticks.size())) +
            ",\"truncated\":" + (truncated ? "true" : "false") + ",\"clamped\":" + (clamped ? "true" : "false") + "}";
    return HttpReply::json(body);
}

HttpReply StandinServer::quoteReply(const HttpRequestRecord& request) {
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return jsonError(401, QStringLiteral("invalid or expired token"));
    pump();
    const int64_t nowNs = wallNowNs();
    QByteArray body = "{\"quotes\":[";
    bool first = true;
    // Answers follow the order asked for. Blank entries, as in "A,,B", are skipped, and a symbol
    // named twice is answered twice.
    for (const QString& raw : request.queryItem(QStringLiteral("symbols")).split(QLatin1Char(','))) {
        const QString symbol = raw.trimmed();
        if (symbol.isEmpty())
            continue;
        SymbolMarket& m = m_market->symbol(symbol);
        DailyQuote quote;
        if (isVolatilityIndex(symbol)) {
            // The index's quote is its level: today's open, range and last, yesterday's close.
            const int64_t nowSec = nowNs / 1000000000;
            // Start of the current UTC day: second 1000000 gives 950400, which is day 11, so the
            // previous close is taken from day 10.
            const int64_t today = nowSec - nowSec % 86400;
            const std::vector<Bar> day = vixBars(86400, today, nowSec);
            quote.day = day.empty() ? Bar{} : day.back();
            quote.last = vixLevel(nowSec);
            quote.prevClose = vixDailyClose(today / 86400 - 1);
        } else {
            quote = dailyQuote(m, nowNs);
        }
        const Bar& day = quote.day;
        const double prevClose = quote.prevClose;
        const double last = quote.last;
        const int pd = m.priceDecimals();
        if (!first)
            body += ',';
        first = false;
        // High and low are widened to take in the last price: a day's high of 101.20 with a last
        // of 101.50 is given as 101.50. The change members are left out when there is no previous
        // close, which would be a divisor of zero; from 100 to 102 they are 2 and 2 percent.
        body += "{\"symbol\":" + jsonString(symbol) + ",\"last\":" + decimalText(last, pd) +
                ",\"prev_close\":" + decimalText(prevClose, pd) + ",\"open\":" + decimalText(day.open, pd) +
                ",\"high\":" + decimalText(std::max(day.high, last), pd) +
                ",\"low\":" + decimalText(std::min(day.low, last), pd) +
                ",\"volume\":" + decimalText(day.volume, m.sizeDecimals()) +
                ",\"avg_volume\":" + decimalText(quote.prevVolume, m.sizeDecimals()) +
                (prevClose > 0 ? ",\"change\":" + decimalText(last - prevClose, pd) +
                                     ",\"change_pct\":" + decimalText((last / prevClose - 1.0) * 100.0, 4)
                               : QByteArray()) +
                "}";
    }
    body += "]}";
    return HttpReply::json(body);
}

// Chooses a screen by its exact path. The time is read once, so the board's snapshots and the
// document made from them agree.
HttpReply StandinServer::screenReply(const HttpRequestRecord& request) {
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return jsonError(401, QStringLiteral("invalid or expired token"));
    const int64_t nowMs = wallNowNs() / 1000000;
    const QString& path = request.path;
    if (path == QLatin1String("/api/panels/market-movers"))
        return HttpReply::json(marketMoversJson(m_board->snapshots(nowMs)));
    if (path == QLatin1String("/api/stocks/screener"))
        return HttpReply::json(stockScreenerJson(m_board->snapshots(nowMs), nowMs));
    if (path == QLatin1String("/api/panels/macro-indices"))
        return HttpReply::json(macroIndicesJson(m_board->snapshots(nowMs), *m_market, nowMs));
    if (path == QLatin1String("/api/panels/market-monitor")) {
        // Three answers on one path: without a date the list of sessions, with a date alone that
        // session's header, and with a date and "from" the window between "from" and "to".
        const QString date = request.queryItem(QStringLiteral("date"));
        if (date.isEmpty())
            return HttpReply::json(monitorSessionsJson(nowMs));
        if (request.queryItem(QStringLiteral("from")).isEmpty())
            return HttpReply::json(monitorHeaderJson(date, *m_market, nowMs));
        return HttpReply::json(monitorWindowJson(date, request.queryItem(QStringLiteral("from")).toLongLong(),
                                                 request.queryItem(QStringLiteral("to")).toLongLong(), *m_market,
                                                 nowMs));
    }
    if (path == QLatin1String("/api/panels/board")) {
        // Any value of "list" asks for the catalogue and wins over preset and codes.
        if (!request.queryItem(QStringLiteral("list")).isEmpty())
            return HttpReply::json(boardCatalogueJson());
        // Without a codes item the split gives a list holding one empty string, not an empty list.
        // The time goes back to nanoseconds here, in whole milliseconds.
        return HttpReply::json(boardJson(request.queryItem(QStringLiteral("preset")),
                                         request.queryItem(QStringLiteral("codes")).split(QLatin1Char(',')),
                                         m_board->snapshots(nowMs), *m_market, nowMs * 1000000));
    }
    if (path == QLatin1String("/api/panels/penny-scanner"))
        return HttpReply::json(pennyScannerJson(m_board->snapshots(nowMs), nowMs));
    if (path == QLatin1String("/api/panels/intel-screen")) {
        // The intel screen takes its previous closes from the same snapshots as the other screens,
        // so one symbol shows one close throughout.
        QHash<QString, double> closes;
        for (const EquitySnapshot& e : m_board->snapshots(nowMs))
            closes.insert(e.symbol, e.prevClose);
        return HttpReply::json(intelScreenJson(nowMs, closes));
    }
    using Wire = QByteArray (*)(int64_t);
    // Documents that depend on nothing but the time, built into a table on first use. A new one
    // needs an entry here and its path in the constructor's list.
    static const QHash<QString, Wire> wires = {
        {QStringLiteral("/api/panels/halts"), &haltsJson},
        {QStringLiteral("/api/panels/catalysts"), &catalystsJson},
        {QStringLiteral("/api/panels/corp-actions-feed"), &corpActionsFeedJson},
        {QStringLiteral("/api/panels/ipo-pipeline"), &ipoPipelineJson},
        {QStringLiteral("/api/panels/fda-catalysts"), &fdaCatalystsJson},
        {QStringLiteral("/api/panels/trial-setbacks"), &trialSetbacksJson},
        {QStringLiteral("/api/panels/earnings-calendar"), &earningsCalendarJson},
        {QStringLiteral("/api/panels/econ-calendar"), &econCalendarJson},
        {QStringLiteral("/api/calendar"), &todaysCalendarJson},
        {QStringLiteral("/api/panels/prediction-markets"), &predictionMarketsJson},
        {QStringLiteral("/api/panels/opex"), &opexJson},
    };
    // A path that is not in the table gives a null pointer, which falls through to the 404.
    if (const Wire wire = wires.value(path))
        return HttpReply::json(wire(nowMs));
    return jsonError(404, QStringLiteral("not found"), path);
}

OutsideSpot StandinServer::outsideSpotFor(const QString& path) {
    // Only the options books are built around the simulated market's prices.
    if (path != QLatin1String("/api/v2/public/get_book_summary_by_currency"))
        return {};
    const int64_t nowNs = wallNowNs();
    OutsideSpot spot;
    // Pairs a symbol with the address of the field it fills, so the loop writes straight into
    // spot.
    for (const auto& [symbol, price] :
         {std::pair<const char*, double*>{"BTC-USD", &spot.btc}, {"ETH-USD", &spot.eth}}) {
        SymbolMarket& m = m_market->symbol(QLatin1String(symbol));
        m.advanceTo(nowNs, nullptr);
        *price = m.lastPrice();
    }
    return spot;
}

HttpReply StandinServer::panelReply(const HttpRequestRecord& request) {
    // The decoded target, query included, is what the generated, macro and fixture lookups match
    // on. The outside sources match on the bare path and get the query apart.
    const QString path = QUrl::fromPercentEncoding(request.target.toUtf8());
    HttpReply reply;
    // The order of these branches is the order of precedence, and the refusal stands first, so no
    // source is asked for a request that will be turned away.
    if (m_options.refuseAuth && request.hasHeader("authorization")) {
        reply = jsonError(401, QStringLiteral("invalid or expired token"));
    } else if (const auto outside =
                   outsideSourceAnswer(request.path, QUrlQuery(QUrl(request.target)),
                                       {m_options.market.seed, wallNowNs() / 1000000}, outsideSpotFor(request.path))) {
        // The public sources the terminal reads from the trader's machine, answered here
        // while its service is this loopback one.
        reply = HttpReply::json(outside->body);
        reply.headers.append({"Content-Type", outside->contentType});
    } else if (const GeneratedDocument* generated = generatedDocumentFor(path)) {
        // Generated documents come first: a fixture of the same name never shadows them.
        reply = HttpReply::json(
            generated->make({m_options.market.seed, wallNowNs() / 1000000, QUrlQuery(QUrl(request.target))}));
    } else if (const std::optional<QByteArray> macro = macroDocumentFor(
                   path, {m_options.market.seed, wallNowNs() / 1000000, QUrlQuery(QUrl(request.target))})) {
        // Macro documents are tried only when no generated document claims the path, and they too
        // come before the fixtures.
        reply = HttpReply::json(*macro);
    } else {
        // The file is read anew on each request, so an edited fixture shows up without a restart.
        // The directory is checked before opening, because an empty one would make Qt look in the
        // working directory.
        QFile file(QDir(m_options.fixturesDir).filePath(fixtureNameFor(path)));
        if (!m_options.fixturesDir.isEmpty() && file.open(QIODevice::ReadOnly))
            reply = HttpReply::json(file.readAll());
        else
            reply = jsonError(404, QStringLiteral("not found"), path);
    }
    return reply;
}

} // namespace quorvane::standin
