// See ImportStage.h.
#include "journal/import/ImportStage.h"

#include <sqlite3.h>

namespace quorvane {

namespace {

// The stage's own page cache and sort memory; what is beyond it goes to its temporary file.
constexpr int kStageCacheKiB = 8 * 1024;

// The length goes in bytes, two for each UTF-16 unit, so "ABC" is bound as 6. SQLITE_TRANSIENT
// makes SQLite take its own copy, so the string need not outlive the call.
void bindText(sqlite3_stmt* s, int at, const QString& text) {
    sqlite3_bind_text16(s, at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* s, int at) {
    // The text is asked for before its size: this call converts the value to UTF-16, and the byte
    // count is then that of the converted text. SQLite owns the buffer only until the next step,
    // hence the copy into a QString.
    const auto* text = static_cast<const QChar*>(sqlite3_column_text16(s, at));
    return text ? QString(text, sqlite3_column_bytes16(s, at) / 2) : QString();
}

} // namespace

// Any step that fails sets error_ and leaves insert_ null, so add() and read() then return false.
ImportStage::ImportStage() {
    // An empty name is SQLite's private temporary database, deleted when it is closed.
    if (sqlite3_open_v2("", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE, nullptr) !=
        SQLITE_OK) {
        fail();
        return;
    }
    // A negative cache_size counts KiB, a positive one pages: -8192 is 8 MiB whatever the page
    // size.
    const QByteArray cache = QByteArray("PRAGMA cache_size=-") + QByteArray::number(kStageCacheKiB);
    // The transaction begun last stays open across every add(), which spares a commit per row; the
    // first read() commits it.
    if (!exec("PRAGMA journal_mode=OFF") || !exec("PRAGMA synchronous=OFF") || !exec(cache.constData()) ||
        !exec("PRAGMA temp_store=FILE") ||
        !exec("CREATE TABLE stage(seq INTEGER PRIMARY KEY, unix_ms INTEGER, symbol TEXT, side TEXT, qty INTEGER, "
              "price REAL, fee REAL, account TEXT, import_key TEXT, order_id TEXT)") ||
        !exec("BEGIN"))
        return;
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO stage(unix_ms, symbol, side, qty, price, fee, account, import_key, order_id) "
                           "VALUES(?,?,?,?,?,?,?,?,?)",
                           -1, &insert_, nullptr) != SQLITE_OK)
        fail();
}

ImportStage::~ImportStage() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(select_);
    sqlite3_close_v2(db_);
}

// The first error is kept, as later ones may only follow from it. The text must never stay empty,
// because ok() takes an empty error_ for success.
void ImportStage::fail() {
    if (error_.isEmpty())
        error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no temporary database");
    if (error_.isEmpty())
        error_ = QStringLiteral("the temporary database failed");
}

bool ImportStage::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    fail();
    return false;
}

// Adding ends with the first read(): once select_ exists, a fill is refused without an error being
// set.
bool ImportStage::add(const TradeStore::ImportedFill& f) {
    if (!ok() || !insert_ || select_)
        return false;
    sqlite3_bind_int64(insert_, 1, f.timeMs);
    bindText(insert_, 2, f.symbol);
    bindText(insert_, 3, f.side);
    sqlite3_bind_int(insert_, 4, f.qty);
    sqlite3_bind_double(insert_, 5, f.price);
    sqlite3_bind_double(insert_, 6, f.fee);
    bindText(insert_, 7, f.account);
    bindText(insert_, 8, f.importKey);
    bindText(insert_, 9, f.orderId);
    const bool stored = sqlite3_step(insert_) == SQLITE_DONE;
    // Without the reset the statement could not be bound again for the next fill.
    sqlite3_reset(insert_);
    if (!stored) {
        fail();
        return false;
    }
    ++added_;
    return true;
}

// With 5 rows and `most` 2, the calls give 2, 2 and 1 fills, then false. After a failure midway
// `out` may still hold the fills read before it, so ok() tells a failure from the end.
bool ImportStage::read(QList<TradeStore::ImportedFill>* out, int most) {
    out->clear();
    if (!ok())
        return false;
    if (!select_) {
        // The sort runs once, over the stage's file, within the stage's bound of memory.
        if (!exec("COMMIT"))
            return false;
        if (sqlite3_prepare_v2(db_,
                               "SELECT unix_ms, symbol, side, qty, price, fee, account, import_key, order_id FROM "
                               "stage ORDER BY unix_ms, seq",
                               -1, &select_, nullptr) != SQLITE_OK) {
            fail();
            return false;
        }
    }
    // A finished query stepped again would start over: the end is remembered.
    while (!read_ && out->size() < most) {
        const int rc = sqlite3_step(select_);
        if (rc == SQLITE_DONE) {
            read_ = true;
            break;
        }
        if (rc != SQLITE_ROW) {
            fail();
            return false;
        }
        TradeStore::ImportedFill f;
        f.timeMs = sqlite3_column_int64(select_, 0);
        f.symbol = texts_.of(columnText(select_, 1));
        f.side = texts_.of(columnText(select_, 2));
        f.qty = sqlite3_column_int(select_, 3);
        f.price = sqlite3_column_double(select_, 4);
        f.fee = sqlite3_column_double(select_, 5);
        f.account = texts_.of(columnText(select_, 6));
        f.importKey = columnText(select_, 7);
        f.orderId = columnText(select_, 8);
        out->append(std::move(f));
    }
    return !out->isEmpty();
}

} // namespace quorvane
