// Advances of texts in a few fonts, measured once: panels that lay the same few words and figures
// out on every paint read their widths here rather than ask the font's metrics each time.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace quorvane {

// A bounded set of fonts, each with a bounded set of texts; a font past the bound pushes out the
// oldest, and a font's set that fills (a figure that wanders adds a text a paint) starts again.
template <typename Advance>
class FontAdvances {
public:
    FontAdvances(qsizetype fonts, qsizetype texts) : m_fontsMost(fonts), m_textsMost(texts) {}

    // The advance of `text` in `font`; `measure` runs only for a text not kept.
    template <typename Measure>
    Advance get(const QFont& font, const QString& text, Measure&& measure) {
        auto kept = std::find_if(m_fonts.begin(), m_fonts.end(), [&font](const auto& f) { return f.first == font; });
        if (kept == m_fonts.end()) {
            if (m_fonts.size() >= m_fontsMost)
                m_fonts.removeFirst();
            m_fonts.append({font, {}});
            kept = m_fonts.end() - 1;
        }
        const auto found = kept->second.constFind(text);
        if (found != kept->second.constEnd())
            return found.value();
        if (kept->second.size() >= m_textsMost)
            kept->second.clear();
        const Advance advance = measure();
        kept->second.insert(text, advance);
        return advance;
    }

private:
    qsizetype m_fontsMost, m_textsMost;
    QList<std::pair<QFont, QHash<QString, Advance>>> m_fonts;
};

} // namespace quorvane
