// Fuzzes the world map's generic layer replies as a point layer (plain and GeoJSON, with
// names, details and headings), a numeric and a worded polygon layer and a line layer: the
// per-point lists stay aligned with the points, points are on the globe and not (0, 0), and
// every polygon has one weight.
#include "../worldmap_fuzz_common.h"

using namespace quorvane::worldmap;
using namespace worldmap_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    for (const bool geo : {false, true}) {
        GLayer points;
        points.label = "L";
        points.arrayKey = geo ? "features" : "items";
        points.geoJsonFeatures = geo;
        points.nameKey = "name";
        points.detailFields = {{"a ", "a"}, {"", "b"}};
        points.headingKey = "heading_deg";
        feeds::generic(points, bytes);
        check(points.pointMeta.size() == points.points.size(), "titles out of step");
        check(points.pointHeadings.size() == points.points.size(), "headings out of step");
        for (const LonLat& p : points.points)
            check(onGlobe(p.second, p.first) && !(p.first == 0 && p.second == 0), "point kept");
    }
    for (const bool words : {false, true}) {
        GLayer poly;
        poly.arrayKey = "polygons";
        poly.ringKey = "ring";
        poly.valueKey = "value";
        poly.isPolygon = true;
        poly.severityWords = words;
        feeds::generic(poly, bytes);
        check(poly.shapeValues.size() == poly.shapes.size(), "weights out of step");
        for (const auto& s : poly.shapes)
            check(s.size() >= 3, "polygon of two vertices");
    }
    GLayer line;
    line.arrayKey = "lines";
    line.ringKey = "line";
    line.isLine = true;
    feeds::generic(line, bytes);
    for (const auto& s : line.shapes)
        check(s.size() >= 2, "line of one vertex");
    check(line.shapeValues.empty(), "line with weights");
    return 0;
}
