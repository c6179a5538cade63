// Opening-preset choice: stored in "shell/opening_preset"; a run that sets
// QUORVANE_OPENING_LAYOUT=0 skips it. A start without a screen opens on it as any other does.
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
    // "1" allows it, as does any other value or none: only the explicit switch turns it off.
    return choice == "0";
}

bool fixedLayoutActive(QSettings& settings) {
    if (suppressedForThisProcess())
        return false;
    return !resolveStored(settings).isEmpty();
}

} // namespace quorvane::opening
