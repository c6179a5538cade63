// The opening layout: which built-in workspace preset the application opens on, and when
// that is skipped for this process (only QUORVANE_OPENING_LAYOUT=0 skips it).
#pragma once

#include <QString>

class QSettings;

namespace quorvane::opening {

QString storedValue(QSettings& settings);
bool isShippedPreset(const QString& name);
QString resolveStored(QSettings& settings);
void setStoredValue(QSettings& settings, const QString& name);
bool suppressedForThisProcess();
bool fixedLayoutActive(QSettings& settings);

} // namespace quorvane::opening
