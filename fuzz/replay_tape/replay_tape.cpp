// Fuzzes the replay tape and depth readers (bodies the service answers, and fixture files a
// trader picks): whatever is accepted has a window inside the range the feed can hold, prints
// in time order inside it, and stepping, seeking and holding anywhere keep the position there.
// The input is a tape body, optionally followed by a NUL byte and a depth body.
#include <QCoreApplication>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/replay/ReplayFeed.h"

using namespace quorvane;

namespace {

void replayFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "replay_tape: %s\n", what);
    std::abort();
}

struct ReplayFuzzWorld {
    int argc = 1;
    char name[16] = "replay_tape";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

void checkPosition(const ReplayFeed& feed) {
    replayFuzzCheck(feed.cursorUs() >= feed.fromMs() * 1000 && feed.cursorUs() <= feed.toMs() * 1000,
                    "the position left the window");
    replayFuzzCheck(feed.tickIndex() >= 0 && feed.tickIndex() <= feed.ticks().size(), "the print index ran off");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReplayFuzzWorld world;
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = size ? std::memchr(bytes, 0, size) : nullptr;
    const size_t tapeSize = nul ? size_t(static_cast<const char*>(nul) - bytes) : size;
    const QByteArray tape(bytes, qsizetype(tapeSize));
    const QByteArray depth = nul ? QByteArray(bytes + tapeSize + 1, qsizetype(size - tapeSize - 1)) : QByteArray();

    const ReplayFeed::ParsedTape parsed = ReplayFeed::parseTapeBody(QStringLiteral("ES"), tape);
    if (!parsed.ok) {
        replayFuzzCheck(!parsed.error.isEmpty(), "a refused tape without a reason");
        return 0;
    }
    replayFuzzCheck(ReplayFeed::isReplayableWindow(parsed.fromMs, parsed.toMs), "a window out of range was taken");
    int64_t last = 0;
    for (const ReplayFeed::ReplayTick& t : parsed.ticks) {
        replayFuzzCheck(t.tUs >= parsed.fromMs * 1000 && t.tUs < parsed.toMs * 1000, "a print outside the window");
        replayFuzzCheck(t.tUs >= last && t.price > 0.0, "a print out of order or without a price");
        last = t.tUs;
    }

    ReplayFeed feed;
    replayFuzzCheck(feed.loadFromJson(QStringLiteral("ES"), tape), "the feed refused a tape the reader took");
    replayFuzzCheck(feed.ticks().size() == parsed.ticks.size(), "the feed holds other prints than were read");
    checkPosition(feed);
    QObject::connect(&feed, &ReplayFeed::depthSnapshot, &feed, [](const QString&, const QJsonObject&, qint64 tMs) {
        replayFuzzCheck(tMs >= 1 && tMs <= ReplayFeed::kMaxTimeMs, "a book time out of range");
    });
    feed.loadDepthFromJson(QStringLiteral("ES"), depth);
    const int64_t middle = parsed.fromMs + (parsed.toMs - parsed.fromMs) / 2;
    for (const int64_t ms : {INT64_MIN, int64_t(0), parsed.fromMs, middle, parsed.toMs, INT64_MAX}) {
        feed.holdAtMs(ms);
        replayFuzzCheck(feed.holdUs() >= 0 && feed.holdUs() <= ReplayFeed::kMaxTimeMs * 1000, "a hold out of range");
        feed.advanceTo(ms);
        checkPosition(feed);
    }
    for (const int64_t ms : {INT64_MAX, middle, INT64_MIN}) {
        feed.seek(ms);
        checkPosition(feed);
    }
    return 0;
}
