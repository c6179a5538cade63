// The shared header strip of the Skia-painted views.
#include "orderflow/PanelHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

namespace hdr {

// These colours are variables because applyHeaderPalette() rewrites them for the light theme.
// hdrCacheKey() takes in all six, so a change of palette makes a cached strip miss without being
// cleared by hand.
uint32_t kChipBg = 0xFF0C0C10;
uint32_t kChipBorder = 0xFF26262E;
uint32_t kMuted = 0xFF8A8A92;
uint32_t kValue = 0xFFC8CCD2;
uint32_t kAccentMag = 0xFFE0479E;
uint32_t kArmRed = 0xFFEF4444;

namespace {

// Turns a null text into an empty one, so measuring, drawing and key building can call strlen
// without a test of their own.
const char* hdrText(const char* t) { return t ? t : ""; }

float hdrWidth(const SkFont& font, const char* text) { return measureAscii(font, text, std::strlen(text)); }

void hdrChipBox(SkCanvas* canvas, const SkRect& r) {
    SkPaint fill(kChipBg);
    canvas->drawRect(r, fill);
    SkPaint stroke(kChipBorder);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1);
    // The half-pixel inset puts the one-pixel border on the outermost pixels of the box instead of
    // straddling its edge.
    canvas->drawRect(SkRect::MakeLTRB(r.fLeft + 0.5f, r.fTop + 0.5f, r.fRight - 0.5f, r.fBottom - 0.5f), stroke);
}

void hdrLine(SkCanvas* canvas, float x0, float y0, float x1, float y1) {
    SkPaint p(kMuted);
    p.setAntiAlias(true);
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeWidth(1.2f);
    canvas->drawLine(x0, y0, x1, y1, p);
}

} // namespace

// The heights are fixed for the 22-pixel strip; `x` is the left end of the caret's flat top and
// the tip hangs under its middle.
void drawHeaderCaret(SkCanvas* canvas, float x, float width, uint32_t color) {
    SkPath path;
    path.moveTo(x, 6.4f);
    path.lineTo(x + width, 6.4f);
    path.lineTo(x + width / 2, 11.6f);
    path.close();
    SkPaint p(color);
    p.setAntiAlias(true);
    canvas->drawPath(path, p);
}

namespace {

// The one place that decides how wide an item is. Painting lays items out with it and
// hdrDrawTurnedSlot() uses it to see whether a changed item still fits its slot, so the two cannot
// disagree. A kind it does not know gives -1.
float hdrItemWidth(const SkFont& itemFont, const HeaderItem& item, float* leftWidth = nullptr,
                   float* rightWidth = nullptr) {
    switch (item.kind) {
    case Chip:
        return hdrWidth(itemFont, hdrText(item.text)) + 12;
    case DropdownChip:
        // The 22 pixels are 6 before the text, 4 up to the caret, 6 for the caret and 6 after it,
        // matching the offsets used when the chip is drawn.
        return hdrWidth(itemFont, hdrText(item.text)) + 22;
    case TrashButton:
        return 20;
    case Segmented: {
        // Each half has 7 pixels of padding on either side of its text. The widths are handed back
        // because painting needs the boundary between the halves.
        const float lw = hdrWidth(itemFont, hdrText(item.leftText)) + 14;
        const float rw = hdrWidth(itemFont, hdrText(item.rightText)) + 14;
        if (leftWidth)
            *leftWidth = lw;
        if (rightWidth)
            *rightWidth = rw;
        return lw + rw;
    }
    default:
        return -1;
    }
}

SkFont hdrItemFont() {
    SkFont itemFont(monoTypeface(), 8.5f);
    itemFont.setEdging(SkFont::Edging::kAntiAlias);
    itemFont.setSubpixel(true);
    return itemFont;
}

// The whole strip's layout, with its drawing limited to what meets `only` (device pixels, the
// canvas clipped to them) when it is given; `places` gets where each item was laid.
HeaderHits paintHeaderWithin(SkCanvas* canvas, float width, const HeaderSpec& spec, const SkRect* only,
                             std::vector<HeaderCache::Place>* places) {
    HeaderHits out;
    if (!canvas)
        return out;
    // Gives each item an entry before the layout starts, because the loop below can stop early.
    // The number of entries has to equal the item count for hdrTurnedItem() to accept the picture.
    if (places)
        places->assign(size_t(std::max(spec.items ? spec.itemCount : 0, 0)), HeaderCache::Place{});
    canvas->drawRect(SkRect::MakeLTRB(0, 0, width, 22), SkPaint(spec.background));
    if (spec.bottomRule == 1)
        canvas->drawRect(SkRect::MakeLTRB(0, 21, width, 22), SkPaint(0x4D000000));

    // Every item is laid out left to right; mirrored, the item over [from, to) is drawn shifted
    // to [width - to, width - from).
    const bool mirrored = spec.mirrored != 0;
    // A shift rather than a flip, so text stays readable. In a strip 300 wide, a piece over 6 to
    // 46 moves by 300 - 6 - 46 = 248 and lands on 254 to 294, as far from the right edge as it was
    // from the left.
    const auto shiftOf = [&](float from, float to) { return mirrored ? width - from - to : 0.0f; };
    // Hit rectangles get the same shift as the drawing, so clicks match what is shown in a
    // mirrored strip.
    const auto placed = [&](HeaderRect r) {
        r.x += shiftOf(float(r.x), float(r.x + r.w));
        return r;
    };
    // A piece over [from, to) is drawn when it comes within a pixel of what is drawn again.
    const auto meets = [&](float from, float to) {
        if (!only)
            return true;
        const float s = shiftOf(from, to);
        return from + s - 1 < only->fRight && to + s + 1 > only->fLeft;
    };
    const SkFont symbolFont(monoTypeface(), 10);
    const char* symbol = hdrText(spec.symbol);
    const float w = hdrWidth(symbolFont, symbol);
    // The chip runs from 6 to w + 25: text from 10, the caret from w + 14 to w + 21 and 4 pixels
    // of room after it.
    if (meets(6, w + 25)) {
        canvas->save();
        canvas->translate(shiftOf(6, w + 25), 0);
        SkPaint chipFill(kChipBg);
        chipFill.setAntiAlias(true);
        canvas->drawRoundRect(SkRect::MakeLTRB(6, 4, w + 25, 18), 2, 2, chipFill);
        SkPaint chipStroke(kChipBorder);
        chipStroke.setAntiAlias(true);
        chipStroke.setStyle(SkPaint::kStroke_Style);
        chipStroke.setStrokeWidth(1);
        canvas->drawRoundRect(SkRect::MakeLTRB(6.5f, 4.5f, w + 24.5f, 17.5f), 2, 2, chipStroke);
        SkPaint text(spec.symbolColor);
        text.setAntiAlias(true);
        drawCachedText(canvas, symbol, 10, 15, symbolFont, text);
        drawHeaderCaret(canvas, w + 14, 7, kMuted);
        canvas->restore();
    }
    // Recorded outside the drawing test, so that a repaint of a single slot still returns the hit
    // areas of the whole strip.
    out.symbolRect = placed({6, 4, double(w) + 19, 14});

    float leftLimit = w + 25;
    if (spec.subtitle && *spec.subtitle) {
        SkPaint sub(kMuted);
        sub.setAntiAlias(true);
        const float sw = hdrWidth(symbolFont, spec.subtitle);
        if (meets(leftLimit + 8, leftLimit + 8 + sw)) {
            canvas->save();
            canvas->translate(shiftOf(leftLimit + 8, leftLimit + 8 + sw), 0);
            drawCachedText(canvas, spec.subtitle, leftLimit + 8, 15, symbolFont, sub);
            canvas->restore();
        }
        leftLimit += sw + 8;
    }
    // Items may not start left of this point, which leaves 8 pixels after the symbol or subtitle.
    const float itemLimit = leftLimit + 8;
    // The right end still free. The pill and then the items are taken off it from right to left,
    // so the first item in the list stands furthest right.
    float cursor = width - 6;

    if (spec.pillText && *spec.pillText) {
        const SkFont pillMono(monoTypeface(), 9);
        const float reserved = hdrWidth(pillMono, spec.pillText) + 12;
        const float left = cursor - reserved;
        if (meets(left, left + reserved)) {
            canvas->save();
            canvas->translate(shiftOf(left, left + reserved), 0);
            drawOrderflowDataTruthPill(canvas, left, 22, spec.pillText, spec.pillColor);
            canvas->restore();
        }
        out.pillRect = placed({left, 4, reserved, 14});
        cursor = left - 4;
    }

    const SkFont itemFont = hdrItemFont();
    for (int i = 0; i < spec.itemCount && spec.items; ++i) {
        const HeaderItem& item = spec.items[i];
        float lw = 0, rw = 0;
        const float iw = hdrItemWidth(itemFont, item, &lw, &rw);
        // An item of unknown kind takes no room and does not stop the ones after it.
        if (iw < 0)
            continue;
        const float left = cursor - iw;
        // Noted before the test for room, so the first item that does not fit still leaves its
        // width behind with `drawn` false. hdrDrawTurnedSlot() needs that to tell that the item is
        // still too wide.
        if (places)
            (*places)[size_t(i)] = HeaderCache::Place{left, iw, left >= itemLimit};
        // Ends the layout instead of trying narrower items. With a limit of 100 and 160 free, an
        // item 70 wide would start at 90, so it and everything after it is left out, even an item
        // 20 wide.
        if (left < itemLimit)
            break;
        const SkRect r = SkRect::MakeLTRB(left, 4, left + iw, 18);
        if (meets(left, left + iw)) {
            canvas->save();
            canvas->translate(shiftOf(left, left + iw), 0);
            SkPaint label(item.color);
            label.setAntiAlias(true);
            if (item.kind == Chip || item.kind == DropdownChip) {
                hdrChipBox(canvas, r);
                drawCachedText(canvas, hdrText(item.text), left + 6, 14, itemFont, label);
                if (item.kind == DropdownChip)
                    drawHeaderCaret(canvas, left + 6 + hdrWidth(itemFont, hdrText(item.text)) + 4, 6, item.color);
            } else if (item.kind == TrashButton) {
                hdrChipBox(canvas, r);
                const float c = left + 10;
                hdrLine(canvas, c - 5, 7, c + 5, 7);
                hdrLine(canvas, c - 2, 7, c - 2, 5);
                hdrLine(canvas, c + 2, 7, c + 2, 5);
                hdrLine(canvas, c - 2, 5, c + 2, 5);
                hdrLine(canvas, c - 4, 7, c - 3.2f, 16);
                hdrLine(canvas, c + 4, 7, c + 3.2f, 16);
                hdrLine(canvas, c - 3.2f, 16, c + 3.2f, 16);
                hdrLine(canvas, c - 1.3f, 9, c - 1.3f, 14);
                hdrLine(canvas, c + 1.3f, 9, c + 1.3f, 14);
            } else {
                // The selected half is filled with its own colour and gets dark text, the other
                // keeps the chip background with grey text. The divider and outline come last so
                // that the fills do not cover them.
                canvas->drawRect(r, SkPaint(kChipBg));
                const bool right = item.rightSelected != 0;
                if (right)
                    canvas->drawRect(SkRect::MakeLTRB(left + lw, 4, left + iw, 18), SkPaint(item.rightColor));
                else
                    canvas->drawRect(SkRect::MakeLTRB(left, 4, left + lw, 18), SkPaint(item.leftColor));
                SkPaint lp(right ? 0xFF6E6E78 : 0xFF0A0A0C);
                lp.setAntiAlias(true);
                SkPaint rp(right ? 0xFF0A0A0C : 0xFF6E6E78);
                rp.setAntiAlias(true);
                drawCachedText(canvas, hdrText(item.leftText), left + 7, 14, itemFont, lp);
                drawCachedText(canvas, hdrText(item.rightText), left + lw + 7, 14, itemFont, rp);
                canvas->drawRect(SkRect::MakeLTRB(left + lw - 0.5f, 4, left + lw + 0.5f, 18), SkPaint(kChipBorder));
                SkPaint outline(kChipBorder);
                outline.setStyle(SkPaint::kStroke_Style);
                outline.setStrokeWidth(1);
                canvas->drawRect(SkRect::MakeLTRB(left + 0.5f, 4.5f, left + iw - 0.5f, 17.5f), outline);
            }
            canvas->restore();
        }
        // At most 16 hit areas are returned; further clickable items are still drawn. They come in
        // layout order, from the right unless mirrored, so identify them by id and not by
        // position.
        if (item.clickable == 1 && out.hitCount < 16) {
            out.hits[out.hitCount].id = item.id;
            out.hits[out.hitCount].rect = placed({left, 4, iw, 14});
            ++out.hitCount;
        }
        // Moves on whether or not the item was drawn, which keeps a partial repaint laid out
        // exactly like a full one.
        cursor = left - 4;
    }
    return out;
}

} // namespace

HeaderHits paintPanelHeader(SkCanvas* canvas, float width, const HeaderSpec& spec) {
    return paintHeaderWithin(canvas, width, spec, nullptr, nullptr);
}

namespace {

// Takes an explicit size because the raw bytes of numbers may contain zeros, which must not end
// the key.
void hdrKeyBytes(std::string& key, const void* data, size_t size) { key.append(static_cast<const char*>(data), size); }

// Texts end with their terminator so "AB"+"C" and "A"+"BC" never give the same key.
void hdrKeyText(std::string& key, const char* text) {
    const char* t = hdrText(text);
    hdrKeyBytes(key, t, std::strlen(t) + 1);
}

// Values laid end to end, as many appends of each would lay them, and added to a key at once:
// a header's key is built on every frame of its view.
class HdrKeyRun {
public:
    template <typename T>
    HdrKeyRun& operator<<(const T& value) {
        // Values are copied as raw bytes, which is valid only for trivially copyable types. Texts
        // go through hdrKeyText(), since a pointer would stand for an address and not for the
        // characters.
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(m_bytes + m_size, &value, sizeof value);
        m_size += sizeof value;
        return *this;
    }
    void addTo(std::string& key) const { key.append(m_bytes, m_size); }

private:
    // The room is not checked on each append, so a run must stay within 64 bytes in total. The
    // head takes 48 with 8-byte pointers before bottomRule and mirrored are added; count again
    // before putting in another field.
    char m_bytes[64];
    size_t m_size = 0;
};

// The key has to hold everything that affects the pixels or the hit areas. A new HeaderSpec or
// HeaderItem field that painting reads must be added here, or a cached strip keeps showing its old
// state. The id and clickable flag change no pixel but are part of the cached hits.
void hdrCacheKey(std::string& key, float width, const HeaderSpec& spec, std::vector<uint32_t>* itemKeys = nullptr) {
    key.clear();
    if (itemKeys)
        itemKeys->clear();
    HdrKeyRun head;
    head << width << monoTypeface().get();
    for (uint32_t c :
         {kChipBg, kChipBorder, kMuted, kValue, kAccentMag, kArmRed, spec.background, spec.symbolColor, spec.pillColor})
        head << c;
    head << spec.bottomRule << spec.mirrored;
    head.addTo(key);
    hdrKeyText(key, spec.symbol);
    hdrKeyText(key, spec.subtitle);
    hdrKeyText(key, spec.pillText);
    // The first offset is where the head ends, and each later one is where an item ends, so n
    // items give n + 1 offsets. A head of 80 bytes with items of 45 and 50 gives 80, 125, 175.
    if (itemKeys)
        itemKeys->push_back(uint32_t(key.size()));
    for (int i = 0; i < spec.itemCount && spec.items; ++i) {
        const HeaderItem& item = spec.items[i];
        HdrKeyRun values;
        values << item.id << item.kind << item.color << item.clickable << item.leftColor << item.rightColor
               << item.rightSelected;
        values.addTo(key);
        hdrKeyText(key, item.text);
        hdrKeyText(key, item.leftText);
        hdrKeyText(key, item.rightText);
        if (itemKeys)
            itemKeys->push_back(uint32_t(key.size()));
    }
}

// The one item whose part of `key` differs from the picture `cache` shows, when the rest of
// the key is the same, so that only that item may look otherwise; -1 otherwise.
int hdrTurnedItem(const HeaderCache& cache, const std::string& key, const std::vector<uint32_t>& itemKeys) {
    // Equal offsets mean that each part kept its length, so the parts can be compared in place. A
    // text going from "1m" to "5m" qualifies; from "5m" to "15m" shifts the offsets and leads to a
    // full repaint.
    const std::vector<uint32_t>& was = cache.itemKeys;
    if (cache.image.isNull() || itemKeys.empty() || was != itemKeys || key.size() != cache.key.size() ||
        cache.places.size() + 1 != itemKeys.size())
        return -1;
    // The head covers the width, palette, symbol, subtitle and pill, which all lie outside the
    // item slots.
    if (key.compare(0, itemKeys[0], cache.key, 0, itemKeys[0]) != 0)
        return -1;
    int turned = -1;
    for (size_t i = 0; i + 1 < itemKeys.size(); ++i) {
        const size_t from = itemKeys[i], n = itemKeys[i + 1] - itemKeys[i];
        if (key.compare(from, n, cache.key, from, n) != 0) {
            // A second changed item rules out the single-slot repaint.
            if (turned >= 0)
                return -1;
            turned = int(i);
        }
    }
    return turned;
}

} // namespace

uint64_t panelHeaderKey(float width, const HeaderSpec& spec) {
    // Kept per thread so that its storage is reused from one call to the next.
    static thread_local std::string key;
    hdrCacheKey(key, width, spec);
    // A 64-bit FNV-1a hash over the key bytes. The key contains the typeface's address, so the
    // value has meaning within the running process and should not be stored.
    uint64_t h = 14695981039346656037ull;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Zero is never returned, which leaves it free for a caller to mean that no key is known yet.
    return h ? h : 1;
}

namespace {

// Draws `spec` into `image` over the picture `shown` drew, in the slot of the item `turned`
// alone, when that item stays where it was laid: the rest of the strip keeps its pixels. False
// when the item would move or resize, and nothing is drawn.
bool hdrDrawTurnedSlot(QImage& image, const QImage& shown, const HeaderCache::Place& place, int width,
                       const HeaderSpec& spec, int turned, HeaderHits& hits, std::vector<HeaderCache::Place>& places) {
    if (turned < 0 || turned >= spec.itemCount || !spec.items)
        return false;
    if (shown.width() != width || shown.height() != 22 || shown.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Measured with the new text: a key part of the same length can still give another width, and
    // then the items further left would have to move.
    const float turnedWidth = hdrItemWidth(hdrItemFont(), spec.items[turned]);
    if (!place.drawn) {
        // Past the room left it stays undrawn while it grows no narrower: the strip is as it was.
        if (turnedWidth < place.width)
            return false;
        // Nothing visible changed, so the picture is shared as it is. `hits` and `places` are left
        // alone, and the caller takes over the places of the shown picture.
        image = shown;
        return true;
    }
    if (turnedWidth != place.width)
        return false;
    if (image.size() != shown.size() || image.format() != shown.format())
        image = QImage(shown.size(), shown.format());
    // Copying by total size relies on both images having the same dimensions and format, which the
    // lines above have made sure of.
    std::memcpy(image.bits(), shown.constBits(), size_t(shown.sizeInBytes()));
    // The slot as the strip lays it on screen, out to whole pixels and one more each side for
    // the chip's edges; the items stand four pixels apart.
    const float from = place.left, to = place.left + place.width;
    const float shift = spec.mirrored ? float(width) - from - to : 0.0f;
    const int x0 = std::max(0, int(std::floor(from + shift)) - 1);
    const int x1 = std::min(width, int(std::ceil(to + shift)) + 1);
    if (x1 <= x0)
        return false;
    // The slot is cleared to transparent first, since a translucent background or smoothed edges
    // would otherwise blend with the old pixels. One pixel is one 32-bit value in this format.
    for (int y = 0; y < 22; ++y)
        std::memset(reinterpret_cast<uint32_t*>(image.scanLine(y)) + x0, 0, size_t(x1 - x0) * sizeof(uint32_t));
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(width, 22), image.bits(), size_t(image.bytesPerLine()));
    if (!surface)
        return false;
    SkCanvas* canvas = surface->getCanvas();
    const SkRect slot = SkRect::MakeLTRB(float(x0), 0, float(x1), 22);
    canvas->save();
    canvas->clipRect(slot);
    // Lays out the whole strip but draws only what meets the slot, so the hits and places come
    // back complete. The clip keeps the background fill off the neighbouring pixels.
    hits = paintHeaderWithin(canvas, float(width), spec, &slot, &places);
    canvas->restore();
    surface->endPainting();
    return true;
}

} // namespace

// Brings `cache` up to date for this width and spec by the cheapest way that works: nothing if the
// key matches, a swap with an earlier picture, a redraw of one slot, or a full paint. False means
// that the cache was left untouched and the caller has to paint directly.
bool refreshPanelHeaderCache(float width, const HeaderSpec& spec, HeaderCache& cache) {
    const int w = int(width);
    // A picture has whole pixels, so a width such as 300.5 cannot be cached.
    if (float(w) != width || w < 1)
        return false;
    // Kept between frames so a steady header allocates nothing.
    static thread_local std::string key;
    static thread_local std::vector<uint32_t> itemKeys;
    hdrCacheKey(key, width, spec, &itemKeys);
    // A caption check watching the canvas sees the chips only when they are drawn.
    const bool watched = SkDrawnTextWatched();
    if (key != cache.key || cache.image.isNull() || watched) {
        auto& before = cache.before;
        const auto kept = std::find_if(before.begin(), before.end(), [&](const HeaderCache::Picture& p) {
            return !watched && p.key == key && !p.image.isNull();
        });
        if (kept != before.end()) {
            // Swapping keeps the picture shown until now in the place of the one found. A header
            // going back and forth between two states is therefore not painted again.
            std::swap(cache.key, kept->key);
            std::swap(cache.image, kept->image);
            std::swap(cache.hits, kept->hits);
            std::swap(cache.itemKeys, kept->itemKeys);
            std::swap(cache.places, kept->places);
        } else {
            // Has to be worked out while `cache` still holds the old key and places, as they are
            // moved away a few lines below.
            const int turned = watched ? -1 : hdrTurnedItem(cache, key, itemKeys);
            // The oldest picture goes; its pixels are drawn over with the new one.
            QImage image = std::move(before.back().image);
            std::vector<HeaderCache::Place> places = std::move(before.back().places);
            // Shifts the earlier pictures one place towards the end and frees the front for the
            // current one. The last picture's image and places were taken out just before, so
            // their storage is not lost.
            std::move_backward(before.begin(), before.end() - 1, before.end());
            // The hits are copied and not moved, because cache.hits must stay valid when the
            // turned item is one that is not drawn and nothing is painted.
            before.front() = {std::move(cache.key), std::move(cache.image), cache.hits, std::move(cache.itemKeys),
                              std::move(cache.places)};
            const HeaderCache::Picture& shown = before.front();
            if (turned >= 0 && hdrDrawTurnedSlot(image, shown.image, shown.places[size_t(turned)], w, spec, turned,
                                                 cache.hits, places)) {
                if (!shown.places[size_t(turned)].drawn)
                    places = shown.places;
                ++cache.slotsDrawn;
            } else {
                // Also the way out when the slot redraw gives up halfway: this call clears the
                // image before painting, so nothing of the attempt remains.
                cache.hits = paintPanelHeaderToImage(image, w, spec, &places);
            }
            cache.image = image;
            // Copied, so the per-thread buffers keep their storage for the next frame.
            cache.key = key;
            cache.itemKeys = itemKeys;
            cache.places = std::move(places);
        }
    }
    return true;
}

// Looks up a picture without painting or reordering. `key` is the full byte key as the cache
// stores it, not the hash from panelHeaderKey(). The pointer leads into the cache, so use it
// before the cache is refreshed again.
const QImage* cachedPanelHeader(const HeaderCache& cache, const std::string& key) {
    if (key == cache.key && !cache.image.isNull())
        return &cache.image;
    for (const HeaderCache::Picture& p : cache.before)
        if (p.key == key && !p.image.isNull())
            return &p.image;
    return nullptr;
}

HeaderHits paintPanelHeaderCached(SkCanvas* canvas, float width, const HeaderSpec& spec, HeaderCache& cache) {
    if (!canvas)
        return {};
    const SkMatrix m = canvas->getTotalMatrix();
    const QTransform& t = m.qtransform();
    // Only whole-pixel placements keep the cached pixels exactly what painting would give.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        !refreshPanelHeaderCache(width, spec, cache))
        return paintPanelHeader(canvas, width, spec);
    // Reached when the canvas is moved by whole pixels, for instance by 12 and 40. An offset of
    // 12.5, a scale or a rotation has already been painted directly above. The hits are relative
    // to the strip's own corner either way.
    canvas->drawImage(SkImage::adopt(cache.image), 0, 0);
    return cache.hits;
}

HeaderHits paintPanelHeaderToImage(QImage& image, int width, const HeaderSpec& spec) {
    return paintPanelHeaderToImage(image, width, spec, nullptr);
}

HeaderHits paintPanelHeaderToImage(QImage& image, int width, const HeaderSpec& spec,
                                   std::vector<HeaderCache::Place>* places) {
    if (width < 1)
        width = 1;
    // An image of the right size and format is used again, which lets the cache recycle the
    // storage of its oldest picture.
    if (image.width() != width || image.height() != 22 || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(width, 22, QImage::Format_ARGB32_Premultiplied);
    // A recycled image still holds an old strip, which would show through a translucent
    // background.
    image.fill(Qt::transparent);
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(width, 22), image.bits(), size_t(image.bytesPerLine()));
    if (!surface)
        return {};
    HeaderHits hits = paintHeaderWithin(surface->getCanvas(), float(width), spec, nullptr, places);
    // Painting is ended before the caller reads or shares the image whose pixels the surface
    // wraps.
    surface->endPainting();
    return hits;
}

void applyHeaderPalette(bool light) {
    struct Saved {
        uint32_t v[6];
    };
    // Filled on the first call, before either branch writes, so even a first switch to light keeps
    // the starting colours for the way back. Code that changes these colours before that first
    // call would change what gets restored.
    static const Saved saved{{kChipBg, kChipBorder, kMuted, kValue, kAccentMag, kArmRed}};
    if (light) {
        kChipBg = 0xFFECE6DE;
        kChipBorder = 0xFFD6CEC3;
        kMuted = 0xFF635B53;
        kValue = 0xFF1C1917;
        kAccentMag = 0xFFA31E6B;
        kArmRed = 0xFFB91C1C;
    } else {
        kChipBg = saved.v[0];
        kChipBorder = saved.v[1];
        kMuted = saved.v[2];
        kValue = saved.v[3];
        kAccentMag = saved.v[4];
        kArmRed = saved.v[5];
    }
}

} // namespace hdr

void drawOrderflowDataTruthPill(SkCanvas* canvas, float x, float height, const char* text, uint32_t color) {
    if (!canvas || !text)
        return;
    const SkFont font(defaultTypeface(), 9);
    const float t = measureAscii(font, text, std::strlen(text));
    const SkRect r = SkRect::MakeLTRB(x, 4, x + t + 12, height - 4);
    // Keeps the colour but replaces its alpha: 0xFFEF4444 gives a fill of 0x22EF4444 and, below,
    // an outline of 0x88EF4444. The text uses the colour as passed in.
    SkPaint fill((color & 0x00FFFFFF) | 0x22000000);
    fill.setAntiAlias(true);
    canvas->drawRoundRect(r, 3, 3, fill);
    SkPaint stroke((color & 0x00FFFFFF) | 0x88000000);
    stroke.setAntiAlias(true);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1);
    canvas->drawRoundRect(r, 3, 3, stroke);
    SkPaint tp(color);
    tp.setAntiAlias(true);
    drawCachedText(canvas, text, x + 6, height - 7, font, tp);
}

} // namespace quorvane
