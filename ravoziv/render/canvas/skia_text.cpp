/*
 * Picks typefaces for labels, shapes each label into a cached blob, and measures, shrinks or
 * elides text to a given width. Faces are process-wide, loaded once per slot and emptied when the
 * application object goes; blobs, fits and advances sit in thread_local caches. Drawing and
 * measuring both run arabicVisual first and then cjkFontFor on the resulting bytes, so a measured
 * width belongs to the glyphs that get drawn. Fitting works on the text in logical order and
 * leaves the reordering to those two paths.
 */
#include "render/canvas/skia_text.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "core/numtext.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkFontMgr.h"
#include "render/canvas/SkTextBlob.h"
#include "render/canvas/ThreadCache.h"
#include "render/canvas/arabic_visual.h"

namespace quorvane {

namespace {

// A full cache is emptied whole rather than trimmed by age, so the labels still in use are shaped
// again once afterwards.
constexpr size_t kBlobCacheMax = 1024;
// The first 16 distinct fonts measured on a thread keep their tables for good; later fonts are
// measured without one.
constexpr int kMemoFonts = 16;
// Mostly the characters of figures, where per-character widths are used most. measureAscii
// compares their separate widths with the width of the whole string to decide whether the font can
// be summed.
constexpr char kProbe[] = "0123456789.,-+ x";

// ---- face slots ----

struct Slot {
    std::once_flag once;
    sk_sp<SkTypeface> face;
};
Slot g_default, g_monoRegular, g_monoBold, g_ladderRegular, g_ladderBold, g_arabicRegular, g_arabicBold;

// Released with the application object, before the font database goes.
void releaseSlots() {
    for (Slot* s :
         {&g_default, &g_monoRegular, &g_monoBold, &g_ladderRegular, &g_ladderBold, &g_arabicRegular, &g_arabicBold})
        s->face.reset();
}
// Whether to register is decided at the first slot lookup of the process, so the release is hooked
// up only if the application object exists by then.
void registerRelease() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(releaseSlots);
    });
}

// Tries the families in order and returns the first match, so the order of the list is the
// preference; null when none matches.
sk_sp<SkTypeface> firstFamily(std::initializer_list<const char*> families, SkFontStyle style) {
    const sk_sp<SkFontMgr> mgr = SkFontMgr_New_FontConfig(nullptr);
    for (const char* family : families)
        if (sk_sp<SkTypeface> face = mgr->matchFamilyStyle(family, style))
            return face;
    return nullptr;
}

sk_sp<SkTypeface> fromResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return nullptr;
    const sk_sp<SkFontMgr> mgr = SkFontMgr_New_FontConfig(nullptr);
    // The bytes are copied because the local array is gone on return, while the face may live
    // until exit.
    return mgr->makeFromData(SkData::MakeWithCopy(bytes.constData(), size_t(bytes.size())), 0);
}

// Runs `load` at most once per slot and remembers a null result too, so a missing font is not
// searched for again. After releaseSlots the slot stays empty, because the flag is already spent.
// `load` must not ask for its own slot: call_once would deadlock.
const sk_sp<SkTypeface>& fill(Slot& slot, const std::function<sk_sp<SkTypeface>()>& load) {
    std::call_once(slot.once, [&] {
        registerRelease();
        slot.face = load();
    });
    return slot.face;
}

const sk_sp<SkTypeface>& ladderFace(bool bold) {
    return fill(bold ? g_ladderBold : g_ladderRegular, [bold] {
        return firstFamily({"Tahoma", "Verdana", "Segoe UI", "Arial"},
                           bold ? SkFontStyle::Bold() : SkFontStyle::Normal());
    });
}

// The compiled-in font comes first, so the installed families matter only when the resource cannot
// be read or parsed.
const sk_sp<SkTypeface>& monoFace(bool bold) {
    return fill(bold ? g_monoBold : g_monoRegular, [bold] {
        if (sk_sp<SkTypeface> face = fromResource(bold ? QStringLiteral(":/fonts/B612Mono-Bold.ttf")
                                                       : QStringLiteral(":/fonts/B612Mono-Regular.ttf")))
            return face;
        return firstFamily({"B612 Mono", "IBM Plex Mono", "Cascadia Mono", "Consolas", "Lucida Console"},
                           bold ? SkFontStyle::Bold() : SkFontStyle::Normal());
    });
}

// ---- CJK slots ----

std::array<std::string, 4> g_cjkPaths = {":/fonts/QuorvaneCJK-SC-Regular.ttf", ":/fonts/QuorvaneCJK-SC-Bold.ttf",
                                         ":/fonts/QuorvaneCJK-KR-Regular.ttf", ":/fonts/QuorvaneCJK-KR-Bold.ttf"};
std::once_flag g_cjkOnce[4];
// Each entry owns one reference, held as a raw pointer so that releaseCjk can take it out
// atomically.
std::atomic<SkTypeface*> g_cjk[4];

void releaseCjk() {
    for (auto& slot : g_cjk)
        if (SkTypeface* face = slot.exchange(nullptr))
            face->unref();
}

// Slots are 0 SC regular, 1 SC bold, 2 KR regular and 3 KR bold, the same order as g_cjkPaths. The
// result is borrowed, and null when nothing was found or after releaseCjk; callers then keep their
// own font.
SkTypeface* cjkFace(int slot) {
    std::call_once(g_cjkOnce[slot], [slot] {
        static std::once_flag registered;
        std::call_once(registered, [] {
            if (QCoreApplication::instance())
                qAddPostRoutine(releaseCjk);
        });
        sk_sp<SkTypeface> face = fromResource(QString::fromStdString(g_cjkPaths[size_t(slot)]));
        // Without the compiled-in faces, the installed Noto CJK family draws the text rather than
        // empty boxes.
        if (!face) {
            // Odd slots are bold and slots below 2 are Simplified Chinese, so slot 3 asks for the
            // bold Korean families.
            const SkFontStyle style = slot % 2 ? SkFontStyle::Bold() : SkFontStyle::Normal();
            face = slot < 2 ? firstFamily({"Noto Sans CJK SC", "Noto Sans CJK JP", "Droid Sans Fallback"}, style)
                            : firstFamily({"Noto Sans CJK KR", "Noto Sans CJK SC", "Droid Sans Fallback"}, style);
        }
        // release() hands the reference over to the atomic; releaseCjk drops it.
        g_cjk[slot].store(face.release(), std::memory_order_release);
    });
    return g_cjk[slot].load(std::memory_order_acquire);
}

enum class Script { None, Cjk, Korean, Arabic };

// Arabic letters, in logical order or as the presentation forms shaping leaves.
bool isArabicCodePoint(char32_t cp) {
    return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

// Returns one script for the whole text. Korean wins at once, CJK overrides Arabic found earlier,
// and Arabic stands only if neither appears. `firstArabic` is meaningful only when the result is
// Arabic. The text must be NUL-terminated.
Script scanCjk(const char* text, char32_t* firstArabic = nullptr) {
    Script script = Script::None;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; s[i];) {
        const unsigned char b = s[i];
        // The checks on the next two bytes keep a sequence cut short by the terminator from being
        // read past its end. For example EA B0 80 gives 0xA000 + 0xC00 + 0 = U+AC00, the first
        // Hangul syllable.
        if (b >= 0xE0 && b <= 0xEF && s[i + 1] && s[i + 2]) {
            const char32_t cp =
                (char32_t(b & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | char32_t(s[i + 2] & 0x3F);
            // Returning here lets a label that mixes Han and Hangul take the Korean face, wherever
            // the Hangul stands.
            if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0xAC00 && cp <= 0xD7AF))
                return Script::Korean;
            // Lead bytes E3 to E9 cover U+3000 to U+9FFF, which holds kana and the common Han
            // characters.
            if ((b >= 0xE3 && b <= 0xE9) || (cp >= 0xF900 && cp <= 0xFAFF))
                script = Script::Cjk;
            else if (script == Script::None && isArabicCodePoint(cp)) {
                script = Script::Arabic;
                if (firstArabic)
                    *firstArabic = cp;
            }
            i += 3;
            continue;
        }
        // Lead bytes D8 to DB are exactly U+0600 to U+06FF: D8 80 decodes to 0x18 << 6 = U+0600,
        // and DB BF to U+06FF.
        if (b >= 0xD8 && b <= 0xDB && s[i + 1]) {
            if (script == Script::None) {
                script = Script::Arabic;
                if (firstArabic)
                    *firstArabic = (char32_t(b & 0x1F) << 6) | char32_t(s[i + 1] & 0x3F);
            }
            i += 2;
            continue;
        }
        // ASCII, other two-byte characters and four-byte ones pass a byte at a time; continuation
        // bytes never fall in the lead ranges above, so they cannot be mistaken for a script.
        ++i;
    }
    return script;
}

// A face that holds the Arabic letters and their presentation forms.
const sk_sp<SkTypeface>& arabicFace(bool bold) {
    return fill(bold ? g_arabicBold : g_arabicRegular, [bold] {
        return firstFamily({"DejaVu Sans", "Noto Sans Arabic", "Noto Naskh Arabic", "Arial", "Tahoma"},
                           bold ? SkFontStyle::Bold() : SkFontStyle::Normal());
    });
}

// ---- per-thread caches ----

struct BlobCache {
    std::unordered_map<BlobKey, sk_sp<SkTextBlob>, BlobKeyHash, BlobKeyEq> map;
    // Counts shaping attempts, including those that gave no blob, and is not reset when the map is
    // cleared.
    uint64_t made = 0;
};
thread_local canvas_detail::ThreadCache<BlobCache> t_blobs;

// Advances of the characters 0x20 to 0x7E in one font, indexed by c - 0x20, so 'A' (0x41) is entry
// 33. The leading fields identify the font and are compared on lookup.
struct AdvanceTable {
    uint32_t typefaceId = 0;
    float size = 0, scaleX = 1, skewX = 0;
    uint8_t embolden = 0, subpixel = 0;
    int32_t hinting = 0;
    float advance[95] = {};
    bool known[95] = {};
    // True when the probe showed that separate widths add up to the width of the whole.
    bool additive = false;
    bool valid = false;
};
struct AdvanceMemo {
    AdvanceTable memo[kMemoFonts];
    int used = 0;
    AdvanceTable overflow; // never additive
};
thread_local AdvanceMemo t_advances;
// keptBlobFor can return a pointer into this buffer, good until its next call on the thread.
// Measuring has its own buffer, so it leaves that pointer's text intact.
thread_local std::string t_drawVisual;
thread_local std::string t_measureVisual;

// Shared by the blob keys, the fit key and the advance table, so all of them tell fonts apart by
// the same fields. A font without a typeface gets id 0.
template <typename K>
void fillFontFields(K& k, const SkFont& font) {
    k.typefaceId = font.getTypeface() ? font.getTypeface()->uniqueID() : 0;
    k.size = font.getSize();
    k.scaleX = font.getScaleX();
    k.skewX = font.getSkewX();
    k.embolden = font.isEmbolden() ? 1 : 0;
    k.subpixel = font.isSubpixel() ? 1 : 0;
    k.hinting = int32_t(font.getHinting());
}

template <typename K>
size_t hashKey(const K& k, std::string_view text) {
    size_t h = std::hash<std::string_view>{}(text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    uint32_t bits = 0;
    mix(k.typefaceId);
    std::memcpy(&bits, &k.size, 4);
    mix(bits);
    std::memcpy(&bits, &k.scaleX, 4);
    mix(bits);
    std::memcpy(&bits, &k.skewX, 4);
    mix(bits);
    // Packs the small fields into separate bits: embolden 1, subpixel 1 and hinting 2 give 1 + 2 +
    // 8 = 11.
    mix(size_t(k.embolden) | (size_t(k.subpixel) << 1) | (size_t(uint32_t(k.hinting)) << 2));
    return h;
}

} // namespace

// Both overloads must give the same hash for the same fields and text, or a lookup by view would
// miss the stored key.
size_t BlobKeyHash::operator()(const BlobKey& k) const noexcept { return hashKey(k, k.text); }
size_t BlobKeyHash::operator()(const BlobKeyView& k) const noexcept { return hashKey(k, k.text); }
bool BlobKeyEq::operator()(const BlobKeyView& a, const BlobKey& b) const noexcept {
    return a.typefaceId == b.typefaceId && a.size == b.size && a.scaleX == b.scaleX && a.skewX == b.skewX &&
           a.embolden == b.embolden && a.subpixel == b.subpixel && a.hinting == b.hinting && a.text == b.text;
}

// The faces below are asked for by every label of every frame, on the window thread and the
// pool's: each resolves its slot once into a function-local static (a thread-safe first use, a
// plain load after) and hands out the slot's own pointer, so a caller that only borrows it pays
// no lock and no count. The slots keep ownership and are emptied in place at exit.
const sk_sp<SkTypeface>& defaultTypeface() {
    static const sk_sp<SkTypeface>& face = fill(g_default, [] {
        return firstFamily({"Segoe UI", "Arial", "Tahoma", "Verdana", "Calibri", nullptr}, SkFontStyle::Normal());
    });
    return face;
}

// Unset, empty or any other value keeps the ladder face; "B612" is lowercased to "b612" and turns
// it off.
bool ladderFaceFor(const char* value) { return !value || QByteArray(value).toLower() != "b612"; }

bool useLadderFace() {
    // The array from qgetenv lives until the end of this full expression, so its pointer is still
    // good inside ladderFaceFor.
    static const bool ladder = ladderFaceFor(
        qEnvironmentVariableIsSet("QUORVANE_MONO_FONT") ? qgetenv("QUORVANE_MONO_FONT").constData() : nullptr);
    return ladder;
}

namespace {

// Falls back from the ladder face, if enabled, to the mono face, then for bold to the regular
// chain, and last to the default face. The references returned are to the slots themselves, which
// is what lets callers store them in statics.
const sk_sp<SkTypeface>& resolveMono(bool bold) {
    if (useLadderFace())
        if (const sk_sp<SkTypeface>& ladder = ladderFace(bold))
            return ladder;
    if (const sk_sp<SkTypeface>& mono = monoFace(bold))
        return mono;
    return bold ? resolveMono(false) : defaultTypeface();
}

// Tries the ladder face whatever QUORVANE_MONO_FONT says; the variable counts only in the
// fallback.
const sk_sp<SkTypeface>& resolveCrisp(bool bold) {
    if (const sk_sp<SkTypeface>& ladder = ladderFace(bold))
        return ladder;
    return resolveMono(bold);
}

} // namespace

const sk_sp<SkTypeface>& monoTypeface() {
    static const sk_sp<SkTypeface>& face = resolveMono(false);
    return face;
}

const sk_sp<SkTypeface>& monoTypefaceBold() {
    static const sk_sp<SkTypeface>& face = resolveMono(true);
    return face;
}

// The first call resolves both weights, even though it returns one.
const sk_sp<SkTypeface>& monoTypefaceCrisp(bool bold) {
    static const sk_sp<SkTypeface>& regular = resolveCrisp(false);
    static const sk_sp<SkTypeface>& boldFace = resolveCrisp(true);
    return bold ? boldFace : regular;
}

SkFont cjkFontFor(const SkFont& font, const char* text) {
    if (!text || !*text)
        return font;
    char32_t firstArabic = 0;
    const Script script = scanCjk(text, &firstArabic);
    if (script == Script::None)
        return font;
    const bool bold = font.getTypeface() && font.getTypeface()->fontStyle().weight() >= 600;
    if (script == Script::Arabic) {
        // Only a face without the letters is replaced: one that has them keeps drawing.
        if (font.getTypeface() && faceDraws(*font.getTypeface(), firstArabic))
            return font;
        SkFont copy = font;
        if (const sk_sp<SkTypeface>& face = arabicFace(bold))
            copy.setTypeface(face);
        return copy;
    }
    // Korean in a bold font gives 2 * 1 + 1 = 3, the KR bold slot.
    const int slot = 2 * (script == Script::Korean ? 1 : 0) + (bold ? 1 : 0);
    SkFont copy = font;
    if (SkTypeface* face = cjkFace(slot))
        copy.setTypeface(sk_ref_sp(face));
    return copy;
}

bool faceDraws(const SkTypeface& face, char32_t codePoint) {
    // The size and hinting are fixed because glyph coverage does not depend on them.
    return face.rawFontForThread(12.f, SkFontHinting::kNormal).supportsCharacter(uint(codePoint));
}

std::string skiaVisual(const char* text) {
    if (!text)
        return {};
    std::string out;
    if (arabicVisual(text, std::strlen(text), out))
        return out;
    return std::string(text);
}

namespace {

// The blob drawCachedText draws for the text in the font, shaped once and kept; null where no
// blob can be made, and then `text`, `length` and `sub` are the visual words and the face that
// has their script, for a plain draw.
const SkTextBlob* keptBlobFor(const char*& text, size_t& length, const SkFont& font, SkFont& sub) {
    // Reordering comes before the choice of face and the key, so the cache is keyed by the bytes
    // and the font actually drawn.
    std::string& visual = t_drawVisual;
    if (arabicVisual(text, length, visual)) {
        text = visual.c_str();
        length = visual.size();
    }
    sub = cjkFontFor(font, text);
    BlobKeyView view;
    fillFontFields(view, sub);
    view.text = std::string_view(text, length);
    BlobCache& cache = t_blobs.get();
    // The pointer is borrowed from the cache and lasts only until the map is cleared, which a
    // later call may do. Stored blobs are never null, so a hit always has something to draw.
    if (const auto it = cache.map.find(view); it != cache.map.end())
        return it->second.get();
    if (cache.map.size() >= kBlobCacheMax)
        cache.map.clear();
    sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText(text, length, sub, SkTextEncoding::kUTF8);
    ++cache.made;
    if (!blob)
        return nullptr;
    // The owning key is built only after a miss, so a hit copies no text.
    BlobKey key;
    fillFontFields(key, sub);
    key.text.assign(text, length);
    const SkTextBlob* made = blob.get();
    cache.map.emplace(std::move(key), std::move(blob));
    return made;
}

} // namespace

void drawCachedText(SkCanvas* canvas, const char* text, float x, float y, const SkFont& font, const SkPaint& paint) {
    if (!canvas || !text || !*text)
        return;
    size_t length = std::strlen(text);
    SkFont sub;
    if (const SkTextBlob* blob = keptBlobFor(text, length, font, sub))
        canvas->drawTextBlob(blob, x, y, paint);
    else
        canvas->drawSimpleText(text, length, SkTextEncoding::kUTF8, x, y, sub, paint);
}

sk_sp<SkTextBlob> cachedTextBlob(const char* text, const SkFont& font) {
    if (!text || !*text)
        return nullptr;
    size_t length = std::strlen(text);
    SkFont sub;
    // Takes a reference of its own, so the caller's blob outlives a clearing of the cache.
    return sk_ref_sp(const_cast<SkTextBlob*>(keptBlobFor(text, length, font, sub)));
}

namespace {

// Works in two stages: shrink the font towards `minScale`, then elide at that size if the text is
// still too wide. When not even the ellipsis fits, the text is empty and the width 0, but the font
// may already be reduced, so callers must test the text.
FittedCaption fitCaptionNow(const char* text, float room, const SkFont& font, float minScale) {
    FittedCaption out{std::string(), font, 0};
    if (!text || !*text || room <= 0)
        return out;
    const auto widthOf = [](const SkFont& f, const std::string& t) { return measureAscii(f, t.c_str(), t.size()); };
    std::string shown(text);
    float width = widthOf(out.font, shown);
    if (width > room) {
        // With minScale 0.75 and room 100, a width of 125 scales by 0.8 and a size of 10 becomes
        // 8; a width of 200 would need 0.5, so it stops at 0.75 and goes on to be elided.
        out.font.setSize(font.getSize() * std::max(minScale, room / width));
        // Measured again rather than computed, because glyph widths need not scale exactly with
        // the size.
        width = widthOf(out.font, shown);
    }
    if (width > room) {
        // Whole characters come off the end until the rest and an ellipsis fit.
        static const std::string kEllipsis = "\u2026";
        std::string kept = shown;
        shown.clear();
        while (!kept.empty()) {
            // Continuation bytes go first and the lead byte after them, so a character such as "é"
            // (C3 A9) leaves as a whole and no broken UTF-8 is measured.
            while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80)
                kept.pop_back();
            if (!kept.empty())
                kept.pop_back();
            // Drops the space before the cut, so "Bid size" shortens to "Bid…" and not "Bid …".
            while (!kept.empty() && kept.back() == ' ')
                kept.pop_back();
            // Also tried once with `kept` empty, which can leave the ellipsis alone as the
            // caption.
            if (widthOf(out.font, kept + kEllipsis) <= room) {
                shown = kept + kEllipsis;
                break;
            }
        }
        if (shown.empty())
            return out;
        width = widthOf(out.font, shown);
    }
    out.text = std::move(shown);
    out.width = width;
    return out;
}

// A fit is a pure function of its inputs, and the same captions are fitted frame after frame
// (a ladder's edge markers, its header chips); one that elides measures its text with the
// ellipsis, outside the advance tables, once per character it takes off.
struct FitKey {
    uint32_t typefaceId = 0;
    float size = 0, scaleX = 1, skewX = 0;
    uint8_t embolden = 0, subpixel = 0;
    int32_t hinting = 0;
    // Compared exactly, so each distinct room or scale has its own entry. The font fields are
    // those before any script face is substituted; the text settles that substitution.
    float room = 0, minScale = 0;
    std::string text;
    bool operator==(const FitKey&) const = default;
};
struct FitKeyHash {
    size_t operator()(const FitKey& k) const noexcept {
        size_t h = hashKey(k, k.text);
        uint32_t bits[2] = {};
        std::memcpy(&bits[0], &k.room, 4);
        std::memcpy(&bits[1], &k.minScale, 4);
        return h ^ (size_t(bits[0]) * 0x9e3779b97f4a7c15ull) ^ (size_t(bits[1]) << 1);
    }
};
struct FitCache {
    std::unordered_map<FitKey, FittedCaption, FitKeyHash> map;
    uint64_t fitted = 0;
};
constexpr size_t kFitCacheMax = 512;
thread_local canvas_detail::ThreadCache<FitCache> t_fits;

} // namespace

FittedCaption fitCaption(const char* text, float room, const SkFont& font, float minScale) {
    // Checked before the key is built, since a std::string cannot be made from null, and such
    // calls then take no cache entry.
    if (!text || !*text || room <= 0)
        return FittedCaption{std::string(), font, 0};
    FitKey key;
    fillFontFields(key, font);
    key.room = room;
    key.minScale = minScale;
    key.text = text;
    FitCache& cache = t_fits.get();
    if (const auto it = cache.map.find(key); it != cache.map.end())
        return it->second;
    if (cache.map.size() >= kFitCacheMax)
        cache.map.clear();
    ++cache.fitted;
    FittedCaption out = fitCaptionNow(text, room, font, minScale);
    cache.map.emplace(std::move(key), out);
    return out;
}

void drawFittedFigure(SkCanvas* canvas, const char* text, float left, float room, float y, const SkFont& font,
                      const SkPaint& paint, CaptionAlign align, float minScale) {
    if (!canvas || !text || !*text || room <= 0)
        return;
    SkFont set = font;
    float width = measureAscii(set, text, std::strlen(text));
    if (width > room) {
        set.setSize(font.getSize() * std::max(minScale, room / width));
        width = measureAscii(set, text, std::strlen(text));
    }
    // Static so that `text` can point into its bytes for the rest of the call.
    static const QByteArray kMissing = numtext::missing().toUtf8();
    if (width > room) {
        // The mark is set at the full font size again, not the reduced one, and nothing is drawn
        // if even that is too wide.
        text = kMissing.constData();
        set = font;
        width = measureAscii(set, text, std::strlen(text));
        if (width > room)
            return;
    }
    float x = left;
    if (align == CaptionAlign::Right)
        x = left + room - width;
    else if (align == CaptionAlign::Centre)
        x = left + (room - width) * 0.5f;
    // Rounds the start to the nearest whole unit: left 10, room 50 and width 20.4, aligned right,
    // give 39.6 and so 40.
    drawCachedText(canvas, text, std::floor(x + 0.5f), y, set, paint);
}

void drawFittedText(SkCanvas* canvas, const char* text, float left, float room, float y, const SkFont& font,
                    const SkPaint& paint, CaptionAlign align, float minScale) {
    if (!canvas)
        return;
    const FittedCaption fitted = fitCaption(text, room, font, minScale);
    if (fitted.text.empty())
        return;
    float x = left;
    if (align == CaptionAlign::Right)
        x = left + room - fitted.width;
    else if (align == CaptionAlign::Centre)
        x = left + (room - fitted.width) * 0.5f;
    drawCachedText(canvas, fitted.text.c_str(), std::floor(x + 0.5f), y, fitted.font, paint);
}

// Sums cached advances when it can and otherwise measures the whole run. The text must be
// NUL-terminated even though a length is given, because the script scan in cjkFontFor reads up to
// the terminator.
float measureAscii(const SkFont& font, const char* text, size_t length) {
    if (!text || length == 0)
        return 0;
    std::string& visual = t_measureVisual;
    if (arabicVisual(text, length, visual)) {
        text = visual.c_str();
        length = visual.size();
    }
    const SkFont sub = cjkFontFor(font, text);
    AdvanceTable probe;
    fillFontFields(probe, sub);
    AdvanceMemo& m = t_advances;
    AdvanceTable* table = nullptr;
    for (int i = 0; i < m.used; ++i) {
        AdvanceTable& t = m.memo[i];
        if (t.valid && t.typefaceId == probe.typefaceId && t.size == probe.size && t.scaleX == probe.scaleX &&
            t.skewX == probe.skewX && t.embolden == probe.embolden && t.subpixel == probe.subpixel &&
            t.hinting == probe.hinting) {
            table = &t;
            break;
        }
    }
    // A new font is probed once: each probe character is measured alone and then all of them
    // together, which also fills those table entries.
    if (!table && m.used < kMemoFonts) {
        table = &m.memo[m.used++];
        *table = probe;
        double sum = 0;
        for (size_t i = 0; i < sizeof kProbe - 1; ++i) {
            const unsigned char c = static_cast<unsigned char>(kProbe[i]);
            const float w = sub.measureText(&kProbe[i], 1, SkTextEncoding::kUTF8);
            table->advance[c - 0x20] = w;
            table->known[c - 0x20] = true;
            sum += w;
        }
        const float whole = sub.measureText(kProbe, sizeof kProbe - 1, SkTextEncoding::kUTF8);
        // A kerned pair makes the whole differ from the sum. Up to 0.05 is accepted as rounding;
        // beyond that the font is measured whole each time.
        table->additive = std::abs(sum - double(whole)) <= 0.05;
        table->valid = true;
    }
    // The overflow table never becomes additive, so fonts past the limit take the whole
    // measurement below and never write to it.
    if (!table)
        table = &m.overflow;
    if (!table->additive)
        return sub.measureText(text, length, SkTextEncoding::kUTF8);
    float width = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // One character outside printable ASCII discards the partial sum and measures the whole
        // text, since the table has no entry for it.
        if (c < 0x20 || c > 0x7E)
            return sub.measureText(text, length, SkTextEncoding::kUTF8);
        const size_t slot = c - 0x20;
        // Characters outside the probe are measured when first met and kept for later calls.
        if (!table->known[slot]) {
            table->advance[slot] = sub.measureText(&text[i], 1, SkTextEncoding::kUTF8);
            table->known[slot] = true;
        }
        width += table->advance[slot];
    }
    return width;
}

namespace skia_text_probe {
size_t blobCacheSize() { return t_blobs.get().map.size(); }
uint64_t blobsMade() { return t_blobs.get().made; }
uint64_t captionsFitted() { return t_fits.get().fitted; }
// Leaves the `made` count alone, so a test can clear the map and count what is shaped again.
void clearBlobCache() { t_blobs.get().map.clear(); }
void setCjkFontPaths(const std::string& scRegular, const std::string& scBold, const std::string& krRegular,
                     const std::string& krBold) {
    // Each path is read without a lock, inside its slot's one-time load: a later change has no
    // effect on that slot, and a simultaneous one would be a data race.
    g_cjkPaths = {scRegular, scBold, krRegular, krBold};
}
} // namespace skia_text_probe

} // namespace quorvane
