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
// A switch read as written ("off", "no", "0" are off; a word it cannot read is the fallback).
bool flag(const QString& key, bool fallback);

// The one writable handle of the thread that runs the application's event loop. A value set
// through it is in the process's shared copy at once (every QSettings reads it back) and reaches
// the disk at the next turn of that loop, with everything else written in the same turn: a burst
// of writes is one rewrite of the settings file, not one (with its disk flushes) per short-lived
// QSettings. It is also written when the application is about to quit and when the store moves.
// Leave it in the group it was handed out in.
QSettings& writer();
// Sets or removes one key through writer(); a value the store already holds is not written again.
// Off the event loop's thread they write through a QSettings of their own, at once.
void write(const QString& key, const QVariant& value);
void remove(const QString& key);
// Puts everything written so far on disk now, for a mark that must survive a crash right after
// it; false when the store could not be written.
bool flushNow();

// While one lives on the event loop's thread, the turns of a loop nested in the current one (a
// wait for the keychain) leave what the writer holds unwritten: it goes to the disk at the next
// turn after the last one goes, with the rest of its burst, instead of as a rewrite of its own
// in the middle of the window's construction. Off that thread it holds nothing.
class NestedTurnsHoldWrites {
public:
    NestedTurnsHoldWrites();
    ~NestedTurnsHoldWrites();
    NestedTurnsHoldWrites(const NestedTurnsHoldWrites&) = delete;
    NestedTurnsHoldWrites& operator=(const NestedTurnsHoldWrites&) = delete;

private:
    bool m_holding = false;
};

// Moves the user-scope store of both formats to `folder` (QSettings::setPath). The long-lived
// handles would keep reading the store they opened, so every way of moving it goes through here.
void pointUserStoreAt(const QString& folder);
// As above with one folder per format, for putting back what was there before.
void pointUserStoreAt(const QString& iniFolder, const QString& nativeFolder);

} // namespace quorvane::livesettings
