// A table of the latest value per key that stays bounded however many keys pass through it:
// the feed's per-symbol memories, where a stream of ever-new symbols must not grow the terminal.
#pragma once

#include <QHash>

#include <functional>
#include <utility>

namespace quorvane {

// Two generations of at most `cap` keys each. When the current one is full it becomes the old
// one and the older is dropped, so a key written within the last `cap` distinct keys is always
// found, at most 2 × cap keys are held (and the kept ones), and every call stays O(1) but the
// rotation. A keeper, when set, is asked once a rotation which of the keys about to be dropped
// stay: those move into the new generation, however long ago they were written.
template <typename K, typename V>
class RecentTable {
public:
    // Made once a rotation: whether a key about to be dropped stays.
    using Keeper = std::function<std::function<bool(const K&)>()>;

    explicit RecentTable(qsizetype cap) : m_cap(cap > 0 ? cap : 1) {}

    void setKeeper(Keeper keeper) { m_keeper = std::move(keeper); }

    void insert(const K& key, const V& value) {
        if (auto it = m_current.find(key); it != m_current.end()) {
            *it = value;
            return;
        }
        if (m_current.size() >= m_cap)
            rotate();
        m_old.remove(key);
        m_current.insert(key, value);
    }
    // The value held for the key, or null.
    const V* find(const K& key) const {
        if (auto it = m_current.constFind(key); it != m_current.constEnd())
            return &*it;
        if (auto it = m_old.constFind(key); it != m_old.constEnd())
            return &*it;
        return nullptr;
    }
    qsizetype size() const { return m_current.size() + m_old.size(); }
    qsizetype cap() const { return m_cap; }
    void clear() {
        m_current.clear();
        m_old.clear();
    }

private:
    void rotate() {
        QHash<K, V> dropped = std::exchange(m_old, std::exchange(m_current, {}));
        if (!m_keeper || dropped.isEmpty())
            return;
        const std::function<bool(const K&)> keep = m_keeper();
        for (auto it = dropped.cbegin(); it != dropped.cend(); ++it)
            if (keep(it.key()))
                m_current.insert(it.key(), it.value());
    }

    qsizetype m_cap;
    Keeper m_keeper;
    QHash<K, V> m_current;
    QHash<K, V> m_old;
};

} // namespace quorvane
