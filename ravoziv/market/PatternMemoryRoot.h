// The root under which the pattern memory files a symbol's bars: the four equity-index futures,
// every dated contract and micro folded onto its full-size root. Pattern memory is kept for those
// four only, so every other symbol has no root.
#pragma once

#include <QString>

namespace quorvane {

// Trimmed, upper case, a leading "/" removed and a month code with a one- or two-digit year
// stripped; then "ES", "NQ", "YM" or "RTY" (micros "MES", "MNQ", "MYM", "M2K" mapped onto them),
// anything else empty.
QString patternMemoryRoot(const QString& symbol);

} // namespace quorvane
