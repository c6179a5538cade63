// How often and how lately each command was run: a bounded ranking boost for the search and
// the palette's "Recent" list. Kept in "command_frecency.json", rewritten after every use.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace quorvane {

// The store keeps the most recently used ids up to this many (far more than the terminal's
// commands), and reads a file only up to this size.
inline constexpr qsizetype kMaxFrecencyEntries = 4096;
inline constexpr qint64 kMaxFrecencyFileBytes = 4 * 1024 * 1024;

struct FrecencyEntry {
    uint64_t count = 0;
    int64_t lastUsedMs = 0;
};

class CommandFrecency {
public:
    static CommandFrecency& instance();

    QString filePath() const;
    // Replaces the contents with the file's; a missing, torn or foreign file gives an empty store,
    // one larger than kMaxFrecencyFileBytes is refused unread, and only the most recent
    // kMaxFrecencyEntries are kept.
    void load();
    // Writes the whole store atomically; false when the file could not be replaced (the
    // store in memory stays as it is).
    bool save();
    // Counts one use now and saves; a new id beyond kMaxFrecencyEntries pushes out the one used
    // longest ago.
    void recordUse(const QString& id);
    // decayed / (decayed + 4) with decayed = count * 0.9^days since the last use; in [0, 1).
    double boost(const QString& id, int64_t nowMs) const;
    QStringList topRecent(int n) const;

    FrecencyEntry entry(const QString& id) const { return m_entries.value(id); }
    int64_t nowMs() const;
    // Tests pin the clock and the file's location; an empty function restores the wall clock.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    void setFilePathForTest(const QString& path) { m_pathOverride = path; }
    void clear() { m_entries.clear(); }

private:
    CommandFrecency() = default;
    void trimToLimit();
    QHash<QString, FrecencyEntry> m_entries;
    std::function<int64_t()> m_clock;
    QString m_pathOverride;
    bool m_writeFailureLogged = false;
};

// Connects the registry's commandExecuted to recordUse, once per process however many
// windows are wired, so that every run from any launcher counts exactly once.
void connectFrecencyToRegistry();

} // namespace quorvane
