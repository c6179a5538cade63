// Fuzzes the stream gateway's frame handler and the pure readers behind it: any text must be
// classified, parsed or dropped without a crash, undefined behaviour or a broken book.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/DepthBook.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WireTime.h"
#include "data/WsStreamClient.h"

using namespace quorvane;

namespace {

struct World {
    int argc = 1;
    char name[16] = "gateway_frame";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TickCoalescer coalescer{64, 60};
    TradeBus bus{60, 64};
    WsStreamClient client{&coalescer};
    World() { client.setTradeBus(&bus); }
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

    world->client.onTextMessage(text);
    world->coalescer.onDrainTimer();
    world->bus.drain();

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
