// The trade store's core: loading, netting fills into trips, closing, checkpoints, retries
// and ticks. See TradeStore.h.
#include "journal/TradeStore.h"

#include "core/Logging.h"
#include "journal/CheckpointFills.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

std::string tsStd(const QString& s) { return s.toStdString(); }

const char* tsSide(int direction) { return direction > 0 ? "LONG" : "SHORT"; }

// The part of a reversal fill that opens the next trip carries its own key: the first part's
// key is the one a repeated delivery is caught by, and the file stores each key once.
QString tsReopenKey(const QString& key) { return key.isEmpty() ? key : key + QStringLiteral("~reopen"); }

const QChar kTsClosingMark(0x1E);

// Practice trips live in memory alone: nothing of them goes to the file.
bool tsPractice(const QString& account) {
    return account.trimmed().compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0;
}

} // namespace

TradeStore::TradeStore(JournalDb& db, QObject* parent) : TradeStore(db, parent, false) {}

TradeStore::TradeStore(JournalDb& db, ForOneBatch) : TradeStore(db, nullptr, true) {}

TradeStore::TradeStore(JournalDb& db, QObject* parent, bool oneBatch)
    : QObject(parent), db_(db), undoless_(oneBatch), oneBatch_(oneBatch) {
    undoTimer_.setSingleShot(true);
    undoTimer_.setInterval(kUndoWindowMs);
    connect(&undoTimer_, &QTimer::timeout, this, &TradeStore::runPendingDelete);
    retryTimer_.setInterval(kRetryIntervalMs);
    connect(&retryTimer_, &QTimer::timeout, this, &TradeStore::retryPendingCloseWrites);
    connect(&db_, &JournalDb::transactionCommitted, this, &TradeStore::onCommitted);
    connect(&db_, &JournalDb::transactionReleased, this, &TradeStore::onReleased);
    connect(&db_, &JournalDb::transactionRolledBack, this, &TradeStore::onRolledBack);
    // What waited for a lock another program held goes the moment it is free, not at the
    // next turn of the retry timer.
    connect(&db_, &JournalDb::writeLockReleased, this, &TradeStore::retryPendingCloseWrites);
    // Whole-history figures (the ladders' measured edge, the analytics windows) are worked out
    // again when this moves; connected first, so every other receiver sees it moved.
    const auto moved = [this] { ++bookVersion_; };
    connect(this, &TradeStore::tradeOpened, this, moved);
    connect(this, &TradeStore::tradeClosed, this, moved);
    connect(this, &TradeStore::storeReset, this, moved);
    connect(this, &TradeStore::tagsChanged, this, moved);
    connect(this, &TradeStore::tradeIdChanged, this, moved);
    connect(this, &TradeStore::tradeUpdated, this, [this] {
        if (!tickUpdate_)
            ++bookVersion_;
    });
    load();
    if (!db_.isOpen()) {
        noteWrite(false, whyNotOpen());
        if (db_.folderRefused() || db_.heldAtOpen()) {
            awaitingFile_ = true;
            retryTimer_.start();
        }
    } else if (!db_.writeRefusal().isEmpty())
        noteWrite(false, db_.writeRefusal());
    // A batch's store lets go of the file with its batch; the quit's flush is the window's.
    if (QCoreApplication* app = QCoreApplication::instance(); app && !oneBatch_)
        connect(app, &QCoreApplication::aboutToQuit, this, &TradeStore::flushForQuit);
}

TradeStore::~TradeStore() = default;

TradeStore& TradeStore::instance() {
    static TradeStore* store = new TradeStore(*JournalDb::instance());
    return *store;
}

QString TradeStore::key(const QString& account, const QString& symbol, const QString& scope) {
    return checkpointTripKey(account, symbol, scope);
}

TradeStore::ImportKeyId TradeStore::importKeyId(const QString& source, const QString& importKey) {
    // Two keyed hashes of the pair, under seeds drawn once per process: the source's hash is
    // the key's seed, so ("ab", "c") and ("a", "bc") differ.
    static const std::pair<size_t, size_t> seeds{size_t(QRandomGenerator::system()->generate64()),
                                                 size_t(QRandomGenerator::system()->generate64())};
    return {quint64(qHash(importKey, qHash(source, seeds.first))),
            quint64(qHash(importKey, qHash(source, seeds.second)))};
}

QString TradeStore::pendingCloseKey(const QString& tripKey, qint64 openMs) {
    return tripKey + kTsClosingMark + QStringLiteral("closing@") + QString::number(openMs);
}

QList<TradeStore::ImportKeyId> TradeStore::keyIdsOf(const RoundTripTrade& t) {
    QList<ImportKeyId> out;
    for (const TradeFill& f : t.entryFills + t.exitFills)
        if (!f.importKey.isEmpty())
            out << importKeyId(f.source, f.importKey);
    return out;
}

void TradeStore::load() {
    if (db_.open()) {
        // The closed history stays in the file, read there page by page; so do its fills' keys.
        groups_ = db_.loadTagGroups();
        tags_ = db_.loadTags();
        restoreOpenTrips();
    }
    if (tags_.isEmpty()) {
        JournalDb::defaultTaxonomy(&groups_, &tags_);
        if (!db_.isOpen())
            logFormatted(LogLevel::Warn,
                         "Journal: DB unavailable — using the in-memory default tag taxonomy ({} tags, session-only)",
                         tags_.size());
    }
}

void TradeStore::restoreOpenTrips() {
    for (const JournalDb::OpenTripRow& row : db_.loadOpenTrips()) {
        if (row.trade.account == QLatin1String("SIM")) {
            db_.deleteOpenTrip(row.tripKey);
            logFormatted(LogLevel::Info, "Journal: dropped stale {} open trip on restart (practice book resets flat)",
                         tsStd(row.trade.account));
            continue;
        }
        const bool closing = row.tripKey.contains(kTsClosingMark);
        QList<TradeFill> entries;
        QList<TradeFill> exits;
        const bool good = row.trade.direction != 0 && (closing || row.posQty != 0) &&
                          parseCheckpointFills(row.fillsJson, &entries, &exits) && !entries.isEmpty();
        if (!good) {
            db_.deleteOpenTrip(row.tripKey);
            logFormatted(LogLevel::Warn, "Journal: dropped malformed open-trip checkpoint for {}", tsStd(row.tripKey));
            continue;
        }
        RoundTripTrade t = row.trade;
        t.entryFills = entries;
        t.exitFills = exits;
        t.id = nextOpenId_--;
        if (closing) {
            // A close the earlier run could not write: finish it now.
            t.closeMs = t.openMs;
            finishClose(t);
            const qint64 oldId = t.id;
            JournalTransaction tx(db_);
            const qint64 id = tx.ok() ? db_.insertTrade(t) : -1;
            if (id >= 1 && db_.deleteOpenTrip(row.tripKey) && tx.commit()) {
                t.id = id;
                logFormatted(LogLevel::Info, "Journal deferred close persisted — {} (id {} -> {})", tsStd(t.symbol),
                             oldId, id);
            } else {
                tx.rollback();
                pendingClose_.append(t);
                pendingCloseKeys_.insert(t.id, row.tripKey);
                retryTimer_.start();
            }
            continue;
        }
        for (const ImportKeyId& id : keyIdsOf(t)) {
            pendingImportKeys_.insert(id);
            restoredOpenKeys_.insert(id);
        }
        OpenTrade o;
        o.trade = t;
        o.posQty = row.posQty;
        o.avgOpenPx = row.avgOpenPx;
        o.realizedPts = row.realizedPts;
        o.entryJson = row.entryJson;
        o.entryContextUnavailable = row.entryJson.isEmpty();
        const int firstBar = static_cast<int>(row.tripKey.indexOf(QLatin1Char('|')));
        const int secondBar =
            firstBar >= 0 ? static_cast<int>(row.tripKey.indexOf(QLatin1Char('|'), firstBar + 1)) : -1;
        if (secondBar > 0)
            o.scope = row.tripKey.mid(secondBar + 1);
        open_.insert(row.tripKey, o);
        logFormatted(LogLevel::Info, "Journal open trip restored — {} {} {} x{} @ {:.2f}", tsStd(t.account),
                     tsStd(t.symbol), o.posQty > 0 ? "LONG" : "SHORT", std::abs(o.posQty), o.avgOpenPx);
        if (o.entryContextUnavailable)
            logFormatted(LogLevel::Warn,
                         "Journal: restored open trip {} has NO entry black box — it was checkpointed before the entry "
                         "capture existed; the trade will close marked entry-context-unavailable",
                         tsStd(row.tripKey));
    }
}

// ---- the book's changes inside a transaction --------------------------------------------

void TradeStore::remember(std::function<void()> undo) {
    if (keepsUndo())
        undo_.append({db_.transactionDepth(), std::move(undo)});
}

void TradeStore::announce(std::function<void()> emitter) {
    if (undoless_)
        return;
    if (inTransaction())
        announcements_.append({db_.transactionDepth(), std::move(emitter)});
    else
        emitter();
}

void TradeStore::onCommitted() {
    undo_.clear();
    const QList<UndoStep> pending = std::exchange(announcements_, {});
    for (const UndoStep& a : pending)
        a.undo();
}

void TradeStore::onReleased(int depth) {
    // A step is recorded at the depth then open, and every deeper transaction before it was
    // released (its steps lowered) or rolled back (its steps gone): depths never fall along
    // the lists, so only the tail recorded deeper than `depth` changes. Walking the whole list
    // at every savepoint made a batch of n fills cost n² (an import of 400,000 fills ran for
    // hours).
    for (qsizetype i = undo_.size() - 1; i >= 0 && undo_[i].depth > depth; --i)
        undo_[i].depth = depth;
    for (qsizetype i = announcements_.size() - 1; i >= 0 && announcements_[i].depth > depth; --i)
        announcements_[i].depth = depth;
}

void TradeStore::onRolledBack(int depth) {
    while (!undo_.isEmpty() && undo_.last().depth > depth)
        undo_.takeLast().undo();
    while (!announcements_.isEmpty() && announcements_.last().depth > depth)
        announcements_.removeLast();
}

void TradeStore::setOpenTrip(const QString& key, const OpenTrade& trip) {
    if (keepsUndo()) {
        const auto it = open_.constFind(key);
        if (it != open_.constEnd()) {
            const OpenTrade before = it.value();
            remember([this, key, before] { open_.insert(key, before); });
        } else {
            remember([this, key] { open_.remove(key); });
        }
    }
    open_.insert(key, trip);
}

void TradeStore::eraseOpenTrip(const QString& key) {
    const auto it = open_.constFind(key);
    if (it == open_.constEnd())
        return;
    if (keepsUndo()) {
        const OpenTrade before = it.value();
        remember([this, key, before] { open_.insert(key, before); });
    }
    open_.remove(key);
}

void TradeStore::addKey(QSet<ImportKeyId>& set, const ImportKeyId& id) {
    if (!keepsUndo()) {
        set.insert(id);
        return;
    }
    if (set.contains(id))
        return;
    set.insert(id);
    remember([&set, id] { set.remove(id); });
}

void TradeStore::dropKey(QSet<ImportKeyId>& set, const ImportKeyId& id) {
    if (!set.remove(id))
        return;
    remember([&set, id] { set.insert(id); });
}

RoundTripTrade* TradeStore::keepRecent(RoundTripTrade t) const {
    const qint64 id = t.id;
    Recent& r = recent_[id];
    r.trade = std::move(t);
    r.used = ++recentClock_;
    // The least recently used goes, unless an edit of it still waits for the file.
    while (recent_.size() > size_t(kRecentTrades)) {
        auto oldest = recent_.end();
        for (auto it = recent_.begin(); it != recent_.end(); ++it)
            if (it->first != id && !editWaiting(it->first) &&
                (oldest == recent_.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == recent_.end())
            break;
        recent_.erase(oldest);
    }
    return &r.trade;
}

void TradeStore::forgetRecent(qint64 id) const { recent_.erase(id); }

qsizetype TradeStore::closedTradesHeld() const {
    return qsizetype(recent_.size()) + pendingClose_.size() + (undoArmed_ ? 1 : 0);
}

// ---- recording -------------------------------------------------------------------------------

void TradeStore::holdFillsForBackgroundImport() { ++fillHolds_; }

bool TradeStore::fileHeldByBatch() const { return fillHolds_ > 0 && !inTransaction(); }

void TradeStore::releaseFillsAfterBackgroundImport() {
    if (fillHolds_ == 0 || --fillHolds_ > 0)
        return;
    writeHeld();
    const QList<HeldFill> held = std::exchange(heldFills_, {});
    for (const HeldFill& f : held)
        recordFillAt(f.symbol, f.side, f.qty, f.price, f.fee, f.orderId, f.intentPrice, f.account, f.timeMs,
                     f.source, f.importKey, f.feeSource, f.scope);
    emit fillsWelcomeAgain();
}

void TradeStore::writeHeld() {
    // What the window wrote in memory while a batch held the file goes to the file now, over
    // the trades as they were taken in.
    bool backlog = false;
    for (qint64 id : std::exchange(heldEdits_, {})) {
        RoundTripTrade* t = id > 0 ? findMutable(id) : nullptr;
        if (t && !writeEdits(*t)) {
            pendingEdits_.insert(id);
            backlog = true;
        }
    }
    if (backlog) {
        if (!retryTimer_.isActive())
            retryTimer_.start();
        emit journalPersistBacklogChanged(persistBacklog());
    }
    for (const QString& k : std::exchange(heldCheckpoints_, {}))
        if (const auto it = open_.constFind(k); it != open_.constEnd())
            persistOpenTrip(k, it.value());
    for (const PendingDelete& pd : std::exchange(heldDeletes_, {}))
        carryOutDelete(pd);
}

bool TradeStore::recordFill(const QString& symbol, const QString& side, int qty, double price, double fee,
                            const QString& orderId, double intentPrice, const QString& account, int feeSource,
                            const QString& scope) {
    const qint64 pinned = fixedNowMsRef();
    const qint64 now = pinned != 0 ? pinned : QDateTime::currentMSecsSinceEpoch();
    return recordFillAt(symbol, side, qty, price, fee, orderId, intentPrice, account, now, QString(), QString(),
                        feeSource, scope);
}

bool TradeStore::isImported(const QString& source, const QString& importKey) const {
    if (importKey.isEmpty())
        return false;
    const ImportKeyId id = importKeyId(source, importKey);
    return restoredOpenKeys_.contains(id) || closedHoldsKey(id, source, importKey);
}

bool TradeStore::holdsFill(const QString& source, const QString& importKey) const {
    if (importKey.isEmpty())
        return false;
    const ImportKeyId id = importKeyId(source, importKey);
    return pendingImportKeys_.contains(id) || closedHoldsKey(id, source, importKey);
}

QSet<TradeStore::ImportKeyId> TradeStore::keysNotInFileSnapshot() const {
    QSet<ImportKeyId> out = pendingImportKeys_;
    for (const RoundTripTrade& t : pendingClose_)
        for (const ImportKeyId& id : keyIdsOf(t))
            out.insert(id);
    for (const ImportKeyId& id : pendingDelete_.keyIds)
        out.insert(id);
    for (const PendingDelete& pd : heldDeletes_)
        for (const ImportKeyId& id : pd.keyIds)
            out.insert(id);
    return out;
}

bool TradeStore::closedHoldsKey(const ImportKeyId& id, const QString& source, const QString& importKey) const {
    // A close still waiting for the file, and a deletion whose rows have not gone (a pending
    // close's checkpoint among them), keep their keys taken.
    for (const RoundTripTrade& t : pendingClose_)
        if (keyIdsOf(t).contains(id))
            return true;
    if (pendingDelete_.keyIds.contains(id))
        return true;
    for (const PendingDelete& pd : heldDeletes_)
        if (pd.keyIds.contains(id))
            return true;
    return db_.hasImportKey(source, importKey);
}

bool TradeStore::saved(const OpenTrade& trip) const {
    return db_.isOpen() && trip.trade.account != QLatin1String("SIM");
}

JournalDb::OpenTripRow TradeStore::rowFor(const QString& key, const OpenTrade& trip) const {
    JournalDb::OpenTripRow row;
    row.trade = trip.trade;
    row.tripKey = key;
    row.posQty = trip.posQty;
    row.avgOpenPx = trip.avgOpenPx;
    row.realizedPts = trip.realizedPts;
    row.fillsJson = checkpointFillsJson(trip.trade.entryFills, trip.trade.exitFills);
    row.entryJson = trip.entryJson;
    return row;
}

bool TradeStore::persistOpenTrip(const QString& key, const OpenTrade& trip) {
    if (batchMode_ || !saved(trip))
        return true;
    if (fileHeldByBatch()) {
        heldCheckpoints_.insert(key);
        return true;
    }
    return db_.saveOpenTrip(rowFor(key, trip));
}

bool TradeStore::recordFillAt(const QString& symbol, const QString& side, int qty, double price, double fee,
                              const QString& orderId, double intentPrice, const QString& account, qint64 timeMs,
                              const QString& source, const QString& importKey, int feeSource, const QString& scope) {
    if (qty < 1 || !std::isfinite(price) || !isMarketPriceOf(price, symbol) || symbol.trimmed().isEmpty())
        return false;
    if (fillHolds_ > 0 && !batchMode_) {
        // A fill for the file is not booked until it is in the file: one answered booked here
        // and lost with a quit, a crash or a refusal after the batch would be lost for good, as
        // its caller (the live route's ExecID, a book's queue) counts it done. Its caller keeps
        // it and delivers it again once the batch lets go (fillsWelcomeAgain). A practice fill
        // only waits its turn, so it nets after the batch's trips.
        if (!tsPractice(account)) {
            logFormatted(LogLevel::Info, "Journal DB: fill on {} not booked yet — an import holds the journal",
                         tsStd(symbol));
            return false;
        }
        heldFills_.push_back({symbol, side, qty, price, fee, orderId, intentPrice, account, timeMs, source, importKey,
                              feeSource, scope});
        return true;
    }
    if (!importKey.isEmpty() && keyBooked(importKeyId(source, importKey), source, importKey))
        return false;
    return bookNewFill(symbol, side, qty, price, fee, orderId, intentPrice, account, timeMs, source, importKey,
                       feeSource, scope);
}

bool TradeStore::keyBooked(const ImportKeyId& id, const QString& source, const QString& importKey) const {
    // The store holds the keys of its open trips only; the rest are in the file.
    return pendingImportKeys_.contains(id) || closedHoldsKey(id, source, importKey);
}

bool TradeStore::bookNewFill(const QString& symbol, const QString& side, int qty, double price, double fee,
                             const QString& orderId, double intentPrice, const QString& account, qint64 timeMs,
                             const QString& source, const QString& importKey, int feeSource, const QString& scope) {
    // Only practice trips live in memory alone; any other fill is booked once it is in the
    // file, so with no file it is not booked at all and its caller keeps it for a later try.
    const bool toFile = !batchMode_ && !tsPractice(account);
    // The journal's folder can be written again, or the program that held the file let go:
    // the book it holds comes in first, so the fills that waited net against the trips the
    // file had open.
    if (toFile && awaitingFile_)
        takeFreedFile();
    if (toFile && !db_.isOpen()) {
        noteWrite(false, whyNotOpen());
        return false;
    }
    const int x = side.trimmed().compare(QLatin1String("SELL"), Qt::CaseInsensitive) == 0 ? -qty : qty;
    const QString k = key(account, symbol, scope);
    // Inside a batch the fill needs no savepoint of its own: a fill the batch cannot book
    // refuses the whole batch, whose rollback undoes this fill too.
    std::optional<JournalTransaction> own;
    if (!batchMode_)
        own.emplace(db_);
    if (own && db_.isOpen() && !own->ok()) {
        logFormatted(LogLevel::Warn, "Journal DB: fill on {} not booked — no transaction ({})", tsStd(symbol),
                     tsStd(db_.lastError()));
        return false;
    }
    TradeFill proto;
    proto.unixMs = timeMs;
    proto.price = price;
    proto.orderId = orderId;
    proto.intentPrice = intentPrice;
    proto.source = source;
    proto.importKey = importKey;
    proto.feeSource = static_cast<FeeSource>(feeSource);
    if (!bookFill(k, account, symbol, scope, x, price, fee / qty, proto, timeMs)) {
        const QString why = db_.lastError();
        if (own)
            own->rollback();
        if (toFile)
            noteWrite(false, why);
        return false;
    }
    const bool booked = !own || !own->ok() || own->commit();
    // Inside a caller's transaction the fill reaches the file only with the caller's commit.
    if (toFile && (!booked || !inTransaction()))
        noteWrite(booked, db_.lastError());
    return booked;
}

bool TradeStore::bookFill(const QString& k, const QString& account, const QString& symbol, const QString& scope, int x,
                          double price, double unitFee, const TradeFill& proto, qint64 timeMs) {
    TradeFill base = proto;
    while (x != 0) {
        const auto found = open_.constFind(k);
        if (found == open_.constEnd()) {
            OpenTrade o;
            const qint64 id = nextOpenId_;
            remember([this, id] { nextOpenId_ = id; });
            --nextOpenId_;
            RoundTripTrade& t = o.trade;
            t.id = id;
            t.account = account.trimmed().toUpper();
            t.symbol = symbol.trimmed().toUpper();
            t.direction = x > 0 ? 1 : -1;
            // A future the contract table does not hold has no point value: 0 books its result
            // as unknown (0 in every sum, "unknown" in its cell) rather than a guess of 1.
            const double m = contractMultiplier(t.symbol);
            t.multiplier = isUnpricedFuture(t.symbol) ? 0.0 : m > 0 ? m : 1.0;
            t.openMs = timeMs;
            o.scope = scope.trimmed();
            TradeFill f = base;
            f.qty = x;
            f.fee = unitFee * std::abs(x);
            t.entryFills << f;
            t.fees = f.fee;
            t.qtyMax = std::abs(x);
            o.posQty = x;
            o.avgOpenPx = price;
            const auto bracket = pendingBrackets_.constFind(k);
            if (bracket != pendingBrackets_.constEnd()) {
                t.plannedStop = bracket->first;
                t.plannedTarget = bracket->second;
                const QPair<double, double> b = bracket.value();
                remember([this, k, b] { pendingBrackets_.insert(k, b); });
                pendingBrackets_.remove(k);
            }
            if (!f.importKey.isEmpty())
                addKey(pendingImportKeys_, importKeyId(f.source, f.importKey));
            setOpenTrip(k, o);
            if (!persistOpenTrip(k, o))
                return false;
            if (!batchMode_)
                announce([this, id] { emit tradeOpened(id); });
            return true;
        }
        OpenTrade o = found.value();
        const int p = o.posQty;
        const qint64 id = o.trade.id;
        if ((p > 0) == (x > 0)) {
            o.avgOpenPx = (o.avgOpenPx * std::abs(p) + price * std::abs(x)) / (std::abs(x) + std::abs(p));
            o.posQty = p + x;
            o.trade.qtyMax = std::max(o.trade.qtyMax, static_cast<double>(std::abs(p + x)));
            TradeFill f = base;
            f.qty = x;
            f.fee = unitFee * std::abs(x);
            o.trade.entryFills << f;
            o.trade.fees += f.fee;
            if (!f.importKey.isEmpty())
                addKey(pendingImportKeys_, importKeyId(f.source, f.importKey));
            setOpenTrip(k, o);
            if (!persistOpenTrip(k, o))
                return false;
            if (!batchMode_)
                announce([this, id] { emit tradeUpdated(id); });
            return true;
        }
        const int portion = std::min(std::abs(x), std::abs(p));
        const int q = x > 0 ? portion : -portion;
        TradeFill f = base;
        f.qty = q;
        f.fee = unitFee * portion;
        o.trade.exitFills << f;
        o.trade.fees += f.fee;
        o.realizedPts += (price - o.avgOpenPx) * (-q);
        o.posQty = p + q;
        if (!f.importKey.isEmpty())
            addKey(pendingImportKeys_, importKeyId(f.source, f.importKey));
        if (o.posQty != 0) {
            setOpenTrip(k, o);
            if (!persistOpenTrip(k, o))
                return false;
            if (!batchMode_)
                announce([this, id] { emit tradeUpdated(id); });
        } else {
            eraseOpenTrip(k);
            if (!closeTrade(k, std::move(o), timeMs))
                return false;
        }
        x -= q;
        base.importKey = tsReopenKey(base.importKey);
    }
    return true;
}

void TradeStore::applyFeeHonesty(RoundTripTrade* t) {
    if (!t)
        return;
    t->feesEstimated = false;
    t->feesUnverified = false;
    for (const QList<TradeFill>* list : {&t->entryFills, &t->exitFills})
        for (const TradeFill& f : *list) {
            t->feesEstimated = t->feesEstimated || f.feeSource == FeeSource::Estimated;
            t->feesUnverified = t->feesUnverified || f.feeSource == FeeSource::Unverified;
        }
}

void TradeStore::finishClose(RoundTripTrade& t) {
    double fees = 0;
    double points = 0;
    // The trip closed at its latest fill, which is not the flattening one when fills that carry
    // their own time come out of that order (a manual trade merged into an open trip, an import
    // netting into one): its hold is never below zero. The open time stays the first booked
    // fill's, by which the trip is known to its checkpoints and to an import beside it.
    for (const QList<TradeFill>* list : {&t.entryFills, &t.exitFills})
        for (const TradeFill& f : *list) {
            fees += f.fee;
            points += -f.qty * f.price;
            t.closeMs = std::max(t.closeMs, f.unixMs);
        }
    t.fees = journalMoney(fees);
    t.grossPnl = journalMoney(points * t.multiplier);
    t.netPnl = journalMoney(t.grossPnl - t.fees);
    applyFeeHonesty(&t);
    // Money at risk needs a point value: a future the contract table cannot price has none, and
    // its R would be the fees over nothing (an R of minus infinity in every expectancy).
    if (isMarketPriceOf(t.plannedStop, t.symbol) && t.multiplier > 0) {
        const double d = std::fabs(t.avgEntryPx() - t.plannedStop);
        if (d > 1e-9) {
            // On the money grid like the net, so a winner of exactly its risk is 1R, not the
            // 0.99999999999996R that a CL stop three cents away made of it (the histogram's "0").
            t.initialRisk = journalMoney(t.multiplier * d * t.qtyMax);
            t.rMultiple = journalR(t.netPnl / t.initialRisk);
        }
    }
}

bool TradeStore::closeTrade(const QString& k, OpenTrade trip, qint64 closeMs) {
    RoundTripTrade t = trip.trade;
    t.closeMs = closeMs;
    finishClose(t);
    const qint64 oldId = t.id;
    bool written = false;
    if (db_.isOpen() && !failCloseWrites_ && batchMode_) {
        // A batch's checkpoints are written at its end, and a refused trade refuses the whole
        // batch, whose rollback takes the trade's rows with it: they need no savepoint of their
        // own. The batch's tag goes in with them.
        if (batchTagId_ > 0 && !t.tagIds.contains(batchTagId_))
            t.tagIds.append(batchTagId_);
        const qint64 id = db_.insertTrade(t, false);
        if (id >= 1) {
            t.id = id;
            written = true;
        }
    } else if (db_.isOpen() && !failCloseWrites_) {
        JournalTransaction inner(db_);
        if (inner.ok()) {
            const qint64 id = db_.insertTrade(t);
            // The checkpoint goes with the trade, and only this trip's own (scope included).
            if (id >= 1 && db_.deleteOpenTrip(k) && inner.commit()) {
                t.id = id;
                written = true;
            } else {
                inner.rollback();
            }
        }
    }
    // The keys of what closed are found in the file from now on (or in the close waiting for it).
    for (const ImportKeyId& id : keyIdsOf(t))
        dropKey(pendingImportKeys_, id);
    const qint64 storedId = t.id;
    if (batchMode_) {
        // A batch's trades are in the file, in its transaction: none is held here. An import
        // is one transaction: a trade that cannot be written refuses the batch.
        ++batchClosed_;
        return written;
    }
    if (written) {
        // Kept among the recent ones for the editors; a rollback takes the row and this copy.
        keepRecent(t);
        remember([this, storedId] { forgetRecent(storedId); });
    }
    if (!written && saved(trip)) {
        // The pending close goes into the file as a checkpoint of its own, under its own key:
        // a restart finishes it, and a new trip on the same key never touches it.
        OpenTrade closing = trip;
        closing.posQty = 0;
        const QString pk = pendingCloseKey(k, t.openMs);
        JournalTransaction c(db_);
        if (!c.ok() || !db_.saveOpenTrip(rowFor(pk, closing)) || !db_.deleteOpenTrip(k) || !c.commit())
            return false;
        enqueueFailedClose(t, pk);
    } else if (!written) {
        enqueueFailedClose(t, QString());
    }
    logFormatted(LogLevel::Info, "Journal round trip closed — {} {} x{} net ${:.2f} (id {})", tsStd(t.symbol),
                 tsSide(t.direction), t.qtyMax, t.netPnl, t.id);
    const qint64 prevId = lastClosedId_;
    const QString prevJson = lastClosedEntryJson_;
    const bool prevUnavailable = lastClosedUnavailable_;
    remember([this, prevId, prevJson, prevUnavailable] {
        lastClosedId_ = prevId;
        lastClosedEntryJson_ = prevJson;
        lastClosedUnavailable_ = prevUnavailable;
    });
    lastClosedId_ = t.id;
    lastClosedEntryJson_ = trip.entryJson;
    lastClosedUnavailable_ = trip.entryContextUnavailable;
    if (t.id != oldId)
        announce([this, oldId, storedId] { emit tradeIdChanged(oldId, storedId); });
    announce([this, storedId] { emit tradeClosed(storedId); });
    return true;
}

void TradeStore::enqueueFailedClose(const RoundTripTrade& trade, const QString& checkpointKey) {
    const qint64 id = trade.id;
    pendingClose_.append(trade);
    pendingCloseKeys_.insert(id, checkpointKey);
    remember([this, id] {
        for (qsizetype i = pendingClose_.size() - 1; i >= 0; --i)
            if (pendingClose_[i].id == id)
                pendingClose_.removeAt(i);
        pendingCloseKeys_.remove(id);
    });
    if (!retryTimer_.isActive())
        retryTimer_.start();
    logFormatted(LogLevel::Warn,
                 "Journal close write FAILED (DB locked/full) — {} {} net ${:.2f} held in memory (id {}); retrying "
                 "every {}s ({} pending)",
                 tsStd(trade.symbol), tsSide(trade.direction), trade.netPnl, id, kRetryIntervalMs / 1000,
                 pendingClose_.size());
    announce([this] { emit journalPersistBacklogChanged(persistBacklog()); });
    noteWrite(false, db_.lastError());
}

int TradeStore::persistBacklog() const { return static_cast<int>(pendingClose_.size() + pendingEdits_.size()); }

bool TradeStore::takeFreedFile() {
    if (!awaitingFile_)
        return true;
    // Another store on the same file may have opened it first: the book is read all the same.
    if (!db_.isOpen() && !db_.openOnceFree())
        return false;
    awaitingFile_ = false;
    load();
    emit storeReset();
    return true;
}

QString TradeStore::whyNotOpen() const {
    // A journal that opens once its folder or its file is free keeps what waits for it: not
    // "this session keeps nothing".
    if (db_.folderRefused() || db_.heldAtOpen())
        return db_.writeRefusal();
    const QString error = db_.lastError().trimmed();
    return error.isEmpty() ? QStringLiteral("journal.db could not be opened; this session keeps nothing")
                           : QStringLiteral("journal.db could not be opened (%1); this session keeps nothing")
                                 .arg(error.left(200));
}

void TradeStore::noteWrite(bool ok, const QString& why) {
    if (ok) {
        // Writing works again only when nothing is left waiting for the file.
        if (notSaving_.isEmpty() || persistBacklog() > 0 || !db_.isOpen() || !db_.writeRefusal().isEmpty())
            return;
        notSaving_.clear();
        logFormatted(LogLevel::Info, "Journal: writes reach journal.db again");
        emit journalSavingChanged(true, QString());
        return;
    }
    // The file's own words, turned into what the trader can act on.
    QString reason = db_.writeRefusal();
    if (reason.isEmpty()) {
        const QString e = why.trimmed().left(200);
        if (e.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
            reason = QStringLiteral("the disk that holds journal.db is full (%1)").arg(e);
        else if (e.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive))
            reason = QStringLiteral("journal.db could not be written (%1): the disk may be full or failing").arg(e);
        else if (e.contains(QLatin1String("readonly"), Qt::CaseInsensitive) ||
                 e.contains(QLatin1String("read-only"), Qt::CaseInsensitive))
            reason = QStringLiteral("journal.db is read-only to this terminal (%1)").arg(e);
        else if (e.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
                 e.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive))
            reason = QStringLiteral("another program holds journal.db locked (%1); what you book waits and is "
                                    "written as soon as it lets go")
                         .arg(e);
        else if (e.contains(QLatin1String("malformed"), Qt::CaseInsensitive) ||
                 e.contains(QLatin1String("not a database"), Qt::CaseInsensitive))
            reason = QStringLiteral("journal.db is damaged (%1)").arg(e);
        else if (e.startsWith(QLatin1String("journal.db")))
            reason = e;
        else
            reason = e.isEmpty() ? QStringLiteral("a write did not reach journal.db")
                                 : QStringLiteral("journal.db refused a write (%1)").arg(e);
    }
    if (notSaving_ == reason)
        return;
    if (notSaving_.isEmpty())
        logFormatted(LogLevel::Warn, "Journal: NOT SAVING — {}", tsStd(reason));
    notSaving_ = reason;
    emit journalSavingChanged(false, reason);
}

void TradeStore::clearPendingCloseWritesForTest() {
    pendingClose_.clear();
    pendingCloseKeys_.clear();
}

void TradeStore::retryPendingCloseWrites() {
    // A journal that could not open for its folder or another program's lock is tried again
    // here too, so its history shows and the chip clears without waiting for the next fill.
    if (awaitingFile_) {
        if (!takeFreedFile())
            return;
        noteWrite(true);
    }
    if (pendingClose_.isEmpty() && pendingEdits_.isEmpty()) {
        retryTimer_.stop();
        return;
    }
    // A batch holding the file would keep each write waiting: they go after it.
    if (!db_.isOpen() || inTransaction() || fileHeldByBatch())
        return;
    bool wrote = false;
    for (qsizetype i = pendingClose_.size() - 1; i >= 0; --i) {
        const qint64 oldId = pendingClose_[i].id;
        RoundTripTrade* current = &pendingClose_[i];
        if (failCloseWrites_)
            continue;
        // The trade as it stands now, edits made while it waited included.
        const QString pk = pendingCloseKeys_.value(oldId);
        JournalTransaction tx(db_);
        const qint64 id = tx.ok() ? db_.insertTrade(*current) : -1;
        if (id < 1 || (!pk.isEmpty() && !db_.deleteOpenTrip(pk)) || !tx.commit()) {
            tx.rollback();
            continue;
        }
        current->id = id;
        const QString symbol = current->symbol;
        keepRecent(*current);
        pendingClose_.removeAt(i);
        pendingCloseKeys_.remove(oldId);
        if (lastClosedId_ == oldId)
            lastClosedId_ = id;
        wrote = true;
        logFormatted(LogLevel::Info, "Journal deferred close persisted — {} (id {} -> {})", tsStd(symbol), oldId, id);
        emit tradeIdChanged(oldId, id);
        emit tradeUpdated(id);
    }
    const QList<qint64> edits(pendingEdits_.cbegin(), pendingEdits_.cend());
    for (qint64 id : edits) {
        RoundTripTrade* t = findMutable(id);
        if (!t || id <= 0 || writeEdits(*t)) {
            pendingEdits_.remove(id);
            wrote = true;
        }
    }
    if (wrote) {
        emit journalPersistBacklogChanged(persistBacklog());
        noteWrite(true);
    }
    if (pendingClose_.isEmpty() && pendingEdits_.isEmpty())
        retryTimer_.stop();
}

void TradeStore::flushForQuit() {
    emit aboutToFlush();
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        persistOpenTrip(it.key(), it.value());
    runPendingDelete();
    retryPendingCloseWrites();
}

// ---- brackets, ticks, entry context ------------------------------------------------------

void TradeStore::recordBracket(const QString& symbol, double stop, double target, const QString& account,
                               const QString& scope) {
    if (symbol.trimmed().isEmpty())
        return;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A level below zero is a real one where the market trades there (a CL stop at -40.00
    // under a long at -37.63); zero stays the caller's "none".
    const double s = isMarketPriceOf(stop, symbol) ? stop : nan;
    const double t = isMarketPriceOf(target, symbol) ? target : nan;
    if (std::isnan(s) && std::isnan(t))
        return;
    const QString k = key(account, symbol, scope);
    const auto it = open_.find(k);
    if (it == open_.end()) {
        pendingBrackets_.insert(k, {s, t});
        return;
    }
    it->trade.plannedStop = s;
    it->trade.plannedTarget = t;
    persistOpenTrip(k, it.value());
    emit tradeUpdated(it->trade.id);
}

void TradeStore::clearPendingBracket(const QString& symbol, const QString& account, const QString& scope) {
    if (symbol.trimmed().isEmpty())
        return;
    pendingBrackets_.remove(key(account, symbol, scope));
}

void TradeStore::onTick(const QString& symbol, double price) { markTick(symbol, price, QString(), QString()); }

void TradeStore::onTickFor(const QString& account, const QString& symbol, double price, const QString& scope,
                           qint64 atMs) {
    const QString a = account.trimmed().toUpper();
    if (a.isEmpty())
        return;
    markTick(symbol, price, a, scope.trimmed(), atMs);
}

void TradeStore::markTick(const QString& symbol, double price, const QString& account, const QString& scope,
                          qint64 atMs) {
    if (open_.isEmpty() || !std::isfinite(price) || !isMarketPriceOf(price, symbol))
        return;
    // Every print batch comes here: no allocation, no checkpoint, one update signal per trip
    // in any 500 ms.
    const QStringView s = QStringView(symbol).trimmed();
    if (s.isEmpty())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A dated contract (an import leaves ESH26 or CLG27 open) is priced by its root's prints
    // ("ES", "CL") while it is the front contract of the root's own listing cycle; the exchange's
    // date is asked once, and only then.
    QDate exchangeDay;
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        OpenTrade& o = it.value();
        RoundTripTrade& t = o.trade;
        if (t.symbol.size() != s.size() || QStringView(t.symbol).compare(s, Qt::CaseInsensitive) != 0) {
            if (t.symbol.size() <= s.size() || !QStringView(t.symbol).startsWith(s, Qt::CaseInsensitive))
                continue;
            if (!exchangeDay.isValid()) {
                const qint64 pinned = fixedNowMsRef();
                exchangeDay = newYorkDate(pinned != 0 ? pinned : now);
            }
            if (!isFrontContractOf(t.symbol, s, exchangeDay))
                continue;
        }
        if (account.isEmpty()) {
            if (t.account == QLatin1String("SIM"))
                continue;
        } else if (t.account != account || (!scope.isEmpty() && o.scope != scope)) {
            continue;
        }
        const double e = journalMoney(t.multiplier * (o.realizedPts + (price - o.avgOpenPx) * o.posQty));
        // A replayed print is timed on its tape, as the replayed trip's fills are.
        const qint64 at = atMs > 0 ? atMs : now;
        if (e > t.mfe) {
            t.mfe = e;
            t.timeToMfeMs = std::max<qint64>(0, at - t.openMs);
        }
        if (e < t.mae) {
            t.mae = e;
            t.timeToMaeMs = std::max<qint64>(0, at - t.openMs);
        }
        t.grossPnl = e;
        t.netPnl = journalMoney(e - t.fees);
        if (now - o.lastTickEmitMs > 499) {
            o.lastTickEmitMs = now;
            tickUpdate_ = true;
            emit tradeUpdated(t.id);
            tickUpdate_ = false;
        }
    }
}

void TradeStore::setEntryContext(qint64 id, const QString& json) {
    if (json.isEmpty())
        return;
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->trade.id != id)
            continue;
        it->entryJson = json;
        it->entryContextUnavailable = false;
        persistOpenTrip(it.key(), it.value());
        return;
    }
}

TradeStore::ClosedEntryContext TradeStore::takeEntryContext(qint64 id) {
    if (id == 0 || id != lastClosedId_)
        return {};
    ClosedEntryContext out{lastClosedEntryJson_, lastClosedUnavailable_};
    lastClosedId_ = 0;
    lastClosedEntryJson_.clear();
    lastClosedUnavailable_ = false;
    return out;
}

} // namespace quorvane
