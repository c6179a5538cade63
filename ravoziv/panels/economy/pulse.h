// The small reading and painting rules the economy panels share: a number with whether the
// document carried it as a JSON number, the series of a reply, the sign colour, fonts, the dash of
// an absent value and the zero-line rule of their charts.
#pragma once

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvane {

namespace pulse {

// A number of a reply with whether the document carried it as a JSON number.
struct Number {
    double value = 0;
    bool present = false;
};

// The member of the object under its key: 0 and absent when missing or not a number.
Number numberOf(const QJsonObject& object, const char* key);
Number numberOf(const QJsonObject& object, const QString& key);
// The array under the key, each element read as a number (0 for an element that is none).
QList<double> numbersOf(const QJsonObject& object, const char* key);
// kLong at or above 0, else kShort.
QColor signColour(double value);
// A copy of the font at that weight and point size.
QFont fontOf(const QFont& base, int weight, double pt);
// What an absent number shows.
inline QString dash() { return QStringLiteral("\u2014"); }
// Whether the values hold one below 0 and one above 0: then the chart draws its 0 line.
bool crossesZero(const QList<double>& values);

} // namespace pulse

} // namespace quorvane
