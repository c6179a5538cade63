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
        const qsizetype end = offset + kHeaderBytes + qsizetype(length);
        // A frame still arriving waits; only its header has been looked at. Room for the whole
        // of it is made once, so a large frame read in pieces is not copied again at each piece.
        if (buffer.size() < end) {
            if (buffer.capacity() < end)
                buffer.reserve(end);
            break;
        }
        const quint32 type = qFromLittleEndian<quint32>(h + 4), id = qFromLittleEndian<quint32>(h + 8);
        if (offset == 0 && end == buffer.size() && length > 65536) {
            // The buffer is exactly one large frame: its payload is the buffer itself, moved.
            QByteArray payload = std::move(buffer);
            payload.remove(0, kHeaderBytes);
            frames.push_back(Frame{type, id, std::move(payload)});
            buffer = QByteArray();
            return frames;
        }
        frames.push_back(Frame{type, id, buffer.mid(offset + kHeaderBytes, length)});
        offset = end;
    }
    if (offset > 0)
        buffer.remove(0, offset);
    return frames;
}

} // namespace quorvane::helperframe
