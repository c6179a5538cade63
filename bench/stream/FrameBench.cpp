// Gateway frame throughput: trade frames through the client's frame handler (with simdjson
// reading the same fields as the peer) and depth frames by number of levels.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cstring>
#include <simdjson.h>
#include <vector>

#include "BenchApp.h"
#include "data/DepthBook.h"
#include "data/GatewayFrameReader.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WireTime.h"
#include "data/WsStreamClient.h"

using namespace quorvane;
using quorvane::bench::app;

namespace {

QString tradeFrame(int i) {
    return QStringLiteral(
               R"({"channel":"trades:ESZ6","data":{"symbol":"ESZ6","price":%1,"size":%2,"side":"%3","timestamp":"2026-12-16T14:30:00.%4Z"}})")
        .arg(5000 + (i & 63) * 0.25)
        .arg(i % 7 + 1)
        .arg(i % 2 ? QStringLiteral("sell") : QStringLiteral("buy"))
        .arg(i % 1000000, 6, 10, QLatin1Char('0'));
}

// The 1024 trade frames every trade benchmark cycles through, as the socket hands them over
// and as simdjson's padded text.
QStringList tradeFrames() {
    QStringList frames;
    for (int i = 0; i < 1024; ++i)
        frames.append(tradeFrame(i));
    return frames;
}

std::vector<simdjson::padded_string> paddedTradeFrames() {
    std::vector<simdjson::padded_string> frames;
    for (const QString& frame : tradeFrames())
        frames.emplace_back(frame.toStdString());
    return frames;
}

template <typename Sum>
void finishFrames(benchmark::State& state, Sum sum) {
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

// What the client handed on is drained every 4096 frames outside the timing, as the drain
// timers would, so the rings never fill.
inline void drainEvery4096(benchmark::State& state, int count, TickCoalescer& coalescer, TradeBus& bus) {
    if ((count & 4095) != 0)
        return;
    state.PauseTiming();
    while (coalescer.onDrainTimer() > 0) {
    }
    bus.drain();
    state.ResumeTiming();
}

// The fields the simdjson peers read from a trade frame, summed so none is left unread; with
// `ConvertTime` the timestamp is turned into microseconds as the client does, else it stays text.
template <bool ConvertTime, typename Doc>
[[gnu::always_inline]] inline double peerTradeFields(Doc& doc) {
    std::string_view channel = doc["channel"].get_string().value();
    auto data = doc["data"];
    std::string_view symbol = data["symbol"].get_string().value();
    const double price = data["price"].get_double().value();
    const double size = data["size"].get_double().value();
    std::string_view side = data["side"].get_string().value();
    std::string_view ts = data["timestamp"].get_string().value();
    double time;
    if constexpr (ConvertTime)
        time = double(parseRfc3339Us(ts));
    else
        time = double(ts.size());
    return price + size + time + double(channel.size() + symbol.size() + side.size());
}

QString depthFrame(int levels) {
    QJsonArray bids, asks;
    for (int i = 0; i < levels; ++i) {
        bids.append(QJsonObject{{"price", 5000.0 - i * 0.25}, {"size", 10 + i}});
        asks.append(QJsonObject{{"price", 5000.25 + i * 0.25}, {"size", 12 + i}});
    }
    const QJsonObject data{{"symbol", "ESZ6"}, {"seq", 123456}, {"bids", bids}, {"asks", asks}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"channel", "depth:ESZ6"}, {"data", data}}).toJson(QJsonDocument::Compact));
}

} // namespace

static void BM_TradeFrames_WsStreamClient(benchmark::State& state) {
    app();
    TickCoalescer coalescer(65536, 60);
    TradeBus bus(60, 131072);
    WsStreamClient client(&coalescer);
    client.setTradeBus(&bus);
    const QStringList frames = tradeFrames();
    int i = 0;
    for (auto _ : state) {
        client.onTextMessage(frames[i & 1023]);
        drainEvery4096(state, ++i, coalescer, bus);
    }
    if (client.referenceReads() != 0)
        state.SkipWithError("frames were left to the reference reader");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TradeFrames_WsStreamClient);

// The frames from where the stream's socket holds them, its message's UTF-8 bytes: handed to
// the reader as they are, after the socket's check that they are UTF-8 (the live path), or
// decoded to a QString first and read from that, as a socket handing text over makes it.
template <bool ThroughText>
void tradeFramesFromSocketBytes(benchmark::State& state) {
    app();
    TickCoalescer coalescer(65536, 60);
    TradeBus bus(60, 131072);
    WsStreamClient client(&coalescer);
    client.setTradeBus(&bus);
    std::vector<QByteArray> frames;
    for (const QString& frame : tradeFrames())
        frames.push_back(frame.toUtf8());
    int i = 0;
    for (auto _ : state) {
        const QByteArray& bytes = frames[size_t(i & 1023)];
        if constexpr (ThroughText) {
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decode(bytes);
            if (decode.hasError())
                state.SkipWithError("a frame that is not UTF-8");
            client.onTextMessage(text);
        } else {
            if (!QByteArrayView(bytes).isValidUtf8())
                state.SkipWithError("a frame that is not UTF-8");
            client.onTextFrame(bytes);
        }
        drainEvery4096(state, ++i, coalescer, bus);
    }
    if (client.referenceReads() != 0)
        state.SkipWithError("frames were left to the reference reader");
    state.SetItemsProcessed(state.iterations());
}

static void BM_TradeFrames_WsStreamClientFromSocketBytes(benchmark::State& state) {
    tradeFramesFromSocketBytes<false>(state);
}
BENCHMARK(BM_TradeFrames_WsStreamClientFromSocketBytes);

static void BM_TradeFrames_WsStreamClientFromSocketBytesThroughText(benchmark::State& state) {
    tradeFramesFromSocketBytes<true>(state);
}
BENCHMARK(BM_TradeFrames_WsStreamClientFromSocketBytesThroughText);

// The same frames through the QJsonDocument reader the client keeps as its reference.
static void BM_TradeFrames_WsStreamClientReferenceReader(benchmark::State& state) {
    app();
    TickCoalescer coalescer(65536, 60);
    TradeBus bus(60, 131072);
    WsStreamClient client(&coalescer);
    client.setTradeBus(&bus);
    client.setReferenceReaderOnly(true);
    const QStringList frames = tradeFrames();
    int i = 0;
    for (auto _ : state) {
        client.onTextMessage(frames[i & 1023]);
        drainEvery4096(state, ++i, coalescer, bus);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TradeFrames_WsStreamClientReferenceReader);

static void BM_TradeFrames_SimdjsonPeer(benchmark::State& state) {
    const std::vector<simdjson::padded_string> frames = paddedTradeFrames();
    simdjson::ondemand::parser parser;
    double sum = 0;
    int i = 0;
    for (auto _ : state) {
        auto doc = parser.iterate(frames[i++ & 1023]);
        sum += peerTradeFields<true>(doc);
    }
    finishFrames(state, sum);
}
BENCHMARK(BM_TradeFrames_SimdjsonPeer);

// simdjson reading the same fields and nothing more: the timestamp stays text.
static void BM_TradeFrames_SimdjsonBare(benchmark::State& state) {
    const std::vector<simdjson::padded_string> frames = paddedTradeFrames();
    simdjson::ondemand::parser parser;
    double sum = 0;
    int i = 0;
    for (auto _ : state) {
        auto doc = parser.iterate(frames[i++ & 1023]);
        sum += peerTradeFields<false>(doc);
    }
    finishFrames(state, sum);
}
BENCHMARK(BM_TradeFrames_SimdjsonBare);

// The parts of the client's trade frame, each alone, to say where its time goes beside the
// bare read: the frame reader (UTF-16 text to fields, every member checked), the wall-clock read
// the client stamps a burst's first frame with (the frames right after it share the reading), and
// the hand-off of a read print to the coalescer and the trade bus.
static void BM_TradeFrames_ReaderOnly(benchmark::State& state) {
    const QStringList frames = tradeFrames();
    GatewayFrameReader reader;
    GatewayFrame frame;
    double sum = 0;
    int i = 0;
    for (auto _ : state) {
        if (!reader.read(frames[i++ & 1023], frame))
            state.SkipWithError("a frame was left to the reference reader");
        sum += frame.price + frame.size + double(frame.tradeTimeUs) + double(frame.symbol.size());
    }
    finishFrames(state, sum);
}
BENCHMARK(BM_TradeFrames_ReaderOnly);

// The bare read starting where the client starts: from the UTF-16 text Qt's socket hands over,
// narrowed to a padded UTF-8 buffer first (the frames are ASCII).
static void BM_TradeFrames_SimdjsonBareFromUtf16(benchmark::State& state) {
    const QStringList frames = tradeFrames();
    std::vector<char> buffer(4096 + simdjson::SIMDJSON_PADDING);
    simdjson::ondemand::parser parser;
    double sum = 0;
    int i = 0;
    for (auto _ : state) {
        const QString& text = frames[i++ & 1023];
        const size_t n = static_cast<size_t>(text.size());
        const QChar* units = text.constData();
        for (size_t k = 0; k < n; ++k)
            buffer[k] = static_cast<char>(units[k].unicode());
        std::memset(buffer.data() + n, 0, simdjson::SIMDJSON_PADDING);
        auto doc = parser.iterate(buffer.data(), n, buffer.size());
        sum += peerTradeFields<false>(doc);
    }
    finishFrames(state, sum);
}
BENCHMARK(BM_TradeFrames_SimdjsonBareFromUtf16);

static void BM_TradeFrames_ArrivalClockOnly(benchmark::State& state) {
    int64_t sum = 0;
    for (auto _ : state)
        sum += QDateTime::currentMSecsSinceEpoch();
    finishFrames(state, sum);
}
BENCHMARK(BM_TradeFrames_ArrivalClockOnly);

static void BM_TradeFrames_HandOffOnly(benchmark::State& state) {
    app();
    TickCoalescer coalescer(65536, 60);
    TradeBus bus(60, 131072);
    const TradeBus::SymbolTag tag = TradeBus::symbolTag(QStringLiteral("ESZ6"));
    int i = 0;
    for (auto _ : state) {
        const double price = 5000 + (i & 63) * 0.25;
        const double size = double(i % 7 + 1);
        const bool buy = (i & 1) == 0;
        // Written into its slot as the client writes it.
        coalescer.emplaceOrDrop([&](TickEvent& ev) noexcept {
            ev.kind = TickEvent::kTrade;
            ev.side = buy ? 0 : 1;
            ev.timeNs = int64_t(i) * 1000000;
            ev.reserved = 0;
            ev.price = price;
            ev.size = static_cast<uint64_t>(size);
            ev.setText("ESZ6");
        });
        bus.pushTrade(tag, price, size, buy, int64_t(i));
        drainEvery4096(state, ++i, coalescer, bus);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TradeFrames_HandOffOnly);

static void BM_DepthFrame(benchmark::State& state) {
    const QByteArray text = depthFrame(static_cast<int>(state.range(0))).toUtf8();
    for (auto _ : state) {
        const QJsonObject frame = QJsonDocument::fromJson(text).object();
        auto book =
            std::make_shared<const DepthBook>(parseDepthBookFromJson(frame.value(QLatin1String("data")).toObject()));
        benchmark::DoNotOptimize(book->mid);
    }
    state.SetLabel(std::to_string(state.range(0)) + " levels a side");
}
BENCHMARK(BM_DepthFrame)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// A depth frame through the client's frame handler, as the live path takes it: bytes to a
// shared DepthBook handed to a receiver.
static void BM_DepthFrame_WsStreamClient(benchmark::State& state) {
    app();
    WsStreamClient client(nullptr);
    const QString text = depthFrame(static_cast<int>(state.range(0)));
    double sum = 0;
    QObject ctx;
    QObject::connect(&client, &WsStreamClient::depthBookReceived, &ctx,
                     [&sum](const QString&, const DepthBookPtr& book) { sum += book->mid; });
    for (auto _ : state)
        client.onTextMessage(text);
    benchmark::DoNotOptimize(sum);
    if (client.referenceReads() != 0)
        state.SkipWithError("the frame was left to the reference reader");
    state.SetLabel(std::to_string(state.range(0)) + " levels a side");
}
BENCHMARK(BM_DepthFrame_WsStreamClient)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// simdjson reading the same depth frame's fields alone: the peer of the line above.
static void BM_DepthFrame_SimdjsonPeer(benchmark::State& state) {
    const simdjson::padded_string text(depthFrame(static_cast<int>(state.range(0))).toStdString());
    simdjson::ondemand::parser parser;
    double sum = 0;
    for (auto _ : state) {
        auto doc = parser.iterate(text);
        std::string_view channel = doc["channel"].get_string().value();
        auto data = doc["data"];
        for (auto side : {"bids", "asks"})
            for (auto level : data[side].get_array())
                sum += level["price"].get_double().value() + level["size"].get_double().value();
        sum += double(channel.size());
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel(std::to_string(state.range(0)) + " levels a side");
}
BENCHMARK(BM_DepthFrame_SimdjsonPeer)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The JSON reading alone, to show how much of a depth frame is the parse of the text.
static void BM_DepthFrame_JsonOnly(benchmark::State& state) {
    const QByteArray text = depthFrame(static_cast<int>(state.range(0))).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text).object().size());
}
BENCHMARK(BM_DepthFrame_JsonOnly)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
