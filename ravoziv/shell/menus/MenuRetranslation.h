// Retranslation of the chrome from the English sources its entries keep: menu texts, status
// tips and the tool tips an entry set itself ("i18nEnglish", "i18nTip", "i18nToolTip"), and
// dock titles ("i18nEnglish"). Every pass starts from the English text, so a round trip
// through any language comes back exactly.
#pragma once

class QMenuBar;
class QWidget;

namespace quorvane::menus {

// Records the English sources of every entry below the bar that has none yet (entries made
// with their English text), leaving "i18nDynamic" entries alone.
void rememberMenuSources(QMenuBar* bar);
// Sets every entry's texts from its English sources in the current locale.
void retranslateMenuTree(QMenuBar* bar);
// Every dock title below root that keeps its English title.
void retranslateDockTitles(QWidget* root);

} // namespace quorvane::menus
