// Value encodings and key rules shared by the workspace save, commit guard and export.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QByteArray;
class QJsonObject;
class QSettings;

namespace quorvane::workspace {

// The map as QDataStream (Qt 6.0 format) bytes; equal maps give equal bytes.
QByteArray serializeMap(const QMap<QString, QVariant>& map);
// The map back from such bytes; empty with *ok false when the bytes are not one whole map.
QMap<QString, QVariant> deserializeMap(const QByteArray& bytes, bool* ok = nullptr);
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

// The commit guard. A commit bumps the write generation, writes the keys and the snapshot,
// then sets the commit generation; a start-up that finds the two apart heals the torn write.
// RecoveredFromCopy: the settings file lost what its last commit wrote (cut short by a crash
// or a full disk) and the desk came back from the second copy beside it.
enum class HealOutcome { Clean = 0, Healed = 1, ResetToDefault = 2, RecoveredFromCopy = 3 };
// `afterStep` (for crash tests) runs after each step: 1 generation bumped and synced, 2 keys
// written, 3 snapshot written and synced, 4 commit generation set and synced. False when the
// store could not write its file (a full disk, a read-only folder): the file keeps the last
// commit whole, and the store holds this one in memory until a later sync gets it to disk.
bool commitAtomic(QSettings& settings, const QMap<QString, QVariant>& map, const QByteArray& snapshot,
                  const std::function<void(int)>& afterStep = {});
HealOutcome healIfTorn(QSettings& settings);
// Every commit also writes its snapshot, with its generation and a checksum, durably to a
// file beside the settings file: the second copy the heal falls back on. Empty when the store
// has no file.
QString secondCopyPath(const QSettings& settings);
// For changes made behind the guard (a crash-loop drop of the dock state, an import): the
// second copy would otherwise bring the replaced desk back. Its safety keys stay.
void forgetSecondCopy(const QSettings& settings);

// The keys whose loss undoes a safety decision: the agreement's acceptance, the risk limits
// and a lock-out in force, the broker and venue choices. Sign-in material is never one.
bool isSafetyKey(const QString& key);
// The second copy holds the store's safety keys too, beside the desk. Every commit writes
// them; a change made between commits (the agreement accepted, a lock-out entered or ended, a
// limit set) calls this, which writes the copy only when they changed.
void keepSafetyKeys(QSettings& settings);
// At the start, before anything reads them: when the store is behind the copy's safety keys
// (the settings file was set aside, cut short or lost), the keys it lacks are written back
// from the copy. The names of the keys written back; empty when the store is whole.
QStringList restoreSafetyKeys(QSettings& settings);
bool hasBackup(QSettings& settings, const QString& backupName);
// Writes the backup's keys back and re-arms the guard (and the second copy) on them; the
// number of keys, 0 when the backup is missing or unreadable (nothing is written then).
int restoreBackup(QSettings& settings, const QString& backupName);
void clearGuard(QSettings& settings);
// Backs every portable key of the store up into the group, in the form restoreBackup reads;
// false (nothing written) when the store holds none.
bool backupStore(QSettings& settings, const QString& backupName, int fromVersion, int toVersion);

// The portable desk document "quorvane-workspace-v2".
QJsonObject exportToJson(QSettings& settings, const QString& appVersion);
// The newest document format this build reads.
inline constexpr int kDocumentFormat = 2;
// The format a document names in "_format" ("quorvane-workspace-v3" names 3); 0 when it names
// none of that form.
int documentFormat(const QJsonObject& doc);
// Every portable key the document carries, decoded (version 2 or the legacy flat form). A
// document of a newer format gives nothing: its values may mean something else here.
// `unreadable` receives the portable keys whose value is there but does not decode.
QMap<QString, QVariant> decodeDocument(const QJsonObject& doc, QStringList* unreadable = nullptr);
// The first path segments of the keys, in order of first appearance ("general" for top-level keys).
QStringList replacedGroups(const QMap<QString, QVariant>& incoming);
// Replaces the store's portable keys with the document's. A document of which nothing decodes
// changes nothing and gives 0; otherwise the number of keys written.
int importFromJson(QSettings& settings, const QJsonObject& doc);

} // namespace quorvane::workspace
