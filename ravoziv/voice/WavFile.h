// Canonical PCM WAV files (the 44-byte header, 16-bit mono): the factory cues, the fixtures of
// the sound self-checks and the tools that write tones.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// A WAV file around little-endian 16-bit mono samples.
QByteArray pcm16MonoWav(const QByteArray& samplesLe, int sampleRate);

// True for a RIFF WAVE file whose sound data is cut short: fewer bytes than its data chunk
// declares (a download cut off after its header), or none at all. Decoders take the declared
// length and play silence for what is missing. A file of another format, or a stream-written
// WAV whose data size is left open (0 or 0xFFFFFFFF), is never called cut short here.
bool wavDataCutShort(const QString& path);

// A sine of `hz` at `amplitude` (0..1) for ms × rate / 1000 samples; sample i is
// trunc(amplitude × sin(2π × hz × i / rate) × 32767).
QByteArray sineToneWav(double hz, double amplitude, int ms, int sampleRate);

} // namespace quorvane
