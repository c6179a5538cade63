// Tags on round trips: creating and removing tags, group exclusivity, one trade's toggle and
// bulk tagging in one transaction.
#include "journal/TradeStore.h"

#include "core/Logging.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace quorvane {

namespace {

// Keeps the tag list, the tag groups and the tags on each trade in step between memory and the
// database. Trades sit in recent_, pendingClose_ and open_, and an edit changes the copy held
// there as well as the stored row. Positive trade ids are written through setTradeTags, negative
// ones through persistOpenTrip on their open_ entry. Single toggles and bulk edits both add
// through addTagRespectingGroups, so an exclusive group keeps one rule. createTag and
// applyTagsToTrades hand remember closures that put the earlier values back.
const char* ttKindName(JournalTag::Kind kind) {
    switch (kind) {
    case JournalTag::Mistake:
        return "Mistake";
    case JournalTag::Emotion:
        return "Emotion";
    case JournalTag::Context:
        return "Context";
    // Leaves the switch for the shared return, which also covers a value outside the enum.
    case JournalTag::Setup:
        break;
    }
    return "Setup";
}

} // namespace

// Returns the new tag's id, or -1 for a blank name before anything is touched. The kind picks the
// group by name, and a group not yet there is inserted first because the tag row needs its id.
int TradeStore::createTag(const QString& name, JournalTag::Kind kind, int colorIndex, int score) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return -1;
    const QString groupName = QString::fromLatin1(ttKindName(kind));
    int groupId = 0;
    for (const TagGroup& g : groups_)
        if (g.name == groupName) {
            groupId = g.id;
            break;
        }
    // Copied before the first insert, and captured by value, so the closure restores the lists as
    // they stood.
    const QList<JournalTag> tagsBefore = tags_;
    const QList<TagGroup> groupsBefore = groups_;
    remember([this, tagsBefore, groupsBefore] {
        tags_ = tagsBefore;
        groups_ = groupsBefore;
    });
    if (groupId == 0) {
        groupId = db_.insertTagGroup(groupName, false);
        // An empty result is believed only while the database is open; from a closed one it would
        // wipe the groups held in memory.
        const QList<TagGroup> reloaded = db_.loadTagGroups();
        if (!reloaded.isEmpty() || db_.isOpen())
            groups_ = reloaded;
    }
    JournalTag tag;
    tag.name = trimmed;
    tag.groupId = groupId;
    // Out of range indexes are pulled to the nearest end: 15 becomes 11 and -3 becomes 0.
    tag.colorIndex = std::clamp(colorIndex, 0, 11);
    tag.score = score;
    tag.kind = kind;
    const int id = db_.insertTag(tag);
    if (id > 0) {
        tags_ = db_.loadTags();
        announce([this] { emit tagsChanged(); });
    }
    return id;
}

void TradeStore::removeTag(int id) {
    db_.deleteTag(id);
    // With the database closed a reload has nothing to read, so the one tag is erased from the
    // list in memory instead.
    if (db_.isOpen())
        tags_ = db_.loadTags();
    else
        tags_.erase(std::remove_if(tags_.begin(), tags_.end(), [id](const JournalTag& t) { return t.id == id; }),
                    tags_.end());
    // The file's rows lost the tag with it; so do the copies held here.
    for (auto& [tradeId, kept] : recent_)
        kept.trade.tagIds.removeAll(id);
    for (RoundTripTrade& t : pendingClose_)
        t.tagIds.removeAll(id);
    for (auto it = open_.begin(); it != open_.end(); ++it)
        it->trade.tagIds.removeAll(id);
    emit tagsChanged();
}

// The pointer leads into tags_, so it must not be kept across a reload or removal of tags. Null
// means no such id.
const JournalTag* TradeStore::tagById(int id) const {
    for (const JournalTag& t : tags_)
        if (t.id == id)
            return &t;
    return nullptr;
}

void TradeStore::addTagRespectingGroups(QList<int>* tagIds, int tagId) const {
    const JournalTag* tag = tagById(tagId);
    if (!tag || !tagIds)
        return;
    for (const TagGroup& g : groups_) {
        if (g.id != tag->groupId || !g.exclusive)
            continue;
        // Clears the whole group, the tag itself included, before the append below. With 4, 5 and
        // 6 in one exclusive group, adding 4 to [5, 9] gives [9, 4].
        for (const JournalTag& sibling : tags_)
            if (sibling.groupId == g.id)
                tagIds->removeAll(sibling.id);
        break;
    }
    if (!tagIds->contains(tagId))
        tagIds->append(tagId);
}

// Returns false with no signal for an unknown trade or tag; otherwise the result is that of the
// write.
bool TradeStore::toggleTag(qint64 tradeId, int tagId) {
    RoundTripTrade* t = findMutable(tradeId);
    if (!t || !tagById(tagId))
        return false;
    if (t->tagIds.contains(tagId))
        t->tagIds.removeAll(tagId);
    else
        addTagRespectingGroups(&t->tagIds, tagId);
    bool ok = true;
    if (tradeId > 0) {
        ok = writeOrHold(tradeId, [&] { return db_.setTradeTags(tradeId, t->tagIds); });
    } else {
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if (it->trade.id == tradeId) {
                ok = persistOpenTrip(it.key(), it.value());
                break;
            }
    }
    emit tradeUpdated(tradeId);
    return ok;
}

// Returns how many trades changed, 0 when none would, and -1 when a write fails.
int TradeStore::applyTagsToTrades(const QList<qint64>& tradeIds, const QList<int>& add, const QList<int>& remove) {
    if (tradeIds.isEmpty())
        return 0;
    QList<int> addSet;
    for (int id : add)
        if (tagById(id) && !addSet.contains(id))
            addSet << id;
    QList<int> removeSet;
    // Unknown ids are kept here, unlike in addSet, since removing an id that is absent does
    // nothing.
    for (int id : remove)
        if (!removeSet.contains(id))
            removeSet << id;
    if (addSet.isEmpty() && removeSet.isEmpty())
        return 0;
    QList<QPair<qint64, QList<int>>> changes;
    QSet<qint64> seen;
    for (qint64 id : tradeIds) {
        if (id == 0 || seen.contains(id))
            continue;
        seen.insert(id);
        RoundTripTrade current;
        if (!trade(id, &current))
            continue;
        QList<int> next = current.tagIds;
        // Removals run first, so an id in both lists ends up on the trade.
        for (int r : removeSet)
            next.removeAll(r);
        for (int a : addSet)
            addTagRespectingGroups(&next, a);
        if (next != current.tagIds)
            changes.append({id, next});
    }
    if (changes.isEmpty())
        return 0;
    // While a batch holds the file the rows are written once it is in, as the other edits are.
    const bool held = fileHeldByBatch();
    std::optional<JournalTransaction> tx;
    if (!held)
        tx.emplace(db_);
    // Stored trades are written before any copy in memory changes, so a refusal here leaves those
    // copies alone.
    for (const auto& [id, tagIds] : changes) {
        if (held && id > 0)
            heldEdits_.insert(id);
        else if (id > 0 && !db_.setTradeTags(id, tagIds)) {
            // A positive id gets here only when held is false, so tx has a value.
            tx->rollback();
            logFormatted(LogLevel::Warn, "Journal bulk tag REFUSED at trade {} — {} trades left untouched", id,
                         changes.size());
            return -1;
        }
    }
    for (const auto& [id, tagIds] : changes) {
        RoundTripTrade* t = findMutable(id);
        const QList<int> before = t->tagIds;
        // Bindings are copied through an init-capture: clang 14 refuses to capture them.
        remember([this, id = id, before] {
            if (RoundTripTrade* r = findMutable(id))
                r->tagIds = before;
        });
        // Set before the write below, which saves the open_ entry as it then stands.
        t->tagIds = tagIds;
        if (id < 0)
            for (auto it = open_.cbegin(); it != open_.cend(); ++it)
                if (it->trade.id == id && !persistOpenTrip(it.key(), it.value())) {
                    if (tx)
                        tx->rollback();
                    logFormatted(LogLevel::Warn, "Journal bulk tag REFUSED at trade {} — {} trades left untouched", id,
                                 changes.size());
                    return -1;
                }
    }
    if (tx && tx->ok() && !tx->commit()) {
        logFormatted(LogLevel::Warn, "Journal bulk tag REFUSED at commit — {} trades left untouched", changes.size());
        return -1;
    }
    logFormatted(LogLevel::Info, "Journal bulk tag — {} trades, +{} / -{} tags", changes.size(), addSet.size(),
                 removeSet.size());
    // One signal stands for the whole batch, where toggleTag names its single trade.
    emit storeReset();
    return static_cast<int>(changes.size());
}

} // namespace quorvane
