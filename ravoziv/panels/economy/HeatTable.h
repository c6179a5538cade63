// The category table the bank credit and loan delinquency panels share: four column headings,
// then a row per category (label, level, a change, and the annual change on a heat cell), with no
// limit on the panel's height: a long table runs past the bottom edge and is clipped there.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <array>

#include "panels/economy/pulse.h"

class QJsonValue;
class QPainter;

namespace quorvane::pulse {

struct HeatTableRow {
    QString label;
    QString level;
    QString change;
    QColor changeColour;
    bool heat = false;    // the annual change is present: its cell is painted
    double heatValue = 0; // where it sits on the heat scale (before the range)
    QString annual;
};

// A category as the service sends it: its label and three numbers under the keys given, each
// present only when it is a JSON number (an element that is no object has none of them).
struct CategoryFigures {
    QString label;
    Number first;
    Number second;
    Number third;
};
CategoryFigures categoryOf(const QJsonValue& value, const char* first, const char* second, const char* third);

// The largest magnitude among the given values, and at least 1.
double heatRange(const QList<double>& presentValues);

// Paints under the banner whose bottom is b; returns the top of the row after the last one.
int paintHeatTable(QPainter& p, int W, int b, const std::array<QString, 4>& headings, const QList<HeatTableRow>& rows,
                   double range);

} // namespace quorvane::pulse
