// QUORVANE_SPLASHSHOT: the static splash image in each of its five styles, saved as PNG files.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Writes "<prefix>-<style>.png" for each style, one line per style and a closing verdict; the
// number of pictures that could not be saved.
int runSplashShot(const SelfTestRun& run);

} // namespace quorvane::switches
