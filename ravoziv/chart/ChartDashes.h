// The chart's shared dash effects, named by their on and off lengths in pixels. Each is made
// once per process on first use; overlays draw dashed lines only with these.
#pragma once

#include "render/canvas/SkRefCnt.h"

class SkPathEffect;

namespace quorvane {

const sk_sp<SkPathEffect>& dashFx13();
const sk_sp<SkPathEffect>& dashFx24();
const sk_sp<SkPathEffect>& dashFx33();
const sk_sp<SkPathEffect>& dashFx34();
const sk_sp<SkPathEffect>& dashFx44();
const sk_sp<SkPathEffect>& dashFx54();
const sk_sp<SkPathEffect>& dashFx64();
const sk_sp<SkPathEffect>& dashFx84();
// 8 on, 3 off, 2 on, 3 off.
const sk_sp<SkPathEffect>& dashFxDashDot();

} // namespace quorvane
