// See WorldGeography.h.
#include "panels/world_map/WorldGeography.h"

#include <algorithm>
#include <cmath>

#include "panels/world_map/MapProjection.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPaint.h"

namespace quorvane::worldmap {

namespace {

// Values are positional and follow MapInk's field order: three RGB triples, then four ARGB words
// whose top byte is alpha. Reordering the struct's fields means reordering both sets. In the dark
// set the flat graticule has alpha 0x14 (20 of 255) and the globe's 0x1C (28), so the lines stay a
// faint overlay.
constexpr MapInk kDark = {{26, 28, 32}, {6, 8, 12}, {13, 17, 26}, 0x403A404A, 0x146A727E, 0x1C6A727E, 0x78C8CAD0};
constexpr MapInk kLight = {{233, 230, 224}, {176, 190, 208}, {202, 214, 228}, 0x666A7486,
                           0x305A6474,      0x3C5A6474,      0xBE606874};

// The projection works in double and hands its result back through references; the narrowing to
// float comes last because Skia points are float.
SkPoint frame(double lon, double lat) {
    double x = 0, y = 0;
    robinsonFrame(lon, lat, x, y);
    return SkPoint::Make(float(x), float(y));
}

SkPaint fill(uint32_t color, bool aa) {
    SkPaint p;
    p.setColor(color);
    p.setAntiAlias(aa);
    return p;
}

SkPaint stroke(uint32_t color, float width) {
    SkPaint p = fill(color, true);
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeWidth(width);
    return p;
}

// Equal edges count as held, so a ring that reaches the border of the larger box still joins that
// piece.
bool boxHolds(const SkRect& outer, const SkRect& inner) {
    return outer.fLeft <= inner.fLeft && outer.fTop <= inner.fTop && outer.fRight >= inner.fRight &&
           outer.fBottom >= inner.fBottom;
}

// Edges count: a box of no width (a ring along a parallel) still meets the view it touches.
bool boxesMeet(const SkRect& a, const SkRect& b) {
    return a.fLeft <= b.fRight && b.fLeft <= a.fRight && a.fTop <= b.fBottom && b.fTop <= a.fBottom;
}

} // namespace

const MapInk& mapInkFor(bool lightTheme) { return lightTheme ? kLight : kDark; }

// May be called again for a new list: the paths are reset and the countries cleared first. The
// outline runs up the left edge and down the right in 3 degree steps, because the meridians curve
// in this projection, and close() draws the straight bottom edge.
void FlatGeography::build(const std::vector<Country>& countries) {
    m_outline = SkPath();
    m_outline.moveTo(frame(-180, -90));
    for (int lat = -87; lat <= 90; lat += 3)
        m_outline.lineTo(frame(-180, lat));
    for (int lat = 90; lat >= -90; lat -= 3)
        m_outline.lineTo(frame(180, lat));
    m_outline.close();
    // Rectangle and outline share one even-odd path. A point inside the outline is enclosed twice
    // and stays empty; a corner point is enclosed once, by the rectangle, and is filled.
    m_outside = SkPath::Rect(SkRect::MakeWH(float(kFrameWidth), float(kFrameHeight)));
    m_outside.addPath(m_outline);
    m_outside.setFillType(SkPathFillType::kEvenOdd);

    m_graticule = SkPath();
    for (int lon = -180; lon <= 180; lon += 30) {
        m_graticule.moveTo(frame(lon, -90));
        for (int lat = -87; lat <= 90; lat += 3)
            m_graticule.lineTo(frame(lon, lat));
    }
    // A parallel is a straight horizontal line in the Robinson projection, so two points are
    // enough where a meridian needs sixty-one.
    for (int lat = -90; lat <= 90; lat += 30) {
        m_graticule.moveTo(frame(-180, lat));
        m_graticule.lineTo(frame(180, lat));
    }

    m_countries.clear();
    m_countries.reserve(countries.size());
    for (const Country& country : countries) {
        // Each ring's path and box, largest box first, so a ring joins the piece of the first
        // larger ring whose box holds its own.
        struct Ring {
            SkPath path;
            SkRect bounds;
        };
        std::vector<Ring> rings;
        rings.reserve(country.rings.size());
        for (const auto& ring : country.rings) {
            Ring r;
            bool started = false;
            double prevLon = 0;
            for (const auto& [lon, lat] : ring) {
                const SkPoint p = frame(lon, lat);
                // A longitude jump above 180 degrees means the ring crossed the antimeridian. From
                // 179 to -179 the difference is 358, so a new sub-path starts there; a lineTo
                // would draw a streak across the whole map.
                if (!started || std::fabs(lon - prevLon) > 180.0)
                    r.path.moveTo(p);
                else
                    r.path.lineTo(p);
                started = true;
                prevLon = lon;
            }
            // An empty ring has no points and so no box to sort or place; it is dropped here.
            if (!started)
                continue;
            r.path.close();
            r.bounds = r.path.getBounds();
            rings.push_back(std::move(r));
        }
        // The sort is stable, so rings with boxes of equal area keep their order in the list and
        // the same input gives the same pieces.
        std::stable_sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) {
            return a.bounds.width() * a.bounds.height() > b.bounds.width() * b.bounds.height();
        });
        std::vector<Piece> pieces;
        for (Ring& ring : rings) {
            // The pointer is found afresh for each ring and not kept, since a push_back on pieces
            // may move the elements it points to.
            Piece* home = nullptr;
            for (Piece& piece : pieces)
                if (boxHolds(piece.bounds, ring.bounds)) {
                    home = &piece;
                    break;
                }
            if (!home) {
                pieces.push_back(Piece{SkPath(), ring.bounds});
                pieces.back().path.setFillType(SkPathFillType::kEvenOdd);
                home = &pieces.back();
            }
            // Under the even-odd rule a lake inside its outer ring is enclosed twice and left
            // open, and an island in that lake three times and filled. The piece's bounds need no
            // update, because a ring that joins lies inside them.
            home->path.addPath(ring.path);
        }
        // Pushed even when no ring gave a piece, so that index i here stays index i of the list
        // built and of the fills given to paint.
        m_countries.push_back(std::move(pieces));
    }
}

void FlatGeography::paint(SkCanvas* canvas, const MapInk& ink, const std::vector<uint32_t>& fills,
                          uint32_t background) const {
    // The view in frame units, widened by the borders' stroke.
    SkRect view = canvas->getLocalClipBounds();
    // Half of the 1.1 wide border reaches 0.55 units beyond a piece's box, so 2 units keep the
    // border of a country just outside the view.
    view.outset(2.0f, 2.0f);
    for (int j = 1; j <= 72; ++j) {
        const float top = (j - 1) * 25.0f, bottom = j * 25.0f;
        if (bottom < view.fTop || top > view.fBottom)
            continue;
        const double m = (j - 0.5) * 25.0;
        // The weight is near 0 at the top and bottom and near 1 in the middle. Band 1 has m = 12.5
        // and t = 0.014; band 36 has m = 887.5 and t = 0.986, which takes the dark red channel
        // from 6 to 6 + floor(6.9) = 12.
        const double t = std::clamp(1.0 - 2.0 * std::fabs(m / 1800.0 - 0.5), 0.0, 1.0);
        int rgb[3];
        for (int k = 0; k < 3; ++k)
            rgb[k] = ink.oceanPole[k] + int(std::floor(t * (ink.oceanEquator[k] - ink.oceanPole[k])));
        // Drawn without anti-aliasing, as blended edges would let the background show through as
        // thin seams between neighbouring bands.
        canvas->drawRect(SkRect::MakeLTRB(0, top, 3600.0f, bottom), fill(SkColorSetARGB(0xFF, rgb[0], rgb[1], rgb[2]), false));
    }
    // What an anti-aliased clip to the outline leaves: the background again outside it.
    canvas->drawPath(m_outside, fill(background, true));
    canvas->drawPath(m_outline, stroke(ink.outline, 1.0f));
    canvas->drawPath(m_graticule, stroke(ink.flatGraticule, 0.6f));
    const SkPaint border = stroke(ink.borders, 1.1f);
    // If the two lists differ in length, only countries that have a fill are drawn and neither
    // list is read past its end.
    const size_t n = std::min(m_countries.size(), fills.size());
    for (size_t i = 0; i < n; ++i) {
        const SkPaint land = fill(fills[i], true);
        for (const Piece& piece : m_countries[i])
            if (boxesMeet(piece.bounds, view))
                canvas->drawPath(piece.path, land);
        // Borders get their own pass after all of this country's fills, so the fill of one piece
        // cannot cover the border of another.
        for (const Piece& piece : m_countries[i])
            if (boxesMeet(piece.bounds, view))
                canvas->drawPath(piece.path, border);
    }
}

} // namespace quorvane::worldmap
