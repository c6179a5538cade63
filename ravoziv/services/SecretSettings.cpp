// Secret settings in the keychain; see SecretSettings.h.
#include "services/SecretSettings.h"

#include "core/Logging.h"
#include "core/workspace.h"

#include <QHash>
#include <QSettings>
#include <QVariant>

namespace quorvane::secretsettings {

namespace {

QHash<QString, QString>& readThisRun() {
    static QHash<QString, QString> values;
    return values;
}

// The backup slot holds a whole desk as one blob: a secret in it would come back into the
// settings file with Restore Previous Workspace.
void scrubBackupSlot(QSettings& settings) {
    const QString blobKey = QStringLiteral("workspacebak/blob");
    const QByteArray blob = settings.value(blobKey).toByteArray();
    if (blob.isEmpty())
        return;
    bool ok = false;
    QMap<QString, QVariant> map = workspace::deserializeMap(blob, &ok);
    if (!ok)
        return;
    int dropped = 0;
    for (const QString& key : workspace::secretSettingKeys())
        dropped += int(map.remove(key));
    if (dropped > 0)
        settings.setValue(blobKey, workspace::serializeMap(map));
}

} // namespace

QString read(const QString& key) {
    const QString entry = workspace::secretSettingEntry(key);
    if (entry.isEmpty())
        return {};
    QHash<QString, QString>& values = readThisRun();
    if (const auto it = values.constFind(key); it != values.constEnd())
        return it.value();
    QString error;
    const QString value = keychain::readPassword(entry, &error).value_or(QString());
    // A keychain that failed to answer (locked, not yet up) is asked again at the next read.
    if (error.isEmpty())
        values.insert(key, value);
    return value;
}

keychain::Kept store(const QString& key, const QString& value, QString* why) {
    const QString entry = workspace::secretSettingEntry(key);
    if (entry.isEmpty())
        return keychain::Kept::Failed;
    const keychain::Kept kept = keychain::storePassword(entry, value, why);
    // What the keychain kept, even for this run only, is what the next read finds.
    if (kept == keychain::Kept::Failed)
        readThisRun().remove(key);
    else
        readThisRun().insert(key, value);
    return kept;
}

int moveOutOfSettings(QSettings& settings) {
    int moved = 0;
    for (const QString& key : workspace::secretSettingKeys()) {
        if (!settings.contains(key))
            continue;
        const QString value = settings.value(key).toString().trimmed();
        if (value.isEmpty()) {
            settings.remove(key);
            continue;
        }
        QString why;
        if (store(key, value, &why) != keychain::Kept::Keychain) {
            logFormatted(LogLevel::Warn, "settings: the keychain did not take '{}' ({}); it stays in the settings "
                                         "file until it does",
                         key.toStdString(), why.toStdString());
            continue;
        }
        settings.remove(key);
        ++moved;
        logFormatted(LogLevel::Info, "settings: '{}' moved out of the settings file into the keychain",
                     key.toStdString());
    }
    scrubBackupSlot(settings);
    settings.sync();
    return moved;
}

void forgetForTesting() { readThisRun().clear(); }

} // namespace quorvane::secretsettings
