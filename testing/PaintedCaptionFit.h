// Captions a panel paints itself (QPainter::drawText on its own widget, or into its cached
// content, or a canvas's text run, on the widget's painter or in an image the widget lays down)
// that do not fit: a text run wider than the room the painter clips it to, or one
// that runs into its neighbour on the same line. Widgets with a caption property (labels,
// buttons, tabs) are measured from their properties elsewhere; this looks at what the panel's
// own painters put on screen, in any language.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvane::testkit {

struct PaintedRun {
    QString text;
    QRectF box;  // the glyph run's advance and line height, in the widget's pixels
    QRectF room; // where the painter lets it show: the clip, within the widget
    int order = 0;
    int missingGlyphs = 0; // characters drawn as empty boxes (known for canvas runs)
};

// An opaque shape laid over what was painted before it (a price pill over an axis label).
struct PaintedFill {
    QRectF rect;
    int order = 0;
};

struct PaintedPage {
    QList<PaintedRun> runs;
    QList<PaintedFill> fills;
};

// Every text run and opaque fill the widget's own paint puts down (children are not drawn), in
// painting order. A cached data panel paints its content afresh for it. A canvas run drawn into
// an image counts where the widget lays that image down, also when a canvas first blits that
// image into another (a cached layer into its frame); so do the canvas's one-colour fills.
PaintedPage paintedPage(QWidget* widget);

// The runs of one paint that are cut by their room, run into each other where no later fill
// hides the meeting, or lack glyphs for some of their characters, one line each:
// "cut \"FQ\" (18 of 31 px)", "\"FQ\" runs 6 px into \"Δ VORWERT\"" or
// "\"買気配 582\" drawn with 3 empty boxes".
QStringList misfitRuns(const PaintedPage& page);

// What keeps a word a status begins with ("STALE", "OFFLINE" in the trader's language) from
// reading whole in the widget's paint: nothing when a run holds the word and shows it whole in
// its room, and no run on the word's line is cut or runs into another there; else one line per
// fault ("no run shows \"STALE\" whole: \"STA…\" …", or the misfits of that line). An ellipsis
// that ate the word is caught, where a search of the misfits for the word would miss it.
QStringList wordNotWhole(const PaintedPage& page, const QString& word);

// The painted misfits of every widget under `root` (root included) that this terminal paints
// itself, each line led by the widget's class.
QStringList misfitCaptions(QWidget* root);

} // namespace quorvane::testkit
