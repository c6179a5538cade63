// Fills the main window's workspace positions: healing a torn write, the forced write on
// quit, the staged restore, the write on close and the 30 s autosave.
#pragma once

namespace quorvane {

class AppCore;

void registerWorkspace(AppCore& core);

} // namespace quorvane
