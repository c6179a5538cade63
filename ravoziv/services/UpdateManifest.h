// Reading the update manifest and ordering version texts: pure functions, so the check, the
// self-test switch and the fuzzer share one reading of what the service sends.
#pragma once

#include <QByteArray>
#include <QString>

#include "services/UpdateInfo.h"

namespace quorvane::update {

// The manifest entry of this build's platform. Linux builds read "linux-x86_64" (the portable
// route); an Arm Mac reads "macos-arm64"; any other build finds no entry and stays put.
#if defined(__APPLE__) && (defined(__aarch64__) || defined(__arm64__))
inline constexpr char kPlatformKey[] = "macos-arm64";
inline constexpr char kPlatformLabel[] = "macOS";
#elif defined(__linux__) && defined(__x86_64__)
inline constexpr char kPlatformKey[] = "linux-x86_64";
inline constexpr char kPlatformLabel[] = "linux-x86_64";
#else
inline constexpr char kPlatformKey[] = "";
inline constexpr char kPlatformLabel[] = "this platform's";
#endif

struct SemVer {
    int major = 0;
    int minor = 0;
    int patch = 0;
    QString tag; // pre-release tag; build metadata is dropped
};

// Blanks trimmed, one leading "v" dropped, "+build" dropped, "-tag" split off; each of the
// first three dot pieces a signed 32-bit decimal, anything else counts as 0.
SemVer parseSemVer(const QString& text);

// Negative when a is older than b, 0 when they rank equal, positive when a is newer. A release
// outranks its pre-releases; tags compare part by part, numbers as numbers (beta.10 above beta.2)
// and below words, words as plain strings (RC1 below beta).
int compareVersions(const QString& a, const QString& b);

enum class ManifestRead {
    Malformed, // not JSON, or not a JSON object: `error` holds the parser's text
    NoEntry,   // no non-empty object for the platform
    Entry,     // `info` holds the platform's build (its version may still be empty)
};

struct ManifestReading {
    ManifestRead outcome = ManifestRead::Malformed;
    UpdateInfo info;
    QString error;
};

ManifestReading readManifest(const QByteArray& body, const QString& platformKey);

// A version text that may name a file: letters, digits, ".", "+" and "-" only, the characters
// the temporary-file sweep recognises. Anything else (a "/" above all) is refused.
bool isSafeVersionForFileName(const QString& version);

} // namespace quorvane::update
