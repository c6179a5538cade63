/*
 * Builds dash effects from a checked interval list, copying the caller's array so that it need not
 * outlive the call.
 */
#include "render/canvas/SkPathEffect.h"

sk_sp<SkPathEffect> SkDashPathEffect::Make(const SkScalar intervals[], int count, SkScalar phase) {
    if (!intervals || count < 2 || (count & 1))
        return nullptr;
    SkScalar total = 0;
    for (int i = 0; i < count; ++i) {
        // Negated so that NaN is refused as well as negative lengths.
        if (!(intervals[i] >= 0))
            return nullptr;
        total += intervals[i];
    }
    if (!(total > 0))
        return nullptr;
    return sk_sp<SkPathEffect>(new SkDashPathEffect(std::vector<SkScalar>(intervals, intervals + count), phase));
}
