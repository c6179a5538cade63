// See SqliteStatement.h.
#include "journal/SqliteStatement.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace quorvane {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    if (db_ && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        stmt_ = nullptr;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::integer(qint64 v) {
    bindFailed_ = bindFailed_ || sqlite3_bind_int64(stmt_, next_++, v) != SQLITE_OK;
    return *this;
}

SqliteStatement& SqliteStatement::real(double v) {
    bindFailed_ = bindFailed_ || sqlite3_bind_double(stmt_, next_++, v) != SQLITE_OK;
    return *this;
}

SqliteStatement& SqliteStatement::optional(double v) {
    if (std::isnan(v)) {
        bindFailed_ = bindFailed_ || sqlite3_bind_null(stmt_, next_++) != SQLITE_OK;
        return *this;
    }
    return real(v);
}

SqliteStatement& SqliteStatement::text(const QString& s) {
    // The text goes in as UTF-8 from a buffer of the statement's own that lives until the step,
    // so SQLite neither converts nor copies it; most of a book's text is ASCII, copied across.
    if (scratch_.size() < next_)
        scratch_.resize(next_);
    QByteArray& bytes = scratch_[next_ - 1];
    const qsizetype n = s.size();
    bytes.resize(n);
    const auto* from = reinterpret_cast<const char16_t*>(s.utf16());
    char* to = bytes.data();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i) {
        ascii = from[i] < 0x80;
        to[i] = char(from[i]);
    }
    if (!ascii)
        bytes = s.toUtf8();
    // A null string's bytes are an empty text, never NULL: '' goes in.
    bindFailed_ = bindFailed_ ||
                  sqlite3_bind_text(stmt_, next_++, bytes.constData(), int(bytes.size()), SQLITE_STATIC) != SQLITE_OK;
    return *this;
}

bool SqliteStatement::run() {
    const bool ok = stmt_ && !bindFailed_ && sqlite3_step(stmt_) == SQLITE_DONE;
    if (!ok)
        error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                     : QStringLiteral("the journal connection has no SQLite handle");
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    next_ = 1;
    bindFailed_ = false;
    return ok;
}

qint64 SqliteStatement::lastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : -1; }

bool SqliteStatement::nextRow() {
    if (!stmt_ || bindFailed_) {
        error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                     : QStringLiteral("the journal connection has no SQLite handle");
        finish();
        return false;
    }
    if (!stepping_)
        error_.clear(); // a new reading: an earlier one's failure is not this one's
    stepping_ = true;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    finish();
    return false;
}

void SqliteStatement::finish() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    next_ = 1;
    bindFailed_ = false;
    stepping_ = false;
}

qint64 SqliteStatement::integerAt(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqliteStatement::realAt(int column) const { return sqlite3_column_double(stmt_, column); }

double SqliteStatement::optionalAt(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                             : sqlite3_column_double(stmt_, column);
}

QString SqliteStatement::textAt(int column) const {
    // The stored UTF-8 as it is; most of a journal's texts are empty and are not read at all.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return text && bytes > 0 ? QString::fromUtf8(text, bytes) : QString();
}

QByteArrayView SqliteStatement::utf8At(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

} // namespace quorvane
