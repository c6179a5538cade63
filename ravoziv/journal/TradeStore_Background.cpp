// A large import booked on a connection of its own, away from the window's thread, and taken
// into the window's store afterwards. See TradeStore.h.
#include "journal/TradeStore.h"

#include "core/Logging.h"

#include <algorithm>
#include <limits>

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
        return refuse(QStringLiteral("the journal file could not be opened (%1); nothing was imported.")
                          .arg(db.lastError()));
    // A batch of many thousand trades spills fewer pages into the log before its commit.
    db.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    JournalTransaction tx(db);
    // The write lock before the book is read: nothing another connection commits can fall
    // between the book this batch is netted into and the batch's own writes.
    if (!tx.ok() || !db.exec(QStringLiteral("DELETE FROM open_trips WHERE 0")))
        return refuse(QStringLiteral("The journal database is busy (%1); nothing was imported.").arg(db.lastError()));
    TradeStore store(db);
    qint64 lastIdBefore = 0;
    for (const RoundTripTrade& t : store.closed_)
        lastIdBefore = std::max(lastIdBefore, t.id);
    for (const ImportedFill& f : fills)
        h.tripKeys.insert(key(f.account.trimmed().isEmpty() ? defaultAccount : f.account, f.symbol));
    h.summary = store.importFills(std::move(fills), defaultAccount, tagName, source, progress);
    if (!h.summary.ok)
        return h;
    if (progress && !progress(-1, -1))
        return refuse(QStringLiteral("the import was cancelled; nothing was imported."));
    if (!tx.commit())
        return refuse(QStringLiteral("The journal could not commit the import (%1); nothing was imported.")
                          .arg(db.lastError()));
    for (const RoundTripTrade& t : store.closed_)
        if (t.id > lastIdBefore)
            h.added << t;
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
    // Trades this store closed itself after the batch's commit are kept; the batch's own join
    // them in closing order.
    qint64 firstAdded = std::numeric_limits<qint64>::max();
    for (const RoundTripTrade& t : h.added)
        firstAdded = std::min(firstAdded, t.id);
    QSet<qint64> known;
    for (const RoundTripTrade& t : closed_)
        if (t.id >= firstAdded)
            known.insert(t.id);
    const qsizetype before = closed_.size();
    closed_.reserve(before + h.added.size());
    for (RoundTripTrade& t : h.added)
        if (!known.contains(t.id))
            closed_.append(std::move(t));
    h.added.clear();
    const auto byClose = [](const RoundTripTrade& a, const RoundTripTrade& b) { return a.closeMs < b.closeMs; };
    std::stable_sort(closed_.begin() + before, closed_.end(), byClose);
    std::inplace_merge(closed_.begin(), closed_.begin() + before, closed_.end(), byClose);
    // The trips the batch went to are as it left them; an open one keeps the id it had here.
    for (const QString& k : h.tripKeys) {
        const auto mine = open_.constFind(k);
        const auto theirs = h.stillOpen.constFind(k);
        if (theirs == h.stillOpen.constEnd()) {
            open_.remove(k);
            continue;
        }
        OpenTrade trip = theirs.value();
        trip.trade.id = mine != open_.constEnd() ? mine->trade.id : nextOpenId_--;
        open_.insert(k, trip);
    }
    // The batch's sets hold every key of the file at its commit: only keys booked here since
    // are added to them, rather than the file's keys to this store's.
    h.importedKeys.unite(importedKeys_);
    importedKeys_ = std::move(h.importedKeys);
    pendingImportKeys_.unite(h.pendingImportKeys);
    for (auto it = pendingImportKeys_.begin(); it != pendingImportKeys_.end();)
        it = importedKeys_.contains(*it) ? pendingImportKeys_.erase(it) : std::next(it);
    for (const JournalTag& t : h.tags)
        if (!tagById(t.id))
            tags_ << t;
    for (const TagGroup& g : h.groups)
        if (std::none_of(groups_.cbegin(), groups_.cend(), [&](const TagGroup& mine) { return mine.id == g.id; }))
            groups_ << g;
    emit storeReset();
}

} // namespace quorvane
