// The speech helper's frames ("SQWK") on the one helper frame codec (HelperFrames.h): its magic,
// its frame types, its 16 MiB payload limit and the speak payload. Shared by the neural voice, the
// build's clip maker and the self-tests; needs nothing but Qt Core.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "voice/HelperFrames.h"

namespace quorvane {

namespace sqwk {
constexpr quint32 kMagic = 0x4B575153; // "SQWK"
constexpr quint32 kMaxPayload = 16777216;
enum FrameType : quint32 { Speak = 1, Stop = 2, Quit = 3, Ready = 10, Begin = 11, Samples = 12, End = 13, Error = 14 };
using Frame = helperframe::Frame;
QByteArray encodeFrame(quint32 type, quint32 id, const QByteArray& payload = QByteArray());
// Takes every whole frame off the front of `buffer`. A wrong magic or an oversized length drops
// the whole buffer and sets `desync` (1 wrong magic, 2 oversized); a partial frame stays.
std::vector<Frame> takeFrames(QByteArray& buffer, int* desync = nullptr);
QByteArray speakPayload(int speaker, float speed, int tier, const QString& text);
} // namespace sqwk

} // namespace quorvane
