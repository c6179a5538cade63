// The memory-only levels store; see LevelsStore.h.
#include "core/levels/LevelsStore.h"

#include "core/Logging.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

bool levelsStoreFinite(const LevelObject& o) {
    return std::isfinite(o.price1) && std::isfinite(o.price2) && std::isfinite(o.price3);
}

} // namespace

// Allocated once and never deleted, so the store outlives static destruction and late callers
// still find it.
LevelsStore& LevelsStore::instance() {
    static LevelsStore* store = new LevelsStore;
    return *store;
}

bool LevelsStore::notifying() const {
    QMutexLocker lock(&m_mutex);
    return m_notify;
}

void LevelsStore::setNotificationsEnabled(bool on) {
    QMutexLocker lock(&m_mutex);
    m_notify = on;
}

bool LevelsStore::notificationsEnabled() const { return notifying(); }

int64_t LevelsStore::upsert(const LevelObject& obj) {
    // A symbol of blanks, a kind outside 0 to Arrow, or a NaN or infinite price is turned away
    // before the lock is taken. remove() and setMuted() rely on the symbol check: they read an
    // empty symbol as "id not found".
    if (obj.symbol.trimmed().isEmpty() || int(obj.kind) < 0 || int(obj.kind) > int(LevelKind::Arrow) ||
        !levelsStoreFinite(obj)) {
        logFormatted(LogLevel::Warn, "LevelsStore: refused level (symbol='{}', kind={})", obj.symbol.toStdString(),
                     int(obj.kind));
        return 0;
    }
    int64_t id = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Stamps strictly increase so creation order survives equal wall-clock readings.
        m_clockMs = std::max<int64_t>(m_clockMs + 1, QDateTime::currentMSecsSinceEpoch());
        if (obj.id <= 0) {
            LevelObject stored = obj;
            stored.id = m_nextId++;
            stored.createdMs = stored.updatedMs = m_clockMs;
            m_objects.append(stored);
            id = stored.id;
        } else {
            for (LevelObject& o : m_objects)
                if (o.id == obj.id) {
                    // The whole object is overwritten, so the store's own creation time is saved
                    // first and put back; the caller's createdMs is ignored here.
                    const int64_t created = o.createdMs;
                    o = obj;
                    o.createdMs = created;
                    o.updatedMs = m_clockMs;
                    id = o.id;
                    break;
                }
            if (id == 0) {
                // A restore of a deleted object (undo) brings it back under its own id.
                LevelObject stored = obj;
                if (stored.createdMs <= 0)
                    stored.createdMs = m_clockMs;
                stored.updatedMs = m_clockMs;
                int at = int(m_objects.size());
                // Walks back from the end past objects created later, which keeps the list in
                // creation order. Restoring one stamped 200 between 100 and 300 puts it at index
                // 1; equal stamps go after those already there.
                while (at > 0 && m_objects[at - 1].createdMs > stored.createdMs)
                    --at;
                m_objects.insert(at, stored);
                // Keeps later new ids clear of the restored one: with the next id at 3, restoring
                // id 7 moves it to 8.
                m_nextId = std::max<int64_t>(m_nextId, obj.id + 1);
                id = obj.id;
            }
        }
    }
    // The signal goes out after the lock's scope has ended, so a directly connected slot can call
    // back into the store. The other changing methods that emit follow the same order.
    if (notifying())
        emit levelsChanged(obj.symbol);
    return id;
}

bool LevelsStore::remove(int64_t id) {
    QString symbol;
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < m_objects.size(); ++i)
            if (m_objects[i].id == id) {
                symbol = m_objects[i].symbol;
                m_objects.removeAt(i);
                break;
            }
    }
    // Every stored symbol passed the blank check in upsert(), so an empty one here means no object
    // had this id, and no signal is sent.
    if (symbol.isEmpty())
        return false;
    if (notifying())
        emit levelsChanged(symbol);
    return true;
}

// Deletes everything under one lock, then emits once per symbol touched rather than once per
// object. Ids that are not stored are skipped and do not appear in removed, which may be null.
void LevelsStore::removeBatch(const QList<int64_t>& ids, QSet<int64_t>* removed) {
    QList<QString> symbols;
    {
        QMutexLocker lock(&m_mutex);
        const QSet<int64_t> wanted(ids.begin(), ids.end());
        for (int i = 0; i < m_objects.size();) {
            if (wanted.contains(m_objects[i].id)) {
                if (removed)
                    removed->insert(m_objects[i].id);
                if (!symbols.contains(m_objects[i].symbol))
                    symbols.append(m_objects[i].symbol);
                // The index stays put after a removal, because the next object has moved into this
                // slot.
                m_objects.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    if (notifying())
        for (const QString& s : symbols)
            emit levelsChanged(s);
}

LevelObject LevelsStore::byId(int64_t id) const {
    QMutexLocker lock(&m_mutex);
    for (const LevelObject& o : m_objects)
        if (o.id == id)
            return o;
    // An unknown id yields a default-constructed object, so callers need to check the result
    // before using it.
    return LevelObject{};
}

QList<LevelObject> LevelsStore::forSymbol(const QString& symbol) const {
    QMutexLocker lock(&m_mutex);
    QList<LevelObject> out;
    for (const LevelObject& o : m_objects)
        if (o.symbol == symbol)
            out.append(o);
    return out;
}

bool LevelsStore::setMuted(int64_t id, bool muted) {
    QString symbol;
    {
        QMutexLocker lock(&m_mutex);
        for (LevelObject& o : m_objects)
            if (o.id == id) {
                o.muted = muted;
                symbol = o.symbol;
            }
    }
    if (symbol.isEmpty())
        return false;
    if (notifying())
        emit levelsChanged(symbol);
    return true;
}

// Returns whether the id was found. Unlike setMuted(), it emits no levelsChanged and leaves
// updatedMs as it was.
bool LevelsStore::setArmed(int64_t id, bool armed) {
    QMutexLocker lock(&m_mutex);
    for (LevelObject& o : m_objects)
        if (o.id == id) {
            o.alertArmed = armed;
            return true;
        }
    return false;
}

QHash<qint64, LevelTouchSummary> LevelsStore::summariesForSymbol(const QString&) const { return {}; }

// Puts ids back to 1 and notifications on, without emitting a signal. The stamp clock keeps its
// value, so stamps go on increasing.
void LevelsStore::clearForTest() {
    QMutexLocker lock(&m_mutex);
    m_objects.clear();
    m_nextId = 1;
    m_notify = true;
}

} // namespace quorvane
