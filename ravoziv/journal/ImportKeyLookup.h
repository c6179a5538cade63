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

private:
    QString connection_;
    bool open_ = false;
};

} // namespace quorvane
