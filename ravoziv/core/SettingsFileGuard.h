// Qt reads a settings file whole, unbounded, the moment a QSettings object is made. A settings
// file that was replaced by a link to a device or grew out of all proportion would hang or
// exhaust the start before any of our own bounded readers ran, so the entry looks at the files
// first and sets a bad one aside (the desk then heals from its second copy).
#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// Above this a settings file is not a trader's desk but damage: the largest legitimate store
// holds a few capped dock states and the workspace ledger.
constexpr qint64 kMaxSettingsFileBytes = 64 * 1024 * 1024;

// The files Qt's native settings format reads for an organisation and application on this
// platform; empty where the platform keeps settings outside plain files (macOS preferences).
QString nativeSettingsFilePath(const QString& organization, const QString& application);

// Sets aside (renames to "<file>.rejected") each existing path that is not a regular file or is
// larger than maxBytes, without opening it for reading. A regular file that holds bytes Qt's
// settings writer never writes (control bytes, broken UTF-8) is damaged but still read for what it
// can give: it is copied unchanged to such a name first. Returns one sentence per file set aside.
QStringList setAsideUnreadableSettingsFiles(const QStringList& paths, qint64 maxBytes = kMaxSettingsFileBytes);

} // namespace quorvane
