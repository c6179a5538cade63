// A raster frame kept as a snapshot with parts drawn over it every frame (a crosshair, a live
// price, the chrome): the next frame puts the snapshot back only where the last frame's parts
// drew, instead of copying the whole frame, and the parts record where they draw as they go.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

class SkCanvas;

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
};

} // namespace quorvane
