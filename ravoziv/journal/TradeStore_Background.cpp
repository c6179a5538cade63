// A large import booked on a connection of its own, away from the window's thread, and taken
// into the window's store afterwards. See TradeStore.h.
#include "journal/TradeStore.h"

#include "core/Logging.h"
#include "core/TranslationPlurals.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace quorvane {

namespace {

// The pages a batch's connection keeps in memory before it spills them to the log: a bound of
// its own, whatever the size of the batch. It holds the fills' key index of about a million
// fills, which each fill is looked up in and added to; at 256 MB the cache was a quarter of an
// import's peak, and below 64 MB a batch of hashed keys spent its time reading index pages.
constexpr int kBatchCacheKiB = 64 * 1024;

} // namespace

TradeStore::ImportHandover TradeStore::importOnOwnConnection(const QString& path, QList<ImportedFill> fills,
                                                             const QString& defaultAccount, const QString& tagName,
                                                             const QString& source, const ImportProgress& progress) {
    const std::unique_ptr<ImportFeed> feed = listFeed(std::move(fills));
    return importOnOwnConnection(path, *feed, defaultAccount, tagName, source, progress);
}

TradeStore::ImportHandover TradeStore::importOnOwnConnection(const QString& path, ImportFeed& feed,
                                                             const QString& defaultAccount, const QString& tagName,
                                                             const QString& source, const ImportProgress& progress) {
    ImportHandover h;
    const auto refuse = [&](const QString& why) {
        h = ImportHandover();
        h.summary.ok = false;
        h.summary.error = why;
        logFormatted(LogLevel::Warn, "Journal CSV import REFUSED — {}", why.toStdString());
        return std::move(h);
    };
    JournalDb db(path);
    if (!db.open())
        return refuse(
            QStringLiteral("the journal file could not be opened (%1); nothing was imported.").arg(db.lastError()));
    db.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kBatchCacheKiB));
    // Off the window's thread a batch may wait its turn: another import (the folder's, the
    // dialog's) holds the lock until its own commit, and a refusal here would drop the file.
    db.exec(QStringLiteral("PRAGMA busy_timeout=120000"));
    JournalTransaction tx(db);
    // The write lock before the book is read: nothing another connection commits can fall
    // between the book this batch is netted into and the batch's own writes.
    if (!tx.ok() || !db.exec(QStringLiteral("DELETE FROM open_trips WHERE 0")))
        return refuse(QStringLiteral("The journal database is busy (%1); nothing was imported.").arg(db.lastError()));
    h.lastIdBefore = db.lastTradeId();
    TradeStore store(db, ForOneBatch{});
    h.summary = store.importFills(feed, defaultAccount, tagName, source, progress);
    if (!h.summary.ok)
        return h;
    h.footprint = store.footprint_;
    // The batch's closed trades are in the file, which the window's store reads: nothing of
    // them is read back or handed over.
    h.tripKeys = std::move(store.batchTrips_);
    for (const QString& k : std::as_const(h.tripKeys))
        if (const auto it = store.open_.constFind(k); it != store.open_.constEnd())
            h.stillOpen.insert(k, it.value());
    h.tags = store.tags_;
    h.groups = store.groups_;
    if (progress && !progress(-1, -1))
        return refuse(QStringLiteral("the import was cancelled; nothing was imported."));
    if (!tx.commit())
        return refuse(
            QStringLiteral("The journal could not commit the import (%1); nothing was imported.").arg(db.lastError()));
    return h;
}

QString TradeStore::backgroundImportBlocker() const {
    if (!db_.isOpen())
        return QStringLiteral("the journal has no file this session");
    // Another connection to the path would book into a new file there, which this store does
    // not read: it reads the one it opened.
    if (!QFileInfo::exists(db_.dbPath()))
        return QStringLiteral("the journal's file is no longer at %1").arg(db_.dbPath());
    if (inTransaction())
        return QStringLiteral("the journal is in the middle of a write");
    if (persistBacklog() > 0)
        return trCountArg("%1 journal write is still waiting for the file",
                          "%1 journal writes are still waiting for the file", persistBacklog());
    return QString();
}

namespace {

// What the trader sets on a trip by hand, carried from this store's copy onto the batch's: the
// batch only ever adds fills to a trip. True when anything changed.
bool carryJudgement(RoundTripTrade& to, const RoundTripTrade& from) {
    const RoundTripTrade before = to;
    to.note = from.note;
    to.rating = from.rating;
    for (int tag : from.tagIds)
        if (!to.tagIds.contains(tag))
            to.tagIds << tag;
    to.screenshots = from.screenshots;
    to.contextJson = from.contextJson;
    to.playbookSnapshotId = from.playbookSnapshotId;
    to.playbookNodeId = from.playbookNodeId;
    to.playbookLabel = from.playbookLabel;
    to.playbookColorIndex = from.playbookColorIndex;
    to.plannedStop = from.plannedStop;
    to.plannedTarget = from.plannedTarget;
    to.gammaSign = from.gammaSign;
    to.gammaZeroDte = from.gammaZeroDte;
    to.gammaWallDist = from.gammaWallDist;
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return to.note != before.note || to.rating != before.rating || to.tagIds != before.tagIds ||
           to.screenshots != before.screenshots || to.contextJson != before.contextJson ||
           to.playbookSnapshotId != before.playbookSnapshotId || to.playbookNodeId != before.playbookNodeId ||
           to.playbookLabel != before.playbookLabel || to.playbookColorIndex != before.playbookColorIndex ||
           !same(to.plannedStop, before.plannedStop) || !same(to.plannedTarget, before.plannedTarget) ||
           to.gammaSign != before.gammaSign || !same(to.gammaZeroDte, before.gammaZeroDte) ||
           !same(to.gammaWallDist, before.gammaWallDist);
}

} // namespace

void TradeStore::adoptImport(ImportHandover h) {
    if (!h.summary.ok)
        return;
    // The batch's own trades are in the file, where this store reads its history; what the
    // trader edited here while the batch booked is written once it is in, and a trade deleted
    // here meanwhile stays out.
    // The trips the batch went to are as it left them, with what the trader set on them here
    // meanwhile; an open one keeps the id it had here, a closed one hands it to its trade.
    for (const QString& k : h.tripKeys) {
        const auto mineOpen = open_.constFind(k);
        const auto theirs = h.stillOpen.constFind(k);
        // The keys of a trip's fills are waiting while it is open, and booked once it closed.
        if (mineOpen != open_.constEnd())
            for (const ImportKeyId& id : keyIdsOf(mineOpen->trade))
                pendingImportKeys_.remove(id);
        if (theirs != h.stillOpen.constEnd())
            for (const ImportKeyId& id : keyIdsOf(theirs->trade))
                pendingImportKeys_.insert(id);
        if (theirs == h.stillOpen.constEnd()) {
            if (mineOpen != open_.constEnd()) {
                // The batch closed a trip open here: its trade takes what the trader set on it.
                const qint64 id = db_.tradeIdAfter(h.lastIdBefore, mineOpen->trade.account, mineOpen->trade.symbol,
                                                   mineOpen->trade.openMs);
                if (RoundTripTrade* t = id > 0 ? findMutable(id) : nullptr)
                    if (carryJudgement(*t, mineOpen->trade))
                        heldEdits_.insert(id);
            }
            open_.remove(k);
            continue;
        }
        OpenTrade trip = theirs.value();
        if (mineOpen != open_.constEnd()) {
            trip.trade.id = mineOpen->trade.id;
            bool changed = false;
            if (trip.trade.openMs == mineOpen->trade.openMs) {
                changed = carryJudgement(trip.trade, mineOpen->trade);
                if (!mineOpen->entryJson.isEmpty() && trip.entryJson != mineOpen->entryJson) {
                    trip.entryJson = mineOpen->entryJson;
                    trip.entryContextUnavailable = false;
                    changed = true;
                }
            }
            if (changed)
                heldCheckpoints_.insert(k);
        } else {
            trip.trade.id = nextOpenId_--;
        }
        open_.insert(k, trip);
    }
    for (const JournalTag& t : h.tags)
        if (!tagById(t.id))
            tags_ << t;
    for (const TagGroup& g : h.groups)
        if (std::none_of(groups_.cbegin(), groups_.cend(), [&](const TagGroup& have) { return have.id == g.id; }))
            groups_ << g;
    // Taken in without a hold (nothing else waits on the file): what was carried over is
    // written now.
    if (fillHolds_ == 0)
        writeHeld();
    emit storeReset();
}

} // namespace quorvane
