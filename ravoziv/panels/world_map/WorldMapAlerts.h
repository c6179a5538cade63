// The map's macro alerts: a strong quake, a category 3 storm, a large equity index move, a
// large 10-year yield move and a country at very high risk each raise one toast, once per key
// for the life of the map; the five newest toasts are kept and each lasts 20 s.
#pragma once

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

#include "panels/world_map/WorldMapRecords.h"

namespace quorvane::worldmap {

struct AlertToast {
    QString title;
    QString detail;
    QString ticker; // may be empty
    uint32_t color = 0;
    qint64 createdMs = 0;
};

inline constexpr size_t kMaxToasts = 5;
inline constexpr qint64 kToastLifeMs = 20000;

class AlertBook {
public:
    // Runs every rule over the data; a key that fired before never fires again.
    void evaluate(const WorldMapData& d, qint64 nowMs);
    // Drops the toasts older than 20 s, keeping the order of the rest.
    void expire(qint64 nowMs);
    // Empties the toasts (the alerts switch turned off); the fired keys stay.
    void clearToasts() { m_toasts.clear(); }
    const std::vector<AlertToast>& toasts() const { return m_toasts; }
    bool fired(const QString& key) const { return m_fired.count(key) != 0; }

private:
    void fire(const QString& key, AlertToast toast);
    std::set<QString> m_fired;
    std::vector<AlertToast> m_toasts;
};

} // namespace quorvane::worldmap
