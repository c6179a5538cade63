// Per symbol, when its price last arrived and from which kind of source. Live sources (a
// print, a book quote) win over the periodic ones (a polled snapshot, an engine bar) for ten
// seconds; between periodic sources only the newer stamp counts. GUI thread only.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace quorvane::freshness {

enum class Source : uint8_t { None = 0, Stream = 1, Book = 2, Snapshot = 3, Bar = 4 };

inline bool isLive(Source s) { return s == Source::Stream || s == Source::Book; }

struct Mark {
    int64_t stampMs = 0;
    Source source = Source::None;
    int64_t cadenceMs = 0;
};

// The rule of one arrival against a mark; false when the call does not qualify or the mark
// stays. Shared by the registry and the watchlist's own table of marks.
bool apply(Mark& mark, Source source, int64_t stampMs, int64_t cadenceMs, int64_t nowMs);

class Registry {
public:
    static Registry& instance();

    void record(const QString& symbol, Source source, int64_t stampMs, int64_t cadenceMs);
    // The same for a caller that has the symbol's key (`keyOf`) and the clock's reading at hand:
    // a print already has both, and reading them again costs the tape's every print.
    void recordKeyed(const QString& key, Source source, int64_t stampMs, int64_t cadenceMs, int64_t nowMs);
    // How a symbol is kept: trimmed and upper case.
    static QString keyOf(const QString& symbol) { return symbol.trimmed().toUpper(); }
    // The mark of a symbol (all zero when unknown).
    Mark mark(const QString& symbol) const;

private:
    QHash<QString, Mark> m_marks;
};

} // namespace quorvane::freshness
