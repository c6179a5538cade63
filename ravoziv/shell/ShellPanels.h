// The catalog rows of the panels that live in the shell's own folder.
#pragma once

namespace quorvane {

class AppCore;

void registerShellPanels(AppCore& core);

} // namespace quorvane
