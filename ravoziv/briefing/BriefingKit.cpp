// The briefing panels' shared rules; see BriefingKit.h.
#include "briefing/BriefingKit.h"

#include <QUrl>
#include <QtGlobal>

namespace quorvane::briefing {

QString pathValue(const QString& symbol) { return QString::fromLatin1(QUrl::toPercentEncoding(symbol)); }

bool screenshotRun() {
    return !qEnvironmentVariableIsEmpty("QUORVANE_PANELSHOT") || !qEnvironmentVariableIsEmpty("QUORVANE_PRESETWS");
}

QString reportSlot(const QString& timeOfDay, const QString& otherwise) {
    if (timeOfDay == QLatin1String("BEFOREOPEN"))
        return QStringLiteral("BMO");
    if (timeOfDay == QLatin1String("AFTERCLOSE"))
        return QStringLiteral("AMC");
    if (timeOfDay == QLatin1String("DURINGDAY"))
        return QStringLiteral("DAY");
    return otherwise;
}

} // namespace quorvane::briefing
