// The crypto connectivity against its peers: a venue frame read, applied and emitted against
// simdjson walking the same frame; 1,000-level books; request signing against a bare OpenSSL
// HMAC over the prepared string; an order intent to the last byte at a loopback sink against
// the same bytes from a bare socket; and the five-venue merge.
#include <QCoreApplication>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <simdjson.h>

#include <QJsonArray>
#include <QJsonObject>

#include "data/crypto/CryptoDepthAggregator.h"
#include "data/crypto/CryptoDepthFeed.h"
#include "data/crypto/CryptoSigner.h"
#include "data/crypto/CryptoTradeSession.h"

using namespace quorvane;

namespace {

// Benchmarks share their inputs with their peers, so that rows with the same label can be
// compared. The frame pair indexes fixtures() and the signing pair indexes kVenueNames, both by
// the benchmark argument. The order benchmark leaves its average request size in
// g_orderRequestBytes for the bare-socket peer, so it has to run first for the sizes to match.
// Client and ByteSink share one thread, and the sink's callbacks run while the benchmark loop
// pumps events.
void ensureCryptoApp() {
    // QCoreApplication keeps references to argc and argv for its whole life, so they have to be
    // static and not locals of the lambda.
    static int argc = 1;
    static char name[] = "bench_crypto";
    static char* argv[] = {name, nullptr};
    // The static initialiser runs the lambda once, however many benchmarks call in. An application
    // that already exists is kept, and the one made here is never deleted.
    static QCoreApplication* app = [] {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv Bench"));
        return QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    }();
    (void)app;
}

// The same frame text goes to the feed and to simdjson, and its byte length is the base for the
// throughput of both.
struct VenueFixture {
    CryptoDepthVenues::Exchange venue;
    const char* name;
    const char* bidsKey; // where simdjson finds the levels: book object path
    std::string frame;
};

// Writes price and size as quoted strings, the form the peer has to convert back to numbers. For
// example, levelsText(2, 65000, -0.5) gives [["65000.0","0.500"],["64999.5","0.510"]].
std::string levelsText(int n, double start, double step) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s[\"%.1f\",\"%.3f\"]", i ? "," : "", start + step * i, 0.5 + i * 0.01);
        out += buf;
    }
    return out + "]";
}

// Built on first use and kept, so the references the benchmarks hold stay valid. The order
// matters: a benchmark argument is an index into this list.
const std::vector<VenueFixture>& fixtures() {
    static const std::vector<VenueFixture> f = [] {
        // Bids run down from 65000.0 to 64990.5 and asks up from 65000.5 to 65010.0, so the book
        // is never crossed.
        const std::string b = levelsText(20, 65000, -0.5), a = levelsText(20, 65000.5, 0.5);
        return std::vector<VenueFixture>{
            {CryptoDepthVenues::Binance, "binance", "data",
             R"({"stream":"btcusdt@depth20@100ms","data":{"e":"depthUpdate","s":"BTCUSDT","b":)" + b + R"(,"a":)" + a +
                 "}}"},
            {CryptoDepthVenues::Bybit, "bybit", "data",
             R"({"topic":"orderbook.50.BTCUSDT","type":"snapshot","data":{"s":"BTCUSDT","b":)" + b + R"(,"a":)" + a +
                 "}}"},
            {CryptoDepthVenues::Bitmex, "bitmex", "data",
             R"({"table":"orderBook10","action":"partial","data":[{"symbol":"XBTUSDT","bids":)" + b + R"(,"asks":)" +
                 a + "}]}"},
            {CryptoDepthVenues::KuCoin, "kucoin", "data",
             R"({"type":"message","topic":"/contractMarket/level2Depth50:XBTUSDTM","data":{"bids":)" + b +
                 R"(,"asks":)" + a + "}}"},
        };
    }();
    return f;
}

void BM_VenueFrameParseApplyEmit(benchmark::State& state) {
    const VenueFixture& fx = fixtures()[size_t(state.range(0))];
    CryptoDepthFeed feed(fx.venue);
    int emitted = 0;
    CryptoDepthFeed::Sink sink;
    sink.book = [&](const QString&, const QJsonObject&) { ++emitted; };
    feed.setSink(sink);
    // Converted before the loop, so the step from UTF-8 to QString isn't timed.
    const QString text = QString::fromStdString(fx.frame);
    for (auto _ : state)
        feed.onText(text);
    state.SetLabel(fx.name);
    // Counted in the UTF-8 size of the frame, not the larger QString, so the rate compares
    // directly with the simdjson peer.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fx.frame.size()));
    benchmark::DoNotOptimize(emitted);
}
// One run for each entry of fixtures(). A new fixture needs this range and the peer's widened
// together.
BENCHMARK(BM_VenueFrameParseApplyEmit)->DenseRange(0, 3);

// Peer: simdjson reading every level of the same frame into the same pairs.
void BM_VenueFrameSimdjsonPeer(benchmark::State& state) {
    const VenueFixture& fx = fixtures()[size_t(state.range(0))];
    simdjson::ondemand::parser parser;
    // simdjson reads a little past the end of its input, so it needs this padded copy; making it
    // here keeps the copy out of the timing.
    const simdjson::padded_string padded(fx.frame);
    cryptodepth::Levels bids, asks;
    // Values are read strictly in document order, as the on-demand parser moves forward through
    // the text. Clearing first keeps the levels of the previous iteration from piling up.
    auto readSide = [](simdjson::ondemand::array arr, cryptodepth::Levels& out) {
        out.clear();
        for (auto level : arr) {
            double pair[2] = {0, 0};
            int i = 0;
            for (auto v : level.get_array()) {
                // A level may carry more than two members; those after price and size are stepped
                // over. A member that isn't a string leaves its 0 in place.
                if (i < 2) {
                    std::string_view s;
                    // get() returns an error code, so zero means success. The view isn't
                    // null-terminated, which strtod needs, hence the std::string copy.
                    if (!v.get_string().get(s))
                        pair[i] = std::strtod(std::string(s).c_str(), nullptr);
                }
                ++i;
            }
            out.append({pair[0], pair[1]});
        }
    };
    for (auto _ : state) {
        auto doc = parser.iterate(padded);
        auto data = doc["data"];
        simdjson::ondemand::object book;
        if (fx.venue == CryptoDepthVenues::Bitmex) {
            // This venue wraps its book in an array, so the first element is taken and the loop
            // left. The other venues have the object directly under "data".
            simdjson::ondemand::array arr = data.get_array();
            for (auto el : arr) {
                book = el.get_object();
                break;
            }
        } else {
            book = data.get_object();
        }
        // Two of the venues name the sides "b" and "a", the other two "bids" and "asks".
        const bool short_ = fx.venue == CryptoDepthVenues::Binance || fx.venue == CryptoDepthVenues::Bybit;
        // Fields that match neither side, such as "s", are skipped by simdjson as the loop
        // advances.
        for (auto field : book) {
            std::string_view key = field.unescaped_key();
            if (key == (short_ ? "b" : "bids"))
                readSide(field.value().get_array(), bids);
            else if (key == (short_ ? "a" : "asks"))
                readSide(field.value().get_array(), asks);
        }
        benchmark::DoNotOptimize(bids.size() + asks.size());
    }
    state.SetLabel(fx.name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fx.frame.size()));
}
BENCHMARK(BM_VenueFrameSimdjsonPeer)->DenseRange(0, 3);

// Bids run from 60000.0 down to 59500.5 and asks from 60000.5 up to 60500.0. The same levels go in
// on each pass, so after the first the book has already been given them.
void BM_BookApplyThousandLevels(benchmark::State& state) {
    cryptodepth::Levels bids, asks;
    for (int i = 0; i < 1000; ++i) {
        bids.append({60000.0 - i * 0.5, 1.0 + i});
        asks.append({60000.5 + i * 0.5, 1.0 + i});
    }
    CryptoBook book;
    for (auto _ : state) {
        book.apply(bids, asks, true);
        benchmark::DoNotOptimize(book.bids.size());
    }
}
BENCHMARK(BM_BookApplyThousandLevels);

// The book is filled once before the loop, so the time is that of toJson() alone, on a book given
// 1,000 levels a side.
void BM_BookEmitFortyAndForty(benchmark::State& state) {
    cryptodepth::Levels bids, asks;
    for (int i = 0; i < 1000; ++i) {
        bids.append({60000.0 - i * 0.5, 1.0 + i});
        asks.append({60000.5 + i * 0.5, 1.0 + i});
    }
    CryptoBook book;
    book.apply(bids, asks, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(book.toJson());
}
BENCHMARK(BM_BookEmitFortyAndForty);

// Has to follow the numeric order of CryptoVenue, because BM_SignRest casts its argument to that
// enum and also uses it as the index here.
const char* kVenueNames[] = {"bybit", "okx", "binance", "kraken", "deribit"};

void BM_SignRest(benchmark::State& state) {
    ensureCryptoApp();
    const CryptoVenue venue = CryptoVenue(state.range(0));
    // Kraken issues its secrets in base64, so the text is encoded for it. Once decoded it is the
    // same 32 bytes the other venues get, which keeps the key length equal across the rows.
    const QByteArray secret = venue == CryptoVenue::Kraken ? QByteArray("0123456789abcdef0123456789abcdef").toBase64()
                                                           : QByteArray("0123456789abcdef0123456789abcdef");
    const QByteArray body = R"({"category":"linear","symbol":"BTCUSDT","side":"Buy","qty":"0.01"})";
    for (auto _ : state)
        benchmark::DoNotOptimize(CryptoSigner::signRest(venue, QStringLiteral("apikey"), secret, QStringLiteral("pp"),
                                                        "POST", "/v5/order/create", "symbol=BTCUSDT", body,
                                                        1658385579423, 42));
    state.SetLabel(kVenueNames[state.range(0)]);
}
BENCHMARK(BM_SignRest)->DenseRange(0, 4);

// Peer: one bare HMAC over a string of the same length as the venue's prepared string.
void BM_BareOpensslHmac(benchmark::State& state) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string msg = std::string("1658385579423apikey5000") +
                            R"({"category":"linear","symbol":"BTCUSDT","side":"Buy","qty":"0.01"})";
    // Index 3 is kraken in kVenueNames, which signs with HMAC-SHA512; the others take SHA-256. The
    // output buffer holds either digest.
    const EVP_MD* md = state.range(0) == 3 ? EVP_sha512() : EVP_sha256();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    for (auto _ : state) {
        HMAC(md, key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), out,
             &len);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetLabel(kVenueNames[state.range(0)]);
}
BENCHMARK(BM_BareOpensslHmac)->DenseRange(0, 4);

// A loopback sink that counts the bytes and the complete requests it is sent.
struct ByteSink {
    QTcpServer server;
    qint64 received = 0;
    int requests = 0;
    ByteSink() {
        // Port 0 lets the system choose a free port, which the benchmarks read back through
        // serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // One buffer for each connection, since a request can arrive in several chunks. It
                // is freed when the socket disconnects.
                auto* buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, buffer] {
                    const QByteArray chunk = s->readAll();
                    received += chunk.size();
                    *buffer += chunk;
                    // Nothing is counted until the blank line that ends the headers has arrived,
                    // as the body length isn't known before that.
                    const qsizetype head = buffer->indexOf("\r\n\r\n");
                    if (head < 0)
                        return;
                    const qsizetype lenAt = buffer->indexOf("Content-Length: ");
                    // The 16 is the length of "Content-Length: ", so the number between it and the
                    // line's end is read. Without that header the body is taken as empty.
                    const qsizetype len =
                        lenAt < 0 ? 0 : buffer->mid(lenAt + 16, buffer->indexOf('\r', lenAt) - lenAt - 16).toLongLong();
                    // The 4 is the blank line itself. Clearing the whole buffer relies on clients
                    // sending one request at a time, which the benchmarks do by waiting for the
                    // count to move.
                    if (buffer->size() >= head + 4 + len) {
                        ++requests;
                        buffer->clear();
                    }
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }
};

// The 420 stands until BM_OrderIntentToLastByte has run, and is what the bare-socket peer sends
// when it is run alone.
qint64 g_orderRequestBytes = 420;

void BM_OrderIntentToLastByte(benchmark::State& state) {
    ensureCryptoApp();
    ByteSink sink;
    // QSettings without arguments finds its store by the organisation and application names, so
    // ensureCryptoApp() must come first. The address is written before the session is made, so it
    // is there whenever the session looks it up.
    QSettings().setValue(QStringLiteral("cryptoTrade/bybit_rest_test"),
                         QStringLiteral("http://127.0.0.1:%1").arg(sink.server.serverPort()));
    CryptoTradeSession session;
    // The sink never answers, so no request can end with a response; the short limit keeps them
    // from staying open for long.
    session.setTransferTimeoutMs(50);
    const QJsonObject order{
        {"symbol", "BTCUSDT"}, {"side", "buy"}, {"type", "limit"}, {"qty", 0.01}, {"price", 65000.5}};
    for (auto _ : state) {
        // Built inside the loop because the measurement starts at the intent, not at a finished
        // request.
        const auto req = CryptoTradeSession::buildPlaceOrder(CryptoVenue::Bybit, order,
                                                             QStringLiteral("abcdef0123456789abcdef0123456789"),
                                                             QStringLiteral("11111111-2222-3333-4444-555555555555"));
        const int before = sink.requests;
        session.restSend(req.method, req.path, req.query, req.body, {});
        // The sink lives on this thread, so without pumping events here it would never read the
        // request and the count would never move.
        while (sink.requests == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (sink.requests > 0)
        g_orderRequestBytes = sink.received / sink.requests;
    state.SetBytesProcessed(sink.received);
    // Takes the whole group out, so the loopback address doesn't stay behind in the stored
    // settings.
    QSettings().remove(QStringLiteral("cryptoTrade"));
}
BENCHMARK(BM_OrderIntentToLastByte)->Unit(benchmark::kMicrosecond);

// Peer: a request of the same size written to the same sink from a bare socket.
void BM_BareSocketSameBytes(benchmark::State& state) {
    ensureCryptoApp();
    ByteSink sink;
    QByteArray bytes = "POST / HTTP/1.1\r\nContent-Length: 0\r\n";
    // Pads the headers with one long line. At 420 bytes, the 36 already there and the closing 4
    // leave 380 of 'x'. The sink looks just for the blank line and a length of 0, so it counts
    // this as one complete request.
    bytes += QByteArray(qMax<qint64>(0, g_orderRequestBytes - bytes.size() - 4), 'x') + "\r\n\r\n";
    for (auto _ : state) {
        QTcpSocket socket;
        const int before = sink.requests;
        socket.connectToHost(QHostAddress::LocalHost, sink.server.serverPort());
        // The system completes the connection from the listen queue, so this can return before the
        // sink has accepted; that happens in the event loop below.
        socket.waitForConnected(1000);
        socket.write(bytes);
        while (sink.requests == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.abort();
    }
}
BENCHMARK(BM_BareSocketSameBytes)->Unit(benchmark::kMicrosecond);

void BM_MergeFiveVenuesFortyLevels(benchmark::State& state) {
    QList<CryptoDepthAggregator::VenueBook> books;
    for (int v = 0; v < 5; ++v) {
        CryptoDepthAggregator::VenueBook b;
        b.venue = CryptoDepthVenues::Exchange(v);
        for (int i = 0; i < 40; ++i) {
            b.bids.append({60000.0 - i * 0.5 - v * 0.1, 1.0 + i});
            b.asks.append({60000.5 + i * 0.5 + v * 0.1, 1.0 + i});
        }
        books.append(b);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CryptoDepthAggregator::mergeBooks(books, 1.0, 40));
}
BENCHMARK(BM_MergeFiveVenuesFortyLevels);

} // namespace

// No application object is made here; the benchmarks that need one call ensureCryptoApp()
// themselves.
BENCHMARK_MAIN();
