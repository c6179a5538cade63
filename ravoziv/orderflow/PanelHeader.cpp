// The shared header strip of the Skia-painted views.
#include "orderflow/PanelHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkMatrix.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkSurface.h"
#include "render/canvas/skia_text.h"

namespace quorvane {

namespace hdr {

uint32_t kChipBg = 0xFF0C0C10;
uint32_t kChipBorder = 0xFF26262E;
uint32_t kMuted = 0xFF8A8A92;
uint32_t kValue = 0xFFC8CCD2;
uint32_t kAccentMag = 0xFFE0479E;
uint32_t kArmRed = 0xFFEF4444;

namespace {

const char* hdrText(const char* t) { return t ? t : ""; }

float hdrWidth(const SkFont& font, const char* text) { return measureAscii(font, text, std::strlen(text)); }

void hdrChipBox(SkCanvas* canvas, const SkRect& r) {
    SkPaint fill(kChipBg);
    canvas->drawRect(r, fill);
    SkPaint stroke(kChipBorder);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1);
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

HeaderHits paintPanelHeader(SkCanvas* canvas, float width, const HeaderSpec& spec) {
    HeaderHits out;
    if (!canvas)
        return out;
    canvas->drawRect(SkRect::MakeLTRB(0, 0, width, 22), SkPaint(spec.background));
    if (spec.bottomRule == 1)
        canvas->drawRect(SkRect::MakeLTRB(0, 21, width, 22), SkPaint(0x4D000000));

    // Every item is laid out left to right; mirrored, the item over [from, to) is drawn shifted
    // to [width - to, width - from).
    const bool mirrored = spec.mirrored != 0;
    const auto shiftOf = [&](float from, float to) { return mirrored ? width - from - to : 0.0f; };
    const auto placed = [&](HeaderRect r) {
        r.x += shiftOf(float(r.x), float(r.x + r.w));
        return r;
    };
    const SkFont symbolFont(monoTypeface(), 10);
    const char* symbol = hdrText(spec.symbol);
    const float w = hdrWidth(symbolFont, symbol);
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
    out.symbolRect = placed({6, 4, double(w) + 19, 14});

    float leftLimit = w + 25;
    if (spec.subtitle && *spec.subtitle) {
        SkPaint sub(kMuted);
        sub.setAntiAlias(true);
        const float sw = hdrWidth(symbolFont, spec.subtitle);
        canvas->save();
        canvas->translate(shiftOf(leftLimit + 8, leftLimit + 8 + sw), 0);
        drawCachedText(canvas, spec.subtitle, leftLimit + 8, 15, symbolFont, sub);
        canvas->restore();
        leftLimit += sw + 8;
    }
    const float itemLimit = leftLimit + 8;
    float cursor = width - 6;

    if (spec.pillText && *spec.pillText) {
        const SkFont pillMono(monoTypeface(), 9);
        const float reserved = hdrWidth(pillMono, spec.pillText) + 12;
        const float left = cursor - reserved;
        canvas->save();
        canvas->translate(shiftOf(left, left + reserved), 0);
        drawOrderflowDataTruthPill(canvas, left, 22, spec.pillText, spec.pillColor);
        canvas->restore();
        out.pillRect = placed({left, 4, reserved, 14});
        cursor = left - 4;
    }

    SkFont itemFont(monoTypeface(), 8.5f);
    itemFont.setEdging(SkFont::Edging::kAntiAlias);
    itemFont.setSubpixel(true);
    for (int i = 0; i < spec.itemCount && spec.items; ++i) {
        const HeaderItem& item = spec.items[i];
        float iw = 0;
        float lw = 0, rw = 0;
        switch (item.kind) {
        case Chip:
            iw = hdrWidth(itemFont, hdrText(item.text)) + 12;
            break;
        case DropdownChip:
            iw = hdrWidth(itemFont, hdrText(item.text)) + 22;
            break;
        case TrashButton:
            iw = 20;
            break;
        case Segmented:
            lw = hdrWidth(itemFont, hdrText(item.leftText)) + 14;
            rw = hdrWidth(itemFont, hdrText(item.rightText)) + 14;
            iw = lw + rw;
            break;
        default:
            continue;
        }
        const float left = cursor - iw;
        if (left < itemLimit)
            break;
        const SkRect r = SkRect::MakeLTRB(left, 4, left + iw, 18);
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
        if (item.clickable == 1 && out.hitCount < 16) {
            out.hits[out.hitCount].id = item.id;
            out.hits[out.hitCount].rect = placed({left, 4, iw, 14});
            ++out.hitCount;
        }
        cursor = left - 4;
    }
    return out;
}

namespace {

void hdrKeyBytes(std::string& key, const void* data, size_t size) { key.append(static_cast<const char*>(data), size); }

template <typename T>
void hdrKeyValue(std::string& key, const T& value) {
    hdrKeyBytes(key, &value, sizeof value);
}

// Texts end with their terminator so "AB"+"C" and "A"+"BC" never give the same key.
void hdrKeyText(std::string& key, const char* text) {
    const char* t = hdrText(text);
    hdrKeyBytes(key, t, std::strlen(t) + 1);
}

void hdrCacheKey(std::string& key, float width, const HeaderSpec& spec) {
    key.clear();
    hdrKeyValue(key, width);
    hdrKeyValue(key, monoTypeface().get());
    for (uint32_t c :
         {kChipBg, kChipBorder, kMuted, kValue, kAccentMag, kArmRed, spec.background, spec.symbolColor, spec.pillColor})
        hdrKeyValue(key, c);
    hdrKeyValue(key, spec.bottomRule);
    hdrKeyValue(key, spec.mirrored);
    hdrKeyText(key, spec.symbol);
    hdrKeyText(key, spec.subtitle);
    hdrKeyText(key, spec.pillText);
    for (int i = 0; i < spec.itemCount && spec.items; ++i) {
        const HeaderItem& item = spec.items[i];
        hdrKeyValue(key, item.id);
        hdrKeyValue(key, item.kind);
        hdrKeyValue(key, item.color);
        hdrKeyValue(key, item.clickable);
        hdrKeyValue(key, item.leftColor);
        hdrKeyValue(key, item.rightColor);
        hdrKeyValue(key, item.rightSelected);
        hdrKeyText(key, item.text);
        hdrKeyText(key, item.leftText);
        hdrKeyText(key, item.rightText);
    }
}

} // namespace

uint64_t panelHeaderKey(float width, const HeaderSpec& spec) {
    static thread_local std::string key;
    hdrCacheKey(key, width, spec);
    uint64_t h = 14695981039346656037ull;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h ? h : 1;
}

bool refreshPanelHeaderCache(float width, const HeaderSpec& spec, HeaderCache& cache) {
    const int w = int(width);
    if (float(w) != width || w < 1)
        return false;
    // Kept between frames so a steady header allocates nothing.
    static thread_local std::string key;
    hdrCacheKey(key, width, spec);
    // A caption check watching the canvas sees the chips only when they are drawn.
    const bool watched = SkDrawnTextWatched();
    if (key != cache.key || cache.image.isNull() || watched) {
        auto& before = cache.before;
        const auto kept = std::find_if(before.begin(), before.end(), [&](const HeaderCache::Picture& p) {
            return !watched && p.key == key && !p.image.isNull();
        });
        if (kept != before.end()) {
            std::swap(cache.key, kept->key);
            std::swap(cache.image, kept->image);
            std::swap(cache.hits, kept->hits);
        } else {
            // The oldest picture goes; its pixels are drawn over with the new one.
            QImage image = std::move(before.back().image);
            std::move_backward(before.begin(), before.end() - 1, before.end());
            before.front() = {std::move(cache.key), std::move(cache.image), cache.hits};
            cache.hits = paintPanelHeaderToImage(image, w, spec);
            cache.image = image;
            cache.key = key;
        }
    }
    return true;
}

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
    canvas->drawImage(SkImage::adopt(cache.image), 0, 0);
    return cache.hits;
}

HeaderHits paintPanelHeaderToImage(QImage& image, int width, const HeaderSpec& spec) {
    if (width < 1)
        width = 1;
    if (image.width() != width || image.height() != 22 || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(width, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    sk_sp<SkSurface> surface =
        SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(width, 22), image.bits(), size_t(image.bytesPerLine()));
    if (!surface)
        return {};
    HeaderHits hits = paintPanelHeader(surface->getCanvas(), float(width), spec);
    surface->endPainting();
    return hits;
}

void applyHeaderPalette(bool light) {
    struct Saved {
        uint32_t v[6];
    };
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
