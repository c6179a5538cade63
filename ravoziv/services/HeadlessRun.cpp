// See HeadlessRun.h.
#include "services/HeadlessRun.h"

#include <QString>

namespace quorvane {

bool isHeadlessOrHarnessRun() {
    return qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("offscreen"), Qt::CaseInsensitive) ||
           qEnvironmentVariableIsSet("QUORVANE_NO_LIVE_REFRESH");
}

} // namespace quorvane
