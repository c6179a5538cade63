// The trade journal's SQLite file, "journal.db": one named connection, write-ahead logging with
// every commit synced, the schema brought up step by step, and the record operations of the
// trades, fills, tags, open-trip checkpoints and day notes. The live route keeps its order
// registry, execution ledger and live book in the same file, so that an ExecID, the live book
// and the journal's fill commit together or not at all. Transactions nest as savepoints; the
// store learns of the outermost commit or of a rollback by signal.
#pragma once

#include "market/JournalRecords.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class QThread;
struct sqlite3;

namespace quorvane {

class SqliteStatement;

class JournalDb : public QObject {
    Q_OBJECT
public:
    // The checkpoint of one open round trip (a row of open_trips).
    struct OpenTripRow {
        RoundTripTrade trade;
        QString tripKey;
        int posQty = 0;
        double avgOpenPx = 0;
        double realizedPts = 0;
        QString fillsJson;
        QString entryJson;
    };

    // The counts other stores may ask for; the statements are fixed here, never composed
    // from a caller's text.
    enum class RowCount { Trades, Fills, OpenTrips, Playbooks, Levels, ArmedLevels, LevelTouches };

    static constexpr int kSchemaVersion = 11;
    // The journal's own mark in SQLite's application_id header field ("QRVJ"), set when a file
    // becomes a journal: another program's SQLite file is never taken for one, whatever its
    // tables are called. Journals made before the mark are known by their columns.
    static constexpr qint32 kApplicationId = 0x5152564A;

    // A journal at `path` (tests, the crash children); nothing is opened until open().
    explicit JournalDb(const QString& path, QObject* parent = nullptr);
    ~JournalDb() override;

    // The per-user journal in the application data folder, connection "quorvane_journal".
    static JournalDb* instance();
    static QString defaultPath();

    QString dbPath() const { return path_; }
    QString connectionName() const { return connection_; }
    // Opens on the first call (migration, seeding, the one-time conversion of a
    // "trading.sqlite" beside it); every later call returns that outcome.
    bool open();
    bool isOpen() const { return open_; }
    QSqlDatabase database() const;
    QString lastError() const { return lastError_; }

    // A statement without rows (the route's own tables); false and lastError on failure.
    bool exec(const QString& sql);

    // Nested transactions as savepoints. A failed outermost commit rolls the whole
    // transaction back.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    int transactionDepth() const { return depth_; }

    static void defaultTaxonomy(QList<TagGroup>* groups, QList<JournalTag>* tags);

    QList<TagGroup> loadTagGroups();
    int insertTagGroup(const QString& name, bool exclusive);
    QList<JournalTag> loadTags();
    int insertTag(const JournalTag& tag);
    bool deleteTag(int id);

    // The trade, its fills and its tags in one savepoint: -1, and nothing written, when any
    // part is refused (a fill whose import key is already stored included). A batch that
    // rolls back all of itself on any refusal may leave out the savepoint.
    qint64 insertTrade(const RoundTripTrade& trade, bool ownSavepoint = true);
    bool setTradeTags(qint64 tradeId, const QList<int>& tagIds);
    bool updateJudgment(qint64 id, int rating, const QString& note);
    bool updateBlackBox(qint64 id, const QString& screenshots, const QString& contextJson);
    bool updateGammaRegime(qint64 id, int gammaSign, double zeroDte, double wallDist);
    bool updatePlaybookLink(qint64 id, qint64 snapshotId, int nodeId, const QString& label, int colorIndex);
    bool deleteTrade(qint64 id);
    // Oldest close first, equal close times by id; fills by time, then id.
    QList<RoundTripTrade> loadTrades();
    // The same for the trades with an id above `afterId` (those a batch added).
    QList<RoundTripTrade> loadTradesAfter(qint64 afterId);
    // The highest trade id in the file, 0 when there is none.
    qint64 lastTradeId();
    // Where a reading of the closed trades in closing order stands: the last trade read.
    struct TradeCursor {
        qint64 closeMs = 0;
        qint64 id = 0;
    };
    // Up to `limit` closed trades after the cursor in closing order (close time, then id), or
    // before it newest first, with their fills and tags; only those closed at `closeFromMs` or
    // later. The book is read a page at a time through the index on the closing order, never
    // whole. A cursor of {} starts at the oldest; newest first starts at the newest whatever it is.
    QList<RoundTripTrade> loadTradePage(const TradeCursor& after, bool newestFirst, qint64 closeFromMs, int limit);
    // One closed trade with its fills and tags; false when the file has no trade of that id.
    bool loadTrade(qint64 id, RoundTripTrade* out);
    // The newest trade above `afterId` of that account and symbol opened at `openMs` (the one a
    // batch closed from a trip that was open here), 0 when there is none.
    qint64 tradeIdAfter(qint64 afterId, const QString& account, const QString& symbol, qint64 openMs);
    // Whether a stored fill carries this import key from this source.
    bool hasImportKey(const QString& source, const QString& importKey);

    bool saveOpenTrip(const OpenTripRow& row);
    bool deleteOpenTrip(const QString& tripKey);
    QList<OpenTripRow> loadOpenTrips();

    TradingDay loadDay(const QDate& date);
    bool saveDay(const TradingDay& day);

    // A consistent copy of the journal written to `path`. A damaged journal takes no write and
    // is copied only with `damagedToo` (the copy a restore keeps of the book it replaces): an
    // automatic backup of it would stand in the rotation for the generations before the damage.
    // With `damagedToo`, a book the copy statement cannot read through is copied page for page.
    bool snapshotTo(const QString& path, QString* error = nullptr, bool damagedToo = false);
    // Every page of an open SQLite connection's main database into a new file at `path`, as the
    // pages lie (SQLite's backup): what a book too damaged for the copy statement still copies by.
    static bool copyPages(const QSqlDatabase& db, const QString& path);
    int countRows(RowCount which) const;

    // What the last conversion of a least-form "trading.sqlite" did (empty when none ran).
    QString legacyConversionNote() const { return legacyNote_; }
    // What open() did with a file at the path that is not a journal this build reads, in a
    // sentence for the trader; empty otherwise. Another program's SQLite file or one that is no
    // database at all is set aside unchanged and a new journal starts in its place. A journal a
    // newer version wrote is left where it is, byte for byte: this build keeps its own journal
    // beside it (sideJournalPath) and says so at every start while the newer one is there.
    QString setAsideNotice() const { return setAsideNotice_; }
    // The newer version's journal this build left alone and does not show, empty when none.
    QString newerJournalPath() const { return newerJournalPath_; }
    // Where this build keeps its journal while a newer version's holds `path`: "journal-v11.db"
    // beside "journal.db".
    static QString sideJournalPath(const QString& path);
    // The journal a restore staged for `path` replaces at the next start: the journal this
    // version keeps beside a newer version's (the one the trader saw and staged it from),
    // unless the staged archive is a newer version's too; `path` itself otherwise.
    static QString restoreTargetFor(const QString& path);
    // Why the file at `path` is not a journal this build may open, read without changing a
    // byte of it; empty when it may be opened (absent, empty, a file with the journal's mark of
    // version 1 to 11, or an unmarked one whose trades table has the journal's columns).
    // *newer is set when the file is a journal of a newer version (the journal's mark, or the
    // journal's trades table, numbered past this version), and *versionOut to the schema counter
    // the file's header holds as last committed (0 where none is read).
    static QString refusalOf(const QString& path, bool* newer = nullptr, qint32* versionOut = nullptr);
    // Why the file that opened takes no write this session (it is read-only to this process,
    // or its pages are damaged and writing into it would spread the damage); empty when it
    // takes writes. A damaged file is opened for reading only, so its history still shows; one
    // so damaged that not even its tables can be read is set aside unchanged at the open (see
    // setAsideNotice) and a new journal starts in its place.
    QString writeRefusal() const { return writeRefusal_; }
    // The folder that holds the file could not be written when it opened (a journal in
    // write-ahead mode cannot even be read then), or another program held the file locked so
    // that not even its first page could be read: nothing was opened and the file was left as
    // it is. Once the folder can be written and the file is free, openOnceFree opens the
    // journal as a start would; true when the journal is open afterwards.
    bool folderRefused() const { return folderRefused_; }
    bool heldAtOpen() const { return heldAtOpen_; }
    bool openOnceFree();

    // The connection of the window's thread never waits for a lock another connection holds:
    // a statement that meets one fails at once and this thread ("journal-lock-wait") waits for
    // the lock instead, on a connection of its own, and says when it is free. Null while no
    // wait runs.
    QThread* writeLockWaiter() const { return lockWaiter_; }
    void waitForWriteLock();

signals:
    // The outermost transaction reached the file.
    void transactionCommitted();
    // A savepoint was released into the one around it (depth after the release).
    void transactionReleased(int depth);
    // A savepoint, or the whole transaction, was abandoned (depth after the rollback).
    void transactionRolledBack(int depth);
    // The lock that made a write of the window's connection fail is free: what waits may go.
    void writeLockReleased();

private:
    // A statement of the hot paths (savepoints, a closed trade's rows, checkpoints), prepared
    // once per connection: an import of many thousand trades parsed each of them anew.
    QSqlQuery& prepared(const QString& sql);
    // The same for a closed trade's rows, on the connection's own sqlite3 handle.
    SqliteStatement& raw(const char* sql);
    // The open itself, once: false when the file was refused or could not be opened.
    bool openFile();
    bool migrate();
    void checkWritable();
    sqlite3* handle() const;
    void stopLockWait();
    void seedTaxonomyIfEmpty();
    void convertLeastFormFile();
    // The index the readers of the closing order walk, added to a file made without it.
    void ensureReadIndexes();
    QList<RoundTripTrade> readTradeRows(SqliteStatement& trades, SqliteStatement& tags);
    // A page read past a damaged page, one trade at a time (see loadTradePage), after the
    // trade at (`afterCloseMs`, `afterId`) in the walk's order.
    QList<RoundTripTrade> salvageTradePage(qint64 afterCloseMs, qint64 afterId, bool newestFirst, qint64 closeFromMs,
                                           int limit);

    QString path_;
    QString connection_;
    QString lastError_;
    QString legacyNote_;
    QString setAsideNotice_;
    QString newerJournalPath_;
    QString writeRefusal_;
    // A damaged file whose schema could be read, of an older version: it cannot be brought up to
    // date while it takes no write, so it is set aside as one that cannot be read is, and told so.
    bool damagedAtOlderVersion_ = false;
    bool openAttempted_ = false;
    bool open_ = false;
    bool folderRefused_ = false;
    bool heldAtOpen_ = false;
    // The quick check found damage; unreadable when not even the schema could be read then.
    bool damaged_ = false;
    bool unreadable_ = false;
    // The trades of a damaged file that could not be read, each told once in the log.
    QSet<qint64> unreadTrades_;
    QThread* lockWaiter_ = nullptr;
    std::atomic<bool> stopLockWait_{false};
    // The trader's journal (not a test's or a crash child's): a staged restore is applied to it
    // and its backups are armed.
    bool processJournal_ = false;
    int depth_ = 0;
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

// Begins on construction; rolls back unless commit() was called.
class JournalTransaction {
public:
    explicit JournalTransaction(JournalDb& db) : db_(db), ok_(db.beginTransaction()) {}
    ~JournalTransaction() {
        if (ok_ && !done_)
            db_.rollbackTransaction();
    }
    JournalTransaction(const JournalTransaction&) = delete;
    JournalTransaction& operator=(const JournalTransaction&) = delete;
    bool ok() const { return ok_; }
    bool commit() {
        done_ = true;
        return ok_ && db_.commitTransaction();
    }
    void rollback() {
        if (ok_ && !done_)
            db_.rollbackTransaction();
        done_ = true;
    }

private:
    JournalDb& db_;
    bool ok_;
    bool done_ = false;
};

} // namespace quorvane
