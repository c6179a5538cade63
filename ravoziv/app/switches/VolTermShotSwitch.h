// The volatility term-structure screenshot: the panel loads its curve from the public index
// files (the stand-in in a local run) and is pictured at four pinned phases of its trace.
#pragma once

#include <QString>

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// "<base>_t<p>.png": <base> the value less a final lower-case ".png", <p> the phase times 100
// truncated.
QString volTermPicture(const QString& value, double phase);

// QUORVANE_VOLTERMSHOT (value: base path): "voltermshot: PASS %d points" and 0 once the curve
// holds two points and the four pictures are saved; "voltermshot: FAIL no CBOE curve within
// 30 s" and 1 when it never does.
int runVolTermShot(const SelfTestRun& run);

} // namespace quorvane::switches
