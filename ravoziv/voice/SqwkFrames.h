// The frames of the speech helper protocol ("SQWK"): a 16-byte header of four little-endian
// 32-bit words (magic, type, request id, payload length), then the payload. Shared by the neural
// voice, the build's clip maker and the self-tests; needs nothing but Qt Core.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace quorvane {

namespace sqwk {
constexpr quint32 kMagic = 0x4B575153; // "SQWK"
constexpr quint32 kMaxPayload = 16777216;
enum FrameType : quint32 { Speak = 1, Stop = 2, Quit = 3, Ready = 10, Begin = 11, Samples = 12, End = 13, Error = 14 };
struct Frame {
    quint32 type = 0;
    quint32 id = 0;
    QByteArray payload;
};
QByteArray encodeFrame(quint32 type, quint32 id, const QByteArray& payload = QByteArray());
// Takes every whole frame off the front of `buffer`. A wrong magic or an oversized length drops
// the whole buffer and sets `desync` (1 wrong magic, 2 oversized); a partial frame stays.
std::vector<Frame> takeFrames(QByteArray& buffer, int* desync = nullptr);
QByteArray speakPayload(int speaker, float speed, int tier, const QString& text);
} // namespace sqwk

} // namespace quorvane
