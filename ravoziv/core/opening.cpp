// Opening-preset choice: stored in "shell/opening_preset"; harness runs (offscreen) skip
// it unless QUORVANE_OPENING_LAYOUT says otherwise.
#include "core/opening.h"

#include "core/WorkspacePresets.h"

#include <QSettings>

namespace quorvane::opening {

namespace {
const QString kKey = QStringLiteral("shell/opening_preset");
const QString kDefault = QStringLiteral("opening");
} // namespace

QString storedValue(QSettings& settings) { return settings.value(kKey, kDefault).toString(); }

bool isShippedPreset(const QString& name) {
    if (name.isEmpty())
        return false;
    const QByteArray utf8 = name.toUtf8();
    for (const WorkspacePresetDef& preset : workspacePresets())
        if (utf8 == preset.id)
            return true;
    return false;
}

QString resolveStored(QSettings& settings) {
    const QString value = storedValue(settings).trimmed();
    if (value.isEmpty())
        return {}; // an explicitly stored blank turns the opening preset off
    if (isShippedPreset(value))
        return value;
    return isShippedPreset(kDefault) ? kDefault : QString();
}

void setStoredValue(QSettings& settings, const QString& name) { settings.setValue(kKey, name); }

bool suppressedForThisProcess() {
    const QByteArray choice = qgetenv("QUORVANE_OPENING_LAYOUT");
    if (choice == "0")
        return true;
    if (choice == "1")
        return false;
    return qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("offscreen"));
}

bool fixedLayoutActive(QSettings& settings) {
    if (suppressedForThisProcess())
        return false;
    return !resolveStored(settings).isEmpty();
}

} // namespace quorvane::opening
