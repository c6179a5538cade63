// The chart's cache of shaped text: the header readout, the price pills, the time labels and
// the crosshair's readouts change their text every few frames but repeat it often, so each
// string is shaped once per font variant and kept until the cache grows past its bound.
#pragma once

#include "render/canvas/SkRefCnt.h"

#include <QHash>
#include <QString>

#include <cstdint>

class SkFont;
class SkTextBlob;

namespace quorvane {

class ChartShapedText {
public:
    ChartShapedText();
    ~ChartShapedText();
    ChartShapedText(const ChartShapedText&) = delete;
    ChartShapedText& operator=(const ChartShapedText&) = delete;
    struct ShapedText {
        sk_sp<SkTextBlob> blob;
        float width = 0;
        uint64_t lastUse = 0;
    };
    // The text shaped in `font` (bidi and CJK fallback applied); `variant` keeps fonts of
    // different sizes apart. The reference lives until the next lookup.
    const ShapedText& shaped(const SkFont& font, int variant, const char* utf8);
    int count() const { return int(m_entries.size()); }

private:
    QHash<QString, ShapedText> m_entries;
    uint64_t m_lookups = 0;
};

} // namespace quorvane
