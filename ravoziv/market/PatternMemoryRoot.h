// The root under which the pattern memory files a symbol's bars: one root for every dated
// contract of a future, so ESZ5 and ESH6 share what ES has seen.
#pragma once

#include <QString>

namespace quorvane {

// Trimmed, upper case, a leading "/" removed and a futures contract month stripped (ESZ5 and
// /ESZ25 give ES); empty when nothing is left.
QString patternMemoryRoot(const QString& symbol);

} // namespace quorvane
