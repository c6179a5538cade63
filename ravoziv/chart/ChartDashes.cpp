// Function-local statics: initialised once, thread-safely, and shared by every chart.
#include "chart/ChartDashes.h"

#include "render/canvas/SkPathEffect.h"

namespace quorvane {
namespace {

// The list holds on and off lengths in turn, starting with on. Skia needs an even count of at
// least two and returns null otherwise.
sk_sp<SkPathEffect> chartDash(std::initializer_list<SkScalar> on_off) {
    // Phase 0 starts a line with its full first dash. Skia copies the lengths, so the temporary
    // list may end with the call.
    return SkDashPathEffect::Make(on_off.begin(), int(on_off.size()), 0);
}

} // namespace

// The reference stays valid until the statics are destroyed at exit; copy the sk_sp to share
// ownership.
const sk_sp<SkPathEffect>& dashFx13() {
    static const sk_sp<SkPathEffect> e = chartDash({1, 3});
    return e;
}
const sk_sp<SkPathEffect>& dashFx24() {
    static const sk_sp<SkPathEffect> e = chartDash({2, 4});
    return e;
}
const sk_sp<SkPathEffect>& dashFx33() {
    static const sk_sp<SkPathEffect> e = chartDash({3, 3});
    return e;
}
const sk_sp<SkPathEffect>& dashFx34() {
    static const sk_sp<SkPathEffect> e = chartDash({3, 4});
    return e;
}
const sk_sp<SkPathEffect>& dashFx44() {
    static const sk_sp<SkPathEffect> e = chartDash({4, 4});
    return e;
}
const sk_sp<SkPathEffect>& dashFx64() {
    static const sk_sp<SkPathEffect> e = chartDash({6, 4});
    return e;
}
const sk_sp<SkPathEffect>& dashFx54() {
    static const sk_sp<SkPathEffect> e = chartDash({5, 4});
    return e;
}
const sk_sp<SkPathEffect>& dashFx84() {
    static const sk_sp<SkPathEffect> e = chartDash({8, 4});
    return e;
}
// Repeats every 16 units: dash 0 to 8, dot 11 to 13, next dash at 16.
const sk_sp<SkPathEffect>& dashFxDashDot() {
    static const sk_sp<SkPathEffect> e = chartDash({8, 3, 2, 3});
    return e;
}

} // namespace quorvane
