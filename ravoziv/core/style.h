// Pieces of a form in the application's look: dialog sheet, status LEDs, section headers,
// form rows and buttons. Colours are the dark palette's; themeStyleSheet recolours them.
#pragma once

#include <QString>

class QColor;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace quorvane::style {

QString dialogStyle();
QFrame* makeLed(QWidget* parent);
// Recolours by the exact state text: LIVE/Connected green, OFFLINE/Disconnected red,
// Reconnecting/RECONNECTING amber, anything else grey.
void setLedState(QFrame* led, const QString& state);
QWidget* makeStatusRow(const QString& caption, QFrame** ledOut, QLabel** valueOut);
QLabel* makeSectionHeader(const QString& text);
QLabel* makeFormLabel(const QString& text);
QWidget* makeFormRow(const QString& caption, QWidget* editor);
QString segmentButtonQss(const QColor& bg, const QColor& fg);
QPushButton* makeBracketButton(const QString& text, bool primary);
// The same from the English caption, kept so a language switch writes the caption again (the
// capitals leave no way back to the English for the walk: "CANCEL" is another text of its own).
QPushButton* makeBracketButton(const char* english, bool primary);

} // namespace quorvane::style
