// The fast frame reader against the QJsonDocument reader: every frame of the fuzz corpus and
// of the tables here goes through two clients, one per reader, and everything they hand on
// (ring events, trade batches, depth books, signals, counters) must be the same. The fast
// reader reads compact frames in a pass of its own and the rest through simdjson; both are
// held to the reference here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/DepthBook.h"
#include "data/GatewayFrameReader.h"
#include "data/TickCoalescer.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"

using namespace quorvane;

namespace {

// One client with its rings and a record of everything it handed on, in order.
struct FrameWitness {
    // Both rings are declared before client, which is given their addresses. Members are destroyed
    // in reverse order, so the rings outlive the client that points to them; moving client above
    // them would break that.
    TickCoalescer coalescer{64, 60};
    TradeBus bus{60, 64};
    WsStreamClient client;
    // The context object of each connection below. It is destroyed before client, bus and
    // coalescer, so nothing those emit while they are torn down can reach a lambda that writes to
    // log.
    QObject ctx;
    // Lines in the order the signals arrive. The order is compared as well as the content, so two
    // readers that hand on the same things in a different order do not pass as equal.
    QStringList log;

    // Without rings the client gets a null coalescer and no bus, but the connections below are
    // made either way, so both set-ups leave the same kind of log. The lambdas capture this, so a
    // witness has to stay where it was built.
    explicit FrameWitness(bool referenceOnly, bool withRings) : client(withRings ? &coalescer : nullptr) {
        client.setReferenceReaderOnly(referenceOnly);
        // A fixed clock keeps the wall time out of the comparison. Two clients read the same frame
        // a moment apart, and any time taken from a running clock would make their logs differ for
        // no fault of the reader.
        client.setClock([] { return int64_t(1800000000123); });
        if (withRings)
            client.setTradeBus(&bus);
        // Doubles are logged as the hex of their 64 bits, so equal means equal to the last bit.
        // 1.0 gives 3ff0000000000000, and -0.0 gives 8000000000000000 where 0.0 gives 0, a
        // difference that == would not show. The memcpy reads the bits without breaking the
        // aliasing rules.
        auto bits = [](double v) {
            uint64_t b;
            std::memcpy(&b, &v, sizeof b);
            return QString::number(b, 16);
        };
        // The text is logged over its full sizeof, not up to the first zero byte, and reserved is
        // logged too. Bytes left behind a short symbol therefore count as a difference between the
        // readers.
        QObject::connect(&coalescer, &TickCoalescer::tick, &ctx, [this, bits](const TickEvent& e) {
            log << QStringLiteral("tick %1 %2 %3 %4 %5 %6 %7")
                       .arg(e.kind)
                       .arg(e.side)
                       .arg(e.timeNs)
                       .arg(bits(e.price))
                       .arg(e.size)
                       .arg(QString::fromLatin1(QByteArray(e.text, sizeof e.text).toHex()))
                       .arg(e.reserved);
        });
        // One line for each trade, whatever the batch it came in, so the split into batches is not
        // compared. Symbols go in as the hex of their UTF-8, because the frames carry symbols with
        // line breaks and a zero character, which would blur the lines of the log.
        QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [this, bits](const TradeTickList& l) {
            for (const TradeTick& t : l)
                log << QStringLiteral("trade %1 %2 %3 %4 %5")
                           .arg(QString::fromLatin1(t.symbol.toUtf8().toHex()), bits(t.price), bits(t.size))
                           .arg(t.buy)
                           .arg(t.timeUs);
        });
        // Connected with or without the bus. Whichever way a trade is handed on, it leaves a line
        // of its own kind, so a reader that picks another way than the reference does is caught
        // even when the values agree.
        QObject::connect(&client, &WsStreamClient::tradeReceived, &ctx,
                         [this, bits](const QString& s, double price, double size, bool buy) {
                             log << QStringLiteral("tradeReceived %1 %2 %3 %4")
                                        .arg(QString::fromLatin1(s.toUtf8().toHex()), bits(price), bits(size))
                                        .arg(buy);
                         });
        QObject::connect(&client, &WsStreamClient::depthReceived, &ctx,
                         [this](const QString& s, const QJsonObject& data) {
                             // QJsonObject keeps its keys sorted, so this text depends on the
                             // content of the data and not on the order in which the frame listed
                             // its members.
                             log << QStringLiteral("depthReceived %1 %2")
                                        .arg(s, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
                         });
        QObject::connect(
            &client, &WsStreamClient::depthBookReceived, &ctx, [this, bits](const QString& s, const DepthBookPtr& b) {
                // The levels are written in book order, bids before asks, with the price as bits:
                // a bid at price 1 of size 1 reads " b3ff0000000000000x1". A level that is
                // missing, doubled or moved changes the text, and so does one that ends up on the
                // wrong side.
                QString levels;
                for (const auto& l : b->bids)
                    levels += QStringLiteral(" b%1x%2").arg(bits(l.first)).arg(l.second);
                for (const auto& l : b->asks)
                    levels += QStringLiteral(" a%1x%2").arg(bits(l.first)).arg(l.second);
                // Chained arg calls also replace places in the text built so far, so a plain
                // symbol containing %9 would take in the levels. As hex it cannot hold a percent
                // sign. The key kind, the key and the number of rejected levels share one place,
                // split by slashes.
                log << QStringLiteral("book %1 %2 %3 %4 %5 %6 %7 %8 %9")
                           .arg(QString::fromLatin1(s.toUtf8().toHex()), bits(b->tick), bits(b->bestBid),
                                bits(b->bestAsk), bits(b->mid))
                           .arg(b->swapped)
                           .arg(b->crossed)
                           .arg(QStringLiteral("%1/%2/%3").arg(b->orderKeyKind).arg(b->orderKey).arg(b->rejectedLevels))
                           .arg(levels);
            });
        QObject::connect(&client, &WsStreamClient::dataFlowing, &ctx,
                         [this](bool on) { log << QStringLiteral("flowing %1").arg(on); });
        // For this signal and the two after it the line is just a name: what gets compared is
        // whether they fire, how often, and at which place among the other lines.
        QObject::connect(&client, &WsStreamClient::authRejected, &ctx,
                         [this] { log << QStringLiteral("authRejected"); });
        QObject::connect(&client, &WsStreamClient::roleChanged, &ctx, [this] { log << QStringLiteral("roleChanged"); });
        QObject::connect(&client, &WsStreamClient::sessionExpired, &ctx,
                         [this] { log << QStringLiteral("sessionExpired"); });
    }

    // As Qt's socket hands a message over (text), or as the stream's socket does (its UTF-8).
    QStringList feed(const QString& frame, bool asSocketBytes = false) {
        // Only the lines of this frame are returned, but the client, the rings and their counters
        // carry on. Feeding one witness several frames therefore also tests what the reader keeps
        // between them.
        log.clear();
        // toUtf8 cannot keep a lone surrogate and writes a replacement for it. For such a frame
        // the two entry points are given different input, and expectSameResults still wants the
        // same log from both.
        if (asSocketBytes)
            client.onTextFrame(frame.toUtf8());
        else
            client.onTextMessage(frame);
        // Draining by hand puts whatever the rings still hold into the log of this frame, with no
        // event loop and no wait for a timer. Left out, it would turn up under a later frame or
        // not at all. Without rings the two calls find nothing to hand on.
        coalescer.onDrainTimer();
        bus.drain();
        // Written for every frame, so a frame that signals nothing still leaves something to
        // compare, and a rejected size or a dropped entry shows although no signal tells of it.
        // The counts run on over the life of the witness, so one miscount also spoils the logs of
        // the frames after it.
        log << QStringLiteral("counters rejected=%1 coalescerDropped=%2 busDropped=%3 pushed=%4 flowing=%5")
                   .arg(client.rejectedSizes())
                   .arg(coalescer.dropped())
                   .arg(bus.dropped())
                   .arg(bus.pushed())
                   .arg(client.isFlowing());
        return log;
    }
};

// Frames the fast reader must read itself, without handing them to the reference reader.
const char* const kFastFrames[] = {
    R"({"channel":"trades:ESZ6","data":{"symbol":"ESZ6","price":5000.25,"size":3,"side":"buy","timestamp":"2026-12-16T14:30:00.123456Z"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":3.9,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":0,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":3,"side":"BUY"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":0,"size":3,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":-1,"size":3,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"","price":1,"size":3,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"price":1,"size":3,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":-3,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1e300,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":18446744073709551616,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":"5000","size":"3","side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":7,"price":5000,"size":3,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000,"size":3,"side":"sell","timestamp":1700000000}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000,"size":3,"side":"sell","timestamp":"garbage"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000,"size":3,"side":"sell","timestamp":"2024-01-02T03:04:05+01:00"}})",
    R"({"channel":"trades:X","data":{"symbol":"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123","price":10.5,"size":2,"side":"sell"}})",
    R"({"channel":"trades:X","data":{"symbol":"ÄÖÜäöü€€€€€€€€€","price":10.5,"size":2,"side":"sell"}})",
    R"({"channel":"trades:X","data":{"symbol":"E\"S\\\/\b\f\n\r\t\u00e9\ud83d\ude00","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:X","data":{"symbol":"A\u0000B","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1.7976931348623157e308,"size":4.9e-324,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":123456789012345678901234567890,"size":9007199254740993,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":0.1e1,"size":1E-2,"side":"sell","extra":[1,{"a":[true,false,null]},"x"]}})",
    R"({"data":{"symbol":"NQ","price":18000,"size":2,"side":"buy"},"channel":"trades:NQ"})",
    R"({"channel":"trades:ES","data":[1,2,3]})",
    R"({"channel":"trades:ES","data":"text"})",
    R"({"channel":"trades:ES"})",
    R"(  {"channel" : "trades:ES" , "data" : { "symbol" : "ES" , "price" : 1 , "size" : 1 , "side" : "buy" } }  )",
    R"({"channel":"depth:ESZ6","data":{"symbol":"ESZ6","seq":123456,"bids":[{"price":5000,"size":10},{"price":4999.75,"size":11}],"asks":[{"price":5000.25,"size":12},{"price":5000.5,"size":13}]}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":101,"size":1},{"price":102,"size":1}],"asks":[{"price":99,"size":1},{"price":100,"size":1}]}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":100,"size":1}],"asks":[{"price":100,"size":1}]}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":100,"size":0.4},{"price":99,"size":2.5},{"price":98,"size":-1},{"price":97,"size":"x"},{"price":96},{"size":3},{"price":0,"size":1},{"price":"95","size":1},7,null,[1]]}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":100,"size":4294967295},{"price":99,"size":4294967296},{"price":98,"size":1e300}]}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","seq":42,"timestamp":1700000000}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","seq":42.9}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","seq":"42","timestamp":1700000000123}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","seq":1e30,"timestamp":5000}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","timestamp":"2024-05-01T12:00:00Z"}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","timestamp":"2024-05-01T12:00:00.123456789Z"}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","timestamp":true}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","bids":{},"asks":"none"}})",
    R"({"channel":"depth:ES","data":{"bids":[]}})",
    R"({"channel":"depth:_system","event":"session_expired","data":{"symbol":"ES"}})",
    R"({"data":{"symbol":"ES","bids":[{"price":1,"size":1}]},"channel":"depth:ES"})",
    R"({"channel":"user:u1","data":{"type":"role_changed","old_role":"free","new_role":"pro","source":"billing"}})",
    R"({"channel":"user:u1","data":{"type":"role_changed","old_role":1,"new_role":null}})",
    R"({"channel":"user:u1","data":{"type":"other"}})",
    R"({"channel":"user:u1","type":"authenticated"})",
    R"({"channel":"_system","event":"session_expired"})",
    R"({"channel":"_system","event":"server_shutdown"})",
    R"({"type":"error","message":"Invalid or expired token"})",
    R"({"type":"error","message":"EXPIRED TOKEN presented"})",
    R"({"type":"error","message":"expired to\u212Aen"})",
    R"({"type":"error","message":"too many channels on this connection, limit is 50"})",
    R"({"type":"authenticated"})",
    R"({"type":"pong"})",
    R"({})",
    R"({"channel":"Depth:ES","data":{"symbol":"ES"}})",
    R"({"channel":"quotes:ES","data":{"symbol":"ES","price":1}})",
};

// Frames that are broken or unusual; whichever reader reads them, the results must agree.
const char* const kOddFrames[] = {
    "",
    "not json",
    "[1,2]",
    "null",
    "42",
    "\"text\"",
    "{",
    "{}}",
    "{} {}",
    "{} x",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}} trailing)",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"},})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy",}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1e400,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1e400,"size":1,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1e-400,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":-0,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":-0.0,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":01,"size":1,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1.,"size":1,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":.5,"size":1,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":+1,"size":1,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":NaN,"size":1,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":tru}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":nul}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":True}})",
    R"({"channel":"trades:ES","data":{"symbol":"E\x","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"E\u12","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"\ud800","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"\udc00x","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"\ud800\u0041","price":1,"size":1,"side":"buy"}})",
    "{\"channel\":\"trades:ES\",\"data\":{\"symbol\":\"E\tS\",\"price\":1,\"size\":1,\"side\":\"buy\"}}",
    "{\"channel\":\"trades:ES\",\"data\":{\"symbol\":\"E\x01S\",\"price\":1,\"size\":1,\"side\":\"buy\"}}",
    "{\"channel\":\"trades:ES\",\"data\":{\"symbol\":\"E\x7fS\",\"price\":1,\"size\":1,\"side\":\"buy\"}}",
    "\xef\xbb\xbf{\"channel\":\"trades:ES\",\"data\":{\"symbol\":\"ES\",\"price\":1,\"size\":1,\"side\":\"buy\"}}",
    "{\"channel\":\"trades:ES\",\"data\":{\"symbol\":\"ES\",\"price\":1,\"size\":1,\"side\":\"buy\"}}\n",
    "\t\r\n {\"channel\":\"trades:ES\",\"data\":{\"symbol\":\"ES\",\"price\":1,\"size\":1,\"side\":\"buy\"}}",
    "{\"channel\":\"trades:ES\",\"data\":{\"symbol\":\"ES\",\"price\":1,\"size\":1,\"side\":\"buy\"}}\x0b",
    R"({"channel":"trades:ES","channel":"depth:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"},"data":{"symbol":"NQ","price":2,"size":1,"side":"sell"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"price":2,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","symbol":"NQ","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":1,"size":1,"price":2}],"bids":[]}})",
    R"({"\u0063hannel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"sym\u0062ol":"ES","price":1,"size":1,"side":"buy"}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"},"x\y":1})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"},"nested":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"},"nested":[[[[[}]]]]]})",
    R"({'channel':'trades:ES'})",
    R"({channel:"trades:ES"})",
    R"({"channel":"trades:ES" "data":{}})",
    R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}/*c*/})",
};

// Reads the files of both corpus folders as frames, one file to a frame. The depth book files go
// through the client like the others, whether or not they form a whole frame, since broken input
// is as good a comparison as any.
QStringList corpusFrames() {
    QStringList frames;
    // The compiled-in path applies only when the variable is not set at all. A variable set to
    // nothing counts as set, and the folders are then looked up from the root of the file system.
    const QString root = qEnvironmentVariable("QUORVANE_SOURCE_DIR", QStringLiteral(QUORVANE_TEST_SOURCE_DIR));
    for (const char* dir : {"fuzz/corpus/gateway_frame", "fuzz/corpus/depth_book"}) {
        QDir d(root + QLatin1Char('/') + QLatin1String(dir));
        // Sorted by name, so that failures come in the same order on each run. Subfolders are not
        // entered. A folder that does not exist gives an empty list and no error, so a single
        // missing corpus goes unnoticed here; the caller checks only that some frame was found.
        const QStringList names = d.entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QFile f(d.filePath(name));
            // A file that cannot be opened is left out without a word. Bytes that are not valid
            // UTF-8 become replacement characters in fromUtf8, so both readers are given the same
            // text and raw invalid bytes are not tested by this route.
            if (f.open(QIODevice::ReadOnly))
                frames << QString::fromUtf8(f.readAll());
        }
    }
    return frames;
}

// Each frame goes to fresh clients, so that one difference does not hide behind another.
void expectSameResults(const QStringList& frames, bool mustBeFast) {
    // Three witnesses read each frame: the fast reader from text, the fast reader from bytes, and
    // the reference from text, whose log is the wanted result. All of it is done once with the
    // rings and once without, so the readers are compared in both set-ups of the client.
    for (bool withRings : {true, false}) {
        for (const QString& frame : frames) {
            FrameWitness fast(false, withRings);
            FrameWitness fromBytes(false, withRings);
            FrameWitness reference(true, withRings);
            // The lines are joined into one std::string, so a mismatch prints both logs as
            // readable text, and a line too many, missing or out of place fails just like a
            // changed value.
            const std::string want = reference.feed(frame).join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(fast.feed(frame).join(QLatin1Char('\n')).toStdString(), want) << frame.toStdString();
            EXPECT_EQ(fromBytes.feed(frame, true).join(QLatin1Char('\n')).toStdString(), want)
                << "from the socket's bytes: " << frame.toStdString();
            // Equal results alone would also come from a reader that passed every frame to the
            // reference. For frames it must read itself, the count of frames handed over has to
            // stay 0, or the comparison would prove nothing about the fast path.
            if (mustBeFast) {
                EXPECT_EQ(fast.client.referenceReads(), 0u) << "left to the reference: " << frame.toStdString();
                EXPECT_EQ(fromBytes.client.referenceReads(), 0u)
                    << "left to the reference from bytes: " << frame.toStdString();
            }
        }
    }
}

QStringList toList(const char* const* begin, const char* const* end) {
    QStringList out;
    for (auto it = begin; it != end; ++it)
        out << QString::fromUtf8(*it);
    return out;
}

} // namespace

// All of these are valid JSON, but many carry content that makes little sense, such as a price of
// 0, a size given as text or data that is an array. What comes of them, even if it is nothing, is
// a result too, and the fast reader has to reach it without help.
TEST(GatewayFrameReader, WellFormedFramesAreReadFastWithTheReferenceResults) {
    expectSameResults(toList(std::begin(kFastFrames), std::end(kFastFrames)), true);
}

// The fast reader may leave any of these to the reference, hence the false at the end: only the
// results are held to be equal. A frame that turns out to be well formed and must be read fast
// belongs in the other table.
TEST(GatewayFrameReader, BrokenAndUnusualFramesGiveTheReferenceResults) {
    QStringList frames = toList(std::begin(kOddFrames), std::end(kOddFrames));
    // Text that arrives as UTF-16 with lone surrogates, beside the escaped forms above.
    frames << QString(QChar(0xD800)) + QStringLiteral(R"({"channel":"trades:ES"})");
    // The frame before has a lone high surrogate in front of the opening brace; this one has a
    // lone low surrogate within a string value. Together they cover text outside and inside a
    // string.
    frames << QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"E)") + QChar(0xDC00) +
                  QStringLiteral(R"(","price":1,"size":1,"side":"buy"}})");
    // Every truncation of a good frame.
    const QString whole = QString::fromUtf8(kFastFrames[0]);
    // Lengths run from 0, the empty text, to one short of the whole, which the other test already
    // reads. The cuts fall inside names, strings, numbers and the timestamp and between the
    // closing braces, so each state the reader can be in meets an early end. The frame is plain
    // ASCII, so no cut splits a character.
    for (qsizetype n = 0; n < whole.size(); ++n)
        frames << whole.left(n);
    expectSameResults(frames, false);
}

TEST(GatewayFrameReader, FuzzCorpusGivesTheReferenceResults) {
    const QStringList frames = corpusFrames();
    // An ASSERT, because with an empty list expectSameResults would loop over nothing and the test
    // would pass without having compared a single frame.
    ASSERT_FALSE(frames.isEmpty()) << "the fuzz corpus was not found";
    expectSameResults(frames, false);
}

// The fast reader keeps things from frame to frame (its text buffer, the last trade date, the
// depth book it resets only for depth frames), so here one pair of clients reads a whole run.
TEST(GatewayFrameReader, FrameRunsGiveTheReferenceResults) {
    auto trade = [](const char* symbol, const char* timestamp) {
        return QStringLiteral(
                   R"({"channel":"trades:ES","data":{"symbol":"%1","price":5000.25,"size":2,"side":"buy","timestamp":"%2"}})")
            .arg(QString::fromUtf8(symbol), QString::fromUtf8(timestamp));
    };
    // The order is part of the test. A date is read, repeated and then followed by broken times on
    // the same day, and days that do not exist, such as 2023-02-29 and month 13, are followed by
    // valid ones. A date wrongly kept from an earlier frame then shows in the time of a later one.
    // 2024-02-29 is a real leap day and stands beside the false one on purpose. New entries should
    // go where they do not part such neighbours.
    const QStringList run = {
        trade("ESZ6", "2026-12-16T23:59:59.999999Z"),
        trade("ESZ6", "2026-12-16T23:59:59.999999Z"),
        // The layout of nearly every print on the day just read, then each part of it broken.
        trade("ESZ6", "2026-12-16T00:00:00.000001Z"),
        trade("ESZ6", "2026-12-16 12:34:56.654321z"),
        trade("ESZ6", "2026-12-16T23:59:5x.000001Z"),
        trade("ESZ6", "2026-12-16T23-59:59.000001Z"),
        trade("ESZ6", "2026-12-16T23:59-59.000001Z"),
        trade("ESZ6", "2026-12-16T24:00:00.000001Z"),
        trade("ESZ6", "2026-12-16T23:60:00.000001Z"),
        trade("ESZ6", "2026-12-16T23:59:61.000001Z"),
        trade("ESZ6", "2026-12-16T23:59:59,000001Z"),
        trade("ESZ6", "2026-12-16T23:59:59.00000/Z"),
        trade("ESZ6", "2026-12-16T23:59:59.000001+"),
        trade("ESZ6", "2026-12-16t23:59:59.000001Z"),
        trade("ESZ6", "2026-12-16T23:59:59.000001ZZ"),
        // Escapes send the frame down the other path, which must read the same.
        trade("E\\u0053Z6", "2026-12-16T23:59:59.000001Z"),
        trade("ESZ6", "2026-12-16T23:59:59.00000\\u0031Z"),
        trade("ESZ6", "2026-12-17T00:00:00Z"),
        trade("ESZ6", "2026-12-17T25:00:00Z"),
        trade("ESZ6", "2026-12-1xT00:00:00Z"),
        trade("ESZ6", "2026-12-17T00:00:00.5+01:00"),
        trade("ESZ6", "2024-02-29T12:00:00.123456789Z"),
        trade("ESZ6", "2023-02-29T12:00:00Z"),
        trade("ESZ6", "2025-12-31T23:59:59Z"),
        trade("ESZ6", "2026-01-01T00:00:00Z"),
        trade("ESZ6", "2026-13-01T00:00:00Z"),
        trade("ESZ6", "2026-01-01T00:00:00"),
        // A long frame beyond ASCII, then short ASCII ones reusing the same buffer.
        trade("ÄÖÜäöü€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€", "2026-01-01T00:00:01Z"),
        trade("NQ", "2026-01-01T00:00:02Z"),
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"E)") + QChar(0xD800) +
            QStringLiteral(R"(","price":1,"size":1,"side":"buy"}})"),
        trade("NQ", "2026-01-01T00:00:03Z"),
        // Frames shorter than one block of the ASCII narrowing, and exactly one block long.
        QStringLiteral(R"({"type":"pong"})"),
        QStringLiteral(R"({"type":"ping!"})"),
        QStringLiteral(
            R"({"channel":"depth:ES","data":{"symbol":"ES","seq":7,"bids":[{"price":100,"size":1}],"asks":[{"price":100.25,"size":2}]}})"),
        trade("ES", "2026-01-01T00:00:04Z"),
        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ES","timestamp":"2024-05-01T12:00:00Z"}})"),
        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"","bids":[{"price":1,"size":1}]}})"),
        QStringLiteral(R"({"channel":"depth:ES","data":[1]})"),
        QStringLiteral(R"({"channel":"depth:ES"})"),
        QStringLiteral(R"({"data":{"symbol":"ES","asks":[{"price":99,"size":3}]},"channel":"depth:ES"})"),
        QStringLiteral(
            R"({"channel":"user:u1","data":{"type":"role_changed","old_role":"a","new_role":"b","source":"c"}})"),
        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ES"}})"),
        trade("ES", "2026-01-01T00:00:05Z"),
    };
    // The pair is made outside the loop over the frames, unlike in expectSameResults, so what one
    // frame leaves behind meets the next. Both witnesses are fed in step, which lets their running
    // counters be compared after each frame.
    for (bool withRings : {true, false}) {
        FrameWitness fast(false, withRings);
        FrameWitness reference(true, withRings);
        for (const QString& frame : run)
            EXPECT_EQ(fast.feed(frame).join(QLatin1Char('\n')).toStdString(),
                      reference.feed(frame).join(QLatin1Char('\n')).toStdString())
                << frame.toStdString();
        // Counted over the whole run. The one frame is the symbol with a raw 0xD800 in it. Broken
        // timestamps, escapes and odd depth data do not add to the count, since those frames are
        // still valid JSON. A count of 0 fails as well.
        EXPECT_EQ(fast.client.referenceReads(), 1u) << "only the lone surrogate goes to the reference";
    }
    // One unit beyond ASCII at every place of frames around the narrowing's block lengths,
    // in the first block, the last one and where the last overlaps the one before.
    {
        // One pair serves all the frames of this block, which also means that the reader's buffer
        // is reused thousands of times with lengths that grow and shrink.
        FrameWitness fast(false, true);
        FrameWitness reference(true, true);
        for (const char16_t wide : {u'\u00e9', u'\u0100', u'\u20ac', u'\xd800', u'\xdfff'}) {
            // Without padding the frame is 85 units long, so the lengths run from 85 to 105. These
            // 21 lengths in a row leave every remainder when divided by 16, the length of the
            // "ping!" frame above, so the last block overlaps the one before it by every possible
            // amount.
            for (int pad = 0; pad <= 20; ++pad) {
                const QString base =
                    QStringLiteral(
                        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":"%1"}})")
                        .arg(QString(pad, QLatin1Char('A')));
                // The frame holds no other capital A, so this finds the start of the padding. With
                // a pad of 0 there is none, indexOf gives -1 and the loop below does not run.
                const qsizetype first = base.indexOf(QLatin1Char('A'));
                for (qsizetype at = first; at >= 0 && at < first + pad; ++at) {
                    // A fresh copy for each place, so that exactly one unit is beyond ASCII.
                    // Changing base itself would leave the wide units of earlier rounds in the
                    // text, and a reader that misses the one at this place could still notice
                    // another.
                    QString frame = base;
                    frame[at] = QChar(wide);
                    // The count runs on over all the frames of the pair, and the cut frames
                    // further down may add to it, so the share of this one frame is taken as a
                    // difference.
                    const uint64_t deferred = fast.client.referenceReads();
                    EXPECT_EQ(fast.feed(frame).join(QLatin1Char('\n')).toStdString(),
                              reference.feed(frame).join(QLatin1Char('\n')).toStdString())
                        << frame.toStdString();
                    // Only a lone surrogate is left to the reference; any other text is read here.
                    EXPECT_EQ(fast.client.referenceReads() - deferred, QChar::isSurrogate(wide) ? 1u : 0u)
                        << frame.toStdString();
                }
                // The three cuts lie just below, at and just above 16 units and are broken JSON.
                // The last frame is the whole base with the wide unit in front of its opening
                // brace, where no JSON text allows it. Only the results are compared here, not
                // which reader produced them.
                for (const QString& frame : {base.left(15), base.left(16), base.left(17), QString(QChar(wide)) + base})
                    EXPECT_EQ(fast.feed(frame).join(QLatin1Char('\n')).toStdString(),
                              reference.feed(frame).join(QLatin1Char('\n')).toStdString())
                        << frame.toStdString();
            }
        }
    }
    // Every cut of a frame after the whole of it, longest first, so that the reader's buffer
    // always holds the rest of a longer frame past the end of the text.
    const QString whole = QString::fromUtf8(
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":{"y":[{}]}}})");
    FrameWitness fast(false, true);
    FrameWitness reference(true, true);
    // Cut by one, the text lacks its last brace, but the buffer may still hold that brace from the
    // round before. A reader that looks past the end would find it and accept a frame the
    // reference refuses. Counting upwards would lose this, since the place behind each text would
    // not yet hold the right continuation. The last round feeds the empty text.
    for (qsizetype n = whole.size(); n >= 0; --n)
        EXPECT_EQ(fast.feed(whole.left(n)).join(QLatin1Char('\n')).toStdString(),
                  reference.feed(whole.left(n)).join(QLatin1Char('\n')).toStdString())
            << whole.left(n).toStdString();
}

// Frames in the compact form the gateway writes, and forms just beside it (spaces, other member
// orders, names that start like the known ones, literals, numbers at the edges of exact
// reading): all are read without the reference, with its results.
TEST(GatewayFrameReader, CompactFramesAndTheirNeighboursGiveTheReferenceResults) {
    // The numbers sit at the edges of exact reading. 9007199254740992 is 2 to the power 53, and
    // the next integer has no double of its own; 1e22 is the last power of ten a double holds
    // exactly; 4.9e-324 is the smallest double above zero, and 2.5e-324 still rounds up to it.
    // Multiplying the digits by a power of ten is not enough beyond these edges, so a shortcut in
    // the reader shows here.
    const char* const frames[] = {
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":3,"side":"buy","timestamp":"2026-12-16T14:30:00.5Z"}})",
        R"({"channel":"trades:ES","data":{"timestamp":"2026-12-16T14:30:00Z","side":"sell","size":2,"price":1,"symbol":"NQ"}})",
        R"({"channel":"trades:ES","data":{"symbols":"X","sym":"Y","symbol":"ES","prices":2,"price":1,"sizes":"z","size":1,"sides":true,"side":"buy","timestamps":null,"x":false}})",
        R"({"channel" :"trades:ES","data": {"symbol" :"ES","price" : 1,"size":1 ,"side":"buy" } })",
        R"({ "channel":"trades:ES" , "data":{ "symbol":"ES", "price":1, "size":1, "side":"buy"}})",
        R"({"type":"pong","channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"},"seq":3})",
        R"({"channel":"trades:ES","data":{}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","note":"a \"quoted\" word"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":-1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":-2.5e-3}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":0.000001,"size":0e5,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":9007199254740992,"size":9007199254740993,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1e22,"size":1e23,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1e-22,"size":1e-23,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":12345678901234567890,"size":1234567890123456789,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":0.1000000000000000055511151231257827,"size":2.2250738585072014e-308,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":4.9e-324,"size":2.5e-324,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1E+2,"size":1e-0,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1.5e00000000000000000001,"size":0e999999999,"side":"buy"}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","seq":7,"bids":[],"asks":[{"price":1,"size":2}]}})",
        R"({"channel":"depth:ES","data":{"asks":[{"size":2,"price":1},{},{"price":3},{"size":4},{"price":5,"size":6,"x":"y"}],"symbol":"ES","timestamp":"2024-05-01T12:00:00Z"}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[ { "price" : 2 , "size" : 1 } , {"price":1,"size":0.5} ],"timestamp":1700000000123}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":2,"prices":9,"size":1,"sizes":8}],"seq":1e3}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":2,"size":1}],"seqs":5,"seq":5}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":2,"size":4294967295.4},{"price":1,"size":4294967295.5}]}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":2,"size":0.49999999999999994},{"price":1,"size":2.4999999999999996}]}})",
        R"({"event":"server_shutdown","channel":"_system"})",
        R"({"type":"authenticated","x":null,"y":true})",
    };
    // True, so each of these has to be read without the reference. That includes members in
    // another order and names like symbols, prices and sym, which a reader that compares only the
    // start or the length of a name would take for the real ones.
    expectSameResults(toList(std::begin(frames), std::end(frames)), true);
}

// Near misses of the compact form: broken, or valid but beyond it. Whoever reads them, the
// results are the reference's.
TEST(GatewayFrameReader, NearMissesOfTheCompactFormGiveTheReferenceResults) {
    // The first entry is one frame made of two joined literals: a raw literal cannot hold an
    // escape, so the control character behind the last brace comes from an ordinary one. Some
    // entries are valid JSON, with repeated names, nested values or escapes, while others lack a
    // comma, a colon, a digit or a brace. A new entry needs its own comma, or it silently becomes
    // part of its neighbour.
    const char* const frames[] = {
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}})"
        "\x01",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1 2,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":00,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1.e5,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1e,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1e+,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":truex}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":fals}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":nul)",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":[1]}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":{"y":1}}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","x":1}"y":2})",
        R"({"channel":"trades:ES","data":{"symbol":"ES" "price":1,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price"1,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price"::1,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol:"ES","price":1,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"timestamp":"2026-12-16T14:30:00Z","timestamp":"x","symbol":"ES","price":1,"side":"buy"}})",
        R"({"channel":"trades:ES","channel":"trades:NQ","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy"},"data":{}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":1,"side":"buy","timestamp":7}})",
        R"({"channel":"trades:ES","data":{"symbol":"ES\u0041","price":1,"size":1,"side":"buy"}})",
        R"({"channel":"trades:E\u0053","data":{"symbol":"ES","price":1,"size":1,"side":"buy"}})",
        R"({"channel":"user:u1","data":{"type":"role_changed","old_role":"a","new_role":"b","source":"c"}})",
        R"({"channel":"quotes:ES","data":{"symbol":"ES"}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":1,"size":1},]}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":1,"size":1}{"price":2,"size":1}]}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":1,"size":1}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":1,"size":1,"size":2}]}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":1,"size":"2"}]}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[[1,2]]}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":1,"size":1}],"bids":[]}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","seq":-1,"timestamp":1700000000}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","timestamp":null}})",
        R"({"channel":"depth:ES","data":{"symbol":"ES","seq":"7"}})",
        // Too small for anything but zero: Qt refuses it.
        R"({"channel":"trades:ES","data":{"symbol":"ES","price":1,"size":2.4e-324,"side":"buy"}})",
    };
    expectSameResults(toList(std::begin(frames), std::end(frames)), false);
}

// Numbers of every shape in prices, sizes and level sizes, in frames otherwise compact: each
// is read to the same double as the reference reads it.
TEST(GatewayFrameReader, NumbersOfEveryShapeAreReadAsTheReferenceReadsThem) {
    // The fixed seed gives a build the same frames on every run, so a failing number comes back.
    // Remainders are used because the results of the library's distributions may differ between
    // implementations. The order in which the number() calls of one + chain run is left to the
    // compiler, so another compiler may put the same numbers in other places.
    std::mt19937_64 rng(20261216);
    // With leadingNonZero the first digit is 1 to 9, because JSON allows no zero in front of
    // further integer digits. The digits of a fraction may begin with zeros, so they are drawn
    // without it.
    auto digits = [&rng](int n, bool leadingNonZero) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += char('0' + (i == 0 && leadingNonZero ? 1 + rng() % 9 : rng() % 10));
        return out;
    };
    auto number = [&] {
        // The shape lets one part grow long at a time. Shape 0 allows up to 25 integer digits,
        // more than 64 bits can hold; shape 1 up to 30 fraction digits; shape 2 exponents up to
        // 399, past the range of a double. Otherwise the limits are 17, 12 and 29, so shape 3
        // gives the moderate numbers.
        const int shape = int(rng() % 4);
        // One number in five has a bare 0 as its integer part, which leads to forms such as 0.0012
        // and 0e7. No number gets a minus sign in front, so negative values are left to the tables
        // above.
        std::string n = rng() % 5 == 0 ? std::string("0") : digits(1 + int(rng() % (shape == 0 ? 25 : 17)), true);
        if (rng() % 2)
            n += "." + digits(1 + int(rng() % (shape == 1 ? 30 : 12)), false);
        // A third of the numbers get an exponent, with e or E and with no sign, a plus or a minus.
        // All of these forms are valid JSON, so any difference comes from how the value is worked
        // out.
        if (rng() % 3 == 0) {
            n += rng() % 2 ? "e" : "E";
            const int sign = int(rng() % 3);
            n += sign == 0 ? "" : sign == 1 ? "+" : "-";
            n += std::to_string(rng() % (shape == 2 ? 400 : 30));
        }
        return n;
    };
    QStringList frames;
    // Each round draws seven numbers, two for the trade and five for the depth frame, so the 800
    // frames carry 2800 of them. In the depth frame the seq is drawn as well, so it also gets
    // fractions and exponents.
    for (int i = 0; i < 400; ++i) {
        frames << QString::fromStdString(R"({"channel":"trades:ES","data":{"symbol":"ES","price":)" + number() +
                                         R"(,"size":)" + number() + R"(,"side":"buy"}})");
        frames << QString::fromStdString(R"({"channel":"depth:ES","data":{"symbol":"ES","seq":)" + number() +
                                         R"(,"bids":[{"price":)" + number() + R"(,"size":)" + number() +
                                         R"(}],"asks":[{"price":)" + number() + R"(,"size":)" + number() + "}]}}");
    }
    // False, because some of the drawn exponents lead past the range of a double, and such a frame
    // may be left to the reference. That the fast reader reads ordinary numbers itself is held by
    // the tests with fixed frames.
    expectSameResults(frames, false);
}

// Depth frames through one client in a row, each book checked level by level: the reader keeps
// its room for levels from frame to frame, so a long book followed by short ones, a side that is
// missing, a level of size 0 (kept, at 0) and the numbers of a real book must all come out as
// sent. The escaped symbol is read by the other path of the fast reader, not the reference.
TEST(GatewayFrameReader, DepthBooksInARowCarryExactlyTheirOwnLevels) {
    using Levels = QVector<DepthBook::Level>;
    // Seventeen significant digits are enough for any double to be read back unchanged, so the
    // levels put in are the very ones the book is compared with. The default of six would turn
    // 4999.1234567 into 4999.12.
    auto side = [](const Levels& levels) {
        QStringList parts;
        for (const auto& [price, size] : levels)
            parts << QStringLiteral(R"({"price":%1,"size":%2})").arg(QString::number(price, 'g', 17)).arg(size);
        return QStringLiteral("[%1]").arg(parts.join(QLatin1Char(',')));
    };
    // Prices and sizes both change from level to level, so one that is lost, doubled or moved
    // cannot pass for its neighbour. The deep bids run from 5000 with size 1 down to 4962.75 with
    // size 150. Steps of a quarter are exact in binary, which lets the levels be compared with
    // plain equality.
    auto ladder = [](double top, double step, int count, uint32_t firstSize) {
        Levels out;
        for (int i = 0; i < count; ++i)
            out.append({top + step * i, firstSize + uint32_t(i)});
        return out;
    };
    // The expected book is written out here instead of being taken from the reference reader, so a
    // mistake that both readers share is caught as well.
    struct Case {
        const char* what;
        QString frame;
        QString symbol;
        Levels bids, asks;
        // 0 is expected where a side has no best price, and as the tick when neither side has two
        // levels to measure it by. One bid at 4999.75 with one ask at 5000.5 gives a tick of 0,
        // while bids at 4999.5 and 4999.25 give 0.25.
        double bestBid, bestAsk, tick;
    };
    const Levels deepBids = ladder(5000.0, -0.25, 150, 1), deepAsks = ladder(5000.25, 0.25, 150, 7);
    // These repeat the bids spelled out in the frame of their case below, so the two have to be
    // changed together. The gap between the first two prices, 0.0000067, is the tick expected
    // there.
    const Levels fractionBids = {{4999.1234567, 2.5}, {4999.12345, 0.4}, {0.5, 1.5}}; // sizes as sent
    // The seq in each frame is the position of its case counted from 1, and the loop below works
    // out the expected order key from that position. A case put in the middle or moved means
    // renumbering the frames after it.
    const QVector<Case> cases = {
        {"more levels than the reader first has room for",
         QStringLiteral(R"({"channel":"depth:ESZ6","data":{"symbol":"ESZ6","seq":1,"bids":%1,"asks":%2}})")
             .arg(side(deepBids), side(deepAsks)),
         "ESZ6", deepBids, deepAsks, 5000.0, 5000.25, 0.25},
        {"a short book right after the long one",
         QStringLiteral(
             R"({"channel":"depth:ESZ6","data":{"symbol":"ESZ6","seq":2,"bids":[{"price":4999.75,"size":12}],"asks":[{"price":5000.5,"size":3}]}})"),
         "ESZ6",
         {{4999.75, 12}},
         {{5000.5, 3}},
         4999.75,
         5000.5,
         0.0},
        {"no asks at all",
         QStringLiteral(
             R"({"channel":"depth:ESZ6","data":{"symbol":"ESZ6","seq":3,"bids":[{"price":4999.5,"size":4},{"price":4999.25,"size":5}]}})"),
         "ESZ6",
         {{4999.5, 4}, {4999.25, 5}},
         {},
         4999.5,
         0.0,
         0.25},
        {"a level of size 0 stays, at 0, and is no best price",
         QStringLiteral(
             R"({"channel":"depth:ESZ6","data":{"symbol":"ESZ6","seq":4,"bids":[{"price":4999.5,"size":0},{"price":4999.25,"size":2}],"asks":[{"price":5000,"size":0}]}})"),
         "ESZ6",
         {{4999.5, 0}, {4999.25, 2}},
         {{5000.0, 0}},
         4999.25,
         0.0,
         0.25},
        {"prices with seven fraction digits, sizes with fractions kept",
         QStringLiteral(
             R"({"channel":"depth:NQ","data":{"symbol":"NQ","seq":5,"bids":[{"price":4999.1234567,"size":2.5},{"price":4999.12345,"size":0.4},{"price":0.5,"size":1.5}],"asks":[]}})"),
         "NQ",
         fractionBids,
         {},
         4999.1234567,
         0.0,
         0.0000067},
        {"an escaped symbol",
         QStringLiteral(
             R"({"channel":"depth:ESZ6","data":{"symbol":"E\u0053Z6","seq":6,"bids":[{"price":100,"size":1}],"asks":[{"price":100.25,"size":2}]}})"),
         "ESZ6",
         {{100.0, 1}},
         {{100.25, 2}},
         100.0,
         100.25,
         0.0},
    };
    // One client for all the cases, so the levels of the 150-deep book are still in the reader's
    // room when the short books follow. A client for each case would hide levels carried over from
    // the frame before.
    WsStreamClient client(nullptr);
    QObject ctx;
    QString gotSymbol;
    DepthBookPtr got;
    QObject::connect(&client, &WsStreamClient::depthBookReceived, &ctx,
                     [&](const QString& symbol, const DepthBookPtr& book) {
                         gotSymbol = symbol;
                         got = book;
                     });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each frame, so that a frame which emits no book stops at the ASSERT below
        // and is not judged by the book of the previous case. The ASSERT ends the whole test,
        // since the lines after it read through the pointer.
        got.reset();
        client.onTextMessage(c.frame);
        ASSERT_TRUE(got);
        EXPECT_EQ(gotSymbol, c.symbol);
        EXPECT_EQ(got->bids, c.bids);
        EXPECT_EQ(got->asks, c.asks);
        EXPECT_EQ(got->bestBid, c.bestBid);
        EXPECT_EQ(got->bestAsk, c.bestAsk);
        // The tick gets a tolerance because a difference of prices carries rounding: 4999.1234567
        // minus 4999.12345 is not exactly the double written as 0.0000067. The best prices are
        // values from the frame itself and are compared exactly.
        EXPECT_NEAR(got->tick, c.tick, 1e-9);
        EXPECT_EQ(got->orderKeyKind, DepthBook::KeySequence);
        // c refers to an element of cases, so the pointer difference is its index: the third case
        // gives 2 + 1 = 3, the seq in its frame. The loop has to take c by reference for this, as
        // a copy would lie outside the array.
        EXPECT_EQ(got->orderKey, int64_t(&c - cases.constData()) + 1);
    }
    EXPECT_EQ(client.referenceReads(), 0u);
}

TEST(GatewayFrameReader, RepeatedSymbolsKeepOneText) {
    TradeBus bus(60, 64);
    WsStreamClient client(nullptr);
    client.setTradeBus(&bus);
    TradeTickList got;
    QObject ctx;
    // Appending copies the trades, but copies of a QString share one buffer, so the address of the
    // text as the bus handed it on survives into got.
    QObject::connect(&bus, &TradeBus::tradesReceived, &ctx, [&got](const TradeTickList& l) { got += l; });
    for (int i = 0; i < 3; ++i)
        client.onTextMessage(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ESZ6","price":%1,"size":1,"side":"buy"}})")
                .arg(5000 + i));
    // No event loop runs here, so the trades are fetched by hand before got is looked at.
    bus.drain();
    // An ASSERT, because the checks below index up to got[2].
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(client.referenceReads(), 0u);
    // constData compares addresses, not characters. Equal text in two separate buffers would fail,
    // which is the point: each further trade of a symbol should not cost another copy of its name.
    EXPECT_EQ(got[0].symbol.constData(), got[2].symbol.constData()) << "the bus hands on one stored text";
    // The third price is 5000 + 2, which shows that the trades stay apart and in order although
    // they share the text of their symbol.
    EXPECT_EQ(got[2].price, 5002);
}
