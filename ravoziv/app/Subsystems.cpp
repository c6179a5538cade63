// A new subsystem adds one line here, calling its own register function; it never edits the
// main window. The order of the lines does not matter: every table decides its own order.
#include "app/Subsystems.h"

namespace quorvane {

void installSubsystems(AppCore&) {}

} // namespace quorvane
