// Fuzzes the recognition helper's output as the recogniser reads it: any bytes, fed in two reads
// split where the input says, come out as whole frames no larger than 8 MiB that re-encode to the
// bytes they came from; a corrupt stream empties the buffer. The recogniser takes the same bytes
// and hands on only transcripts of its current utterance.
#include <QCoreApplication>
#include <QSignalSpy>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/AsrEngine.h"
#include "voice/HelperFrames.h"

using namespace quorvane;

namespace {

void asrFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "asr_frames: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t split = data[0] % size;
    const QByteArray all(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QByteArray buffer;
    qsizetype consumed = 0;
    int finals = 0, partials = 0;
    for (const QByteArray& part : {all.left(qsizetype(split)), all.mid(qsizetype(split))}) {
        buffer += part;
        const qsizetype before = buffer.size();
        int desync = 0;
        qsizetype taken = 0;
        for (const helperframe::Frame& f :
             helperframe::take(buffer, AsrEngine::kMagic, AsrEngine::kMaxPayload, &desync)) {
            asrFuzzCheck(quint32(f.payload.size()) <= AsrEngine::kMaxPayload, "a frame over 8 MiB");
            asrFuzzCheck(helperframe::encode(AsrEngine::kMagic, f.type, f.id, f.payload) ==
                             all.mid(consumed + taken, helperframe::kHeaderBytes + f.payload.size()),
                         "a frame that is not the bytes it came from");
            taken += helperframe::kHeaderBytes + f.payload.size();
            finals += f.type == AsrEngine::Final && f.id == 0;
            partials += f.type == AsrEngine::Partial && f.id == 0;
        }
        if (desync) {
            asrFuzzCheck(buffer.isEmpty(), "a corrupt stream left bytes behind");
            break;
        }
        asrFuzzCheck(before - buffer.size() == taken, "bytes lost between frames");
        consumed += taken;
    }
    AsrEngine engine;
    QSignalSpy final(&engine, &AsrEngine::finalTranscript);
    QSignalSpy partial(&engine, &AsrEngine::partialTranscript);
    engine.feedHelperBytesForTest(all);
    // The engine has opened no utterance: only frames of utterance 0 may reach anyone.
    asrFuzzCheck(final.size() <= finals && partial.size() <= partials, "a transcript of another utterance");
    return 0;
}
