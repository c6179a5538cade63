// The text of a figure a window paints. A figure derived from finite inputs can still be no
// number (1e308 + 1e308, a change over a zero base) or too large for its digits (1e308 written
// in fixed point is 309 of them); printf and QString::number would write "nan", "inf" or a row of
// digits running out of its cell. Written through numtext::asprintf, number and format (from
// market/FigureText.h, where the rule lives, so that prices and studies keep it too) it shows
// the missing mark or its compact form instead; this adds what the interface's language needs.
#pragma once

#include <QString>

#include <cmath>
#include <functional>

#include "market/FigureText.h"
#include "market/MoneyByCurrency.h"

namespace quorvane::numtext {

// The figure kept left to right where the interface reads right to left: inside Arabic text
// (and in a right-to-left cell or label) a bidirectional run would move a leading sign behind
// the digits ("+19.50" drawn "19.50+"), so the figure is wrapped in a left-to-right isolate
// (U+2066 ... U+2069). Unchanged in the left-to-right languages.
QString leftToRight(const QString& figure);
// The same for a reader that knows whether the interface reads right to left.
QString leftToRight(const QString& figure, bool rightToLeft);
// Each figure inside a text kept left to right the same way, where the interface reads right to
// left: a translation carries figures in its words ("+1" in "يشتري عند +1 نقطة", a count's "×9",
// a band's "±k·σ") and data composed into it carries codes ("10-K") and amounts ("-$3.1B"), which a
// right-to-left line draws "1+", "9×", "k·σ±", "K-10" and "3.1B$-". The runs are those the
// translation rows hold (core/bidi_runs.h: codes joined by hyphens, signed figures; a hyphen between
// figures is a range and keeps the rules' reading), a count's times mark, an ISO date ("2026-02-21",
// which would be drawn "21-02-2026"; a time "14:30" reads in order as it stands), and a term that starts
// with a sign or a currency at a word's start, up to the next space, closing bracket, comma or
// right-to-left letter. A run already isolated is left as it is. Unchanged in the left-to-right
// languages.
QString figuresLeftToRight(const QString& text);
// Two figures as a range, the lower first the way the desk reads: "5950.25 - 5960.50" from the
// left, and from the right where the interface reads right to left (the lower figure at the
// right), each figure keeping its sign in front. A range laid out left to right there would
// read from the high end.
QString range(const QString& low, const QString& high);
// A dollar amount as the desk reads it, the sign in front of the currency: "-$250", "+$12.50",
// "$40", never "$-250". `figure` is the signed figure's text.
QString dollars(const QString& figure);
// The same in a currency by its code: "$" for USD, "€" for EUR, else the code and a blank
// ("+GBP 12.50"), the sign in front.
QString money(const QString& figure, const QString& currency);
// A result kept by currency as one text, a blank between its parts: the dollars, then each other
// currency, each with its sign in front when it is not zero ("-$4.50 +€500.00"). A part that
// shows as 0.00 beside another is left out ("+€500.00"); a euro amount that is all zero reads
// "€0.00". Never one sum across currencies. Where the interface reads right to left each part is
// kept left to right (its sign in front), and the parts read from the right, the dollars first.
QString money(const MoneyByCurrency& amount);
// The same with each part's size written by `figure` (a compact "1.2K"; the sign and the currency
// are put around it).
QString money(const MoneyByCurrency& amount, const std::function<QString(double)>& figure);
// A figure with the sign of its value in front: `size` is the text of the value's size (a fixed
// "12.50", a compact "1.2K"), to which a "+" or "-" is put, and none when it writes as zero ("0.00",
// "0K"): a trader reads a sign as a side, a rise or a fall, where none shows.
QString signedFigure(double value, const QString& size);
// The value in fixed point with `decimals` decimals and its sign in front ("+1.50", "-0.25"), none
// on a figure that writes as zero ("0.00"); missing() when it is no number.
QString signedFixed(double value, int decimals);
// An R multiple as its own figure, "1.50R", "-0.50R" ("R" after the figure, a minus only), kept
// left to right so its minus stays in front on a desk that reads right to left; "—" when it is no
// number.
QString rMultiple(double r, int decimals);
// An amount in a currency with its sign shown, two decimals, kept whole on a right-to-left desk:
// "+$12.50", "-€250.00", and "$0.00" for one that writes as zero (a flat day is neither a gain
// nor a loss).
QString signedMoney(double amount, const QString& currency);
// A translation whose "$%1" takes a signed figure, filled so that the sign stands in front of the
// "$" ("Max Loss: -$250"); one that places its currency elsewhere is filled as it is. As
// QString::arg, it fills the text's lowest-numbered marker, so a message whose earlier figures
// were filled first takes its "$%4" the same way.
QString dollarsArg(const QString& text, const QString& figure);

// The text a site builds for a value (its own sign and unit rule), or missing() when the value
// is no number.
template <typename Text>
QString orMissing(double value, Text&& text) {
    return std::isfinite(value) ? QString(text()) : missing();
}

} // namespace quorvane::numtext
