// The process-wide palette, the two themes, the authored application style sheet and its
// recolouring for the active theme. Every window paints with these colour variables.
#pragma once

#include <QColor>
#include <QFont>
#include <QRgb>
#include <QString>

class QApplication;
class QPainter;
class QRect;

namespace quorvane {

enum class Theme : int { Dark = 0, Light = 1 };

// Palette colours. applyTheme overwrites them in place, so references stay valid.
extern QColor kBg;
extern QColor kBgCard;
extern QColor kBgInput;
extern QColor kBgChart;
extern QColor kBorder;
extern QColor kBorderStrong;
extern QColor kTextPrimary;
extern QColor kTextSecondary;
extern QColor kTextMuted;
extern QColor kTextDimmed;
extern QColor kTextDisabled;
extern QColor kAccent;
extern QColor kSpark;
extern QColor kAccentLift;
extern QColor kAccentDim;
extern QColor kAccentEmber;
extern QColor kAccentMag;
extern QColor kLong;
extern QColor kShort;
extern QColor kLongLift;
extern QColor kLongEdge;
extern QColor kShortLift;
extern QColor kShortEdge;
extern QColor kChart1;
extern QColor kChart2;
extern QColor kChart3;
extern QColor kChart4;
extern QColor kChart5;
extern QColor kSuccess;
extern QColor kWarning;
extern QColor kError;
extern QColor kLedLive;
extern QColor kLedReconnecting;
extern QColor kLedOffline;
extern QColor kZebra;
// The column headings of the table panels: one amber in every theme, never switched.
inline const QColor kColHeaderAmber{0xcf, 0x92, 0x2a};
// Dock link group colours: None, Amber, Green, Red, Blue, Magenta, Lime, Cyan.
extern QColor kLinkGroup[8];

// One copy of every palette colour, in the order of the variables above.
struct PaletteSnapshot {
    QColor bg, bgCard, bgInput, bgChart, border, borderStrong;
    QColor textPrimary, textSecondary, textMuted, textDimmed, textDisabled;
    QColor accent, spark, accentLift, accentDim, accentEmber, accentMag;
    QColor long_, short_, longLift, longEdge, shortLift, shortEdge;
    QColor chart1, chart2, chart3, chart4, chart5;
    QColor success, warning, error, ledLive, ledReconnecting, ledOffline, zebra;
    QColor linkGroup[8];
};

Theme& currentThemeRef();
PaletteSnapshot capturePalette();
// Switches the palette variables and the current theme; QPalette and sheets are the caller's.
void applyTheme(Theme theme);
void seedAppPalette(QApplication* app);
// The start-up look: style, font, optional light theme, palette and style sheet.
void applyDarkTheme(QApplication* app);

QString globalStyleSheetAuthored();
// Rewrites the dark palette's colours in a style sheet for the current theme.
QString themeStyleSheet(const QString& sheet);
QString globalStyleSheet();

// "ui/text_scale" clamped to [0.85, 1.6].
double uiTextScale();
QFont uiFont(int pointSize, QFont::Weight weight = QFont::Normal);
// A caption's tracking (letter spacing). None on a desk whose script joins its letters
// (Arabic): spaced letters lose their joined forms and read as a row of isolated letters.
void setTracking(QFont& font, QFont::SpacingType type, qreal spacing);

// Paints the little triangle of spin and combo buttons; direction +1 down, -1 up.
void paintCaret(QPainter* painter, const QRect& rect, int direction, QRgb colour);

} // namespace quorvane
