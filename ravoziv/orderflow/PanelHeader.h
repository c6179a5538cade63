// The 22-pixel header strip every Skia-painted trading view draws across its top: a symbol
// chip, an optional subtitle, a right-aligned row of chips and toggles and an optional
// data-truth pill. The painter reports where it put every clickable item.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SkCanvas;

namespace quorvane::hdr {

enum HeaderItemKind : uint8_t { Chip = 0, DropdownChip = 1, TrashButton = 2, Segmented = 3 };

struct HeaderItem {
    int32_t id = 0;
    uint8_t kind = Chip;
    const char* text = nullptr;
    uint32_t color = 0;
    uint8_t clickable = 0;
    const char* leftText = nullptr;
    const char* rightText = nullptr;
    uint32_t leftColor = 0;
    uint32_t rightColor = 0;
    uint8_t rightSelected = 0;
};

struct HeaderSpec {
    const char* symbol = nullptr;
    const char* subtitle = nullptr;
    uint32_t background = 0;
    uint32_t symbolColor = 0;
    const char* pillText = nullptr;
    uint32_t pillColor = 0;
    const HeaderItem* items = nullptr;
    int32_t itemCount = 0;
    uint8_t bottomRule = 0;
    // A right-to-left desk reads the strip from the right: the symbol chip and subtitle at the
    // right edge, the chips and the pill from the left. Each item is placed where the mirror puts
    // it and drawn unturned; the hits say where.
    uint8_t mirrored = 0;
};

struct HeaderRect {
    double x = 0, y = 0, w = 0, h = 0;
};

struct HeaderHits {
    HeaderRect symbolRect;
    HeaderRect pillRect;
    struct Slot {
        int32_t id = 0;
        HeaderRect rect;
    };
    Slot hits[16];
    int32_t hitCount = 0;
};

// Header colours, switched with the theme.
extern uint32_t kChipBg;
extern uint32_t kChipBorder;
extern uint32_t kMuted;
extern uint32_t kValue;
extern uint32_t kAccentMag;
extern uint32_t kArmRed;

HeaderHits paintPanelHeader(SkCanvas* canvas, float width, const HeaderSpec& spec);

// The last header a view painted, as pixels and the hits that went with them, and the few it
// painted before. A header's texts change a few times a second at most while the view below
// repaints on every book update, and the strip's text is a good part of a frame; a chip that
// turns back and forth (a busy book's age between two tenths) finds its picture among the last.
struct HeaderCache {
    // Where a picture laid an item: a chip whose text turns to one of the same width leaves every
    // other item where it was, and only its own slot is drawn again.
    struct Place {
        float left = 0, width = 0; // as laid, before any mirroring
        bool drawn = false;
    };
    struct Picture {
        std::string key;
        QImage image;
        HeaderHits hits;
        std::vector<uint32_t> itemKeys; // where each item's part of the key ends
        std::vector<Place> places;
    };
    std::string key;
    QImage image;
    HeaderHits hits;
    std::vector<uint32_t> itemKeys;
    std::vector<Place> places;
    std::array<Picture, 3> before; // the most recent first
    // How many pictures were drawn only in one chip's slot over the one before.
    uint64_t slotsDrawn = 0;
};
// As paintPanelHeader, drawn from `cache` while nothing it shows has changed. Painting goes
// straight to the canvas when the canvas scales or rotates (the pixels would not be the same).
HeaderHits paintPanelHeaderCached(SkCanvas* canvas, float width, const HeaderSpec& spec, HeaderCache& cache);
// Brings `cache` to the header `spec` shows (its picture, key and hits), painting it only when
// none of the kept pictures is it; false for a width of no whole pixels, which is never cached.
bool refreshPanelHeaderCache(float width, const HeaderSpec& spec, HeaderCache& cache);
// The kept picture of `key` (the current one or one of those before), or null.
const QImage* cachedPanelHeader(const HeaderCache& cache, const std::string& key);
// What the header's pixels are drawn from, as a hash: the same value, the same header.
uint64_t panelHeaderKey(float width, const HeaderSpec& spec);
HeaderHits paintPanelHeaderToImage(QImage& image, int width, const HeaderSpec& spec);
// As above, noting where each item was laid in `places` (given).
HeaderHits paintPanelHeaderToImage(QImage& image, int width, const HeaderSpec& spec,
                                   std::vector<HeaderCache::Place>* places);
void drawHeaderCaret(SkCanvas* canvas, float x, float width, uint32_t color);
void applyHeaderPalette(bool light);

} // namespace quorvane::hdr

namespace quorvane {
void drawOrderflowDataTruthPill(SkCanvas* canvas, float x, float height, const char* text, uint32_t color);
} // namespace quorvane
