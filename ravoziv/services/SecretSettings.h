// The settings whose values are secrets (workspace.h, secretSettingEntry): kept in the keychain
// under their entry, never in the settings file. A value read once is served from memory for the
// rest of the run, so a caller on a busy path (each fired alert) waits on the keychain once.
#pragma once

#include "services/keychain.h"

#include <QString>

class QSettings;

namespace quorvane::secretsettings {

// The value under the setting's name, or empty when none is kept.
QString read(const QString& key);
// Keeps the value (empty: removes it); *why says why the keychain did not keep it.
keychain::Kept store(const QString& key, const QString& value, QString* why = nullptr);
// A value an older build left in the settings file moves into the keychain and leaves the file,
// the backup slot's copy with it. One the keychain refuses stays where it was (no export carries
// it) and is tried again at the next start. Returns how many moved.
int moveOutOfSettings(QSettings& settings);
// Forgets the values read this run (a test's new keychain, or a new start in the same process).
void forgetForTesting();

} // namespace quorvane::secretsettings
