// Voice notes read and mixed for a clip; see ClipVoice.h.
#include "film/clip/ClipVoice.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace quorvane {

namespace {

quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }
bool isId(const uchar* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

} // namespace

bool readWavMono16(QByteArrayView bytes, std::vector<int16_t>* samples, int* sampleRate) {
    if (samples)
        samples->clear();
    const auto* d = reinterpret_cast<const uchar*>(bytes.data());
    // Offsets are 64-bit: a chunk size near 4 GiB added to a position must never wrap.
    const qint64 size = bytes.size();
    if (size <= 11 || !isId(d, "RIFF") || !isId(d + 8, "WAVE") || size <= 19)
        return false;
    bool haveFormat = false;
    int channels = 0;
    int bits = 0;
    qint64 rate = 0;
    qint64 pos = 12;
    while (pos + 8 <= size) {
        const uchar* head = d + pos;
        const qint64 chunk = le32(head + 4);
        const qint64 body = pos + 8;
        if (isId(head, "fmt ") && chunk >= 16 && size - pos >= 24) {
            if (le16(d + body) != 1)
                return false;
            channels = le16(d + body + 2);
            rate = le32(d + body + 4);
            bits = le16(d + body + 14);
            haveFormat = true;
        } else if (isId(head, "data")) {
            if (!haveFormat || (channels != 1 && channels != 2) || bits != 16 || rate < 1 || rate > INT_MAX)
                return false;
            qint64 length = chunk;
            if (chunk == 0 || chunk == 0xFFFFFFFFLL || length > size - body)
                length = size - body;
            const qint64 frames = length / (2 * channels);
            if (samples) {
                samples->resize(size_t(frames));
                const uchar* in = d + body;
                for (qint64 i = 0; i < frames; ++i, in += 2 * channels) {
                    int sum = int16_t(le16(in));
                    if (channels == 2)
                        sum += int16_t(le16(in + 2));
                    (*samples)[size_t(i)] = int16_t(sum / channels);
                }
            }
            if (sampleRate)
                *sampleRate = int(rate);
            return true;
        }
        pos = body + chunk + (chunk & 1);
    }
    return false;
}

bool readWavMono16(const QString& path, std::vector<int16_t>* samples, int* sampleRate) {
    if (samples)
        samples->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A mapped file is read in place; a device that cannot be mapped is read whole.
    const qint64 size = file.size();
    if (size > 0)
        if (const uchar* mapped = file.map(0, size))
            return readWavMono16(QByteArrayView(mapped, size), samples, sampleRate);
    const QByteArray all = file.readAll();
    return readWavMono16(QByteArrayView(all), samples, sampleRate);
}

std::vector<int16_t> mixClipVoice(const QList<ClipNote>& notes, int64_t startMs, double speed, int64_t durationMs,
                                  int outRate, int* mixed) {
    if (mixed)
        *mixed = 0;
    if (durationMs <= 0 || outRate <= 0 || durationMs * int64_t(outRate) < 1000 || !(speed > 0))
        return {};
    const int64_t total = durationMs * int64_t(outRate) / 1000;
    std::vector<int32_t> acc(size_t(total), 0);
    const int64_t tapeSpan = std::llround(speed * double(durationMs));
    std::vector<int16_t> note;
    for (const ClipNote& n : notes) {
        if (n.tMs < startMs || n.tMs >= startMs + tapeSpan)
            continue;
        int noteRate = 0;
        if (!readWavMono16(n.path, &note, &noteRate) || note.empty())
            continue;
        // The film reaches the note's moment at its tape offset divided by the speed; from
        // there the note's own sample clock runs, so output sample j reads the note at
        // (j - first) x noteRate / outRate.
        const int64_t first = std::llround(double(n.tMs - startMs) / speed / 1000.0 * outRate);
        if (mixed)
            ++*mixed;
        if (first < 0 || first >= total)
            continue;
        const double step = double(noteRate) / double(outRate);
        const auto last = int64_t(note.size()) - 1;
        for (int64_t j = first; j < total; ++j) {
            const double p = double(j - first) * step;
            const auto i0 = int64_t(p);
            if (p > double(last))
                break;
            const double s0 = note[size_t(i0)];
            const double s1 = i0 < last ? note[size_t(i0 + 1)] : s0;
            const long v = std::lround(s0 + (s1 - s0) * (p - double(i0)));
            // A sum far past the 16-bit range stays there: it clips the same and never wraps.
            int32_t& a = acc[size_t(j)];
            a = int32_t(std::clamp<int64_t>(int64_t(a) + v, -(int64_t(1) << 30), int64_t(1) << 30));
        }
    }
    std::vector<int16_t> out(acc.size());
    for (size_t i = 0; i < acc.size(); ++i)
        out[i] = int16_t(std::clamp<int32_t>(acc[i], -32768, 32767));
    return out;
}

} // namespace quorvane
