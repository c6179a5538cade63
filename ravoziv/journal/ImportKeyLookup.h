// Import keys looked up in a journal file on a read-only connection of its own, for a worker
// that weighs an export against what the journal booked: the store keeps no key of its closed
// history in memory. Made, used and destroyed on one thread.
#pragma once

#include <QString>

namespace quorvane {

class ImportKeyLookup {
public:
    explicit ImportKeyLookup(const QString& path);
    ~ImportKeyLookup();
    ImportKeyLookup(const ImportKeyLookup&) = delete;
    ImportKeyLookup& operator=(const ImportKeyLookup&) = delete;

    // Whether a stored fill carries this key from this source; false when the file cannot be read.
    bool has(const QString& source, const QString& importKey);
    // Why the file could not be read (another program holding it locked, say), once a look-up
    // failed; empty while every answer came from the file. After a failure no look-up waits on
    // the file again: each would wait its full busy timeout.
    QString unreadable() const { return unreadable_; }

private:
    QString connection_;
    bool open_ = false;
    QString unreadable_;
};

} // namespace quorvane
