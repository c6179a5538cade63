// The Discord presence in the window: it follows the symbol bus and the focused dock, takes the
// preferences once the skeleton is built, and clears itself when the window closes.
#pragma once

namespace quorvane {

class AppCore;

void registerPresence(AppCore& core);

} // namespace quorvane
