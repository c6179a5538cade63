// A large import booked on a connection of its own, away from the window's thread, and taken
// into the window's store afterwards. See TradeStore.h.
#include "journal/TradeStore.h"

#include "core/Logging.h"

#include <algorithm>
#include <utility>

namespace quorvane {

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
    db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    // Off the window's thread a batch may wait its turn: another import (the folder's, the
    // dialog's) holds the lock until its own commit, and a refusal here would drop the file.
    db.exec(QStringLiteral("PRAGMA busy_timeout=120000"));
    JournalTransaction tx(db);
    // The write lock before the book is read: nothing another connection commits can fall
    // between the book this batch is netted into and the batch's own writes.
    if (!tx.ok() || !db.exec(QStringLiteral("DELETE FROM open_trips WHERE 0")))
        return refuse(QStringLiteral("The journal database is busy (%1); nothing was imported.").arg(db.lastError()));
    TradeStore store(db);
    h.closedBefore = store.closed_.size();
    for (const RoundTripTrade& t : store.closed_)
        h.lastIdBefore = std::max(h.lastIdBefore, t.id);
    for (const ImportedFill& f : fills)
        h.tripKeys.insert(key(f.account.trimmed().isEmpty() ? defaultAccount : f.account, f.symbol));
    h.summary = store.importFills(std::move(fills), defaultAccount, tagName, source, progress);
    if (!h.summary.ok)
        return h;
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

void TradeStore::adoptImport(ImportHandover h) {
    if (!h.summary.ok)
        return;
    // This runs on the window's thread, so the batch's list of closed trades replaces this
    // store's whole (the same history read under the lock, plus the batch) rather than being
    // merged trade by trade. Only what this store did on its own since is carried over: a
    // deletion still in its undo window, and trades it closed after the batch's commit.
    QList<RoundTripTrade> mine = std::exchange(closed_, std::move(h.closed));
    qsizetype after = 0;
    for (const RoundTripTrade& t : mine)
        after += t.id > h.lastIdBefore;
    if (mine.size() - after != h.closedBefore) {
        QSet<qint64> kept;
        for (const RoundTripTrade& t : mine)
            kept.insert(t.id);
        closed_.removeIf([&](const RoundTripTrade& t) { return t.id <= h.lastIdBefore && !kept.contains(t.id); });
    }
    for (const RoundTripTrade& t : mine)
        if (t.id > h.lastIdBefore &&
            std::none_of(closed_.cbegin(), closed_.cend(), [&](const RoundTripTrade& x) { return x.id == t.id; })) {
            insertClosedSorted(t);
            for (const QString& k : keyIdsOf(t))
                h.importedKeys.insert(k);
        }
    // The trips the batch went to are as it left them; an open one keeps the id it had here.
    for (const QString& k : h.tripKeys) {
        const auto here = open_.constFind(k);
        const auto theirs = h.stillOpen.constFind(k);
        if (theirs == h.stillOpen.constEnd()) {
            open_.remove(k);
            continue;
        }
        OpenTrade trip = theirs.value();
        trip.trade.id = here != open_.constEnd() ? here->trade.id : nextOpenId_--;
        open_.insert(k, trip);
    }
    // The batch's sets hold every key of the file at its commit; the keys of a deletion in
    // its undo window stay taken until it is carried out, and they are in the file still.
    importedKeys_ = std::move(h.importedKeys);
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (!h.tripKeys.contains(it.key()))
            for (const QString& k : keyIdsOf(it->trade))
                h.pendingImportKeys.insert(k);
    pendingImportKeys_ = std::move(h.pendingImportKeys);
    for (const JournalTag& t : h.tags)
        if (!tagById(t.id))
            tags_ << t;
    for (const TagGroup& g : h.groups)
        if (std::none_of(groups_.cbegin(), groups_.cend(), [&](const TagGroup& have) { return have.id == g.id; }))
            groups_ << g;
    emit storeReset();
}

} // namespace quorvane
