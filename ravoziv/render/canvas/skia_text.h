// Text for the Skia-painted views: the process-wide faces (default, monospaced, ladder and
// CJK), per-thread caches of shaped labels and of ASCII advances, and the way into Arabic
// shaping. Free functions; any thread; no set-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/canvas/SkFont.h"

class SkCanvas;
class SkPaint;
class SkTextBlob;

namespace quorvane {

// The process-wide faces, resolved once; the reference stays valid for the process (the face it
// holds is let go with the application object). Copy it to keep the face, borrow it otherwise.
const sk_sp<SkTypeface>& defaultTypeface();
const sk_sp<SkTypeface>& monoTypeface();
const sk_sp<SkTypeface>& monoTypefaceBold();
const sk_sp<SkTypeface>& monoTypefaceCrisp(bool bold);
// False only when QUORVANE_MONO_FONT is "b612" in any case; decided once per process.
bool useLadderFace();
// The same rule for a given value of QUORVANE_MONO_FONT (null when unset).
bool ladderFaceFor(const char* monoFontValue);

// A copy of `font`, its face replaced by a CJK face when the text holds Hangul (Korean) or
// Han/kana (Simplified Chinese) and that face is available, or by an Arabic face when the text
// holds Arabic letters (shaped or not) that the font's own face cannot draw.
SkFont cjkFontFor(const SkFont& font, const char* text);
// Whether the face has a glyph of its own for the character.
bool faceDraws(const SkTypeface& face, char32_t codePoint);
// The bytes to draw for a label: shaped and reordered when it holds Arabic.
std::string skiaVisual(const char* text);
// Draws a label with its baseline starting at (x, y), shaping each distinct label once per
// thread and font.
void drawCachedText(SkCanvas* canvas, const char* text, float x, float y, const SkFont& font, const SkPaint& paint);
// The blob drawCachedText draws for the text in the font, from the same kept blobs (shaped here
// when it is not kept yet); null where it draws the text without one.
sk_sp<SkTextBlob> cachedTextBlob(const char* text, const SkFont& font);
// A caption fitted to a room: the text as it shows (whole, or elided at its end with an
// ellipsis), the font it is set in and its width; the text is empty when not even an ellipsis
// fits. drawFittedText below draws one; a caller that lays a backing under it fits it first.
struct FittedCaption {
    std::string text;
    SkFont font;
    float width = 0;
};
FittedCaption fitCaption(const char* text, float room, const SkFont& font, float minScale = 0.75f);
// Where a fitted caption sits in its room.
enum class CaptionAlign : uint8_t { Left, Right, Centre };
// Draws a caption on the baseline y within [left, left + room): at the font's size when it
// fits, else set smaller down to `minScale` of that size and elided at its end past it, so a
// longer translation never runs out of its column into the next one.
void drawFittedText(SkCanvas* canvas, const char* text, float left, float room, float y, const SkFont& font,
                    const SkPaint& paint, CaptionAlign align = CaptionAlign::Left, float minScale = 0.75f);
// Draws a figure in a cell: at the font's size when it fits the room, else set smaller down to
// `minScale` of that size; a figure that still does not fit shows the missing mark, never cut or
// elided (a cut "1e30" or "12…" would read as another number).
void drawFittedFigure(SkCanvas* canvas, const char* text, float left, float room, float y, const SkFont& font,
                      const SkPaint& paint, CaptionAlign align = CaptionAlign::Right, float minScale = 0.75f);
// Width of the text in the font, by cached per-character advances where the font is
// kerning-free and the text printable ASCII, else measured whole.
float measureAscii(const SkFont& font, const char* text, size_t length);

// Key of the blob cache: the font fields that change glyph shapes, and the drawn text.
struct BlobKey {
    uint32_t typefaceId = 0;
    float size = 0;
    float scaleX = 1;
    float skewX = 0;
    uint8_t embolden = 0;
    uint8_t subpixel = 0;
    int32_t hinting = 0;
    std::string text;
    bool operator==(const BlobKey&) const = default;
};

struct BlobKeyView { // the same fields, text borrowed: lookups do not allocate
    uint32_t typefaceId = 0;
    float size = 0;
    float scaleX = 1;
    float skewX = 0;
    uint8_t embolden = 0;
    uint8_t subpixel = 0;
    int32_t hinting = 0;
    std::string_view text;
};

struct BlobKeyHash {
    using is_transparent = void;
    size_t operator()(const BlobKey& k) const noexcept;
    size_t operator()(const BlobKeyView& k) const noexcept;
};
struct BlobKeyEq {
    using is_transparent = void;
    bool operator()(const BlobKey& a, const BlobKey& b) const noexcept { return a == b; }
    bool operator()(const BlobKeyView& a, const BlobKey& b) const noexcept;
    bool operator()(const BlobKey& a, const BlobKeyView& b) const noexcept { return (*this)(b, a); }
};

namespace skia_text_probe {
// Observations of the calling thread's caches, for tests and benchmarks.
size_t blobCacheSize();
uint64_t blobsMade();
// Captions fitted anew rather than taken from the calling thread's fits.
uint64_t captionsFitted();
void clearBlobCache();
// Replaces the four CJK resource paths (SC regular, SC bold, KR regular, KR bold); only
// before the first CJK lookup of the process.
void setCjkFontPaths(const std::string& scRegular, const std::string& scBold, const std::string& krRegular,
                     const std::string& krBold);
} // namespace skia_text_probe

} // namespace quorvane
