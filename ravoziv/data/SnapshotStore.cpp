// Snapshot store; see SnapshotStore.h. JSON is parsed before the lock is taken and
// signals are emitted after it is released, so listeners may call straight back in.
#include "data/SnapshotStore.h"

#include "core/Translation.h"

#include "data/ChartHistoryReader.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace quorvane {
namespace {

// Keeps the latest service documents in memory and tells listeners when a new one has arrived. The
// chart entry points meet in ingestChartHistory, which stores a small record of the last bar
// beside the packed bytes; options and time and sales share one pair of helpers, and the list
// documents another. One mutex guards the tables, and a single rising touch counter orders chart
// and symbol entries for eviction, so a read that touches an entry also keeps it longer. Refused
// input leaves what was held in place.
bool parseSnapshotObject(const QByteArray& bytes, QJsonObject* out) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

// Compares the bar count, the last bar and two feed flags, not the earlier bars or the delay in
// seconds. Exact comparison of doubles works here because the same JSON number parses to the same
// value.
bool sameBars(const SnapshotHistory& a, const SnapshotHistory& b) {
    return a.barCount == b.barCount && a.barCount >= 1 && a.lastTimeMs == b.lastTimeMs && a.lastOpen == b.lastOpen &&
           a.lastHigh == b.lastHigh && a.lastLow == b.lastLow && a.lastClose == b.lastClose &&
           a.lastVolume == b.lastVolume && a.delayed == b.delayed && a.staleSource == b.staleSource;
}

} // namespace

// The local static is built on the first call, and the language makes that safe when several
// threads call at once.
SnapshotStore& SnapshotStore::instance() {
    static SnapshotStore store;
    return store;
}

bool SnapshotStore::ingestChartJson(const QString& symbol, const QString& timeframe, const QByteArray& bytes) {
    // Counted before the read, so a text that turns out unreadable counts too.
    m_chartDocumentsRead.fetch_add(1, std::memory_order_relaxed);
    // The record needs the members beside the bars and the last bar alone. A history of volume
    // bars carries every bar's price levels: made into a QJsonDocument it was three quarters of
    // the chart's ingest at start; the reader walks the text once and makes values of those only.
    ChartHistoryReader reader;
    if (!reader.read(bytes))
        return false;
    const int barCount = reader.barCount();
    if (barCount < 1)
        return false;
    return ingestChartHistory(symbol, timeframe, bytes, reader.members(), barCount,
                              reader.bars(barCount - 1, barCount).first().toObject());
}

// Gives no position for the last bar, so the whole document is packed as the head and the tail
// stays empty.
bool SnapshotStore::ingestChartDocument(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                                        const QJsonObject& root) {
    const QJsonArray ohlc = root.value(QLatin1String("ohlc")).toArray();
    if (ohlc.isEmpty())
        return false;
    return ingestChartHistory(symbol, timeframe, bytes, root, int(ohlc.size()), ohlc.last().toObject());
}

bool SnapshotStore::ingestChartHistory(const QString& symbol, const QString& timeframe, const QByteArray& bytes,
                                       const QJsonObject& members, int barCount, const QJsonObject& last,
                                       qsizetype lastBarAt) {
    if (barCount < 1)
        return false;
    SnapshotHistory meta;
    meta.symbol = symbol.toUpper();
    meta.timeframe = timeframe;
    meta.barCount = int32_t(barCount);
    int64_t t = last.value(QLatin1String("time")).toInteger();
    // Times up to this bound are taken as seconds and scaled, larger ones as milliseconds already:
    // 1700000000 becomes 1700000000000. Zero, which a missing time also yields, stays zero.
    if (t >= 1 && t <= 999'999'999'999LL)
        t *= 1000;
    meta.lastTimeMs = t;
    meta.lastOpen = last.value(QLatin1String("open")).toDouble();
    meta.lastHigh = last.value(QLatin1String("high")).toDouble();
    meta.lastLow = last.value(QLatin1String("low")).toDouble();
    meta.lastClose = last.value(QLatin1String("close")).toDouble();
    meta.lastVolume = last.value(QLatin1String("volume")).toDouble();
    meta.delayed = members.value(QLatin1String("delayed")).toBool(false);
    meta.delaySeconds = int32_t(members.value(QLatin1String("delay_seconds")).toInteger(0));
    meta.staleSource = members.value(QLatin1String("stale_source")).toBool(false);

    const Key key{meta.symbol, timeframe};
    // Kept packed: the answer is read back only to tell an unchanged one and to lay older
    // pages under it, and a chart's history is hundreds of kilobytes of JSON per symbol, for
    // every chart the desk has fetched (the fastest zlib level packs it about six to one).
    // qCompress leaves its output in a buffer of the input's size: squeezed, the packed
    // answer holds only its own bytes. A history whose head (all before its last bar) prints as the
    // one held shares the packed head and keeps only its new tail.
    PackedChart next;
    // With 300000 bytes and the last bar at 299880, the head is the first 299880 bytes and the
    // tail the other 120. A position outside the text falls to the branch that packs everything.
    if (lastBarAt > 0 && lastBarAt < bytes.size()) {
        next.headSize = lastBarAt;
        next.headPrint = m_printOf(QByteArrayView(bytes).first(lastBarAt));
        next.tail = bytes.mid(lastBarAt);
        // This lock ends with the branch. The packed head taken from the held entry is an
        // implicitly shared copy, so it stays good even if that entry is replaced or evicted
        // before the second lock.
        QMutexLocker lock(&m_mutex);
        const auto held = m_chartPayloads.constFind(key);
        if (held != m_chartPayloads.cend() && held->headSize == next.headSize && held->headPrint == next.headPrint)
            next.packed = held->packed;
    } else {
        next.headSize = bytes.size();
    }
    // Reached with no head to share. Packing is the slow step and runs between the two locks, so
    // readers of other documents do not wait for it. Only headSize bytes go in; the tail is kept
    // apart.
    if (next.packed.isEmpty()) {
        next.packed = qCompress(reinterpret_cast<const uchar*>(bytes.constData()), next.headSize, 1);
        next.packed.squeeze();
    }
    bool changed = true;
    {
        QMutexLocker lock(&m_mutex);
        const auto existing = m_chartMeta.constFind(key);
        // An equal record only silences the signal. The record and the bytes below are stored
        // either way.
        if (existing != m_chartMeta.cend() && sameBars(*existing, meta))
            changed = false;
        m_chartMeta.insert(key, meta);
        m_chartPayloads.insert(key, next);
        m_chartTouch.insert(key, ++m_touchCounter);
        // Evicts the chart with the lowest touch number, found by a plain scan of at most a few
        // dozen entries. With 48 charts held, a 49th key pushes out the one longest unread and
        // unwritten. Payload, record and touch number go together, since the three tables must
        // hold the same keys.
        while (m_chartPayloads.size() > kChartCapacity) {
            auto oldest = m_chartTouch.cbegin();
            for (auto it = m_chartTouch.cbegin(); it != m_chartTouch.cend(); ++it) {
                if (it.value() < oldest.value())
                    oldest = it;
            }
            // The key just stored has the highest number, so it comes up as oldest only when
            // nothing else is left to evict.
            if (oldest.key() == key)
                break;
            // Copied because the iterator's key lives in the touch table and would go with its
            // entry.
            const Key victim = oldest.key();
            m_chartPayloads.remove(victim);
            m_chartMeta.remove(victim);
            m_chartTouch.remove(victim);
        }
    }
    // The signal carries the upper-cased symbol, so listeners must compare against that form. An
    // unchanged history still returns true.
    if (changed)
        emit historyIngested(key.symbol, timeframe);
    return true;
}

// Stores nothing and leaves any held chart alone; it only passes the gap on to listeners, with the
// symbol as given.
void SnapshotStore::reportHistoryMissing(const QString& symbol, const QString& timeframe, int gap,
                                         const QString& detail) {
    emit historyMissing(symbol, timeframe, gap, detail);
}

// The meaning of detail depends on the gap: for NotAnswered it is an optional reason in brackets,
// for NotServed the kind of bars, which comes before the symbol in the sentence.
QString SnapshotStore::historyGapText(int gap, const QString& symbol, const QString& detail) {
    const QString shown = symbol.toUpper();
    switch (gap) {
    case NoBars:
        return tr_("NO BARS FOR %1").arg(shown);
    case Unreadable:
        return tr_("THE HISTORY FOR %1 COULD NOT BE READ").arg(shown);
    case NotAnswered:
        // Both values go into one arg call, so a percent sign within the symbol or the detail is
        // not taken for a place marker.
        return detail.isEmpty() ? tr_("NO ANSWER FOR THE HISTORY OF %1").arg(shown)
                                : tr_("NO ANSWER FOR THE HISTORY OF %1 (%2)").arg(shown, detail);
    case NotServed:
        return tr_("THE SERVICE DOES NOT SERVE %1 BARS FOR %2").arg(detail.toUpper(), shown);
    default:
        return QString();
    }
}

QByteArray SnapshotStore::rawChartJson(const QString& symbol, const QString& timeframe) {
    return rawChartJson(symbol, timeframe, nullptr);
}

QByteArray SnapshotStore::rawChartJson(const QString& symbol, const QString& timeframe, ChartHeld* identity) {
    const Key key{symbol.toUpper(), timeframe};
    PackedChart held;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_chartPayloads.constFind(key);
        if (it == m_chartPayloads.cend())
            return {};
        // Touched only once the key is known to be held. A touch number without a payload could be
        // picked as the oldest and evicted in place of a real chart.
        m_chartTouch.insert(key, ++m_touchCounter);
        // Copies shared buffers, not their bytes, so the lock is short and the unpacking below
        // runs without it.
        held = it.value();
    }
    // Taken from the same copy as the returned bytes, so the two agree even if another thread
    // ingests a new history meanwhile.
    if (identity)
        *identity = ChartHeld{held.headSize, held.headPrint, held.tail};
    m_chartsUnpacked.fetch_add(1, std::memory_order_relaxed);
    return qUncompress(held.packed) + held.tail;
}

// Answers from the stored sizes, print and tail without unpacking. The identity pointer must not
// be null, unlike in rawChartJson.
bool SnapshotStore::chartHeld(const QString& symbol, const QString& timeframe, ChartHeld* identity) {
    const Key key{symbol.toUpper(), timeframe};
    QMutexLocker lock(&m_mutex);
    const auto it = m_chartPayloads.constFind(key);
    if (it == m_chartPayloads.cend())
        return false;
    m_chartTouch.insert(key, ++m_touchCounter);
    *identity = ChartHeld{it->headSize, it->headPrint, it->tail};
    return true;
}

bool SnapshotStore::chartJsonEquals(const QString& symbol, const QString& timeframe, const QByteArray& bytes) {
    const Key key{symbol.toUpper(), timeframe};
    PackedChart held;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_chartPayloads.constFind(key);
        // With nothing held, only empty bytes count as equal.
        if (it == m_chartPayloads.cend())
            return bytes.isEmpty();
        m_chartTouch.insert(key, ++m_touchCounter);
        held = it.value();
    }
    // The cheap checks come first, and they also make the next step valid: once the lengths add
    // up, the first headSize bytes are sure to exist in the text compared.
    if (held.headSize + held.tail.size() != bytes.size() || !bytes.endsWith(held.tail))
        return false;
    // Only the head is left to compare. This unpacking is not added to the chartsUnpacked count.
    return qUncompress(held.packed) == QByteArrayView(bytes).first(held.headSize);
}

// Does not touch the entry, so asking for the record does not protect a chart from eviction. The
// record pointer must not be null.
bool SnapshotStore::chartRecord(const QString& symbol, const QString& timeframe, SnapshotHistory* record) const {
    const Key key{symbol.toUpper(), timeframe};
    QMutexLocker lock(&m_mutex);
    const auto it = m_chartMeta.constFind(key);
    if (it == m_chartMeta.cend())
        return false;
    *record = it.value();
    return true;
}

// Each output may be null, so a call without any simply asks whether a record is held.
bool SnapshotStore::chartFeedMeta(const QString& symbol, const QString& timeframe, bool* delayed, int* delaySeconds,
                                  bool* staleSource) const {
    const Key key{symbol.toUpper(), timeframe};
    QMutexLocker lock(&m_mutex);
    const auto it = m_chartMeta.constFind(key);
    if (it == m_chartMeta.cend())
        return false;
    if (delayed)
        *delayed = it->delayed;
    if (delaySeconds)
        *delaySeconds = it->delaySeconds;
    if (staleSource)
        *staleSource = it->staleSource;
    return true;
}

// Requires the named member to be an array with at least one element; a missing member reads as an
// empty array and is refused, so an empty answer does not wipe out the last useful one. The bytes
// are kept unpacked.
bool SnapshotStore::ingestSymbolDocument(SymbolTable& table, int capacity, const QString& symbol,
                                         const QByteArray& bytes, const char* arrayMember) {
    if (symbol.isEmpty() || bytes.isEmpty())
        return false;
    QJsonObject root;
    if (!parseSnapshotObject(bytes, &root) || root.value(QLatin1String(arrayMember)).toArray().isEmpty())
        return false;
    const QString key = symbol.toUpper();
    QMutexLocker lock(&m_mutex);
    table.payloads.insert(key, bytes);
    // The counter is shared with the charts, which does no harm: numbers are compared only within
    // one table.
    table.touch.insert(key, ++m_touchCounter);
    // Same eviction as for charts, with the table's own capacity; payload and touch number are
    // removed as a pair.
    while (table.payloads.size() > capacity) {
        auto oldest = table.touch.cbegin();
        for (auto it = table.touch.cbegin(); it != table.touch.cend(); ++it) {
            if (it.value() < oldest.value())
                oldest = it;
        }
        if (oldest.key() == key)
            break;
        const QString victim = oldest.key();
        table.payloads.remove(victim);
        table.touch.remove(victim);
    }
    return true;
}

// A hit renews the entry's touch number, which is why this read is not const. An unknown symbol
// returns empty bytes and adds nothing.
QByteArray SnapshotStore::readSymbolDocument(SymbolTable& table, const QString& symbol) {
    const QString key = symbol.toUpper();
    QMutexLocker lock(&m_mutex);
    const auto it = table.payloads.constFind(key);
    if (it == table.payloads.cend())
        return {};
    table.touch.insert(key, ++m_touchCounter);
    return it.value();
}

bool SnapshotStore::ingestOptionsChainJson(const QString& symbol, const QByteArray& bytes) {
    if (!ingestSymbolDocument(m_options, kOptionsCapacity, symbol, bytes, "entries"))
        return false;
    // The helper has released the lock by now. The signal goes out for every accepted document,
    // even one identical to the last.
    emit optionsChainIngested(symbol.toUpper());
    return true;
}

QByteArray SnapshotStore::rawOptionsChainJson(const QString& symbol) { return readSymbolDocument(m_options, symbol); }

bool SnapshotStore::ingestTimeSalesJson(const QString& symbol, const QByteArray& bytes) {
    if (!ingestSymbolDocument(m_timeSales, kTimeSalesCapacity, symbol, bytes, "prints"))
        return false;
    emit timeSalesIngested(symbol.toUpper());
    return true;
}

QByteArray SnapshotStore::rawTimeSalesJson(const QString& symbol) { return readSymbolDocument(m_timeSales, symbol); }

// Unlike the symbol tables, this accepts an empty array: a document with no positions or orders
// left is news and must replace the old list. The slot is one of the store's own members, so it is
// written under the lock.
bool SnapshotStore::ingestListDocument(QByteArray& slot, const QByteArray& bytes, const char* arrayMember) {
    if (bytes.isEmpty())
        return false;
    QJsonObject root;
    if (!parseSnapshotObject(bytes, &root) || !root.value(QLatin1String(arrayMember)).isArray())
        return false;
    QMutexLocker lock(&m_mutex);
    slot = bytes;
    return true;
}

bool SnapshotStore::ingestAlertsJson(const QByteArray& bytes) {
    if (!ingestListDocument(m_alerts, bytes, "alerts"))
        return false;
    emit alertsIngested();
    return true;
}

bool SnapshotStore::ingestScannerJson(const QByteArray& bytes) {
    if (!ingestListDocument(m_scanner, bytes, "scanner"))
        return false;
    emit scannerIngested();
    return true;
}

bool SnapshotStore::ingestPositionsJson(const QByteArray& bytes) {
    if (!ingestListDocument(m_positions, bytes, "positions"))
        return false;
    emit positionsIngested();
    return true;
}

bool SnapshotStore::ingestOrdersJson(const QByteArray& bytes) {
    if (!ingestListDocument(m_orders, bytes, "orders"))
        return false;
    emit ordersIngested();
    return true;
}

// The account member is an object, not an array, so the list helper cannot check it.
bool SnapshotStore::ingestAccountJson(const QByteArray& bytes) {
    QJsonObject root;
    if (bytes.isEmpty() || !parseSnapshotObject(bytes, &root) || !root.value(QLatin1String("account")).isObject())
        return false;
    {
        // The inner scope frees the mutex before the signal. It is not recursive, so a directly
        // connected listener that read the account back would otherwise deadlock.
        QMutexLocker lock(&m_mutex);
        m_account = bytes;
    }
    emit accountIngested();
    return true;
}

// The lock covers the copy of the shared handle. Until a document has been accepted, this and the
// readers below return empty bytes.
QByteArray SnapshotStore::rawPositionsJson() const {
    QMutexLocker lock(&m_mutex);
    return m_positions;
}

QByteArray SnapshotStore::rawOrdersJson() const {
    QMutexLocker lock(&m_mutex);
    return m_orders;
}

QByteArray SnapshotStore::rawAccountJson() const {
    QMutexLocker lock(&m_mutex);
    return m_account;
}

QByteArray SnapshotStore::rawAlertsJson() const {
    QMutexLocker lock(&m_mutex);
    return m_alerts;
}

QByteArray SnapshotStore::rawScannerJson() const {
    QMutexLocker lock(&m_mutex);
    return m_scanner;
}

// Emits no signal, so views are not told that their data is gone. The touch counter runs on, which
// keeps later numbers rising.
void SnapshotStore::clear() {
    QMutexLocker lock(&m_mutex);
    m_chartPayloads.clear();
    m_chartMeta.clear();
    m_chartTouch.clear();
    m_options = {};
    m_timeSales = {};
    m_positions.clear();
    m_orders.clear();
    m_account.clear();
    m_alerts.clear();
    m_scanner.clear();
}

int SnapshotStore::chartKeyCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_chartPayloads.size());
}

qsizetype SnapshotStore::chartBytesHeld() const {
    QMutexLocker lock(&m_mutex);
    qsizetype held = 0;
    // Sums capacity rather than size, so unused room in a buffer shows up here; keys, records and
    // the other documents are not counted.
    for (const PackedChart& chart : m_chartPayloads)
        held += chart.packed.capacity() + chart.tail.capacity();
    return held;
}

} // namespace quorvane
