// Fuzzes what the chat client's presence socket may send: any bytes split into frames only as
// announced, a frame announcing more than 65 536 bytes is refused before it is buffered, each
// frame reads as one kind, and a symbol or panel title made of the same bytes never publishes
// anything but a ticker.
#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/DiscordPresence.h"

using namespace quorvane;

namespace {

// Aborts instead of returning a failure, so a broken rule ends the process and the fuzzer keeps
// the input as a crash. Unlike assert, this also works in builds that define NDEBUG.
void pfFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "presence_frames: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // takeFrame consumes from the buffer it is given, so it gets a copy and the text checks after
    // the loop still see the whole input.
    QByteArray buffer = bytes;
    for (;;) {
        const qsizetype before = buffer.size();
        DiscordPresence::WireFrame frame;
        const DiscordPresence::FrameRead read = DiscordPresence::takeFrame(buffer, &frame);
        if (read == DiscordPresence::FrameRead::NeedMore) {
            pfFuzzCheck(buffer.size() == before, "a partial frame was consumed");
            break;
        }
        // The refused bytes stay in the buffer, so another pass would meet the same frame again
        // and never end.
        if (read == DiscordPresence::FrameRead::Oversized) {
            pfFuzzCheck(frame.length > DiscordPresence::kMaxIncomingPayload && buffer.size() == before,
                        "an oversized frame was buffered or taken");
            break;
        }
        // Each taken frame removes its 8 header bytes plus its payload, which is what makes the
        // loop end: 20 bytes holding a frame of length 5 leave 7, too few for another header.
        pfFuzzCheck(frame.length <= DiscordPresence::kMaxIncomingPayload &&
                        frame.payload.size() == qsizetype(frame.length) &&
                        buffer.size() == before - 8 - qsizetype(frame.length),
                    "a frame other than the announced length was taken");
        DiscordPresence::WireFrame again;
        QByteArray round = DiscordPresence::encodeFrame(frame.op, frame.payload);
        pfFuzzCheck(DiscordPresence::takeFrame(round, &again) == DiscordPresence::FrameRead::Complete &&
                        round.isEmpty() && again.op == frame.op && again.payload == frame.payload,
                    "a frame does not survive its own encoding");
        const DiscordPresence::IncomingFrame in = DiscordPresence::readIncoming(frame.op, frame.payload);
        if (in.kind == DiscordPresence::Incoming::Ready || in.kind == DiscordPresence::Incoming::Error)
            pfFuzzCheck(frame.op == DiscordPresence::Frame, "an event outside a data frame");
    }

    // \z is used because $ would also match before a trailing newline. The pattern alone accepts
    // "123", so the check below also asks for a letter.
    static const QRegularExpression ticker(QStringLiteral("\\A[A-Z0-9][A-Z0-9._\\-]{0,15}\\z"));
    const QString text = QString::fromUtf8(bytes);
    const QString symbol = DiscordPresence::sanitizeSymbol(text);
    if (!symbol.isEmpty())
        pfFuzzCheck(ticker.match(symbol).hasMatch() && symbol.contains(QRegularExpression(QStringLiteral("[A-Z]"))),
                    "a symbol that is not a ticker would be published");
    const DiscordPresence::Surface surface = DiscordPresence::surfaceForPanel(text);
    // Without context the state must be empty. With it, the state may be empty or the sanitised
    // symbol, never the raw text.
    for (const bool context : {false, true}) {
        const QJsonObject activity = DiscordPresence::buildActivity(surface, text, context, 1000);
        for (const char* never : {"party", "buttons", "secrets"})
            pfFuzzCheck(!activity.contains(QLatin1String(never)), "the activity carries more than it may");
        const QString state = activity.value(QLatin1String("state")).toString();
        pfFuzzCheck(state.isEmpty() || (context && state == symbol), "a state other than the sanitised symbol");
    }
    return 0;
}
