// The trader's voice notes in a film clip: reading the recorded WAV files and laying them into
// one mono sound track at the moments they were spoken, each at its natural pace whatever the
// tape's speed.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorvane {

// One voice note placed in time: when it was spoken (ms since the epoch) and its WAV file.
struct ClipNote {
    int64_t tMs = 0;
    QString path;
};

// Reads a RIFF/WAVE file of 16-bit PCM, mono or stereo (averaged to mono), into `samples`
// with its rate. A data size of 0, all ones, or past the end reads to the end of the file (a
// recorder that never patched its header). False for anything else; the file is the user's, so
// every offset and size is checked against its length.
bool readWavMono16(const QString& path, std::vector<int16_t>* samples, int* sampleRate);
// The same on the file's bytes.
bool readWavMono16(QByteArrayView bytes, std::vector<int16_t>* samples, int* sampleRate);

// The clip's sound track: `durationMs` of 16-bit mono at `outRate`, silence where no note
// speaks. A note spoken inside the tape the clip covers (from `startMs`, `speed` tape seconds a
// film second) starts where the film reaches its moment and plays at its own pace, resampled
// linearly; overlapping notes add up and clip at the 16-bit limits. Notes that cannot be read
// are left out; `mixed`, when given, counts the notes placed.
std::vector<int16_t> mixClipVoice(const QList<ClipNote>& notes, int64_t startMs, double speed, int64_t durationMs,
                                  int outRate, int* mixed = nullptr);

} // namespace quorvane
