// The rows of the cue table behind SoundEngine's static functions, for the engine's own
// sources and the build-time tool that writes the shipped files from the same recipes.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

struct EventSpec {
    const char* key;      // settings key, unique
    const char* label;    // display label, UTF-8
    const char* category; // one of the thirteen category keys
    double toneHz1;       // where the factory tone starts; 0 without one
    double toneHz2;       // where it ends; 0 keeps toneHz1
    int toneMs;           // factory tone length; 0 means no factory cue
    int cooldownMs;       // least time between two played instances
};

struct CategorySpec {
    const char* key;
    const char* label;
};

// The row of an event number, or null outside 0..49.
const EventSpec* eventSpec(int event);
// The shipped file of an event, relative to the resource folder's "audio"; "" when none.
const char* paletteFile(int event);
// The thirteen categories in mixer order.
const CategorySpec* categorySpecs();
// The mixer index (0..12) of a category key compared byte for byte; -1 for anything else.
int categoryIndexOf(const char* key);
// Whether a stored file pick of the event is one of its retired names (equal or a suffix).
bool isRetiredFileName(const char* eventKey, const QString& storedPath);
bool hasRetiredNames(const char* eventKey);

} // namespace quorvane

namespace quorvane {

// The factory cue of a tone recipe: a canonical 44-byte-header PCM WAV file, mono, 16-bit,
// 44100 Hz, toneMs × 44100 / 1000 samples of a swept sine with an 8 ms rise and an
// exponential decay.
QByteArray factoryCueWav(double toneHz1, double toneHz2, int toneMs);

} // namespace quorvane
