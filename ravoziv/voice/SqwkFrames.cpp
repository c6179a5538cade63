// The speech helper's frames; see SqwkFrames.h.
#include "voice/SqwkFrames.h"

#include <QtEndian>

#include <cstring>

namespace quorvane {

namespace sqwk {

QByteArray encodeFrame(quint32 type, quint32 id, const QByteArray& payload) {
    return helperframe::encode(kMagic, type, id, payload);
}

std::vector<Frame> takeFrames(QByteArray& buffer, int* desync) {
    return helperframe::take(buffer, kMagic, kMaxPayload, desync);
}

// A 12-byte head holds speaker at offset 0, speed at 4 and tier at 8, all little-endian; the UTF-8
// text fills the rest, with no length field of its own.
QByteArray speakPayload(int speaker, float speed, int tier, const QString& text) {
    QByteArray p(12, Qt::Uninitialized);
    qToLittleEndian<qint32>(speaker, p.data());
    quint32 bits = 0;
    // Copies the float's bits, not its value: 1.0 becomes 0x3F800000.
    std::memcpy(&bits, &speed, 4);
    qToLittleEndian<quint32>(bits, p.data() + 4);
    qToLittleEndian<qint32>(tier, p.data() + 8);
    return p + text.toUtf8();
}

} // namespace sqwk

} // namespace quorvane
