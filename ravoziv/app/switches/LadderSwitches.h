// The depth ladder's self-test switches: QUORVANE_DOMLOADTEST (a large tape and book into one
// ladder, timed), QUORVANE_DOMFOLLOWTEST (the price stays on the ladder in LOCK, FOLLOW and
// CENTER, also when only prints move it) and QUORVANE_DOMSHOT (one ladder rendered to a PNG).
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Reports figures on one line ("DOMLOADTEST mtf=on N=… : ingest=…"), appended also to the file
// QUORVANE_DOMLOADTEST_OUT names when set; 0, or 1 when that file cannot be written.
int runDomLoadTest(const SelfTestRun& run);
// The number of failed checks.
int runDomFollowTest(const SelfTestRun& run);
// 0 when the picture was saved, 1 when it could not be.
int runDomShot(const SelfTestRun& run);

} // namespace quorvane::switches
