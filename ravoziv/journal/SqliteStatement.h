// A statement prepared once on the journal connection's own sqlite3 handle, bound and stepped
// without Qt's value wrapping: a closed trade's rows are the journal's hottest write, and an
// import of many thousand trades spent more in wrapping values than SQLite spent storing them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool prepared() const { return stmt_ != nullptr; }
    // The values in the order of the statement's placeholders.
    SqliteStatement& integer(qint64 v);
    SqliteStatement& real(double v);
    // NaN is "not set" in memory and NULL on disk.
    SqliteStatement& optional(double v);
    // Text columns are NOT NULL: a null string is stored as ''.
    SqliteStatement& text(const QString& s);
    // Steps the statement to its end and makes it ready for the next values; false with
    // error() when SQLite refused it.
    bool run();
    QString error() const { return error_; }
    // The row id the connection's last insert made.
    qint64 lastInsertId() const;

    // A query: true while it has a row, read with the getters below (columns from 0). After the
    // last row, or a failure (error()), it is ready for the next values; finish() makes it so
    // before the last row.
    bool nextRow();
    void finish();
    qint64 integerAt(int column) const;
    double realAt(int column) const;
    // NULL is "not set": NaN.
    double optionalAt(int column) const;
    QString textAt(int column) const;
    // The text's stored bytes, valid until the next row.
    QByteArrayView utf8At(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 1;
    bool bindFailed_ = false;
    bool stepping_ = false;
    QString error_;
    QList<QByteArray> scratch_; // one per text placeholder
};

} // namespace quorvane
