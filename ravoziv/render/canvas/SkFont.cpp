/*
 * Turns text into glyph indexes and baseline positions through QRawFont, and uses that one layout
 * both to measure text and to build text blobs. The font's typeface, or a shared default, supplies
 * the raw font; layOut then yields glyphs, positions and an advance without horizontal scale,
 * which the callers multiply in afterwards. Two process-wide atomics, the text sink and the blob
 * id counter, are the state shared between threads here.
 */
#include "render/canvas/SkFont.h"

#include <QRawFont>
#include <QString>

#include <atomic>

#include "render/canvas/SkTextBlob.h"

namespace {

// byteLength counts bytes in every encoding, so the wider ones divide it down to code units and a
// trailing partial unit is dropped: 5 bytes of UTF-16 give 2 units. Glyph ids are not text and
// yield an empty string; layOut handles them before coming here.
QString decode(const void* text, size_t byteLength, SkTextEncoding encoding) {
    switch (encoding) {
    case SkTextEncoding::kUTF8:
        return QString::fromUtf8(static_cast<const char*>(text), qsizetype(byteLength));
    case SkTextEncoding::kUTF16:
        return QString::fromUtf16(static_cast<const char16_t*>(text), qsizetype(byteLength / 2));
    case SkTextEncoding::kUTF32:
        return QString::fromUcs4(static_cast<const char32_t*>(text), qsizetype(byteLength / 4));
    case SkTextEncoding::kGlyphID:
        break;
    }
    return {};
}

// Glyphs and baseline positions of a text, advances taken from the face without kerning.
bool layOut(const QRawFont& raw, const void* text, size_t byteLength, SkTextEncoding encoding, bool designMetrics,
            QList<quint32>& glyphs, QList<QPointF>& positions, SkScalar& advance) {
    if (encoding == SkTextEncoding::kGlyphID) {
        // Glyph ids arrive as 16-bit values while QRawFont takes 32-bit indexes, so they are
        // widened one by one.
        const auto* ids = static_cast<const uint16_t*>(text);
        glyphs.resize(qsizetype(byteLength / 2));
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            glyphs[i] = ids[i];
    } else {
        glyphs = raw.glyphIndexesForString(decode(text, byteLength, encoding));
    }
    // On false, positions and advance keep whatever the caller put in them.
    if (glyphs.isEmpty())
        return false;
    // Design metrics give advances that ignore hinting; both callers ask for them unless the
    // font's hinting is kFull.
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(
        glyphs, designMetrics ? QRawFont::LayoutFlags(QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics)
                              : QRawFont::LayoutFlags(QRawFont::SeparateAdvances));
    positions.resize(glyphs.size());
    qreal x = 0;
    // Each glyph sits at the sum of the advances before it: advances 5, 7 and 6 give positions 0,
    // 5 and 12 and a total of 18. A glyph without an advance counts as 0 wide.
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions[i] = QPointF(x, 0);
        x += i < advances.size() ? advances[i].x() : 0;
    }
    advance = SkScalar(x);
    return true;
}

std::atomic<uint32_t> g_nextBlobId{1};

} // namespace

SkTypeface* SkFont::resolvedTypeface() const {
    if (m_typeface)
        return m_typeface.get();
    // Created on first use, once for all threads, and kept by the static reference, so the
    // returned pointer is borrowed. m_typeface stays null, and getTypeface() still reports that no
    // face was set.
    static const sk_sp<SkTypeface> fallback = SkTypeface::MakeDefault();
    return fallback.get();
}

QRawFont SkFont::rawFont() const { return resolvedTypeface()->rawFontForThread(m_size, m_hinting); }

SkScalar SkFont::measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds,
                             const SkPaint*) const {
    // Cleared before any early return, so a failed measurement leaves an empty box and not stale
    // values.
    if (bounds)
        bounds->setEmpty();
    if (!text || byteLength == 0)
        return 0;
    const QRawFont raw = rawFont();
    if (!raw.isValid())
        return 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    SkScalar advance = 0;
    if (!layOut(raw, text, byteLength, encoding, getHinting() != SkFontHinting::kFull, glyphs, positions, advance))
        return 0;
    if (bounds) {
        // Unites the glyph boxes, each moved to its pen position. A null rectangle adds nothing to
        // a union, so the empty start does not pull the origin in. Horizontal scale touches only x
        // and width.
        QRectF ink;
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            ink |= raw.boundingRect(glyphs[i]).translated(positions[i]);
        *bounds = SkRect::MakeXYWH(SkScalar(ink.x()) * m_scaleX, SkScalar(ink.y()), SkScalar(ink.width()) * m_scaleX,
                                   SkScalar(ink.height()));
    }
    return advance * m_scaleX;
}

SkScalar SkFont::getMetrics(SkFontMetrics* metrics) const {
    const QRawFont raw = rawFont();
    SkFontMetrics m;
    if (raw.isValid()) {
        // Qt reports the ascent as a positive distance, while these metrics are negative above the
        // baseline. Ascent 10, descent 3 and leading 1 become -10, 3 and 1, and the spacing
        // returned is 3 + 10 + 1 = 14. An invalid face leaves all of them 0.
        m.fAscent = -SkScalar(raw.ascent());
        m.fDescent = SkScalar(raw.descent());
        m.fLeading = SkScalar(raw.leading());
        m.fTop = m.fAscent;
        m.fBottom = m.fDescent;
        m.fAvgCharWidth = SkScalar(raw.averageCharWidth());
        m.fXHeight = SkScalar(raw.xHeight());
        m.fCapHeight = SkScalar(raw.capHeight());
    }
    if (metrics)
        *metrics = m;
    return m.fDescent - m.fAscent + m.fLeading;
}

namespace {
std::atomic<SkTextSink> g_textSink{nullptr};
}

// The release store pairs with the acquire load in MakeFromText, so a thread that sees the sink
// also sees what was written before it was set. Null turns it off.
void SkSetTextSink(SkTextSink sink) { g_textSink.store(sink, std::memory_order_release); }

sk_sp<SkTextBlob> SkTextBlob::MakeFromText(const void* text, size_t byteLength, const SkFont& font,
                                           SkTextEncoding encoding) {
    if (!text || byteLength == 0)
        return nullptr;
    // Runs before the font is resolved, so the sink receives UTF-8 text even when no blob results.
    // It gets a length and must not count on a terminating zero.
    if (const SkTextSink sink = g_textSink.load(std::memory_order_acquire); sink && encoding == SkTextEncoding::kUTF8)
        sink(static_cast<const char*>(text), byteLength);
    const QRawFont raw = font.rawFont();
    if (!raw.isValid())
        return nullptr;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    SkScalar advance = 0;
    if (!layOut(raw, text, byteLength, encoding, font.getHinting() != SkFontHinting::kFull, glyphs, positions, advance))
        return nullptr;
    sk_sp<SkTextBlob> blob(new SkTextBlob());
    blob->m_run.setRawFont(raw);
    if (encoding == SkTextEncoding::kUTF8)
        blob->m_text.assign(static_cast<const char*>(text), byteLength);
    blob->m_run.setGlyphIndexes(glyphs);
    blob->m_run.setPositions(positions);
    // The advance is stored scaled, but the run's positions stay unscaled, with the scale kept
    // beside them.
    blob->m_advance = advance * font.getScaleX();
    blob->m_scaleX = font.getScaleX();
    blob->m_skewX = font.getSkewX();
    // Extra weight grows with size but has a floor: 48 pixels give 2.0, 24 give 1.0, and 8 would
    // give 0.33 but is raised to 0.5.
    blob->m_embolden = font.isEmbolden() ? std::max(0.5f, font.getSize() / 24.0f) : 0.0f;
    blob->m_aliased = font.getEdging() == SkFont::Edging::kAlias;
    // A line box built from ascent and descent, not the ink box that measureText reports.
    blob->m_bounds =
        SkRect::MakeLTRB(0, -SkScalar(raw.ascent()), blob->m_advance + blob->m_embolden, SkScalar(raw.descent()));
    // Only uniqueness matters, so relaxed ordering is enough.
    blob->m_id = g_nextBlobId.fetch_add(1, std::memory_order_relaxed);
    return blob;
}

sk_sp<SkTextBlob> SkTextBlob::MakeFromString(const char* text, const SkFont& font) {
    return text ? MakeFromText(text, std::strlen(text), font) : nullptr;
}
