// Qt's own words in the desk's language: the standard buttons (OK, Cancel, Yes, No, Save…), a
// message box's "Show Details…", a text field's context menu, the file and colour dialogs. Qt
// ships them as its "qtbase" translation beside the terminal's own lookup.
#pragma once

#include <QString>

namespace quorvane {

// Installs Qt's translation of the current language, or takes it away on an English desk and
// when the language has no file (a build whose Qt brings none: its words stay English, as
// before). A standard button a dialog gave words of its own ("Add Trade" on an OK) keeps them
// across the change, for the caller's retranslation walk to write in the new language.
void followLocaleInQtTexts();
// The folder Qt's translation is read from, and the file of a desk language there; empty when
// the language has none (English, or a Qt without the file).
QString qtTextsFolder();
QString qtTextsFile(const QString& code);

} // namespace quorvane
