// Self-test switches of the workspace: the commit guard, export and import and opening layout
// rules on throw-away INI files; the dock-state sanitiser and renamer; the restore over a
// workspace whose panels were retired; and the picture of a preset.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_WORKSPACETEST: one line per check; the exit code is the number of failures.
int runWorkspaceTest(const SelfTestRun& run);
// QUORVANE_DOCKSAN=<blob file>: the sanitiser's invariants on a saved state.
int runDockSan(const SelfTestRun& run);
// QUORVANE_DOCKRENAMETEST: the renamer on built-in states.
int runDockRenameTest(const SelfTestRun& run);
// QUORVANE_TOMBSTONETEST: restoring a workspace saved with panels that no longer exist.
int runTombstoneTest(const SelfTestRun& run);
// QUORVANE_PRESETWS=<preset or "launch">: applies the preset and saves a picture of the window.
int runPresetWs(const SelfTestRun& run);

} // namespace quorvane::switches
