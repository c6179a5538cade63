// Value encodings and key rules shared by the workspace save, commit guard and export.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QByteArray;
class QSettings;

namespace quorvane::workspace {

// The map as QDataStream (Qt 6.0 format) bytes; equal maps give equal bytes.
QByteArray serializeMap(const QMap<QString, QVariant>& map);
// The "qv:" form of a value: "qv:" and the Base64 of the QDataStream (Qt 6.0) encoding.
QString encodeVariant(const QVariant& value);
QVariant decodeVariant(const QString& text, bool* ok = nullptr);
bool isPortableWorkspaceKey(const QString& key);
// Reset, in this order, when a torn workspace write is healed.
QStringList tornResetKeys();
// Copies the committed workspace snapshot ("shell/wsCommittedSnapshot") into the group
// `backupName` as "blob" with "fromVersion", "toVersion" and "savedAtMs", and syncs.
// Returns whether a snapshot existed (nothing is written otherwise).
bool backupForRollback(QSettings& settings, const QString& backupName, int fromVersion, int toVersion);

} // namespace quorvane::workspace
