// The painted-text report of a panel shot (QUORVANE_PANELSHOT_TEXTS): every text the panel put
// on screen — through its widgets and through the canvas — sorted by whether the current
// locale shows it translated. It finds what no source scan can: texts painted without the
// translation lookup, and texts composed at run time that have no row.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quorvane::switches {

// Starts collecting the canvas's texts; call before the panel is built.
void startPaintedTextCapture();
// The texts the widget paints now, plus every canvas text made since the capture started.
QStringList paintedTexts(QWidget* target);

enum class PaintedTextClass {
    NoLetters,  // numbers, prices, punctuation: nothing to translate
    Translated, // a translation of the current locale, or a row kept in English on purpose
    English,    // an English text the locale has a row for, painted without the lookup
    NoRow,      // letters, no row: data (a symbol, a name) or a text still to be given a row
};
PaintedTextClass classifyPaintedText(const QString& text);

// Writes "english\t<text>" and "norow\t<text>" lines, sorted (translated texts are counted in
// a closing "# translated N" line). False when the file cannot be written.
bool writePaintedTextReport(const QStringList& texts, const QString& path);

// Where each text the panel's own painters put down stands (QUORVANE_PANELSHOT_PLACES), for a
// comparison of layouts across languages (an Arabic panel reads from the right): a first line
// "# size <width> <height>", then "<left>\t<top>\t<width>\t<height>\t<widget class>\t<place>\t<text>"
// per run, in the panel's pixels. The place says what the run is laid against (`TextPlace`):
// "panel", "plot <left> <top> <width> <height>" (a key at its plot's edge) or "axis" (placed by a
// chart's axis, where every desk has it). Only this terminal's own widgets are read; Qt's widgets
// lay out by the application's direction themselves. False when the file cannot be written.
bool writePaintedPlaces(QWidget* target, const QString& path);

} // namespace quorvane::switches
