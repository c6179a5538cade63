// QUORVANE_TPOSHOT and QUORVANE_FPSHOT: the TPO and footprint windows rendered off screen from
// the fixture history, before and after live prints, saved as PNG files.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

class QString;

namespace quorvane::switches {

// Exit code 0 when every picture was saved, else 1.
int runTpoShot(const SelfTestRun& run);
// Exit code 0 when both pictures were saved and the burst of prints changed some pixels, else 1.
int runFpShot(const SelfTestRun& run);

// The path with a marker before a trailing ".png", or with the marker (and ".png" unless
// `bare`) appended.
QString orderflowShotPath(const QString& path, const QString& marker, bool bare = false);

} // namespace quorvane::switches
