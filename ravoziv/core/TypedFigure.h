// How a figure typed into a number field is read. The terminal shows its figures with a decimal
// point, but a trader on a desk that writes "4.512,25" types a decimal comma, and a plain spin
// box took that comma for a thousands separator: "4512,25" went in as 451225 and "0,5" as 5.
#pragma once

#include <QChar>
#include <QString>

namespace quorvane {

// The decimal mark of the interface language's own figures: ',' where the language writes
// "4.512,25" (German, French, Spanish, Portuguese, Italian), else '.'.
QChar deskDecimalMark();
// The same for the language of a locale code ("de" ',', "ja" '.').
QChar decimalMarkOf(const QString& localeCode);

struct TypedFigure {
    // The figure with a decimal point and no grouping, ready for a reader of the terminal's own
    // form; the text as given (trimmed) when it is no plain figure (empty, a lone sign, words).
    QString text;
    // Whether `text` is a reading of the figure (false: the text as given).
    bool read = false;
    // One mark with one to three digits before it and exactly three after ("4,990", "1.085"):
    // a decimal mark on one desk and a thousands separator on another. `text` holds the reading
    // of the desk named in the call.
    bool eitherWay = false;
};

// `figure` as typed, without a field's prefix or suffix. With both marks the last is the decimal
// mark and the others group ("4.512,25", "4,512.25"); one kind of mark repeated groups
// ("1.000.000"); a lone comma is decimal ("4512,25", "0,5") unless it reads either way and the
// desk writes a point, where it groups ("1,085" is 1085); a lone point is decimal, the form the
// terminal shows, unless it reads either way on a desk that writes a comma and the field holds
// fewer than three decimals, where only the grouping reading fits ("4.512" is 4512). Where the
// figure's digits are not known (`decimals` below 0: a level said before its instrument is
// read) such a point takes neither reading, and the text comes back as given. Blanks,
// no-break spaces and apostrophes between digits group as well ("4 512,25", "4'512.25").
TypedFigure readTypedFigure(const QString& figure, QChar deskMark, int decimals);

} // namespace quorvane
