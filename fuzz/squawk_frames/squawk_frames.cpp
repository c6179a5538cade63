// Fuzzes the speech helper's output as the neural voice reads it: any bytes, fed in two reads
// split where the input says, come out as whole frames no larger than the protocol allows, the
// rest kept only while it is shorter than the frame it begins; a corrupt stream empties the
// buffer. The voice itself takes the same bytes without a sound device and without crashing.
#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "voice/NeuralTtsVoice.h"

using namespace quorvane;

namespace {

void sqFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "squawk_frames: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t split = data[0] % (size);
    const QByteArray all(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QByteArray buffer;
    qsizetype consumed = 0;
    bool dropped = false;
    for (const QByteArray& part : {all.left(qsizetype(split)), all.mid(qsizetype(split))}) {
        buffer += part;
        const qsizetype before = buffer.size();
        int desync = 0;
        const std::vector<sqwk::Frame> frames = sqwk::takeFrames(buffer, &desync);
        qsizetype taken = 0;
        for (const sqwk::Frame& f : frames) {
            sqFuzzCheck(quint32(f.payload.size()) <= sqwk::kMaxPayload, "a frame larger than the protocol allows");
            sqFuzzCheck(sqwk::encodeFrame(f.type, f.id, f.payload) == all.mid(consumed + taken, 16 + f.payload.size()),
                        "a frame that is not the bytes it came from");
            taken += 16 + f.payload.size();
        }
        if (desync) {
            sqFuzzCheck(buffer.isEmpty(), "a corrupt stream left bytes behind");
            dropped = true;
            break;
        }
        sqFuzzCheck(before - buffer.size() == taken, "bytes lost between frames");
        consumed += taken;
        sqFuzzCheck(buffer.size() < 16 || buffer.size() < 16 + qsizetype(quint32(uchar(buffer[12])) |
                                                                     quint32(uchar(buffer[13])) << 8 |
                                                                     quint32(uchar(buffer[14])) << 16 |
                                                                     quint32(uchar(buffer[15])) << 24),
                    "a whole frame left unread");
    }
    (void)dropped;
    NeuralTtsVoice voice;
    voice.feedHelperBytesForTest(all);
    sqFuzzCheck(voice.pendingForTest() == 0, "frames nobody asked for made work pending");
    return 0;
}
