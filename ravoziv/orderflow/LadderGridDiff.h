// Where the ladder's grid layer changed since the frame before, found from its pixels: the
// layer keeps a copy of what the last frame showed and compares the scanlines the rows' paint
// reached.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace quorvane {

// Compares `now` with `kept` (same size, 32-bit pixels) on the scanlines `lines` marks, each
// over the columns [x, y) its `reach` gives, adds to `out` the runs of changed tiles of
// DamageTiles::kTile pixels (one rectangle per run and tile row, as tall as the tile row within
// the image) and brings `kept` up to `now` there. The frame is cut by whole tiles, so a tile found
// changed on one scanline of its tile row is not compared on the others. `found` is scratch,
// kept by the caller between frames.
void changedGridTiles(const QImage& now, QImage& kept, const std::vector<uint8_t>& lines,
                      const std::vector<QPoint>& reach, std::vector<uint8_t>& found, std::vector<QRect>& out);

} // namespace quorvane
