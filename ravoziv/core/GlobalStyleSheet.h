// The application style sheet as the main window applies it: recoloured for the current theme
// and with its point sizes scaled by the UI text scale.
#pragma once

#include <QString>

namespace quorvane {

QString scaledGlobalStyleSheet();
// Point sizes of "font-size:" declarations times scale, rounded, at least 7; other units and
// a scale within 0.001 of 1 leave the sheet as it is.
QString scaleStyleSheetFonts(const QString& sheet, double scale);

} // namespace quorvane
