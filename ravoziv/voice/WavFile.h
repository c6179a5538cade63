// Canonical PCM WAV files (the 44-byte header, 16-bit mono): the factory cues, the fixtures of
// the sound self-checks and the tools that write tones.
#pragma once

#include <QByteArray>

namespace quorvane {

// A WAV file around little-endian 16-bit mono samples.
QByteArray pcm16MonoWav(const QByteArray& samplesLe, int sampleRate);

// A sine of `hz` at `amplitude` (0..1) for ms × rate / 1000 samples; sample i is
// trunc(amplitude × sin(2π × hz × i / rate) × 32767).
QByteArray sineToneWav(double hz, double amplitude, int ms, int sampleRate);

} // namespace quorvane
