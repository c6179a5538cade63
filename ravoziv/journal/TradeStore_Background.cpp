// A large import booked on a connection of its own, away from the window's thread, and taken
// into the window's store afterwards. See TradeStore.h.
#include "journal/TradeStore.h"

#include "core/Logging.h"

#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {

// Below this many fills a batch keeps the indexes as they are.
constexpr qsizetype kIndexesAsideFrom = 20000;

} // namespace

TradeStore::ImportHandover TradeStore::importOnOwnConnection(const QString& path, QList<ImportedFill> fills,
                                                             const QString& defaultAccount, const QString& tagName,
                                                             const QString& source, const ImportProgress& progress) {
    ImportHandover h;
    const auto refuse = [&](const QString& why) {
        h.summary.ok = false;
        h.summary.error = why;
        logFormatted(LogLevel::Warn, "Journal CSV import REFUSED — {}", why.toStdString());
        return h;
    };
    JournalDb db(path);
    if (!db.open())
        return refuse(
            QStringLiteral("the journal file could not be opened (%1); nothing was imported.").arg(db.lastError()));
    // A batch of many thousand trades spills fewer pages into the log before its commit.
    db.exec(QStringLiteral("PRAGMA cache_size=-262144"));
    // Off the window's thread a batch may wait its turn: another import (the folder's, the
    // dialog's) holds the lock until its own commit, and a refusal here would drop the file.
    db.exec(QStringLiteral("PRAGMA busy_timeout=120000"));
    JournalTransaction tx(db);
    // The write lock before the book is read: nothing another connection commits can fall
    // between the book this batch is netted into and the batch's own writes.
    if (!tx.ok() || !db.exec(QStringLiteral("DELETE FROM open_trips WHERE 0")))
        return refuse(QStringLiteral("The journal database is busy (%1); nothing was imported.").arg(db.lastError()));
    TradeStore store(db);
    store.undoless_ = true;
    h.closedBefore = store.closed_.size();
    for (const RoundTripTrade& t : store.closed_)
        h.lastIdBefore = std::max(h.lastIdBefore, t.id);
    for (const ImportedFill& f : fills)
        h.tripKeys.insert(key(f.account.trimmed().isEmpty() ? defaultAccount : f.account, f.symbol));
    // A batch larger than the book's own fills books faster into the table without its
    // indexes, built once from the sorted rows before the commit, than keeping each index in
    // order row by row.
    QStringList indexes;
    if (fills.size() >= kIndexesAsideFrom && fills.size() > db.countRows(JournalDb::RowCount::Fills) &&
        !db.dropFillIndexes(&indexes))
        return refuse(QStringLiteral("The journal's indexes could not be set aside (%1); nothing was imported.")
                          .arg(db.lastError()));
    h.summary = store.importFills(std::move(fills), defaultAccount, tagName, source, progress);
    if (!h.summary.ok)
        return h;
    if (!db.restoreIndexes(indexes))
        return refuse(QStringLiteral("The journal's indexes could not be built again (%1); nothing was imported.")
                          .arg(db.lastError()));
    if (progress && !progress(-1, -1))
        return refuse(QStringLiteral("the import was cancelled; nothing was imported."));
    if (!tx.commit())
        return refuse(
            QStringLiteral("The journal could not commit the import (%1); nothing was imported.").arg(db.lastError()));
    h.closed = std::move(store.closed_);
    for (const QString& k : h.tripKeys)
        if (const auto it = store.open_.constFind(k); it != store.open_.constEnd())
            h.stillOpen.insert(k, it.value());
    h.importedKeys = std::move(store.importedKeys_);
    h.pendingImportKeys = std::move(store.pendingImportKeys_);
    h.tags = store.tags_;
    h.groups = store.groups_;
    return h;
}

QString TradeStore::backgroundImportBlocker() const {
    if (!db_.isOpen())
        return QStringLiteral("the journal has no file this session");
    if (inTransaction())
        return QStringLiteral("the journal is in the middle of a write");
    if (persistBacklog() > 0)
        return QStringLiteral("%1 journal write(s) are still waiting for the file").arg(persistBacklog());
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

void TradeStore::keepOwnHistory(QList<RoundTripTrade>& mine, ImportHandover& h) {
    QHash<qint64, qsizetype> here;
    here.reserve(mine.size());
    for (qsizetype i = 0; i < mine.size(); ++i)
        here.insert(mine[i].id, i);
    QSet<qint64> deletedHere;
    for (RoundTripTrade& t : closed_) {
        if (t.id > h.lastIdBefore)
            continue;
        const auto it = here.constFind(t.id);
        if (it == here.constEnd()) {
            deletedHere.insert(t.id);
            continue;
        }
        std::swap(t, mine[it.value()]);
        here.erase(it);
    }
    if (!deletedHere.isEmpty())
        closed_.removeIf([&](const RoundTripTrade& t) { return t.id <= h.lastIdBefore && deletedHere.contains(t.id); });
    // What only this store has (a close still waiting for its write, a trade closed after the
    // batch's commit) stays, its keys taken.
    QList<qsizetype> rest(here.cbegin(), here.cend());
    std::sort(rest.begin(), rest.end());
    for (qsizetype i : rest) {
        insertClosedSorted(mine[i]);
        for (const QString& k : keyIdsOf(mine[i]))
            h.importedKeys.insert(k);
    }
}

void TradeStore::adoptImport(ImportHandover h) {
    if (!h.summary.ok)
        return;
    // This runs on the window's thread, so the batch's list of closed trades (the history read
    // under the lock, then the batch's own, in closing order) is taken rather than merged
    // trade by trade into this store's. The history stays this store's, though: the window may
    // have edited a trade of it while the batch booked (written once the batch is in) or
    // deleted one, so each keeps this store's copy and a deleted one stays out. Most often the
    // window touched none of its history meanwhile: the batch's list is then the book as it is.
    qsizetype history = 0;
    for (const RoundTripTrade& t : closed_)
        history += t.id > 0 && t.id <= h.lastIdBefore;
    const bool untouched = heldEdits_.isEmpty() && heldDeletes_.isEmpty() && pendingDelete_.id == 0 &&
                           history == closed_.size() && history == h.closedBefore;
    QList<RoundTripTrade> mine = std::exchange(closed_, std::move(h.closed));
    if (!untouched)
        keepOwnHistory(mine, h);
    // The trips the batch went to are as it left them, with what the trader set on them here
    // meanwhile; an open one keeps the id it had here, a closed one hands it to its trade.
    for (const QString& k : h.tripKeys) {
        const auto mineOpen = open_.constFind(k);
        const auto theirs = h.stillOpen.constFind(k);
        if (theirs == h.stillOpen.constEnd()) {
            if (mineOpen != open_.constEnd())
                for (qsizetype i = closed_.size() - 1; i >= 0; --i) {
                    RoundTripTrade& t = closed_[i];
                    if (t.id > h.lastIdBefore && t.openMs == mineOpen->trade.openMs &&
                        t.account == mineOpen->trade.account && t.symbol == mineOpen->trade.symbol) {
                        if (carryJudgement(t, mineOpen->trade))
                            heldEdits_.insert(t.id);
                        break;
                    }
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
    // The batch's sets hold every key of the file at its commit; the keys of a deletion in
    // its undo window, or waiting for the batch, stay taken until it is carried out, and they
    // are in the file still.
    QSet<QString> keysBefore = std::exchange(importedKeys_, std::move(h.importedKeys));
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (!h.tripKeys.contains(it.key()))
            for (const QString& k : keyIdsOf(it->trade))
                h.pendingImportKeys.insert(k);
    QSet<QString> pendingBefore = std::exchange(pendingImportKeys_, std::move(h.pendingImportKeys));
    // What this store lets go of is freed off the window's thread: a history of hundreds of
    // thousands of trades and keys takes longer to free than the batch takes to be taken in.
    QThreadPool::globalInstance()->start([mine = std::move(mine), keysBefore = std::move(keysBefore),
                                          pendingBefore = std::move(pendingBefore)]() mutable {
        mine = {};
        keysBefore = {};
        pendingBefore = {};
    });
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
