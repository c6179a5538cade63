// The trade journal's store: the one owner of the book in memory. Every fill (live route,
// paper books, the desk, practice sessions, imports) is netted into the open trip of its
// account, symbol and scope; a flat position closes the trip into a round trip written with its
// fills and tags in one transaction. A fill counts as booked only once it is in the file: the
// trip's checkpoint, or the closed trade with the checkpoint's removal. Inside a caller's
// transaction (the live route books the ExecID, the live book and the fill together) the book
// in memory changes only with the outermost commit and a rollback leaves it as it was. Only
// "SIM" practice trips are kept in memory alone. The store holds the open trips, not the closed
// history: closed trades live in the file and every reader walks them there a page at a time
// (forEachClosed), with what has not reached the file yet (a close or an edit waiting for it)
// laid over the file's rows and a deletion still in its undo window left out. A few recently
// touched trades are kept, bounded, for the editors.
#pragma once

#include "data/TradeJournalStore.h"
#include "journal/EdgeAnalytics.h"
#include "journal/analytics/ExitEfficiency.h"
#include "journal/JournalDb.h"
#include "market/JournalRecords.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <unordered_map>

class QJsonObject;

namespace quorvane {

// The entry gamma of a black-box context: its "entry" object's "gamma" fields.
EntryGamma parseEntryGammaFromContext(const QJsonObject& context);

class TradeStore : public QObject, public TradeJournalStore {
    Q_OBJECT
public:
    struct OpenTrade {
        RoundTripTrade trade;
        int posQty = 0;
        double avgOpenPx = 0;
        double realizedPts = 0;
        qint64 lastTickEmitMs = 0;
        QString scope;
        QString entryJson;
        bool entryContextUnavailable = false;
    };

    struct ClosedEntryContext {
        QString entryJson;
        bool entryContextUnavailable = false;
    };

    struct ImportedFill {
        qint64 timeMs = 0; // UTC
        QString symbol;
        QString side;
        int qty = 0;
        double price = 0;
        double fee = 0;
        QString account;
        QString importKey;
        QString orderId;
    };

    struct ImportSummary {
        int roundTrips = 0;
        int imported = 0;
        int duplicates = 0;
        int openPositions = 0; // trips the batch left open, kept open and checkpointed
        bool ok = true;
        QString error; // why nothing was booked, when ok is false
    };

    static constexpr int kRetryIntervalMs = 5000;
    static constexpr int kUndoWindowMs = 35000;
    // The closed trades kept in memory for the editors besides those waiting for the file.
    static constexpr int kRecentTrades = 256;
    // The closed trades a reader of the book is handed per reading of the file.
    static constexpr int kPageTrades = 512;

    explicit TradeStore(JournalDb& db, QObject* parent = nullptr);
    ~TradeStore() override;

    // The process-wide store over JournalDb::instance(), made on first use.
    static TradeStore& instance();
    JournalDb& database() const { return db_; }

    static QString key(const QString& account, const QString& symbol, const QString& scope = QString());
    // A fill's import key within its source, held as a 128-bit digest: a book of a million
    // imported fills held a million key texts besides the trades. Two different keys share a
    // digest with a chance of about n² in 2^129, far below that of a fault of the machine; the
    // digest lives in memory only (the file keeps the texts and their unique index).
    struct ImportKeyId {
        quint64 high = 0;
        quint64 low = 0;
        friend bool operator==(const ImportKeyId& a, const ImportKeyId& b) {
            return a.high == b.high && a.low == b.low;
        }
        friend size_t qHash(const ImportKeyId& k, size_t seed = 0) noexcept { return size_t(k.low) ^ seed; }
    };
    static ImportKeyId importKeyId(const QString& source, const QString& importKey);
    using ClosedVisitor = std::function<bool(const RoundTripTrade&)>;

    // Stamped with the pinned test clock when set, else now.
    bool recordFill(const QString& symbol, const QString& side, int qty, double price, double fee,
                    const QString& orderId, double intentPrice, const QString& account, int feeSource = 0,
                    const QString& scope = QString());
    // True once the fill is booked and in the file (or, for "SIM", in memory); false when it
    // was refused, was a duplicate of a key already booked, or could not be written (then
    // nothing changed and the key stays free for a later try).
    bool recordFillAt(const QString& symbol, const QString& side, int qty, double price, double fee,
                      const QString& orderId, double intentPrice, const QString& account, qint64 timeMs,
                      const QString& source, const QString& importKey, int feeSource, const QString& scope = QString());
    void recordBracket(const QString& symbol, double stop, double target, const QString& account,
                       const QString& scope = QString());
    void clearPendingBracket(const QString& symbol, const QString& account, const QString& scope = QString());
    void onTick(const QString& symbol, double price);
    // atMs: when the print traded (a replay's tape clock); 0 is now.
    void onTickFor(const QString& account, const QString& symbol, double price, const QString& scope = QString(),
                   qint64 atMs = 0);
    void markTick(const QString& symbol, double price, const QString& account, const QString& scope, qint64 atMs = 0);
    void setEntryContext(qint64 id, const QString& json);
    ClosedEntryContext takeEntryContext(qint64 id);
    bool isImported(const QString& source, const QString& importKey) const;
    // Whether a fill with that key is booked: in the file, or in a trip still open.
    bool holdsFill(const QString& source, const QString& importKey) const;
    // The booked keys not in the file yet (the open trips', the closes and deletions waiting for
    // it), as a copy a worker may read while the book moves on; the rest it finds in the file.
    QSet<ImportKeyId> keysNotInFileSnapshot() const;

    // Queries (copies).
    QList<RoundTripTrade> trades(const TradeFilter& filter) const override;
    // The closed trades the filter takes (open trips never), newest close first or oldest
    // first, handed one at a time while `visit` answers true: a reader of the whole book holds
    // one page of it, never all of it.
    void forEachClosed(const TradeFilter& filter, bool newestFirst, const ClosedVisitor& visit) const override;
    // The closed trades this store holds in memory: the recent ones, those waiting for the
    // file and the one kept for an undo. Bounded, whatever the size of the history.
    qsizetype closedTradesHeld() const;
    TradeStats stats(const TradeFilter& filter) const override;
    quint64 bookVersion() const override { return bookVersion_; }
    bool trade(qint64 id, RoundTripTrade* out) const;
    RoundTripTrade* findMutable(qint64 id);
    int countTrades(const TradeFilter& filter) const;
    QStringList accountsInUse() const;
    QList<RoundTripTrade> closedAscending(TradeFilter filter) const;
    // The same, without the trips whose money is unknown: what the result figures count.
    QList<RoundTripTrade> pricedClosed(const TradeFilter& filter) const;
    EquityCurves equityCurves(const TradeFilter& filter, const QList<int>& tagIds) const;
    QMap<QDate, DayAggregate> dayAggregates(const TradeFilter& filter) const;
    double openRealizedNet(const QString& excludedAccount) const;
    // What the open trips the filter takes (open or not) realised from `sinceMs` on: the partial
    // exits made since then, less the fees of the fills made since then. A trip held for months
    // brings only its exits of the session into the session's result, never the ones of earlier days.
    // With `foreignGross`, the part of that sum earned in a currency other than the account's
    // (FDAX's points are euros) is also handed out per currency; the fees stay the account's.
    double openRealizedNetSince(TradeFilter filter, qint64 sinceMs,
                                QMap<QString, double>* foreignGross = nullptr) const;
    static void applyFeeHonesty(RoundTripTrade* trade);

    // Where the edge lies: the filter's closed trades (open trips never count) grouped and
    // summarised, each call over a fresh copy.
    QList<EdgeRow> edgeRowsByTag(const TradeFilter& filter) const;
    QList<EdgeRow> edgeRowsBySymbol(const TradeFilter& filter) const;
    QList<EdgeRow> edgeRowsByPlaybook(const TradeFilter& filter) const;
    QList<RegimeEdgeRow> edgeRowsByRegime(const TradeFilter& filter) const;
    RHistogram rHistogram(const TradeFilter& filter) const;
    AnalyticsStats analyticsStats(const TradeFilter& filter) const;
    ExitEfficiency exitEfficiency(const TradeFilter& filter) const;
    const QHash<QString, OpenTrade>& openTrips() const { return open_; }

    // Editing. A write that fails is logged, kept in memory and retried with the close writes;
    // the setters then answer false.
    bool removeTrade(qint64 id);
    qint64 restoreLastDeleted();
    bool undoArmed() const { return undoArmed_; }
    // Carries out a deletion still waiting for its undo window (the timer, the next deletion,
    // quit); the deleted fills' keys are free for a re-import only after this.
    void runPendingDelete();
    bool setNote(qint64 id, const QString& note);
    bool setRating(qint64 id, int rating);
    bool setBlackBox(qint64 id, const QStringList& screenshots, const QString& contextJson);
    static QString blackBoxDir();
    QString attachScreenshot(qint64 id, const QString& imagePath);
    bool setPlaybookLink(qint64 id, qint64 snapshotId, int nodeId, const QString& label, int colorIndex);
    QHash<int, int> countTradesByPlaybookNode(qint64 snapshotId) const;
    TradingDay day(const QDate& date) const;
    bool setDayNote(const QDate& date, const QString& note);
    bool setDay(const TradingDay& day);

    // Tags.
    int createTag(const QString& name, JournalTag::Kind kind, int colorIndex, int score);
    void removeTag(int id);
    const QList<JournalTag>& tags() const { return tags_; }
    const QList<TagGroup>& tagGroups() const { return groups_; }
    const JournalTag* tagById(int id) const;
    void addTagRespectingGroups(QList<int>* tagIds, int tagId) const;
    bool toggleTag(qint64 tradeId, int tagId);
    int applyTagsToTrades(const QList<qint64>& tradeIds, const QList<int>& add, const QList<int>& remove);

    // How far a batch has come; answering false cancels it (nothing of it is booked).
    using ImportProgress = std::function<bool(int done, int total)>;

    // The fills of an import handed to the batch a window at a time, in the order they are
    // booked (time, then the file's order among equal times): a batch holds one window of
    // them, never the whole file.
    class ImportFeed {
    public:
        enum class Pull {
            Fills,   // `out` holds the next fills
            End,     // none are left
            Failed,  // they could not be read (error())
            Restart, // they start over from the first: what the batch booked of them goes
        };
        virtual ~ImportFeed() = default;
        // Replaces `out` by the next window.
        virtual Pull next(QList<ImportedFill>* out) = 0;
        // How many fills to expect, for the progress; -1 when not known.
        virtual int expected() const { return -1; }
        virtual QString error() const { return {}; }
    };

    // Imports: one transaction each; a refused one changes nothing and says why. The list is
    // booked in time order, equal times in list order.
    ImportSummary importFills(QList<ImportedFill> fills, const QString& defaultAccount, const QString& tagName,
                              const QString& source, const ImportProgress& progress = {});
    ImportSummary importFills(ImportFeed& feed, const QString& defaultAccount, const QString& tagName,
                              const QString& source, const ImportProgress& progress = {});

    // A large import is booked off the window's thread, on a connection of its own to the same
    // file: one transaction that takes the file's write lock before it reads the book, so a
    // quit or a kill before its commit leaves nothing of it and after it everything. The
    // booking holds the open trips and a window of fills: each closed trade goes to the file
    // and is let go, and a fill's key is looked up in the file. The store of the window's
    // thread then takes in the trips the batch changed (adoptImport); its closed trades the
    // window's store reads in the file like the rest of the history.
    struct ImportHandover {
        ImportSummary summary;
        // The batch's own closed trades are those above this id in the file.
        qint64 lastIdBefore = 0;
        QSet<QString> tripKeys;              // every trip a fill of the batch went to
        QHash<QString, OpenTrade> stillOpen; // of those, the ones left open
        QList<JournalTag> tags;
        QList<TagGroup> groups;
        // What the booking held at most at once, before the trades were read back.
        struct Footprint {
            qsizetype openTrips = 0;   // open trips, all accounts
            qsizetype fillsWindow = 0; // fills handed over in one window
            qsizetype closedHeld = 0;  // closed trades kept in memory
        } footprint;
    };
    // Run on any thread; they touch no store object.
    static ImportHandover importOnOwnConnection(const QString& path, QList<ImportedFill> fills,
                                                const QString& defaultAccount, const QString& tagName,
                                                const QString& source, const ImportProgress& progress);
    static ImportHandover importOnOwnConnection(const QString& path, ImportFeed& feed, const QString& defaultAccount,
                                                const QString& tagName, const QString& source,
                                                const ImportProgress& progress);
    // Why a batch cannot be booked on another connection now (no file, a transaction open,
    // writes still waiting for the file); empty when it can.
    QString backgroundImportBlocker() const;
    void adoptImport(ImportHandover handover);
    // While a batch books on its own connection it holds the file's write lock until its
    // commit, so a fill booked here meanwhile would wait on the lock and then be lost. A fill
    // for the file is refused meanwhile (its caller delivers it again on fillsWelcomeAgain);
    // a practice fill is held, in order, and booked when the last batch has been taken in;
    // holds nest.
    // So are the window's other writes: edits and checkpoints are made in memory and written
    // then, and a deletion whose undo window ends meanwhile is carried out then.
    void holdFillsForBackgroundImport();
    void releaseFillsAfterBackgroundImport();
    qsizetype heldFillCount() const { return heldFills_.size(); }
    // True while a batch (an import, the legacy conversion) replays its fills.
    bool importReplaying() const { return batchMode_; }
    bool importLegacySettingsOnce(QString* why = nullptr);

    // Close writes that failed, oldest first, and the edits waiting for the file.
    void retryPendingCloseWrites();
    const QList<RoundTripTrade>& pendingCloseWrites() const { return pendingClose_; }
    int persistBacklog() const;
    // Whether the journal is saving: every write since the last failure reached the file and
    // nothing waits for it. Empty when saving; otherwise why not, in the trader's words.
    QString notSavingReason() const { return notSaving_; }
    bool saving() const { return notSaving_.isEmpty(); }
    void clearPendingCloseWritesForTest();
    bool& failCloseWritesForTest() { return failCloseWrites_; }
    // What the application's quit runs: checkpoint every saved open trip, carry out a pending
    // deletion, retry the writes once.
    void flushForQuit();

signals:
    void tradeOpened(qint64 id);
    void tradeUpdated(qint64 id);
    void tradeIdChanged(qint64 oldId, qint64 newId);
    void tradeClosed(qint64 id);
    void tagsChanged();
    void storeReset();
    // The quit's flush is about to write: work holding the file lets go of it first.
    void aboutToFlush();
    void journalPersistBacklogChanged(int pending);
    // The last batch that held the file let go of it: fills refused meanwhile can be booked.
    void fillsWelcomeAgain();
    // The journal stopped saving (with why) or writes reach the file again.
    void journalSavingChanged(bool saving, const QString& reason);

private:
    struct PendingDelete {
        qint64 id = 0;
        QString checkpointKey; // a pending close's checkpoint row
        QList<ImportKeyId> keyIds;
    };
    struct UndoStep {
        int depth;
        std::function<void()> undo;
    };

    TradeStore(JournalDb& db, QObject* parent, bool oneBatch);
    void load();
    void restoreOpenTrips();
    // A fill whose key was looked at: netted into its trip.
    bool bookNewFill(const QString& symbol, const QString& side, int qty, double price, double fee,
                     const QString& orderId, double intentPrice, const QString& account, qint64 timeMs,
                     const QString& source, const QString& importKey, int feeSource, const QString& scope);
    bool saved(const OpenTrade& trip) const;
    bool persistOpenTrip(const QString& key, const OpenTrade& trip);
    JournalDb::OpenTripRow rowFor(const QString& key, const OpenTrade& trip) const;
    bool bookFill(const QString& key, const QString& account, const QString& symbol, const QString& scope, int x,
                  double price, double unitFee, const TradeFill& proto, qint64 timeMs);
    bool closeTrade(const QString& key, OpenTrade trip, qint64 closeMs);
    void finishClose(RoundTripTrade& t);
    void enqueueFailedClose(const RoundTripTrade& trade, const QString& checkpointKey);
    // The outcome of a write to the file; `why` is the file's own error for a failed one.
    void noteWrite(bool ok, const QString& why = QString());
    QString whyNotOpen() const;
    bool writeEdits(const RoundTripTrade& t);
    void noteEditFailure(qint64 id);
    // An edit of a closed trade: written now, or after the batch that holds the file.
    bool writeOrHold(qint64 id, const std::function<bool()>& write);
    bool fileHeldByBatch() const;
    bool carryOutDelete(const PendingDelete& pd);
    void writeHeld();
    // A list's importable fills in time order (equal times in list order), as one window.
    static std::unique_ptr<ImportFeed> listFeed(QList<ImportedFill> fills);
    // The store of one batch on its own connection: the open trips and tags, none of the
    // closed history, and the import keys looked up in the file.
    struct ForOneBatch {};
    TradeStore(JournalDb& db, ForOneBatch);
    // The booking itself: one attempt over the feed, inside the caller's transaction.
    ImportSummary bookFeed(ImportFeed& feed, const QString& defaultAccount, const QString& tagName,
                           const QString& source, const ImportProgress& progress, bool* restart, int* kept);
    // Whether a fill with that key is booked already.
    bool keyBooked(const ImportKeyId& id, const QString& source, const QString& importKey) const;
    // Whether a closed trade (in the file, or waiting for it or for its deletion) holds that key.
    bool closedHoldsKey(const ImportKeyId& id, const QString& source, const QString& importKey) const;
    // The batch store's state again as the file holds it, after an attempt was abandoned.
    void reloadForBatch();
    // A closed trade of the file kept among the recent ones (the editors' copy), and let go.
    RoundTripTrade* keepRecent(RoundTripTrade t) const;
    void forgetRecent(qint64 id) const;
    // The book's version of a closed trade: waiting for the file, kept recently, or the file's.
    bool closedTrade(qint64 id, RoundTripTrade* out) const;
    // An edit of it waits for the file: its copy here is never let go.
    bool editWaiting(qint64 id) const { return pendingEdits_.contains(id) || heldEdits_.contains(id); }
    static QString pendingCloseKey(const QString& tripKey, qint64 openMs);
    static QList<ImportKeyId> keyIdsOf(const RoundTripTrade& t);

    // The book's changes inside a transaction: each remembers how to undo itself, and the
    // signals wait for the outermost commit.
    bool inTransaction() const { return db_.transactionDepth() > 0; }
    bool keepsUndo() const { return inTransaction() && !undoless_; }
    void remember(std::function<void()> undo);
    void announce(std::function<void()> emitter);
    void onCommitted();
    void onReleased(int depth);
    void onRolledBack(int depth);
    void setOpenTrip(const QString& key, const OpenTrade& trip);
    void eraseOpenTrip(const QString& key);
    void addKey(QSet<ImportKeyId>& set, const ImportKeyId& id);
    void dropKey(QSet<ImportKeyId>& set, const ImportKeyId& id);

    JournalDb& db_;
    QHash<QString, OpenTrade> open_;
    QHash<QString, QPair<double, double>> pendingBrackets_;
    struct Recent {
        RoundTripTrade trade;
        quint64 used = 0;
    };
    // Node-based: the editors hold a pointer into it across a write.
    mutable std::unordered_map<qint64, Recent> recent_;
    mutable quint64 recentClock_ = 0;
    // Closed trades out of the book whose rows are still in the file (a deletion in its undo
    // window, or one waiting for a batch to end, or one the file refused).
    QSet<qint64> hidden_;
    qint64 nextOpenId_ = -1;
    QList<JournalTag> tags_;
    QList<TagGroup> groups_;
    bool batchMode_ = false;
    int batchTagId_ = -1; // the tag an import's trades are booked with
    // A store that lives for one batch on its own connection and is thrown away if the batch
    // is refused: it keeps no undo steps and announces nothing.
    bool undoless_ = false;
    // ... and holds no closed trade: each goes to the file and is let go.
    bool oneBatch_ = false;
    qsizetype batchClosed_ = 0;
    QSet<QString> batchTrips_; // every trip a fill of the batch went to
    ImportHandover::Footprint footprint_;
    struct HeldFill {
        QString symbol, side;
        int qty = 0;
        double price = 0, fee = 0;
        QString orderId;
        double intentPrice = 0;
        QString account;
        qint64 timeMs = 0;
        QString source, importKey;
        int feeSource = 0;
        QString scope;
    };
    int fillHolds_ = 0;
    QList<HeldFill> heldFills_;
    QSet<qint64> heldEdits_;
    QSet<QString> heldCheckpoints_;
    QList<PendingDelete> heldDeletes_;
    // The keys of the open trips' fills; those of closed trades are looked up in the file.
    QSet<ImportKeyId> pendingImportKeys_;
    // Of those, the keys of the trips a start restored: booked in an earlier session, they count
    // as imported (isImported) as the closed trades' do.
    QSet<ImportKeyId> restoredOpenKeys_;
    qint64 lastClosedId_ = 0;
    QString lastClosedEntryJson_;
    bool lastClosedUnavailable_ = false;
    RoundTripTrade undoSlot_;
    bool undoArmed_ = false;
    PendingDelete pendingDelete_;
    QTimer undoTimer_;
    QList<RoundTripTrade> pendingClose_;
    QHash<qint64, QString> pendingCloseKeys_;
    QSet<qint64> pendingEdits_;
    QTimer retryTimer_;
    // The file could not be opened at start (held, or its folder not writable): its book is
    // loaded once it opens, whoever opens it (the levels store on the same file tries too).
    bool awaitingFile_ = false;
    bool takeFreedFile();
    bool failCloseWrites_ = false;
    QString notSaving_;
    quint64 bookVersion_ = 0;
    bool tickUpdate_ = false; // a tradeUpdated of a price tick: the book's version stays
    QList<UndoStep> undo_;
    QList<UndoStep> announcements_;
};

} // namespace quorvane
