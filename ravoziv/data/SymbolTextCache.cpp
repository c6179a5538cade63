// Shared symbol texts for bytes that repeat; see SymbolTextCache.h.
#include "data/SymbolTextCache.h"

namespace quorvane {

const QString& SymbolTextCache::text(std::string_view utf8) {
    // A drain's prints come in runs of one symbol: the last hit is tried first.
    if (m_last < m_entries.size() && m_entries[m_last].utf8 == utf8)
        return m_entries[m_last].text;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].utf8 == utf8) {
            m_last = i;
            return m_entries[i].text;
        }
    }
    if (m_entries.size() >= kMaxSymbols)
        m_entries.clear();
    m_entries.push_back({std::string(utf8), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))});
    m_last = m_entries.size() - 1;
    return m_entries.back().text;
}

} // namespace quorvane
