// The process-wide store of chart drawings (`LevelObject`) per symbol. This is the memory-only
// form: drawings last for the session. Everything that writes drawings goes through it, so a
// table-backed form can take its place without the chart or its owner changing.
#pragma once

#include "market/LevelObject.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>

namespace quorvane {

class LevelsStore : public QObject {
    Q_OBJECT
public:
    static LevelsStore& instance();

    // Inserts an object with id 0 under a new id (at least 1) or updates the stored one, keeping
    // its creation time; returns the id, or 0 when the object is refused (no symbol, an unknown
    // kind, a price that is not finite). An id that is no longer stored (an undone deletion)
    // comes back under that id.
    int64_t upsert(const LevelObject& obj);
    bool remove(int64_t id);
    // Removes every stored id of `ids`; `removed` receives those that were removed. One
    // `levelsChanged` per symbol touched at the end, unless notifications are off.
    void removeBatch(const QList<int64_t>& ids, QSet<int64_t>* removed = nullptr);
    LevelObject byId(int64_t id) const;
    // The symbol's objects in creation order (symbols compare exactly).
    QList<LevelObject> forSymbol(const QString& symbol) const;
    bool setMuted(int64_t id, bool muted);
    bool setArmed(int64_t id, bool armed);
    // Touch statistics per level id. The memory-only form records no touches, so the map holds
    // nothing until the touch engine lands.
    QHash<qint64, LevelTouchSummary> summariesForSymbol(const QString& symbol) const;

    // The per-change notification switch: while it is off, `upsert` and `remove` stay quiet and
    // the caller announces the change once.
    void setNotificationsEnabled(bool on);
    bool notificationsEnabled() const;

    // Empties the store (tests).
    void clearForTest();

signals:
    void levelsChanged(const QString& symbol);
    void touchesChanged(const QString& symbol);

private:
    LevelsStore() = default;
    bool notifying() const;

    mutable QMutex m_mutex;
    QList<LevelObject> m_objects; // creation order
    int64_t m_nextId = 1;
    int64_t m_clockMs = 0;
    bool m_notify = true;
};

} // namespace quorvane
