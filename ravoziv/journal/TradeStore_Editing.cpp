// Working on recorded trades: notes, ratings, playbook links, black boxes and attached images,
// deletion with a 35-second undo, and the day records.
#include "journal/TradeStore.h"

#include "core/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

std::string teStd(const QString& s) { return s.toStdString(); }

} // namespace

// A context without an entry object hands the parser an empty object, as toObject() gives for a
// missing or differently typed value.
EntryGamma parseEntryGammaFromContext(const QJsonObject& context) {
    return parseEntryGamma(context.value(QLatin1String("entry")).toObject());
}

// Takes a closed trade out of the book at once and leaves its removal from the file to
// runPendingDelete, so that restoreLastDeleted can bring it back. An open trip is not found by
// closedTrade and gives false.
bool TradeStore::removeTrade(qint64 id) {
    RoundTripTrade t;
    if (!closedTrade(id, &t))
        return false;
    // There is one undo slot and one pending deletion: the earlier one must be settled before this
    // trade overwrites both.
    runPendingDelete();
    // Out of the book now; its rows stay in the file until the undo window ends.
    if (id > 0)
        hidden_.insert(id);
    forgetRecent(id);
    undoSlot_ = t;
    undoArmed_ = true;
    // The checkpoint key and the fills' key ids are gathered here because the lines below drop
    // this trade's entry from pendingCloseKeys_.
    PendingDelete pd{id, pendingCloseKeys_.value(id), keyIdsOf(t)};
    // A trade still waiting for its write leaves the queue: nothing writes it after this.
    bool backlog = false;
    // Walked from the back, so removing an entry does not shift those still to be looked at.
    for (qsizetype i = pendingClose_.size() - 1; i >= 0; --i)
        if (pendingClose_[i].id == id) {
            pendingClose_.removeAt(i);
            backlog = true;
        }
    pendingCloseKeys_.remove(id);
    // The remove stands left of the || on purpose: the other way round, a trade already found in
    // the close queue would keep its pending edit.
    backlog = pendingEdits_.remove(id) || backlog;
    heldEdits_.remove(id);
    // There is something to delete later only if the trade has a row (id above 0) or an open-trip
    // checkpoint in the file. Otherwise no deletion is deferred and its keys are free at once.
    if (db_.isOpen() && (id > 0 || !pd.checkpointKey.isEmpty())) {
        // The row goes after the undo window; its fills' keys stay taken until it has gone, so
        // a re-import meanwhile cannot book them twice.
        pendingDelete_ = pd;
        undoTimer_.start();
    } else {
        for (const ImportKeyId& k : pd.keyIds)
            restoredOpenKeys_.remove(k);
    }
    logFormatted(LogLevel::Info, "Journal trade deleted — {} {} net ${:.2f} (id {}, undo armed)", teStd(t.symbol),
                 t.direction > 0 ? "LONG" : "SHORT", t.netPnl, id);
    if (backlog)
        emit journalPersistBacklogChanged(persistBacklog());
    emit storeReset();
    return true;
}

void TradeStore::runPendingDelete() {
    undoTimer_.stop();
    // An id of 0 marks the slot as empty.
    if (pendingDelete_.id == 0)
        return;
    // The slot is emptied before the work starts, so a second call finds nothing to do.
    const PendingDelete pd = std::exchange(pendingDelete_, {});
    // A batch holding the file would keep this waiting, and its take-in would hand the keys
    // back: the deletion is carried out once the batch is in.
    if (fileHeldByBatch()) {
        heldDeletes_.append(pd);
        return;
    }
    carryOutDelete(pd);
}

// Deletes the row first, then the checkpoint, and stops at the first failure. On failure hidden_
// and the keys stay as they are: the trade remains out of the book for this run and its fills
// still count as booked.
bool TradeStore::carryOutDelete(const PendingDelete& pd) {
    bool ok = true;
    if (pd.id > 0)
        ok = db_.deleteTrade(pd.id);
    if (ok && !pd.checkpointKey.isEmpty())
        ok = db_.deleteOpenTrip(pd.checkpointKey);
    if (!ok) {
        logFormatted(LogLevel::Warn, "Journal deferred delete FAILED — trade {} kept in DB, resurrects at next launch",
                     pd.id);
        return false;
    }
    // Its keys are free with its rows gone.
    hidden_.remove(pd.id);
    for (const ImportKeyId& k : pd.keyIds)
        restoredOpenKeys_.remove(k);
    return true;
}

// Undoes the last removeTrade and returns the trade's id, or 0 when nothing is armed or the
// restore is refused. The id can differ from the deleted one, since a trade whose row is gone is
// inserted anew.
qint64 TradeStore::restoreLastDeleted() {
    if (!undoArmed_)
        return 0;
    RoundTripTrade t = undoSlot_;
    // A deletion waiting for a batch to end has not reached the file either.
    for (qsizetype i = 0; i < heldDeletes_.size() && pendingDelete_.id == 0; ++i)
        if (heldDeletes_[i].id == t.id)
            pendingDelete_ = heldDeletes_.takeAt(i);
    // The deletion was not carried out yet, so stopping it and unhiding the id is enough for a
    // trade with a row. One that was still waiting to be written goes back into the close queue
    // under its old checkpoint key.
    if (pendingDelete_.id != 0 && pendingDelete_.id == t.id) {
        undoTimer_.stop();
        const PendingDelete pd = std::exchange(pendingDelete_, {});
        hidden_.remove(t.id);
        if (!pd.checkpointKey.isEmpty()) {
            pendingClose_.append(t);
            pendingCloseKeys_.insert(t.id, pd.checkpointKey);
            retryTimer_.start();
            emit journalPersistBacklogChanged(persistBacklog());
        }
    } else {
        // The row is gone: the trade goes in again, unless one of its fills was booked again
        // since (a re-import after the deletion); then it would be counted twice.
        bool again = false;
        // Entry and exit fills are both checked, and one booked key is enough to refuse. Fills
        // without an import key cannot be recognised and do not count against the restore.
        for (const QList<TradeFill>* list : {&t.entryFills, &t.exitFills})
            for (const TradeFill& f : *list)
                again = again || (!f.importKey.isEmpty() &&
                                  keyBooked(importKeyId(f.source, f.importKey), f.source, f.importKey));
        if (again) {
            logFormatted(LogLevel::Warn,
                         "Journal undo restore REFUSED — a fill of trade {} was booked again since it was deleted",
                         t.id);
            return 0;
        }
        if (db_.isOpen()) {
            const qint64 id = db_.insertTrade(t);
            if (id < 1) {
                logFormatted(LogLevel::Warn,
                             "Journal undo restore FAILED — insertTrade refused (trade {}), undo slot kept armed",
                             t.id);
                return 0;
            }
            // The new id has to be set before keepRecent, which is handed the trade under the id
            // that later lookups use.
            t.id = id;
            keepRecent(t);
        } else {
            // No file to take it: it waits for one, as a close does.
            pendingClose_.append(t);
            pendingCloseKeys_.insert(t.id, QString());
            retryTimer_.start();
        }
    }
    undoArmed_ = false;
    logFormatted(LogLevel::Info, "Journal trade restored — {} (id {})", teStd(t.symbol), t.id);
    emit storeReset();
    return t.id;
}

// Writes every editable part of a trade in one transaction. The chain stops at the first update
// that fails, so the commit is reached only when all of them succeeded.
bool TradeStore::writeEdits(const RoundTripTrade& t) {
    JournalTransaction tx(db_);
    return tx.ok() && db_.updateJudgment(t.id, t.rating, t.note) &&
           db_.updateBlackBox(t.id, t.screenshots.join(QLatin1Char('\n')), t.contextJson) &&
           db_.updateGammaRegime(t.id, t.gammaSign, t.gammaZeroDte, t.gammaWallDist) &&
           db_.updatePlaybookLink(t.id, t.playbookSnapshotId, t.playbookNodeId, t.playbookLabel,
                                  t.playbookColorIndex) &&
           db_.setTradeTags(t.id, t.tagIds) && tx.commit();
}

// Callers change the record in memory first, then come here. True means written, or held by id
// while a batch has the file; false means the write failed and the id was queued for a retry. In
// neither case is the change in memory taken back.
bool TradeStore::writeOrHold(qint64 id, const std::function<bool()>& write) {
    if (fileHeldByBatch()) {
        heldEdits_.insert(id);
        return true;
    }
    if (write())
        return true;
    noteEditFailure(id);
    return false;
}

void TradeStore::noteEditFailure(qint64 id) {
    pendingEdits_.insert(id);
    // A running timer is left alone: restarting it on each failed edit would keep pushing the
    // retry back.
    if (!retryTimer_.isActive())
        retryTimer_.start();
    logFormatted(LogLevel::Warn, "Journal DB edit of trade {} not written — {}; kept in memory, retrying every {}s", id,
                 teStd(db_.lastError()), kRetryIntervalMs / 1000);
    emit journalPersistBacklogChanged(persistBacklog());
    noteWrite(false, db_.lastError());
}

namespace {

// The open trip whose record this is, for a checkpoint after an edit.
template <typename Hash>
auto teOpenOf(Hash& open, qint64 id) {
    // The open trips are keyed by trip key, not by id, hence the scan. The iterator gives callers
    // both the key and the trip that persistOpenTrip needs.
    for (auto it = open.begin(); it != open.end(); ++it)
        if (it->trade.id == id)
            return it;
    return open.end();
}

} // namespace

// An unchanged note returns true without a write or a signal; an unknown id returns false. A trade
// with a row is updated there, an open trip is checkpointed again, and a close still in the queue
// just carries the note in its queued record.
bool TradeStore::setNote(qint64 id, const QString& note) {
    RoundTripTrade* t = findMutable(id);
    if (!t || t->note == note)
        return t != nullptr;
    t->note = note;
    bool ok = true;
    if (id > 0) {
        ok = writeOrHold(id, [&] { return db_.updateJudgment(id, t->rating, t->note); });
    } else if (auto it = teOpenOf(open_, id); it != open_.end()) {
        ok = persistOpenTrip(it.key(), it.value());
    }
    emit tradeUpdated(id);
    return ok;
}

bool TradeStore::setRating(qint64 id, int rating) {
    RoundTripTrade* t = findMutable(id);
    // Clamped before the comparison: a rating of 5 becomes 3, so on a trade already rated 3 it
    // changes nothing and writes nothing.
    const int r = std::clamp(rating, 0, 3);
    if (!t || t->rating == r)
        return t != nullptr;
    t->rating = r;
    bool ok = true;
    if (id > 0) {
        ok = writeOrHold(id, [&] { return db_.updateJudgment(id, t->rating, t->note); });
    } else if (auto it = teOpenOf(open_, id); it != open_.end()) {
        ok = persistOpenTrip(it.key(), it.value());
    }
    emit tradeUpdated(id);
    return ok;
}

bool TradeStore::setPlaybookLink(qint64 id, qint64 snapshotId, int nodeId, const QString& label, int colorIndex) {
    RoundTripTrade* t = findMutable(id);
    if (!t)
        return false;
    // All four values must match to skip the write; a changed label or colour alone is still an
    // edit.
    if (t->playbookSnapshotId == snapshotId && t->playbookNodeId == nodeId && t->playbookLabel == label &&
        t->playbookColorIndex == colorIndex)
        return true;
    t->playbookSnapshotId = snapshotId;
    t->playbookNodeId = nodeId;
    t->playbookLabel = label;
    t->playbookColorIndex = colorIndex;
    bool ok = true;
    if (id > 0) {
        ok = writeOrHold(id, [&] { return db_.updatePlaybookLink(id, snapshotId, nodeId, label, colorIndex); });
    } else if (auto it = teOpenOf(open_, id); it != open_.end()) {
        ok = persistOpenTrip(it.key(), it.value());
    }
    emit tradeUpdated(id);
    return ok;
}

bool TradeStore::setBlackBox(qint64 id, const QStringList& screenshots, const QString& contextJson) {
    RoundTripTrade* t = findMutable(id);
    if (!t)
        return false;
    t->screenshots = screenshots;
    t->contextJson = contextJson;
    // Text that is not a JSON object, an array or broken JSON for instance, is read as an empty
    // context, while the text itself is stored as given.
    const QJsonDocument doc = QJsonDocument::fromJson(contextJson.toUtf8());
    const EntryGamma g = parseEntryGammaFromContext(doc.isObject() ? doc.object() : QJsonObject());
    // NaN stands for a missing distance and 0 for a missing sign. If the context yields none of
    // the three, the trade keeps the gamma values it had, in memory and in the file.
    const bool regime = g.gammaSign != 0 || !std::isnan(g.gammaZeroDte) || !std::isnan(g.gammaWallDist);
    if (regime) {
        t->gammaSign = g.gammaSign;
        t->gammaZeroDte = g.gammaZeroDte;
        t->gammaWallDist = g.gammaWallDist;
    }
    bool ok = true;
    if (id > 0)
        ok = writeOrHold(id, [&] {
            return db_.updateBlackBox(id, screenshots.join(QLatin1Char('\n')), contextJson) &&
                   (!regime || db_.updateGammaRegime(id, t->gammaSign, t->gammaZeroDte, t->gammaWallDist));
        });
    emit tradeUpdated(id);
    return ok;
}

QString TradeStore::blackBoxDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/blackbox");
}

// Copies the image into the black box folder and returns the copy's path, or an empty string when
// the trade, the image or the copy fails. The trade refers to the copy, so the source may be moved
// afterwards.
QString TradeStore::attachScreenshot(qint64 id, const QString& imagePath) {
    RoundTripTrade* t = id > 0 ? findMutable(id) : nullptr;
    if (!t)
        return {};
    const QFileInfo src(imagePath);
    if (!src.exists() || !src.isFile() || !src.isReadable())
        return {};
    QImageReader reader(imagePath);
    // The content decides whether this is an image, so a wrong or missing file extension does not
    // matter.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return {};
    const QString dir = blackBoxDir();
    if (!QDir().mkpath(dir))
        return {};
    const QString ext = src.suffix().isEmpty() ? QStringLiteral("png") : src.suffix().toLower();
    QString target;
    // Takes the first free number: with attach_42_1.png and attach_42_2.png present, trade 42 gets
    // attach_42_3.png. If all 999 are taken, target stays empty and nothing is attached.
    for (int n = 1; n <= 999 && target.isEmpty(); ++n) {
        const QString candidate =
            QStringLiteral("%1/attach_%2_%3.%4").arg(dir, QString::number(id), QString::number(n), ext);
        if (!QFileInfo::exists(candidate))
            target = candidate;
    }
    if (target.isEmpty() || !QFile::copy(imagePath, target))
        return {};
    t->screenshots << target;
    writeOrHold(id, [&] { return db_.updateBlackBox(id, t->screenshots.join(QLatin1Char('\n')), t->contextJson); });
    emit tradeUpdated(id);
    return target;
}

QHash<int, int> TradeStore::countTradesByPlaybookNode(qint64 snapshotId) const {
    QHash<int, int> out;
    // Without a snapshot there is nothing to match, and the walk through the whole journal is
    // spared.
    if (snapshotId == -1)
        return out;
    const auto count = [&](const RoundTripTrade& t) {
        // Node 0 means no node, so such a trade is left out of the counts.
        if (t.playbookSnapshotId == snapshotId && t.playbookNodeId != 0)
            out[t.playbookNodeId] += 1;
    };
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        count(it->trade);
    forEachClosed(TradeFilter(), true, [&count](const RoundTripTrade& t) {
        count(t);
        return true;
    });
    return out;
}

TradingDay TradeStore::day(const QDate& date) const { return db_.loadDay(date); }

// The day is loaded first because saveDay takes the whole record: the ratings, tags and plan go
// back unchanged beside the new note.
bool TradeStore::setDayNote(const QDate& date, const QString& note) {
    TradingDay d = db_.loadDay(date);
    if (d.note == note)
        return true;
    d.note = note;
    return db_.saveDay(d);
}

bool TradeStore::setDay(const TradingDay& d) {
    if (!d.date.isValid())
        return false;
    const TradingDay s = db_.loadDay(d.date);
    // A day equal to the stored one is not written again. Every editable field has to be in this
    // comparison: an edit to a field left out would return true without being saved.
    if (s.note == d.note && s.rating == d.rating && s.dayTagIds == d.dayTagIds && s.planBias == d.planBias &&
        s.planLevels == d.planLevels && s.planRisk == d.planRisk && s.planSetups == d.planSetups &&
        s.reviewMistake == d.reviewMistake && s.reviewStrength == d.reviewStrength &&
        s.reviewLesson == d.reviewLesson && s.matchedPlan == d.matchedPlan)
        return true;
    return db_.saveDay(d);
}

} // namespace quorvane
