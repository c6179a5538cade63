// Whether a figure's new text takes the room its last one took. A text that differs from another
// in its digits alone is laid exactly as wide when the font's digits advance alike, kern with no
// other digit, and every character standing beside a digit kerns with none of them: a column or
// a caption can keep the width it measured for one figure for every figure of the same shape.
#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QtGlobal>

class QFont;

namespace quorvane {

// Whether two texts differ in their digits alone, digit for digit in the same places.
bool digitsAloneDiffer(const QString& a, const QString& b);

// What a font's metrics say of its digits: whether the ten advance alike and kern with none of
// each other, and, learnt as texts come, per other character whether it kerns with no digit on
// either side.
struct FigureFace {
    bool even = false;
    qreal digitAdvance = 0;
    QHash<QChar, bool> plainBeside;
};

// The face of a font's digits, measured: callers keep it per font (by `QFont::key`).
FigureFace measureFigureFace(const QFont& font);

// Whether `text` holds a digit and every text differing from it in its digits alone is laid as
// wide as it in `font`, whose measured face is `face` (which learns the characters it meets).
bool laysDigitsAlike(FigureFace& face, const QFont& font, const QString& text);

} // namespace quorvane
