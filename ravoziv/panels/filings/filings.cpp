// The filings panels' shared helpers; see filings.h.
#include "panels/filings/filings.h"

#include <QtGlobal>

namespace quorvane::filings {

bool shotRun() {
    return qEnvironmentVariableIsSet("QUORVANE_PANELSHOT") || qEnvironmentVariableIsSet("QUORVANE_PRESETWS");
}

} // namespace quorvane::filings
