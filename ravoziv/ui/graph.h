// Painters for simple value-over-index charts: range, plot area with a value gutter on the
// right, grid with nice ticks, spine, labels, zero line, series, hover card, empty note.
#pragma once

#include <QList>
#include <QRectF>

class QColor;
class QFont;
class QPainter;
class QPointF;
class QString;

namespace quorvane::graph {

struct Plot {
    double x = 0, y = 0, w = 0, h = 0, lo = 0, hi = 1;
    // Pixel height of a value; the middle of the area when the range is empty.
    double pixelOf(double v) const;
};

enum class Series : int { Line = 0, Step = 1, Bars = 2, Area = 3 };

inline constexpr double kGutterWidth = 56.0;

void rangeFor(const QList<double>& values, double* lo, double* hi, double pad);
Plot layout(const QRectF& r, double lo, double hi, double topInset, double bottomInset);
// The tick interval drawGrid uses for a plot (0 when no grid is drawn).
double tickStep(const Plot& p, double step);
// The values drawGrid draws its lines at, without drawing them.
QList<double> gridValues(const Plot& p, double step);
QList<double> drawGrid(QPainter& painter, const Plot& p, double step);
// Fills `rect` as one QPainter::fillRect does, a band of whole device rows at a time when it is
// tall: Qt blends a tall translucent fill on its image threads and waits for them, which costs
// far more than the pixels.
void fillTall(QPainter& painter, const QRectF& rect, const QColor& colour);
void drawSpine(QPainter& painter, const Plot& p);
void drawValueLabels(QPainter& painter, const Plot& p, const QList<double>& values, int decimals);
// The values whose labels (as drawValueLabels writes them) meet none of `covers`: a label that an
// end pill is laid over would show only the figures the pill does not hide.
QList<double> valuesClearOf(const Plot& p, const QList<double>& values, int decimals, const QList<QRectF>& covers);
void drawZeroLine(QPainter& painter, const Plot& p);
void drawSeries(QPainter& painter, const Plot& p, const QList<double>& values, const QColor& colour, Series style,
                double penWidth);
QRectF hoverCard(QPainter& painter, const Plot& p, const QPointF& at, const QString& title, const QString& value,
                 const QColor& valueColour);
void honestEmpty(QPainter& painter, const QRectF& r, const QString& text);

} // namespace quorvane::graph
