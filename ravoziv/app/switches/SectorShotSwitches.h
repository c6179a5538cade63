// The sector screenshots: the sector rotation table alone from a fixture, judged by its ink, and
// the treemap and rotation table together at three pinned phases of their trace animations.
#pragma once

#include <QSize>
#include <QString>

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// "W" "x" "H" as the panel shot reads it; any other form is 960 x 340.
QSize sectorShotSize(const QString& text);
// The picture names of one trace phase: "<base>_grid_t<p>.png" and "<base>_rot_t<p>.png", with
// <p> the phase times 100 truncated and <base> the value less a final ".png".
QString sectorTracePicture(const QString& value, const char* panel, double phase);

// QUORVANE_SECTORSHOT (value: picture path; QUORVANE_SECTORSHOT_JSON the fixture,
// QUORVANE_SECTORSHOT_SIZE the size): "sectorshot: PASS|FAIL sectors=A/N whitefrac=… nonbgfrac=…
// (WxH) -> path"; 0 when at least one sector took an answer from the fixture and the picture was
// saved with white at most 0.85 and non-background at least 0.05, else 1.
int runSectorShot(const SelfTestRun& run);
// QUORVANE_SECTORTRACESHOT (value: base path; QUORVANE_SECTORTRACESHOT_JSON the fixture, required):
// six pictures, then "sectortraceshot: PASS 6 pictures, grid A sectors, rotation R rows"; 1 with a
// FAIL line without the fixture ("no json"), when it gives no sector, or when a picture cannot be
// written.
int runSectorTraceShot(const SelfTestRun& run);

} // namespace quorvane::switches
