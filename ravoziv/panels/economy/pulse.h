// The small reading and painting rules the economy panels share: a number with whether the
// document carried it as a JSON number, the series of a reply, the sign colour, fonts, the dash of
// an absent value and the zero-line rule of their charts.
#pragma once

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QString>

class QPainter;
class QRect;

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
// The array under the key, each element read as a number (NaN, a gap, for an element that is none).
QList<double> numbersOf(const QJsonObject& object, const char* key);
// kLong at or above 0, else kShort.
QColor signColour(double value);
// A copy of the font at that weight and point size.
QFont fontOf(const QFont& base, int weight, double pt);
// What an absent number shows.
inline QString dash() { return QStringLiteral("\u2014"); }
// Whether the values hold one below 0 and one above 0: then the chart draws its 0 line.
bool crossesZero(const QList<double>& values);

// The header band of the boards that paint their own: the card fill, the band from (0, 0) to
// (W - 1, 25), the title in bold 10 pt with 108 % letter spacing in the accent colour, and the
// status line (translated as one) in 8.5 pt, kLedLive when it is exactly "LIVE".
void paintBandHeader(QPainter& p, const QRect& rect, const QString& title, const QString& status);
// The body of such a board without rows: the status when it is an OFFLINE one, else the waiting
// note, centred in 9.5 pt muted.
void paintCentredNote(QPainter& p, const QRect& rect, const QString& status, const QString& waitingNote);

} // namespace pulse

} // namespace quorvane
