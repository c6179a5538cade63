// The ladder's kept frame: a book update draws the frame again only where it changed and leaves
// the rest of the last frame in place. The frame is drawn as parts in a fixed order; each part
// has a key for what it draws (0: not known, drawn again every frame) and the tiles it drew on
// last frame. Where a part's key changed, an unknown part drew, or the grid layer's pixels
// changed, the frame is cut to those tiles and every part that reaches them is drawn again
// there; a part whose key held and that reaches none of them is not drawn at all. A part that
// drew beyond the cut is drawn again where it went over, with everything under and over it.
#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/canvas/DamageTiles.h"

class QPainter;
class SkCanvas;
class SkImage;
class SkPaint;
struct SkRect;

namespace quorvane {

class LadderFrameKeep {
public:
    enum Part : uint8_t {
        Base,
        Header,
        ColumnHeads,
        Grid,
        SessionLines,
        GridLines,
        GridLive,
        Orders,
        ColumnOverlays,
        Banner,
        SideColumns,
        Strips,
        ValueArea,
        FootprintPanel,
        GammaLevels,
        Footer,
        Peaks,
        Stats,
        kParts
    };
    using Keys = std::array<uint64_t, kParts>;

    // Starts a frame of `size` on `canvas`, which holds the last frame unless `whole`. The scene
    // key covers what moves or restyles everything (size, theme, font, language, the columns'
    // places, the rows shown); `changed` is what changed outside the parts (the grid layer's
    // rows). A new scene key, `whole`, or nothing kept draws the whole frame.
    void begin(SkCanvas* canvas, const QSize& size, uint64_t sceneKey, const Keys& keys, std::span<const QRect> changed,
               bool whole);
    // Whether `part` is to be drawn this round; its draws are recorded until the next call or
    // `end`.
    bool draw(SkCanvas* canvas, Part part);
    // Within the part being drawn, whether its next item (a column's name, a labelled line, a
    // gamma level) is drawn. A part whose key held draws each item as it did last frame, so an
    // item whose extent then reaches none of the tiles this round is cut to is left out: its
    // pixels are the last frame's, which stay. A part drawn anew draws every item and records
    // where each drew; outside a part every item is drawn.
    bool item();
    // How many items the parts drew and left out over the last frame's rounds.
    int itemsDrawn(Part part) const { return m_itemsDrawn[part]; }
    int itemsLeft(Part part) const { return m_itemsLeft[part]; }
    // Ends a round; true when a part drew beyond the cut and a round over those tiles follows
    // (the caller draws the parts again through `draw`, then calls `end` once more).
    bool end(SkCanvas* canvas);
    // The next frame is drawn whole (the surface was made anew, or shown elsewhere).
    void forget() { m_known = false; }

    // What the last frame drew again: every pixel, or the area of its cut (device pixels).
    bool lastWhole() const { return m_lastWhole; }
    // The tiles the last frame drew again (its cut and the round that mended it; every tile of
    // a whole frame): outside them its pixels are the frame before's.
    const DamageTiles& lastDrawnTiles() const { return m_drawnTiles; }
    // The same tiles as DamageTiles::spans gives them, kept from the clip when the frame drew its
    // cut alone (no round mended it): null when they were not found so.
    const std::vector<QRect>* lastDrawnSpans() const { return m_drawnSpansKept ? &m_drawnSpans : nullptr; }
    // The tiles the round under way is cut to, or null while a whole frame is drawn.
    const DamageTiles* roundTiles() const { return m_clipped ? m_clipTiles : nullptr; }
    // The tiles the part under way may keep its draws to, or null when it must draw everything:
    // a part whose key held draws what it drew last frame, so only within this round's tiles does
    // a draw change a pixel; a part drawn anew (its key changed) draws everywhere, as its draws
    // say where it now stands.
    const DamageTiles* keptPartCut() const {
        return m_clipped && m_current >= 0 && (m_round == 1 || !m_drawn[size_t(m_current)]) ? m_clipTiles : nullptr;
    }
    // The round's tiles as bands of one tile row each, in y-x order (empty while none is cut).
    const std::vector<QRect>& roundBands() const { return m_roundBands; }
    // The same tiles as DamageTiles::spans gives them (bands alike in consecutive rows joined),
    // and the pixels they cover: found once from the bands as the round starts, rather than by
    // each reader scanning the tiles again.
    const std::vector<QRect>& roundSpans() const { return m_roundSpans; }
    // The canvas's save level at which the round's clip stands, and nothing else clips.
    int clipLevel() const { return m_clipLevel; }
    // Records for the part under way a draw of `device` (device pixels, as the canvas records a
    // draw) that was laid in pieces within the cut: an item's extent, which later frames ask
    // whether the cut reaches it, stays the one draw's.
    void noteDrawn(const QRect& device);
    qint64 lastDrawnPixels() const { return m_lastDrawnPixels; }
    uint64_t wholeFrames() const { return m_wholeFrames; }
    uint64_t cutFrames() const { return m_cutFrames; }
    uint64_t repairRounds() const { return m_repairRounds; }

private:
    void flush();
    void closeItem();
    void clip(SkCanvas* canvas, const DamageTiles& tiles);
    void joinBands();

    QSize m_size;
    uint64_t m_sceneKey = 0;
    bool m_known = false;
    Keys m_keys{};
    std::array<DamageTiles, kParts> m_tiles;        // where each part drew last frame
    std::array<DamageTiles, kParts> m_newTiles;     // where it drew this frame
    std::array<bool, kParts> m_drawn{};             // drawn in the first round of this frame
    std::array<std::vector<QRect>, kParts> m_items; // where each item of a part drew when last drawn
    std::array<int, kParts> m_itemsDrawn{}, m_itemsLeft{};
    int m_item = -1;          // the item of the current part under way
    bool m_itemDrawn = false; // and whether it is drawn
    size_t m_itemStart = 0;   // its first draw in the sink
    DamageTiles m_cut, m_over, m_beyond;
    DamageTiles m_drawnTiles;
    const DamageTiles* m_clipTiles = nullptr;
    std::vector<QRect> m_sink;
    std::vector<QRect> m_roundBands; // the tiles the round is clipped to, as the clip was set
    std::vector<QRect> m_roundSpans, m_openSpans;
    std::vector<QRect> m_drawnSpans; // the first round's spans, while they are the drawn tiles'
    bool m_drawnSpansKept = false;
    qint64 m_roundPixels = 0;
    int m_clipLevel = 0;
    int m_current = -1;
    int m_round = 0;
    bool m_whole = false;
    bool m_clipped = false;
    bool m_lastWhole = true;
    qint64 m_lastDrawnPixels = 0;
    uint64_t m_wholeFrames = 0, m_cutFrames = 0, m_repairRounds = 0;
};

// Whether a part's next item is drawn through `keep` (every item is without one).
inline bool drawsItem(LadderFrameKeep* keep) { return !keep || keep->item(); }

// Fills `rect` as SkCanvas::drawRect does; within a kept part of a cut frame (`keep`'s
// keptPartCut), only where it crosses the round's tiles, a piece for each run of them. Under the
// cut's clip each fill costs Qt a walk of the clip's spans, however few pixels it covers; the
// pieces lie within the tiles, so where nothing else clips they are filled with the clip set
// aside, straight into the pixels. Cut on whole pixels, a fill without smoothed edges covers
// exactly the pixels the one fill covers there. Not for an item's draws: an item drawn again
// takes its extent from them.
void fillWithinCut(SkCanvas* canvas, const SkRect& rect, const SkPaint& paint, const LadderFrameKeep* keep);

// Lays `image` with its top left at (`x`, `y`) as SkCanvas::drawImage does; in a cut frame, on the
// bare device, only where it crosses the round's tiles, a piece for each run of them, with the
// cut's clip set aside: each piece blends the same source pixels over the same device pixels, and
// under the cut's clip the one image costs a walk of the clip's spans. Unlike fillWithinCut it
// serves a part drawn anew and an item as well: it records the whole image's extent.
void drawImageWithinCut(SkCanvas* canvas, const SkImage* image, int x, int y, LadderFrameKeep* keep);

// Fills `rect` as SkCanvas::drawRect does, for a part kept or drawn anew: in a cut frame, on the
// bare device, with the cut's clip set aside, only where it crosses the round's tiles, a piece for
// each run of them, each piece the same pixels the one fill gives there (an opaque fill without
// smoothed edges, cut on whole pixels). As drawImageWithinCut, it records the whole fill as its
// extent, so the part's tiles stay the one fill's. Not for an item's draws.
void fillPiecesWithinCut(SkCanvas* canvas, const SkRect& rect, const SkPaint& paint, LadderFrameKeep* keep);

// Whether `rect` crosses a tile of the round `keep` is cut to (any rect does while none is cut).
bool crossesRound(const SkRect& rect, const LadderFrameKeep* keep);

// While it stands, the cut's clip is set aside for a kept part that lays many fills in pieces
// (fillWithinCut, solid fills without smoothed edges only), so each fill need not set it aside and
// back again; Qt's clip state is reset on every such toggle. It does nothing unless the part is
// kept and cut, is drawn on the bare device, and nothing but the cut clips.
class CutClipAside {
public:
    CutClipAside(SkCanvas* canvas, const LadderFrameKeep* keep);
    ~CutClipAside();
    CutClipAside(const CutClipAside&) = delete;
    CutClipAside& operator=(const CutClipAside&) = delete;

private:
    QPainter* m_painter = nullptr;
};

} // namespace quorvane
