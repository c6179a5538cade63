// Fills into the journal in time order per trip key, holding back what follows a refused one.
#include "journal/JournalFillQueue.h"

#include "core/Logging.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "market/Instruments.h"

#include <QSet>

#include <cmath>

namespace quorvane {

namespace {

// Books fills through the store and keeps the refused ones in waiting_, in arrival order. submit
// first retries what waits, then queues the new fill if its trip key is still blocked, and only
// otherwise tries to book it. The timer runs while fills wait; a released write lock or the
// store's own signal brings a retry forward.
constexpr int kRetryMs = 5000;

QString tripKeyOf(const JournalFillQueue::Fill& f) { return TradeStore::key(f.account, f.symbol, f.scope); }

std::string fqStd(const QString& s) { return s.toStdString(); }

} // namespace

JournalFillQueue::JournalFillQueue(TradeStore& store, QObject* parent) : QObject(parent), store_(store) {
    retryTimer_.setInterval(kRetryMs);
    connect(&retryTimer_, &QTimer::timeout, this, &JournalFillQueue::retry);
    const auto retryWaiting = [this] {
        if (!waiting_.isEmpty())
            retry();
    };
    connect(&store.database(), &JournalDb::writeLockReleased, this, retryWaiting);
    connect(&store, &TradeStore::fillsWelcomeAgain, this, retryWaiting);
}

// Bad quantity, price or symbol drops the fill for good, because no retry could change that. The
// key is checked before booking, so a fill sent twice counts as booked and is not recorded again.
JournalFillQueue::Outcome JournalFillQueue::tryBook(const Fill& f) {
    if (f.qty < 1 || !std::isfinite(f.price) || !isMarketPriceOf(f.price, f.symbol) || f.symbol.trimmed().isEmpty())
        return Outcome::Dropped;
    if (store_.holdsFill(f.source, f.importKey))
        return Outcome::Booked;
    if (store_.recordFillAt(f.symbol, f.side, f.qty, f.price, f.fee, f.orderId, f.intentPrice, f.account, f.timeMs,
                            f.source, f.importKey, f.feeSource, f.scope))
        return Outcome::Booked;
    // Refused with its key still free: the journal could not write it.
    return store_.holdsFill(f.source, f.importKey) ? Outcome::Booked : Outcome::Refused;
}

bool JournalFillQueue::waitsBehind(const QString& tripKey) const {
    for (const Fill& w : waiting_)
        if (tripKeyOf(w) == tripKey)
            return true;
    return false;
}

bool JournalFillQueue::submit(const Fill& fill) {
    if (!waiting_.isEmpty())
        retry();
    // Checked after the retry, which may just have cleared the key. The timer needs no start here:
    // the fill ahead already started it.
    if (waitsBehind(tripKeyOf(fill))) {
        waiting_.append(fill);
        emit waitingChanged(waiting());
        return false;
    }
    switch (tryBook(fill)) {
    case Outcome::Booked:
        return true;
    case Outcome::Dropped:
        return false;
    case Outcome::Refused:
        break;
    }
    logFormatted(LogLevel::Warn, "Journal: fill on {} at {} not written — held in its place, retrying every {}s",
                 fqStd(fill.symbol), fill.timeMs, kRetryMs / 1000);
    waiting_.append(fill);
    if (!retryTimer_.isActive())
        retryTimer_.start();
    emit waitingChanged(waiting());
    return false;
}

void JournalFillQueue::retry() {
    const qsizetype before = waiting_.size();
    QSet<QString> stuck;
    QList<Fill> still;
    // With A1, B1, A2 waiting and A1 refused again, A2 is kept without a try while B1 may be
    // booked, leaving A1, A2.
    for (const Fill& f : std::as_const(waiting_)) {
        const QString k = tripKeyOf(f);
        if (stuck.contains(k)) {
            still.append(f);
            continue;
        }
        if (tryBook(f) == Outcome::Refused) {
            stuck.insert(k);
            still.append(f);
        }
    }
    waiting_ = still;
    if (waiting_.isEmpty())
        retryTimer_.stop();
    // A pass can only shorten the list, so an equal size means nothing changed and no signal is
    // due.
    if (waiting_.size() != before) {
        if (waiting_.isEmpty())
            logFormatted(LogLevel::Info, "Journal: {} held fills written in their order", before);
        emit waitingChanged(waiting());
    }
}

} // namespace quorvane
