// Fuzzes the stream gateway's frame handler and the pure readers behind it: any text must be
// classified, parsed or dropped without a crash, undefined behaviour or a broken book, and the
// client's fast readers must hand on exactly what a client on the reference reader does.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/DepthBook.h"
#include "data/TickBatch.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WireTime.h"
#include "data/WsStreamClient.h"

using namespace quorvane;

namespace {

// One client with its rings, and a record of what it handed on for the last input.
struct Witness {
    TickCoalescer coalescer{64, 60};
    TradeBus bus{60, 64};
    WsStreamClient client{&coalescer};
    QObject ctx;
    std::string seen;

    explicit Witness(bool referenceOnly) {
        client.setTradeBus(&bus);
        client.setReferenceReaderOnly(referenceOnly);
        client.setClock([] { return int64_t(1800000000123); });
        QObject::connect(&coalescer, &TickCoalescer::ticks, &ctx, [this](const TickBatch& events) {
            // Field by field: the padding after `side` holds whatever the stack held.
            for (const TickEvent& e : events) {
                note(&e.kind, sizeof e.kind);
                note(&e.side, sizeof e.side);
                note(&e.timeNs, sizeof e.timeNs);
                note(&e.reserved, sizeof e.reserved);
                note(&e.price, sizeof e.price);
                note(&e.size, sizeof e.size);
                note(e.text, sizeof e.text);
            }
        });
        QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [this](const TradeTickList& trades) {
            for (const TradeTick& t : trades) {
                const QByteArray symbol = t.symbol.toUtf8();
                seen.append(symbol.constData(), size_t(symbol.size())).push_back('|');
                note(&t.price, sizeof t.price);
                note(&t.size, sizeof t.size);
                note(&t.buy, sizeof t.buy);
                note(&t.timeUs, sizeof t.timeUs);
            }
        });
        QObject::connect(
            &client, &WsStreamClient::depthBookReceived, &ctx, [this](const QString& symbol, const DepthBookPtr& b) {
                const QByteArray text = symbol.toUtf8();
                seen.append(text.constData(), size_t(text.size())).push_back('|');
                for (double v : {b->tick, b->bestBid, b->bestAsk, b->mid})
                    note(&v, sizeof v);
                seen += std::to_string(b->swapped) + std::to_string(b->crossed) + std::to_string(b->orderKeyKind) +
                        '/' + std::to_string(b->orderKey) + '/' + std::to_string(b->rejectedLevels);
                for (const auto* side : {&b->bids, &b->asks})
                    for (const auto& level : *side) {
                        note(&level.first, sizeof level.first);
                        note(&level.second, sizeof level.second);
                    }
                seen.push_back(';');
            });
        for (auto signal :
             {&WsStreamClient::authRejected, &WsStreamClient::roleChanged, &WsStreamClient::sessionExpired})
            QObject::connect(&client, signal, &ctx, [this] { seen += "!"; });
    }
    void note(const void* p, size_t n) { seen.append(static_cast<const char*>(p), n); }
    const std::string& feed(const QString& text) {
        seen.clear();
        client.onTextMessage(text);
        coalescer.onDrainTimer();
        bus.drain();
        seen += std::to_string(client.rejectedSizes()) + '/' + std::to_string(client.isFlowing());
        return seen;
    }
};

struct World {
    int argc = 1;
    char name[16] = "gateway_frame";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    Witness fast{false};
    Witness reference{true};
};

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size));

    // The two clients have seen the same inputs so far, so whatever they carry over from frame
    // to frame (flow state, the last symbol, the reader's buffers) is the same too.
    check(world->fast.feed(text) == world->reference.feed(text));

    const int64_t us = parseRfc3339Us(bytes);
    check(us == parseRfc3339Us(QStringView(text)) || text.toUtf8() != QByteArray(bytes.data(), qsizetype(size)));
    // The remembered date carries over from input to input, as it does from frame to frame.
    static Rfc3339DayCache days;
    check(parseRfc3339Us(bytes, days) == us);

    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), qsizetype(size)));
    if (doc.isObject()) {
        const QJsonObject obj = doc.object();
        (void)WsStreamClient::classifyServerFrame(obj);
        const QJsonObject payload =
            obj.value(QLatin1String("data")).isObject() ? obj.value(QLatin1String("data")).toObject() : obj;
        const DepthBook book = parseDepthBookFromJson(payload);
        check(book.tick >= 0.0 && std::isfinite(book.bestBid) && std::isfinite(book.bestAsk));
        check(!book.crossed || (book.bestBid > 0.0 && book.bestAsk > 0.0));
        for (const auto& level : book.bids)
            check(level.first > 0.0 && std::isfinite(level.first));
        for (const auto& level : book.asks)
            check(level.first > 0.0 && std::isfinite(level.first));
        (void)parseWireTimestampMs(obj.value(QLatin1String("timestamp")));
        (void)WsStreamClient::stableJwtClaims(obj.value(QLatin1String("token")).toString());
    }
    return 0;
}
