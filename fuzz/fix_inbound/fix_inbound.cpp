// Fuzzes the broker session's inbound reader: any bytes, cut at any point, must yield only
// checked frames (or drops) whose fields read, re-stamp and re-frame without a crash or
// undefined behaviour, and every frame the reader passes must agree with its own framing.
#include <cstdint>
#include <cstdlib>

#include "trading/fix/FixFrame.h"

using namespace quorvane::fix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The first byte chooses where the stream is split, as a socket would split it.
    const qsizetype split = size > 0 ? static_cast<qsizetype>(data[0]) % (bytes.size() + 1) : 0;
    FixFrameReader reader(4096);
    for (const QByteArray& part : {bytes.left(split), bytes.mid(split)}) {
        reader.append(part);
        for (int guard = 0; guard < 10000; ++guard) {
            QByteArray frame;
            const auto status = reader.next(&frame);
            if (status == FixFrameReader::Status::NeedMore || status == FixFrameReader::Status::TooLong)
                break;
            if (status != FixFrameReader::Status::Frame)
                continue;
            const FieldTable fields = parseFixFields(frame);
            (void)parseFixFieldList(frame);
            (void)fieldAsSeq(fields, 34);
            double v = 0;
            (void)fieldAsDouble(fields, 44, &v);
            (void)frameForLog(frame);
            // A checked frame re-stamped with its own number must come back unchanged.
            const uint64_t seq = fieldAsSeq(fields, 34);
            const bool plainSeq = frame.count("\x01"
                                              "34=") == 1 &&
                                  frame.count("\x01"
                                              "10=") == 1 &&
                                  fields.value(34) == QByteArray::number(static_cast<qulonglong>(seq));
            if (seq != 0 && plainSeq && reframeWithSeq(frame, seq) != frame)
                std::abort();
            const QByteArray again = restampHeader(frame, "QUORVANE", "BROKER", seq + 1, "20260807-12:00:00.000");
            if (!again.isEmpty()) {
                FixFrameReader check;
                check.append(again);
                QByteArray out;
                if (check.next(&out) != FixFrameReader::Status::Frame || out != again)
                    std::abort();
            }
        }
    }
    return 0;
}
