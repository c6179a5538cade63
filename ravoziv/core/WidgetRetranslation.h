// Brings widgets that already exist into the current locale after a language switch:
// remembered English sources, relocalisation of shown texts, and sensed words.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace quorvane {

// Shows tr_ of each text's English source, remembered in a property on the first visit.
void translateWidgetTree(QWidget* root);
// Maps the text shown back to English and forward into the current locale; one widget only.
void relocaliseWidget(QWidget* widget);
// relocaliseWidget on every top-level widget and every descendant of each: the one walk that
// brings panels built with English texts into the current locale.
void retranslateWidgetTree();
// The same walk over one widget and its descendants: a panel built after the walk of its dock
// (a dock's body made when the desk first shows it) comes up in the current locale too.
void retranslateWidgetSubtree(QWidget* root);
// The text in the current locale, or an empty string when nothing is to change.
QString relocalisedText(const QString& text);
QString sensedText(const QWidget* widget);
void setSensedText(QWidget* widget, const QString& englishWord, const QString& senseKey);
// Re-expresses every menu when shown, and every dialog when the locale is not "en".
void installPopupMenuTranslator(QObject* watched);

namespace i18n_detail {
// relocalisedText without the bracketed-caption rule (the popup translator's form).
QString relocalised(const QString& text);
} // namespace i18n_detail

} // namespace quorvane
