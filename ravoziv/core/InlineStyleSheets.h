// Inline style sheets of panels are written for the dark theme. Each widget's authored sheet is
// kept beside it, so every theme switch recolours from the authored text, never from a sheet
// that was already recoloured.
#pragma once

class QWidget;

namespace quorvane {

// Name of the dynamic property that holds a widget's authored (dark-theme) inline sheet.
inline constexpr char kAuthoredQssProp[] = "quorvaneAuthoredQss";

// Recolours the widget's own sheet for the current theme; a widget without a sheet is left alone.
void retintInlineStyleSheet(QWidget* widget);
// The widget and every descendant widget.
void retintInlineStyleSheets(QWidget* root);

} // namespace quorvane
