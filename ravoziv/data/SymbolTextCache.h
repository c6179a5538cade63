// The QString of a symbol that arrives as UTF-8 bytes again and again (each print's symbol in a
// drain): made once per distinct symbol and handed out shared, so a print costs a compare of a
// few bytes rather than an allocation and a decode.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class SymbolTextCache {
public:
    // A feed can name any number of symbols: past this many the cache starts afresh.
    static constexpr size_t kMaxSymbols = 256;

    // Valid until the next call.
    const QString& text(std::string_view utf8);
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::string utf8;
        QString text;
    };
    std::vector<Entry> m_entries;
    size_t m_last = 0;
};

} // namespace quorvane
