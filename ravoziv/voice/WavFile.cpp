// See WavFile.h.
#include "voice/WavFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace quorvane {

namespace {

void wavAppendLe32(QByteArray& out, quint32 v) {
    char b[4];
    // Writes the low byte first whatever the host's byte order.
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void wavAppendLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

// The samples must already be 16-bit little-endian mono; they are copied as they are behind a
// 44-byte header. One second at 16,000 Hz has 32,000 data bytes, a RIFF size of 32,036 and a byte
// rate of 32,000.
QByteArray pcm16MonoWav(const QByteArray& samplesLe, int sampleRate) {
    QByteArray out;
    out.reserve(44 + samplesLe.size());
    const quint32 dataSize = quint32(samplesLe.size());
    out.append("RIFF", 4);
    wavAppendLe32(out, dataSize + 36);
    out.append("WAVEfmt ", 8);
    wavAppendLe32(out, 16);
    wavAppendLe16(out, 1);
    wavAppendLe16(out, 1);
    wavAppendLe32(out, quint32(sampleRate));
    wavAppendLe32(out, quint32(sampleRate) * 2);
    wavAppendLe16(out, 2);
    wavAppendLe16(out, 16);
    out.append("data", 4);
    wavAppendLe32(out, dataSize);
    out.append(samplesLe);
    return out;
}

QByteArray sineToneWav(double hz, double amplitude, int ms, int sampleRate) {
    // The product is formed in qsizetype before the division: 250 ms at 44,100 Hz gives 11,025
    // samples.
    const qsizetype n = qsizetype(ms) * sampleRate / 1000;
    QByteArray samples;
    samples.resize(n * 2);
    for (qsizetype i = 0; i < n; ++i) {
        // An amplitude of 1.0 peaks at 32767; a larger one would wrap, not clip. The mask keeps
        // the two's complement bits, so -1 is stored as 0xFFFF.
        const int v = int(amplitude * std::sin(2.0 * M_PI * hz * double(i) / double(sampleRate)) * 32767.0);
        qToLittleEndian(quint16(v & 0xffff), samples.data() + 2 * i);
    }
    return pcm16MonoWav(samples, sampleRate);
}

// True means a WAV whose audio is incomplete or absent. A file that cannot be opened or is no WAV
// gives false, so false does not prove it playable.
bool wavDataCutShort(const QString& path) {
    if (!QFileInfo(path).isFile())
        return false; // a pipe's open would wait for a writer; the callers refuse it
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    // Chunk by chunk to "data"; a few chunks at most precede it (fmt, LIST, fact).
    qint64 pos = 12;
    // The limit of 64 bounds the walk through a file made of countless tiny chunks.
    for (int chunks = 0; chunks < 64 && pos + 8 <= size; ++chunks) {
        if (!file.seek(pos))
            return false;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return false;
        const qint64 declared = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 body = pos + 8;
        if (chunk.startsWith("data")) {
            const qint64 present = size - body;
            if (present <= 0)
                return true;
            // Sizes 0 and 0xFFFFFFFF are placeholders left by writers that stream, so they prove
            // nothing. A declared 32,000 with 20,000 bytes present is cut short.
            return declared != 0 && declared != 0xFFFFFFFFLL && declared > present;
        }
        // Chunks are padded to an even length: a body of 25 bytes moves on by 26.
        pos = body + declared + (declared & 1);
    }
    // A header without its data chunk: nothing to play.
    return pos + 8 > size;
}

} // namespace quorvane
