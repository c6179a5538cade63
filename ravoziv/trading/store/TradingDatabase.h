// The one SQLite file that the journal's trips and fills, the live route's order registry,
// its execution ledger and the live book share. Sharing one connection lets a fill be
// booked into the journal and the live book in the same transaction as the ExecID that
// names it, so a crash leaves either all of it or none.
#pragma once

#include <QObject>
#include <QString>

class QSqlDatabase;
class QSqlQuery;

namespace quorvane {

class TradingDatabase : public QObject {
    Q_OBJECT
public:
    // Opens (creating folders and the file) the database at path.
    explicit TradingDatabase(const QString& path, QObject* parent = nullptr);
    ~TradingDatabase() override;

    // The per-user database in the application data folder, made on first use.
    static TradingDatabase& instance();
    static QString defaultPath();

    bool isOpen() const { return open_; }
    QString path() const { return path_; }
    QString lastError() const { return lastError_; }
    QSqlDatabase database() const;

    // Runs a statement that returns no rows; false (and lastError) on failure.
    bool exec(const QString& sql);

    // Nested transactions as savepoints; the outermost release commits and emits committed().
    bool begin();
    bool commit();
    void rollback();
    int depth() const { return depth_; }

signals:
    // The outermost transaction reached the file.
    void committed();
    // The outermost transaction was abandoned.
    void rolledBack();

private:
    QString connection_;
    QString path_;
    QString lastError_;
    bool open_ = false;
    int depth_ = 0;
};

// Begins on construction; rolls back unless commit() was called.
class TradingTransaction {
public:
    explicit TradingTransaction(TradingDatabase& db) : db_(db), ok_(db.begin()) {}
    ~TradingTransaction() {
        if (ok_ && !done_)
            db_.rollback();
    }
    TradingTransaction(const TradingTransaction&) = delete;
    TradingTransaction& operator=(const TradingTransaction&) = delete;
    bool ok() const { return ok_; }
    bool commit() {
        done_ = true;
        return ok_ && db_.commit();
    }

private:
    TradingDatabase& db_;
    bool ok_;
    bool done_ = false;
};

} // namespace quorvane
