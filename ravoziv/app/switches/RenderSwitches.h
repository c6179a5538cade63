// Switches of the painting kit: the GPU capability report and the Arabic shaping checks.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_GPUCAPS_SELFTEST: the capability report on standard error; always 0.
int runGpuCapsSwitch(const SelfTestRun& run);
// QUORVANE_ARABICSHAPETEST: shaping cases and untouched texts; exit code = failures.
int runArabicShapeTest(const SelfTestRun& run);
// QUORVANE_POPUPI18NTEST: a popup menu retranslated as it opens; exit code = failures.
int runPopupI18nTest(const SelfTestRun& run);

} // namespace quorvane::switches
