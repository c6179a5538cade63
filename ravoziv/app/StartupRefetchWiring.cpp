// Every open ladder refetches its footprint history once a sign-in has settled; see
// StartupRefetchWiring.h.
#include "app/StartupRefetchWiring.h"

#include "orderflow/DomDocks.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"

namespace quorvane {

void registerStartupRefetch(AppCore& core) {
    core.tables().authRefetch.fill(AuthRefetchStep::LadderFootprints, [](ShellHost& w) {
        if (DomLadderList* list = domLadders(*w.core()))
            list->refetchSessionHistory();
    });
}

} // namespace quorvane
