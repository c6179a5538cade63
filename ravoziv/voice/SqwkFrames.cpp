#include "voice/SqwkFrames.h"

#include <QtEndian>

#include <cstring>

namespace quorvane {

namespace {

quint32 sqwkU32(const char* p) { return qFromLittleEndian<quint32>(p); }

} // namespace

namespace sqwk {

QByteArray encodeFrame(quint32 type, quint32 id, const QByteArray& payload) {
    QByteArray out(16, Qt::Uninitialized);
    qToLittleEndian<quint32>(kMagic, out.data());
    qToLittleEndian<quint32>(type, out.data() + 4);
    qToLittleEndian<quint32>(id, out.data() + 8);
    qToLittleEndian<quint32>(quint32(payload.size()), out.data() + 12);
    return out + payload;
}

std::vector<Frame> takeFrames(QByteArray& buffer, int* desync) {
    std::vector<Frame> frames;
    qsizetype offset = 0;
    while (buffer.size() - offset >= 16) {
        const char* h = buffer.constData() + offset;
        if (sqwkU32(h) != kMagic) {
            if (desync)
                *desync = 1;
            buffer.clear();
            return frames;
        }
        const quint32 length = sqwkU32(h + 12);
        if (length > kMaxPayload) {
            if (desync)
                *desync = 2;
            buffer.clear();
            return frames;
        }
        if (buffer.size() - offset < 16 + qsizetype(length))
            break;
        frames.push_back(Frame{sqwkU32(h + 4), sqwkU32(h + 8), buffer.mid(offset + 16, length)});
        offset += 16 + length;
    }
    buffer.remove(0, offset);
    return frames;
}

QByteArray speakPayload(int speaker, float speed, int tier, const QString& text) {
    QByteArray p(12, Qt::Uninitialized);
    qToLittleEndian<qint32>(speaker, p.data());
    quint32 bits = 0;
    std::memcpy(&bits, &speed, 4);
    qToLittleEndian<quint32>(bits, p.data() + 4);
    qToLittleEndian<qint32>(tier, p.data() + 8);
    return p + text.toUtf8();
}

} // namespace sqwk

} // namespace quorvane
