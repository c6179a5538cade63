// The symbols the trader holds or shows: open positions and working orders, the open
// watchlist, the open panels' symbols, the alerts. The feed's per-symbol memories are bounded
// and let the least recently printed symbols go first, but never one of these, however many
// other symbols a feed names. Each subsystem adds its own source from its own folder.
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class QObject;

namespace quorvane {

class SymbolsInUse {
public:
    // Adds the symbols of one holder (a desk, a panel, a rule list) to `out`, as they are written
    // anywhere; they are compared upper-cased.
    using Source = std::function<void(QSet<QString>& out)>;

    // The source is asked for as long as `owner` lives.
    void add(QObject* owner, Source source);

    // Every source's symbols now, upper-cased.
    QSet<QString> collect() const;

private:
    struct Entry {
        QPointer<QObject> owner;
        Source source;
    };
    mutable std::vector<Entry> m_sources;
};

} // namespace quorvane
