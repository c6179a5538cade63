// The hedge curve; see HedgeCurve.h.
#include "taperesearch/HedgeCurve.h"

#include <cmath>
#include <limits>

#include "data/gamma/GexPayload.h"
#include "market/PatternMemoryRoot.h"

namespace quorvane {
namespace {

constexpr double kHedgeNaN = std::numeric_limits<double>::quiet_NaN();

bool hedgeCurveUsable(const HedgeCurve& c) {
    return c.spotAxis.size() >= 2 && c.spotAxis.size() == c.unitsPerPoint.size();
}

// The curve's value at x and the segment it lies in (a grid point takes its own value).
double hedgeValueAt(const HedgeCurve& c, double x) {
    if (!hedgeCurveUsable(c) || !(x >= c.spotAxis.front() && x <= c.spotAxis.back()))
        return kHedgeNaN;
    const qsizetype last = c.spotAxis.size() - 2;
    qsizetype i = 0;
    while (i < last && x > c.spotAxis[i + 1])
        ++i;
    const double s0 = c.spotAxis[i], s1 = c.spotAxis[i + 1];
    const double u0 = c.unitsPerPoint[i], u1 = c.unitsPerPoint[i + 1];
    return std::fma((x - s0) / (s1 - s0), u1 - u0, u0);
}

} // namespace

HedgeCurve hedgeCurveFrom(const GexProjection& p) {
    if (!p.present || p.horizonsMin.isEmpty() || p.horizonsMin.front() != 0 || p.netGex.isEmpty() ||
        p.netGex.front().size() != p.spotAxis.size() || p.spotAxis.size() < 2)
        return {};
    HedgeCurve curve;
    curve.spotAxis.reserve(p.spotAxis.size());
    curve.unitsPerPoint.reserve(p.spotAxis.size());
    const QList<double>& row = p.netGex.front();
    for (qsizetype i = 0; i < p.spotAxis.size(); ++i) {
        const double s = p.spotAxis[i];
        // A grid that is not strictly rising has no meaning at all, so nothing of it is kept.
        if (!(s > 0) || (i > 0 && !(s > p.spotAxis[i - 1])))
            return {};
        curve.spotAxis.append(s);
        curve.unitsPerPoint.append(row[i] / (s * s));
    }
    curve.flip = p.flip.isEmpty() ? 0 : p.flip.front();
    return curve;
}

double hedgeGammaAt(const HedgeCurve& curve, double price) { return hedgeValueAt(curve, price); }

double hedgeUnits(const HedgeCurve& c, double fromPrice, double toPrice) {
    const double vFrom = hedgeValueAt(c, fromPrice);
    const double vTo = hedgeValueAt(c, toPrice);
    if (!std::isfinite(vFrom) || !std::isfinite(vTo))
        return kHedgeNaN;
    if (fromPrice == toPrice)
        return 0;
    const bool up = fromPrice < toPrice;
    const double lo = up ? fromPrice : toPrice;
    const double hi = up ? toPrice : fromPrice;
    double prevX = lo;
    double prevV = up ? vFrom : vTo;
    double area = 0;
    for (qsizetype i = 0; i < c.spotAxis.size(); ++i) {
        const double s = c.spotAxis[i];
        if (s <= lo)
            continue;
        if (s >= hi)
            break;
        area += (s - prevX) * (prevV + c.unitsPerPoint[i]) / 2;
        prevX = s;
        prevV = c.unitsPerPoint[i];
    }
    area += (hi - prevX) * (prevV + (up ? vTo : vFrom)) / 2;
    return up ? -area : area;
}

QString hedgeRoot(const QString& symbol) {
    // The contract-suffix rule is the pattern memory's; the hedge tape covers two of its roots.
    const QString root = patternMemoryRoot(symbol);
    return root == QLatin1String("ES") || root == QLatin1String("NQ") ? root : QString();
}

} // namespace quorvane
