// The frame the quant windows share: the palette background behind their children, the
// 28-pixel parameter strip over an empty body (styled by the painting kit, by a window's own
// sheet, or by the simulators' shared sheet), the symbol field, and following the shared symbol.
#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QColor;
class QObject;
class QPainter;
class QRect;
class QPushButton;
class QWidget;

namespace quorvane {
class SymbolBus;
class WrapRowLayout;
}

namespace quorvane::quantstrip {

// The parameter strip's height: the windows paint their header and body under it.
constexpr int kStripHeight = 28;

// Antialiased shapes and text over the whole rectangle filled with the colour.
void beginPaint(QPainter& p, const QRect& rect, const QColor& fill);
// The window's background is kBg wherever a child leaves it uncovered.
void fillBackground(QWidget* window);
// Lays the window out as strip over body and returns the strip's row for the controls. An empty
// sheet styles the strip with the painting kit's parameter strip; the body takes all the rest,
// at least bodyMinHeight pixels high.
QHBoxLayout* addStrip(QWidget* window, const QString& styleSheet = QString(), int bodyMinHeight = 0);
// The same with the simulators' sheet.
QHBoxLayout* addSimulatorStrip(QWidget* window);
// A strip in the simulators' sheet whose controls wrap into further rows where the window is
// narrow (a side column of the desk); its height follows its width and the body takes the rest.
WrapRowLayout* addWrappingSimulatorStrip(QWidget* window);
// The text is shown as given: callers pass it through the translation lookup.
void addLabel(QHBoxLayout* row, const QString& text);
void addStyledLabel(QHBoxLayout* row, const QString& text, const QString& style);
// The two-symbol windows' "RUN" button, 20 pixels high in their sheet.
QPushButton* addRunButton(QHBoxLayout* row, QWidget* strip);
// A symbol field of at most 8 characters in the strip.
QLineEdit* addSymbolField(QHBoxLayout* row, const QString& text, int width);
// The typed symbol trimmed and upper-cased, the fallback when that leaves nothing; written back
// into the field so the trader sees what is searched.
QString takeSymbol(QLineEdit* field, const QString& fallback = QStringLiteral("AAPL"));
// Every non-empty symbol the bus announces goes to apply (nothing when there is no bus).
void followSymbol(QObject* context, SymbolBus* bus, std::function<void(const QString&)> apply);
// The same for a window with one symbol field: the announced symbol is taken as it arrives, shown
// in the field, and then runs.
void followSymbolInto(QObject* context, SymbolBus* bus, QString* symbol, QLineEdit* field, std::function<void()> then);

} // namespace quorvane::quantstrip
