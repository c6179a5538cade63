// The dealers' modelled gamma as a hedge curve: the hedge units per point of price move across
// the gamma projection's spot grid, and what a move from one price to another costs the book
// to stay delta-flat under the projection's own assumptions (IV held, open interest frozen).
// Pure functions, callable from any thread; the curve never extrapolates past its grid.
#pragma once

#include <QList>
#include <QString>

namespace quorvane {

struct GexProjection;

struct HedgeCurve {
    QList<double> spotAxis;      // above 0, strictly increasing
    QList<double> unitsPerPoint; // at each spot; > 0 long gamma (leans against the move)
    double flip = 0;             // the first horizon's flip, 0 when none
};

// The first horizon (it must be "now", 0 minutes) of a usable projection; otherwise the empty
// curve, never a partial one.
HedgeCurve hedgeCurveFrom(const GexProjection& projection);
// Hedge units the book trades for a move: minus the curve's integral from `fromPrice` to
// `toPrice` (a long-gamma book sells into a rise). NaN when either price is off the grid or
// there is no curve; 0 for equal prices on the grid. Allocates nothing.
double hedgeUnits(const HedgeCurve& curve, double fromPrice, double toPrice);
// Hedge units per point at a price, linear between grid points; NaN off the grid.
double hedgeGammaAt(const HedgeCurve& curve, double price);
// "ES" or "NQ" for those futures, their micros and dated contracts; empty otherwise.
QString hedgeRoot(const QString& symbol);

} // namespace quorvane
