/*
 * Builds font faces from file bytes or installed families and turns them into sized raw fonts. The
 * font manager's lookups at the end all go through the static makers, which return null on
 * failure, except for the default face. Each face made takes a fresh id from a shared counter, and
 * that id keys the per-thread cache. Drawing code asks for a raw font there, and a miss builds one
 * from the face's bytes or its QFont.
 */
#include "render/canvas/SkTypeface.h"

#include <QFontDatabase>
#include <QRawFont>

#include <atomic>
#include <cstring>
#include <unordered_map>

#include "render/canvas/SkFontMgr.h"
#include "render/canvas/ThreadCache.h"

namespace {

// Starts at 1, so no made face carries the 0 that m_id holds by default. Relaxed order is enough:
// the ids need only differ, and they order no other memory.
std::atomic<SkTypefaceID> g_nextId{1};

// Only full hinting snaps glyphs to whole pixels; the lighter levels keep fractional sizes
// fractional, as the drawing code expects.
QFont::HintingPreference qtHinting(SkFontHinting h) {
    switch (h) {
    case SkFontHinting::kNone:
        return QFont::PreferNoHinting;
    case SkFontHinting::kFull:
        return QFont::PreferFullHinting;
    default:
        return QFont::PreferVerticalHinting;
    }
}

// The weight the font file declares (OS/2 usWeightClass, else the head table's bold bit);
// Qt's own answer for fonts loaded from bytes is not reliable.
int fileWeight(const QRawFont& raw) {
    // Font tables are big-endian: bytes 4 and 5 of 0x02 0xBC give 2 * 256 + 188 = 700. The size
    // checks keep a missing or cut-off table from being read past its end.
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 6)
        return (uchar(os2[4]) << 8) | uchar(os2[5]);
    const QByteArray head = raw.fontTable("head");
    if (head.size() >= 46)
        return (uchar(head[45]) & 1) ? 700 : 400;
    return raw.weight() >= QFont::DemiBold ? 700 : 400;
}

// The size is compared by its bits, so 12.0 and 12.25 get separate entries and lookup needs no
// float equality.
struct RawKey {
    SkTypefaceID id;
    uint32_t sizeBits;
    int hinting;
    bool operator==(const RawKey&) const = default;
};
struct RawKeyHash {
    size_t operator()(const RawKey& k) const noexcept {
        return (size_t(k.id) * 0x9E3779B97F4A7C15ull) ^ (size_t(k.sizeBits) << 3) ^ size_t(k.hinting);
    }
};

// Per-thread raw fonts; emptied whole when it grows past a bound, like the blob cache.
thread_local quorvane::canvas_detail::ThreadCache<std::unordered_map<RawKey, QRawFont, RawKeyHash>> t_rawFonts;

} // namespace

sk_sp<SkTypeface> SkTypeface::MakeFromBytes(const QByteArray& bytes, int) {
    if (bytes.isEmpty())
        return nullptr;
    QRawFont probe(bytes, 12.0);
    if (!probe.isValid())
        return nullptr;
    sk_sp<SkTypeface> face(new SkTypeface());
    face->m_bytes = bytes;
    face->m_family = probe.familyName();
    // The declared weight is reduced to two levels: 600 gives bold (700), 500 gives normal (400).
    // Any slanted style, oblique included, is recorded as italic.
    face->m_style = SkFontStyle(
        fileWeight(probe) >= 600 ? SkFontStyle::kBold_Weight : SkFontStyle::kNormal_Weight, SkFontStyle::kNormal_Width,
        probe.style() == QFont::StyleNormal ? SkFontStyle::kUpright_Slant : SkFontStyle::kItalic_Slant);
    face->m_id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    return face;
}

sk_sp<SkTypeface> SkTypeface::MakeFromFamily(const QString& family, const SkFontStyle& style) {
    // QFont would quietly substitute another family for an unknown name, so absence has to be
    // caught here.
    if (!QFontDatabase::families().contains(family))
        return nullptr;
    QFont font(family);
    font.setWeight(QFont::Weight(std::clamp(style.weight(), 100, 900)));
    font.setItalic(style.slant() != SkFontStyle::kUpright_Slant);
    font.setStyleStrategy(QFont::NoFontMerging);
    sk_sp<SkTypeface> face(new SkTypeface());
    face->m_font = font;
    face->m_family = family;
    face->m_style = style;
    face->m_id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    return face;
}

sk_sp<SkTypeface> SkTypeface::MakeDefault() {
    static const sk_sp<SkTypeface> face = [] {
        const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        sk_sp<SkTypeface> f = MakeFromFamily(family, SkFontStyle::Normal());
        if (!f) {
            // The family is not listed, so Qt is left to choose a substitute; this keeps the
            // default face from ever being null.
            f.reset(new SkTypeface());
            f->m_font = QFont(family);
            f->m_family = family;
            f->m_id = g_nextId.fetch_add(1, std::memory_order_relaxed);
        }
        return f;
    }();
    return face;
}

QRawFont SkTypeface::makeRawFont(float pixelSize, SkFontHinting hinting) const {
    if (!m_bytes.isEmpty())
        return QRawFont(m_bytes, pixelSize, qtHinting(hinting));
    // A copy, because the face may be in use on other threads and must not change.
    QFont font = m_font;
    font.setHintingPreference(qtHinting(hinting));
    // QFont takes whole pixel sizes of at least 1, so 12.4 is looked up as 12; the exact 12.4 is
    // then set on the raw font.
    font.setPixelSize(std::max(1, int(pixelSize + 0.5f)));
    QRawFont raw = QRawFont::fromFont(font);
    raw.setPixelSize(pixelSize);
    return raw;
}

QRawFont SkTypeface::rawFontForThread(float pixelSize, SkFontHinting hinting) const {
    uint32_t bits = 0;
    std::memcpy(&bits, &pixelSize, sizeof bits);
    const RawKey key{m_id, bits, int(hinting)};
    auto& fonts = t_rawFonts.get();
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second;
    // Clearing cannot strand a caller, since raw fonts are returned by value.
    if (fonts.size() >= 256)
        fonts.clear();
    return fonts.emplace(key, makeRawFont(pixelSize, hinting)).first->second;
}

sk_sp<SkTypeface> SkFontMgr::matchFamilyStyle(const char familyName[], const SkFontStyle& style) const {
    const QString family = (familyName && *familyName) ? QString::fromUtf8(familyName)
                                                       : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return SkTypeface::MakeFromFamily(family, style);
}

sk_sp<SkTypeface> SkFontMgr::makeFromData(sk_sp<SkData> data, int ttcIndex) const {
    if (!data)
        return nullptr;
    return SkTypeface::MakeFromBytes(data->byteArray(), ttcIndex);
}

sk_sp<SkTypeface> SkFontMgr::legacyMakeTypeface(const char familyName[], SkFontStyle style) const {
    sk_sp<SkTypeface> face = matchFamilyStyle(familyName, style);
    return face ? face : SkTypeface::MakeDefault();
}

sk_sp<SkFontMgr> SkFontMgr_New_FontConfig(void*) { return sk_make_sp<SkFontMgr>(); }
