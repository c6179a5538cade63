// The offscreen platform's one test; see NoScreen.h.
#include "core/NoScreen.h"

#include <QProcessEnvironment>
#include <QString>

namespace quorvane {

namespace {
// Both runsWithoutScreen overloads fetch this variable, one from the environment given and one
// from the running process, and leave the decision to namesNoScreenPlatform. An unset variable
// therefore counts as having a screen.
const char* const kPlatformVariable = "QT_QPA_PLATFORM";
}

bool namesNoScreenPlatform(const QString& platform) {
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed();
    return name.compare(QLatin1String("offscreen"), Qt::CaseInsensitive) == 0;
}

bool runsWithoutScreen(const QProcessEnvironment& environment) {
    return namesNoScreenPlatform(environment.value(QString::fromLatin1(kPlatformVariable)));
}

bool runsWithoutScreen() { return namesNoScreenPlatform(qEnvironmentVariable(kPlatformVariable)); }

} // namespace quorvane
