// The painted splash card in its five styles, and the fonts and texts it shares with the
// splash child's window.
#pragma once

#include <QFont>
#include <QString>

class QPixmap;

namespace quorvane {

enum class SplashStyle : int { Refined = 0, TradingFloor = 1, Banner = 2, Minimal = 3, Skyline = 4 };

// 600 x 360; a negative progress hides the bar and its track.
QPixmap buildSplashPixmap(const QString& version, SplashStyle style, const QString& status, double progress);

QFont ladderFont(int pointSize, QFont::Weight weight);
// "v<version>   ·   <rights notice>".
QString splashVersionLine(const QString& version);
// Makes the family "Cinzel" resolvable: registers the bundled face once and, when that face
// carries another family name, maps "Cinzel" onto it.
void ensureSplashDisplayFont();

} // namespace quorvane
