// Fills of an export that is not in time order, set aside in a private temporary database
// and read back in time order, equal times in the order they were set aside. The database
// lives in a temporary file SQLite deletes when it closes, and its pages and its sort are
// held in memory only up to a small bound: an export of any length is put in order without
// being held. One thread at a time.
#pragma once

#include "journal/SharedTexts.h"
#include "journal/TradeStore.h"

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

class ImportStage {
public:
    ImportStage();
    ~ImportStage();
    ImportStage(const ImportStage&) = delete;
    ImportStage& operator=(const ImportStage&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    // Sets a fill aside; false (error()) when the database refused it.
    bool add(const TradeStore::ImportedFill& fill);
    // After the last add: up to `most` fills into `out` in time order; false when none are
    // left or on a failure (error()).
    bool read(QList<TradeStore::ImportedFill>* out, int most);
    qsizetype count() const { return added_; }

private:
    bool exec(const char* sql);
    void fail();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    qsizetype added_ = 0;
    bool read_ = false; // every row was read back
    QString error_;
    // An export names a few accounts, symbols and sides over and over: each is held once.
    SharedTexts texts_;
};

} // namespace quorvane
