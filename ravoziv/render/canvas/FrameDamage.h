// A raster frame kept as a snapshot with parts drawn over it every frame (a crosshair, a live
// price): the next frame puts the snapshot back only where the last frame's parts drew, instead
// of copying the whole frame, and the parts record where they draw as they go. An image laid
// over them that stays the same from frame to frame (the chrome) is left in place and laid
// again only where the snapshot came back or a part drew under it. A part that draws the same
// pixels while its key holds (a crosshair that did not move) is left in place too: it is neither
// put back nor drawn again, except where the snapshot came back under it.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class SkCanvas;
class SkImage;

namespace quorvane {

class FrameDamage {
public:
    FrameDamage();
    ~FrameDamage();
    FrameDamage(const FrameDamage&) = delete;
    FrameDamage& operator=(const FrameDamage&) = delete;

    // The target holds the snapshot `serial` everywhere the recorded parts did not draw: a
    // frame composed afresh, whose parts are recorded next.
    void composed(uint64_t serial, const QSize& size);
    // Puts the snapshot `serial` (of `target`'s size and format) back on `target`: only where
    // the last parts drew when the target holds that snapshot elsewhere, else everywhere.
    void restore(QImage& target, const QImage& snapshot, uint64_t serial);
    // Records where `canvas` draws until `finish`.
    void record(SkCanvas* canvas);
    void finish(SkCanvas* canvas);
    // Nothing is known about the target any more (a frame without a snapshot, a new surface).
    void forget();

    // Parts that draw the same pixels while their key holds, numbered from 1 in the order they
    // are drawn. Their keys for the coming frame are declared before `restore` (0 for a part not
    // drawn): a part whose key is the one it was drawn with last is kept, its pixels left where
    // they are; the others are put back and drawn afresh. Where anything else draws on a kept
    // part that comes later, the snapshot is put back there first and the kept part drawn again
    // within those tiles.
    // Where two kept parts share a tile with a declared part drawn afresh between them, the
    // snapshot comes back on that tile before the frame and both are drawn again there: the
    // part between may land on it once the earlier one was left in place, and the snapshot could
    // not come back under the later one then (only on the tiles within its reach, when it
    // declared one: `declareReach`). Kept parts with nothing declared redrawn between
    // them stay in place; a draw between them that lands on such a tile anew breaks the frame,
    // and the tile comes back from the next frame on, as every tile drawn on does.
    static constexpr int kMaxParts = 15;
    void declareParts(std::span<const uint64_t> keys);
    // Where a declared part will draw this frame, when its owner knows before it draws (device
    // rectangles holding every rectangle its draws report; declared after `declareParts`, which
    // forgets them, and before `restore`). A part drawn afresh between two kept parts brings back
    // only their shared tiles within its reach, not all of them: the moving price line meets
    // few of the tiles a resting crosshair shares with the gamma levels. A part that draws
    // beyond its reach onto such a tile breaks the frame, as a draw no part declares does.
    void declareReach(int part, std::span<const QRect> device);
    // Draws part `part` with `draw`: whole unless it is kept, and a kept part only within the
    // tiles the snapshot came back on under it. `key` is the part's key as drawn; a kept part
    // drawn with another key than declared (or not drawn at all) breaks the frame. Outside a
    // recording it just draws.
    void drawPart(SkCanvas* canvas, int part, uint64_t key, const std::function<void(SkCanvas*)>& draw);
    // The frame is wrong and must be composed again over the whole snapshot: a part drew over the
    // kept overlay, or a kept part was not drawn as declared.
    bool broken() const { return m_overlayBroken || m_partsBroken; }
    // Which parts the last restore kept (bit 1 << part), and how many device pixels it left in
    // place for them.
    unsigned keptParts() const { return m_kept; }
    qint64 lastKeptPixels() const { return m_keptPixels; }

    // Lays `image` (of the target's size, drawn at the device's origin by `canvas`, whose matrix
    // is the identity) within `bands` over what the parts recorded so far drew, and leaves it out
    // of the record: the target keeps it where nothing draws under it, and the next frame lays it
    // only where the snapshot comes back or a part drew this frame. `key` names its pixels: the
    // same key, the same pixels. Where a part drew this frame on pixels that still held it (the
    // part then lies over it, not under), the frame is `overlayBroken` and must be composed again
    // over the whole snapshot.
    // Called while the canvas records.
    void layOverlay(SkCanvas* canvas, const SkImage& image, std::span<const QRect> bands, uint64_t key);
    bool overlayBroken() const { return m_overlayBroken; }
    // Whether the target still holds the overlay anywhere the snapshot was not put back on: a
    // copy of the target taken now has it there.
    bool overlayKept() const { return m_overlayHeld && !m_allFresh; }

    // How many device pixels the last restore copied (all of them for a whole copy).
    qint64 lastRestoredPixels() const { return m_restoredPixels; }

    // Where the target changed since `clearChanged`, what the restores put back and what the
    // recorded parts drew, as device rectangles of whole tiles: a run of tiles in a row, runs
    // alike in consecutive rows joined, so that they neither overlap nor come out of y-x order.
    // A frame shown from the target needs only these presented again; `changedAll` says a
    // restore copied everything.
    std::vector<QRect> changedSpans() const;
    bool changedAll() const { return m_changedAll; }
    void clearChanged();

private:
    static constexpr int kTile = 8;
    using Owners = uint16_t;            // a tile's owner bits: kOther and one for each part
    static constexpr Owners kOther = 1; // the owner bit of everything drawn outside a part
    void resize(const QSize& size);
    // Marks the tiles of what the canvas reported since the last call as drawn by `owner`.
    void flushDrawn(Owners owner);
    // Puts the snapshot back on one tile, within a frame.
    void restoreTile(size_t tile);
    // Before a draw lands: the tiles of kept parts still to come that it meets come back first.
    void beforeDraw(const QRect& device);
    struct Hook;
    std::unique_ptr<Hook> m_hook;

    QSize m_size;
    int m_cols = 0, m_rows = 0;
    std::vector<Owners> m_tiles;    // who drew in each tile last frame: kOther and the parts' bits
    std::vector<Owners> m_newTiles; // the same for the frame being drawn
    // The tiles set in m_tiles and m_newTiles, each once: a frame draws on a few hundred of a
    // surface's thousands of tiles, and reading, clearing and putting back only those spares
    // every frame passes over the whole surface.
    std::vector<uint32_t> m_tileList, m_newTileList;
    void clearTiles(std::vector<Owners>& tiles, std::vector<uint32_t>& list);
    std::vector<QRect> m_drawn;   // what the canvas reports while recording
    std::vector<uint8_t> m_changed; // the tiles the restores and the recorded parts touched
    int m_changedLo = 0, m_changedHi = 0; // every tile of m_changed set lies in rows [lo, hi)
    void changedRows(int lo, int hi);
    bool m_changedAll = false;
    uint64_t m_serial = 0;        // the snapshot the target holds outside those tiles
    bool m_known = false;
    qint64 m_restoredPixels = 0;

    // The parts: the key each was last drawn with (known for the bits in m_partKnown), the keys
    // declared for the frame, those kept and, of them, the ones still to be drawn and drawn.
    uint64_t m_partKey[kMaxParts + 1] = {};
    uint64_t m_declared[kMaxParts + 1] = {};
    unsigned m_partKnown = 0, m_declaredMask = 0, m_kept = 0, m_pendingKept = 0, m_drawnKept = 0, m_drawnParts = 0;
    Owners m_owner = kOther;
    bool m_recording = false;
    bool m_partsBroken = false;
    qint64 m_keptPixels = 0;
    // The target and the snapshot of the frame being drawn, for the tiles put back within it.
    QImage* m_target = nullptr;
    const QImage* m_snapshot = nullptr;
    std::vector<QRect> m_scratch; // what a kept part's clipped draws report
    // The tiles each part drew in last frame and this frame, as indices.
    std::vector<uint32_t> m_partTiles[kMaxParts + 1];
    std::vector<uint32_t> m_newPartTiles[kMaxParts + 1];
    // The declared reaches (for the bits in m_reachMask).
    std::vector<QRect> m_reach[kMaxParts + 1];
    unsigned m_reachMask = 0;
    // Of `parts`, those whose declared reach covers tile `t`.
    unsigned reachesAt(uint32_t t, unsigned parts) const;

    // The overlay: the tiles of its bands where it has a pixel that is not clear (computed for
    // `m_overlayTilesKey`), whether the target holds the overlay of `m_heldKey` on those of its
    // tiles the snapshot was not put back on since, which tiles that was (all of them after a
    // whole copy or a frame composed afresh), and whether this frame laid it.
    void markOverlayTiles(const SkImage& image, std::span<const QRect> bands, uint64_t key);
    std::vector<uint8_t> m_overlayTiles;
    std::vector<uint32_t> m_overlayTileList; // the same tiles as indices
    std::vector<uint8_t> m_lay;              // where this frame lays it (kept clear elsewhere)
    std::vector<uint32_t> m_layList;         // the tiles of m_lay that are set
    uint64_t m_overlayTilesKey = 0;
    std::vector<QRect> m_overlayBands;
    bool m_overlayHeld = false;
    uint64_t m_heldKey = 0;
    std::vector<uint8_t> m_fresh;
    std::vector<uint32_t> m_freshList; // every tile of m_fresh that may be set, each once
    bool m_allFresh = false;
    bool m_overlayLaid = false;
    bool m_overlayBroken = false;
};

} // namespace quorvane
