// See FigureFace.h.
#include "core/FigureFace.h"

#include <QFont>
#include <QFontMetricsF>

#include <optional>

namespace quorvane {
namespace {

// Measures once how a font lays the digits 0 to 9, then uses that to tell whether a text's width
// survives a change of digits. measureFigureFace fills the face that laysDigitsAlike reads and
// extends, so both must be given the same font. digitsAloneDiffer compares the texts alone,
// without any font.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString twoChars(QChar a, QChar b) {
    const QChar both[] = {a, b};
    return QString(both, 2);
}

} // namespace

// Equal texts, two empty ones included, pass; "9.5" and "10.5" fail on length.
bool digitsAloneDiffer(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !(isDigit(a[i]) && isDigit(b[i])))
            return false;
    return true;
}

FigureFace measureFigureFace(const QFont& font) {
    FigureFace face;
    const QFontMetricsF metrics(font);
    face.digitAdvance = metrics.horizontalAdvance(QLatin1Char('0'));
    face.even = face.digitAdvance > 0;
    // The first mismatch ends both loops. With an advance of 7, "11" must measure exactly 14.
    for (char16_t a = u'0'; a <= u'9' && face.even; ++a) {
        face.even = metrics.horizontalAdvance(QChar(a)) == face.digitAdvance;
        for (char16_t b = u'0'; b <= u'9' && face.even; ++b)
            face.even = metrics.horizontalAdvance(twoChars(QChar(a), QChar(b))) == 2 * face.digitAdvance;
    }
    return face;
}

bool laysDigitsAlike(FigureFace& face, const QFont& font, const QString& text) {
    if (!face.even)
        return false;
    bool any = false;
    std::optional<QFontMetricsF> metrics;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            any = true;
            continue;
        }
        // Only a digit's neighbours matter: in "a 1.5" the "a" is skipped, the space and the point
        // are checked.
        if (!(i > 0 && isDigit(text[i - 1])) && !(i + 1 < text.size() && isDigit(text[i + 1])))
            continue;
        auto plain = face.plainBeside.constFind(c);
        if (plain == face.plainBeside.cend()) {
            if (!metrics)
                metrics.emplace(font);
            const qreal own = metrics->horizontalAdvance(c);
            bool alone = true;
            // Both orders are measured, since kerning depends on which character comes first.
            for (char16_t d = u'0'; d <= u'9' && alone; ++d)
                alone = metrics->horizontalAdvance(twoChars(QChar(d), c)) == face.digitAdvance + own &&
                        metrics->horizontalAdvance(twoChars(c, QChar(d))) == own + face.digitAdvance;
            plain = face.plainBeside.insert(c, alone);
        }
        if (!*plain)
            return false;
    }
    return any;
}

} // namespace quorvane
