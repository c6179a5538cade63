// The helper frame codec; see HelperFrames.h.
#include "voice/HelperFrames.h"

#include <QtEndian>

namespace quorvane::helperframe {

QByteArray encode(quint32 magic, quint32 type, quint32 id, const QByteArray& payload) {
    QByteArray out(kHeaderBytes + payload.size(), Qt::Uninitialized);
    qToLittleEndian<quint32>(magic, out.data());
    qToLittleEndian<quint32>(type, out.data() + 4);
    qToLittleEndian<quint32>(id, out.data() + 8);
    qToLittleEndian<quint32>(quint32(payload.size()), out.data() + 12);
    if (!payload.isEmpty())
        std::copy(payload.constBegin(), payload.constEnd(), out.begin() + kHeaderBytes);
    return out;
}

std::vector<Frame> take(QByteArray& buffer, quint32 magic, quint32 maxPayload, int* desync) {
    std::vector<Frame> frames;
    qsizetype offset = 0;
    while (buffer.size() - offset >= kHeaderBytes) {
        const char* h = buffer.constData() + offset;
        const int fault = qFromLittleEndian<quint32>(h) != magic            ? BadMagic
                          : qFromLittleEndian<quint32>(h + 12) > maxPayload ? Oversized
                                                                            : InSync;
        if (fault != InSync) {
            if (desync)
                *desync = fault;
            buffer.clear();
            return frames;
        }
        const quint32 length = qFromLittleEndian<quint32>(h + 12);
        // A frame still arriving waits; only its header has been looked at.
        if (buffer.size() - offset < kHeaderBytes + qsizetype(length))
            break;
        frames.push_back(Frame{qFromLittleEndian<quint32>(h + 4), qFromLittleEndian<quint32>(h + 8),
                               buffer.mid(offset + kHeaderBytes, length)});
        offset += kHeaderBytes + length;
    }
    if (offset > 0)
        buffer.remove(0, offset);
    return frames;
}

} // namespace quorvane::helperframe
