// A dashed anti-aliased row that comes back frame after frame (a gamma level's edge marker on the
// chart and the ladder) laid from a piece that Qt's own stroke rasterised once, instead of
// stroked again dash by dash.
#pragma once

#include <cstdint>

class QLineF;
class QPainter;
class QPen;

namespace quorvane {

// Lays the horizontal dashed `line` (local coordinates) that `pen` strokes on `painter` from a kept
// piece, where the piece is that stroke to the pixel: an opaque solid pen one device pixel wide
// with butt caps, a raster image of its own pixels under a whole-pixel translation, full opacity,
// source-over, and a clip that takes or leaves whole pixels (`clipCoversWholePixels`: the painter's
// clip is rectangles and regions alone, which cut the piece as they cut the stroke) or leaves the
// row alone. False where it did not draw: the caller strokes the line itself. A row is kept from
// its second sighting on, so a row that moves every frame costs no more than its stroke.
bool layKeptDashRow(QPainter& painter, const QPen& pen, const QLineF& line, bool clipCoversWholePixels);

// The same for a row drawn without antialiasing, in a colour of any opacity: each pixel the
// stroke reaches takes the colour at full coverage, which a piece holding the colour there lays
// as the same sum. These rows are kept apart from the antialiased ones, so neither evicts the
// other's pieces.
bool layKeptAliasedDashRow(QPainter& painter, const QPen& pen, const QLineF& line, bool clipCoversWholePixels);

struct KeptDashRows {
    uint64_t made = 0, laid = 0;
};
// How many pieces this thread rasterised for rows, and how many times it laid one (both kinds).
KeptDashRows keptDashRows();
// Forgets this thread's pieces: every row is stroked again until it is seen twice more.
void dropKeptDashRows();
// While one lives, this thread strokes every row and keeps, lays or forgets nothing: what a kept
// row must look like, to the pixel.
class StrokedDashRows {
public:
    StrokedDashRows();
    ~StrokedDashRows();
    StrokedDashRows(const StrokedDashRows&) = delete;
    StrokedDashRows& operator=(const StrokedDashRows&) = delete;
};

} // namespace quorvane
