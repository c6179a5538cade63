// Inline style sheets of panels are written for the dark theme. Each widget's authored sheet is
// kept beside it, so every theme switch recolours from the authored text, never from a sheet
// that was already recoloured.
#pragma once

class QString;
class QWidget;

namespace quorvane {

// Name of the dynamic property that holds a widget's authored (dark-theme) inline sheet.
inline constexpr char kAuthoredQssProp[] = "quorvaneAuthoredQss";

// The one setter for a sheet written in code: records it as the widget's authored (dark) sheet
// and applies it recoloured for the current theme, so later switches start from it and never
// bring back a sheet the code has since replaced.
void setAuthoredStyleSheet(QWidget* widget, const QString& sheet);
// Recolours the widget's own sheet for the current theme; a widget without a sheet is left alone.
void retintInlineStyleSheet(QWidget* widget);
// The widget and every descendant widget.
void retintInlineStyleSheets(QWidget* root);

} // namespace quorvane
