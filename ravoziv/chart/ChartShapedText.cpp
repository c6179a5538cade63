// The chart's shaped-text cache (see ChartShapedText.h).
#include "chart/ChartShapedText.h"

#include "render/canvas/SkFont.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/skia_text.h"

#include <string>

namespace quorvane {

ChartShapedText::ChartShapedText() = default;
ChartShapedText::~ChartShapedText() = default;

const ChartShapedText::ShapedText& ChartShapedText::shaped(const SkFont& font, int variant, const char* utf8) {
    QString key = QString(QChar(u'0' + variant));
    key += QChar(0x1F);
    key += QString::fromUtf8(utf8);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_entries.size() > 768)
            m_entries.clear();
        const std::string visual = skiaVisual(utf8);
        const SkFont f = cjkFontFor(font, visual.c_str());
        ShapedText entry;
        entry.blob = SkTextBlob::MakeFromString(visual.c_str(), f);
        entry.width = f.measureText(visual.data(), visual.size(), SkTextEncoding::kUTF8);
        it = m_entries.insert(key, entry);
    }
    it->lastUse = ++m_lookups;
    return *it;
}

} // namespace quorvane
