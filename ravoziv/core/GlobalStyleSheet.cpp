/*
 * Rewrites the point sizes of a style sheet in one pass over the matches of a regular expression,
 * copying the text between them unchanged, and applies this to the global sheet.
 */
#include "GlobalStyleSheet.h"

#include <QRegularExpression>

#include <cmath>

#include "core/Theme.h"

namespace quorvane {

QString scaleStyleSheetFonts(const QString& sheet, double scale) {
    if (std::abs(scale - 1.0) < 0.001)
        return sheet;
    // Only point sizes follow the text scale; pixel sizes are geometry and stay as written.
    static const QRegularExpression kPt(QStringLiteral(R"(font-size:\s*([0-9]+(?:\.[0-9]+)?)pt)"));
    QString out;
    out.reserve(sheet.size());
    qsizetype last = 0;
    auto it = kPt.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The floor also lifts sizes that round below it: at scale 0.8, 8pt gives 6.4, rounds to 6
        // and becomes 7, while 11pt gives 8.8 and becomes 9.
        const int size = std::max(7, static_cast<int>(std::lround(m.capturedView(1).toDouble() * scale)));
        out += QStringView(sheet).mid(last, m.capturedStart() - last);
        out += QStringLiteral("font-size: %1pt").arg(size);
        last = m.capturedEnd();
    }
    out += QStringView(sheet).mid(last);
    return out;
}

QString scaledGlobalStyleSheet() { return scaleStyleSheetFonts(globalStyleSheet(), uiTextScale()); }

} // namespace quorvane
