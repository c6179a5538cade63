// A ranked comparison sheet: optional regime strip with its own sparkline, header row and one
// row per item with name, description, decimal-aligned value, diverging bar, sparkline and
// extra cells. Rows reveal one after another; the caller drives the progress.
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

namespace quorvane::sheet {

struct Column {
    QString label;
    int width = 0;
};

struct Config {
    QString title;
    bool titleIsFinal = false; // the title holds data filled into its translation: painted as it is
    QString col1, col2, col3, col4, col5;
    QList<Column> extra;
    double sparkMinSpan = 0.0;
    bool sparkZeroLine = false;
    int col1Width = 0;
    int col2Width = 0;
    int col3Width = 0;
    double barFraction = 0.5;
};

struct Regime {
    QString title;
    QString label;
    QString note;
    QString value;
    QColor colour;
    QList<double> series;
};

struct Row {
    QString name;
    QString description;
    QString value;
    double sign = 0.0;
    double bar = 0.0;
    QList<double> series;
    QStringList cells;
    bool muted = false;
};

// Length of the reveal animation for a number of rows.
double runMsFor(int rows);

void drawSeries(QPainter& p, const QRectF& rect, const QList<double>& series, double lo, double hi, double progress,
                const QColor& lineColour, const QColor& upDotColour, const QColor& downDotColour, bool zeroLine);

// Returns the y below the last row painted; hitRects (cleared first) gets one rectangle a row.
int draw(QPainter& p, const QRect& area, int top, int bottomReserve, const Config& config, const Regime& regime,
         const QList<Row>& rows, double progress, double runMs, int selected, QList<QRectF>* hitRects = nullptr);

} // namespace quorvane::sheet
