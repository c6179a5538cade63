// Reads of the default settings store for code that reads on every event (a book, a print, a
// frame): one long-lived store handle per thread instead of a QSettings built for each read,
// which stats the four settings files and re-reads the time zone each time. Every QSettings of
// the process shares the store's in-memory copy, so a value written anywhere in the terminal
// reads back here at once, without waiting for the write to reach the disk.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

namespace quorvane::livesettings {

// The calling thread's handle on the default store (organisation, application and format as
// they are now); read only, so that a write goes through a QSettings of its own and is flushed.
const QSettings& store();
QVariant value(const QString& key, const QVariant& fallback = {});
bool flag(const QString& key, bool fallback);

// Moves the user-scope store of both formats to `folder` (QSettings::setPath). The long-lived
// handles would keep reading the store they opened, so every way of moving it goes through here.
void pointUserStoreAt(const QString& folder);
// As above with one folder per format, for putting back what was there before.
void pointUserStoreAt(const QString& iniFolder, const QString& nativeFolder);

} // namespace quorvane::livesettings
