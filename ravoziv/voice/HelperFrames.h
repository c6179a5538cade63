// The frame codec of every helper program (speech "SQWK", recognition "QASR", language model
// "QLLM"): a 16-byte header of four little-endian 32-bit words (magic, type, request id, payload
// length), then the payload. Needs nothing but Qt Core, so the helpers themselves, the build's
// clip maker and the scripted test peers share it with the terminal.
#pragma once

#include <QByteArray>

#include <vector>

namespace quorvane::helperframe {

constexpr int kHeaderBytes = 16;

// The four letters of a magic as the little-endian word the receiver compares ("QASR").
constexpr quint32 magicOf(const char (&letters)[5]) {
    return quint32(quint8(letters[0])) | quint32(quint8(letters[1])) << 8 | quint32(quint8(letters[2])) << 16 |
           quint32(quint8(letters[3])) << 24;
}

struct Frame {
    quint32 type = 0;
    quint32 id = 0;
    QByteArray payload;
};

// What stopped a read: nothing, a word that is not the magic, or a length over the limit.
enum Desync : int { InSync = 0, BadMagic = 1, Oversized = 2 };

QByteArray encode(quint32 magic, quint32 type, quint32 id, const QByteArray& payload = QByteArray());
// Takes every whole frame off the front of `buffer`. A wrong magic or a length above `maxPayload`
// (exactly `maxPayload` is kept) drops the whole buffer and sets `desync`; a partial frame stays
// for the next read.
std::vector<Frame> take(QByteArray& buffer, quint32 magic, quint32 maxPayload, int* desync = nullptr);

} // namespace quorvane::helperframe
