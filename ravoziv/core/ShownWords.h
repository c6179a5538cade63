// Words of the terminal that a widget shows beside data: a drop-down's fixed choices, a note
// composed from a pattern and what it is about. Each keeps the way it was made, so a language
// switch writes it again in the new language; whatever was set otherwise is data and stays as it
// was given (a trader's list names, symbols, a service's own words).
#pragma once

#include "core/LocaleText.h"

#include <QString>
#include <QVariant>

#include <initializer_list>

class QAbstractButton;
class QComboBox;
class QLabel;
class QStatusBar;
class QTableWidget;
class QTreeWidget;
class QWidget;

namespace quorvane {

// A choice whose text is a word of the terminal, shown in the current language, with its data.
void addWordChoice(QComboBox* box, const char* english, const QVariant& data = {});
void addWordChoice(QComboBox* box, const QString& english, const QVariant& data = {});
// A choice composed in the current language (a sense pair, a pattern with its arguments).
void addWordChoice(QComboBox* box, const LocaleText& text, const QVariant& data = {});
// Makes the choice at `index` a word of the terminal composed by `text`.
void setWordChoice(QComboBox* box, int index, const LocaleText& text);
// Writes every kept choice again in the current language; the current choice, each item's data
// and the items given as data stay as they are. The retranslation walk calls it.
void reexpressChoices(QComboBox* box);

// A table's or tree's column heads, words of the terminal given in English, shown in the current
// language and written again on a switch. Heads set otherwise (a symbol per column) stay.
void setWordHeaders(QTableWidget* table, std::initializer_list<const char*> english);
void setWordHeaders(QTreeWidget* tree, std::initializer_list<const char*> english);
// One column head of a table, made by `text` (which may change with the table's state).
void setWordHeader(QTableWidget* table, int column, const LocaleText& text);
// Writes the kept heads of a table or tree again; false when the widget is neither.
bool reexpressHeaders(QWidget* view);

// Shows `text` on a label or button, kept so a language switch composes it again; a plain
// setText afterwards replaces it for good.
void showLocaleText(QLabel* label, const LocaleText& text);
void showLocaleText(QAbstractButton* button, const LocaleText& text);
// The same for a widget's tool tip.
void showLocaleToolTip(QWidget* widget, const LocaleText& text);
// The same words kept for a switch when the caller has already shown them its own way (a
// caption set so that its bar keeps its layout): the label must show `text.text()` now.
void keepLocaleText(QLabel* label, const LocaleText& text);
// A status-bar line composed in the current language for `ms` (0: until replaced); a switch while
// it shows writes it again for the time it has left.
void showLocaleMessage(QStatusBar* bar, const LocaleText& text, int ms);
// Writes the kept line of a status bar again when it still shows it; false for other widgets.
bool reexpressLocaleMessage(QWidget* bar);
// Composes the kept text (and tip) of a widget again when it still shows what it was given.
// Returns true when the widget's text is a kept one (the walk then leaves it alone).
bool reexpressLocaleText(QWidget* widget);
bool reexpressLocaleToolTip(QWidget* widget);

} // namespace quorvane
