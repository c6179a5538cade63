// QUORVANE_SPLASHSHOT: the static splash image in each of its five styles, saved as PNG files.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Writes "<prefix>-<style>.png" for each style and prints one line per style; always 0.
int runSplashShot(const SelfTestRun& run);

} // namespace quorvane::switches
