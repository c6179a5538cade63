// A run of positioned glyphs made once from a text and a font and then drawn as often as
// needed; drawing a blob does no text shaping, decoding or font lookup.
#pragma once

#include <QGlyphRun>

#include <string>

#include "render/canvas/SkFont.h"

// While set, every text made into a blob is handed to the sink as UTF-8 (any thread): all canvas
// text passes here, so a report of what a panel painted can be taken without touching panels.
using SkTextSink = void (*)(const char* text, size_t byteLength);
void SkSetTextSink(SkTextSink sink);

class SkTextBlob final : public SkRefCnt {
public:
    // Null for an empty text or a font without usable glyphs.
    static sk_sp<SkTextBlob> MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                          SkTextEncoding encoding = SkTextEncoding::kUTF8);
    static sk_sp<SkTextBlob> MakeFromString(const char* text, const SkFont& font);

    // Conservative bounds relative to the baseline origin.
    const SkRect& bounds() const { return m_bounds; }
    uint32_t uniqueID() const { return m_id; }
    SkScalar advance() const { return m_advance; }
    // The text the blob was made from, as UTF-8 (empty for other encodings): what a report of
    // the drawn captions names.
    const std::string& text() const { return m_text; }

    // Drawing data (the canvas's business).
    const QGlyphRun& glyphRun() const { return m_run; }
    SkScalar scaleX() const { return m_scaleX; }
    SkScalar skewX() const { return m_skewX; }
    SkScalar emboldenOffset() const { return m_embolden; }
    bool aliased() const { return m_aliased; }

private:
    SkTextBlob() = default;
    QGlyphRun m_run;
    std::string m_text;
    SkRect m_bounds;
    SkScalar m_advance = 0;
    SkScalar m_scaleX = 1;
    SkScalar m_skewX = 0;
    SkScalar m_embolden = 0;
    uint32_t m_id = 0;
    bool m_aliased = false;
};
