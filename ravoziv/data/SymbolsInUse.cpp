// The trader's symbols; see SymbolsInUse.h.
#include "data/SymbolsInUse.h"

#include <QObject>

#include <algorithm>

namespace quorvane {

void SymbolsInUse::add(QObject* owner, Source source) {
    if (owner && source)
        m_sources.push_back({QPointer<QObject>(owner), std::move(source)});
}

QSet<QString> SymbolsInUse::collect() const {
    // A source whose owner is gone is forgotten here, the next time anyone asks.
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(), [](const Entry& e) { return !e.owner; }),
                    m_sources.end());
    QSet<QString> raw;
    for (const Entry& e : m_sources)
        e.source(raw);
    QSet<QString> out;
    out.reserve(raw.size());
    for (const QString& symbol : std::as_const(raw)) {
        const QString up = symbol.trimmed().toUpper();
        if (!up.isEmpty())
            out.insert(up);
    }
    return out;
}

} // namespace quorvane
