// Inflating a venue's gzip or zlib frame, bounded: a frame that would inflate past the cap is
// dropped rather than allowed to take the process's memory.
#pragma once

#include <QByteArray>

namespace quorvane::cryptodepth {

enum class InflateResult { Ok, Broken, TooLarge };

constexpr qsizetype kInflateCapBytes = 8 * 1024 * 1024;

// Accepts a gzip or a zlib header. On anything but Ok, `out` is empty.
InflateResult inflateFrame(const QByteArray& in, QByteArray& out, qsizetype cap = kInflateCapBytes);

} // namespace quorvane::cryptodepth
