// A raster frame kept as a snapshot with parts drawn over it every frame (a crosshair, a live
// price): the next frame puts the snapshot back only where the last frame's parts drew, instead
// of copying the whole frame, and the parts record where they draw as they go. An image laid
// over them that stays the same from frame to frame (the chrome) is left in place and laid
// again only where the snapshot came back or a part drew under it.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <span>
#include <vector>

class SkCanvas;
class SkImage;

namespace quorvane {

class FrameDamage {
public:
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
    void resize(const QSize& size);

    QSize m_size;
    int m_cols = 0, m_rows = 0;
    std::vector<uint8_t> m_tiles; // the tiles the parts of the last frame drew in
    std::vector<QRect> m_drawn;   // what the canvas reports while recording
    std::vector<uint8_t> m_changed; // the tiles the restores and the recorded parts touched
    bool m_changedAll = false;
    uint64_t m_serial = 0;        // the snapshot the target holds outside those tiles
    bool m_known = false;
    qint64 m_restoredPixels = 0;

    // The overlay: the tiles of its bands where it has a pixel that is not clear (computed for
    // `m_overlayTilesKey`), whether the target holds the overlay of `m_heldKey` on those of its
    // tiles the snapshot was not put back on since, which tiles that was (all of them after a
    // whole copy or a frame composed afresh), and whether this frame laid it.
    void markOverlayTiles(const SkImage& image, std::span<const QRect> bands, uint64_t key);
    std::vector<uint8_t> m_overlayTiles;
    uint64_t m_overlayTilesKey = 0;
    std::vector<QRect> m_overlayBands;
    bool m_overlayHeld = false;
    uint64_t m_heldKey = 0;
    std::vector<uint8_t> m_fresh;
    bool m_allFresh = false;
    bool m_overlayLaid = false;
    bool m_overlayBroken = false;
};

} // namespace quorvane
