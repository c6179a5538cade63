// The menu bar's closing passes and the chrome they switch at run time: the language and
// theme corner labels, the theme shortcut, interface theme switching, language switching
// with the retranslation of menus and dock titles, the About box and the translation dump.
#pragma once

#include <QString>

class QLabel;
class QMenu;
class QMenuBar;
class QWidget;

namespace quorvane {

class ShellHost;

namespace menus {

// The theme toggle's key; the theme label's tool tip names it.
inline constexpr char kThemeShortcut[] = "Ctrl+Shift+L";
// What the voice says once another language is chosen; its spoken rows carry it in each
// language, so the trader hears it in the new one.
inline constexpr char kLanguageConfirmationLine[] = "English it is. I will speak it from here.";

// Runs after the Help menu: tool tips on the Add Panel tree, the corner labels, the theme
// shortcut, then the translation steps and the dump when one is asked for.
void closeMenuBar(ShellHost& window, QMenu* addPanel);
// The About box's rich text: version and build time, the same in every interface language.
QString aboutBoxText();
// The credit and licence notice of the world map's geography, part of the about box.
QString mapDataNotice();
void showAboutBox(ShellHost& window);

QLabel* langLabel(const ShellHost& window);
QLabel* themeLabel(const ShellHost& window);

// Switches the whole interface between dark and light; persist stores the choice in the
// second settings store the entry reads before any window exists.
void setUiTheme(ShellHost& window, bool light, bool persist);
void refreshThemeLabel(ShellHost& window);

void refreshLangLabel(ShellHost& window);
// The desk's one language switch, for every place a trader picks a language: stores the code,
// fetches its clips when missing, refreshes both corner labels and retranslates the chrome.
// The current code does nothing (false). Says nothing: each picker confirms in its own voice.
bool switchLanguage(ShellHost& window, const QString& code);
// Applies a language picked from the language menu: the switch above, then the squawk
// confirms it in the new language.
bool chooseLanguage(ShellHost& window, const QString& code);
// Shows the language menu below the language label and applies the choice.
void cycleLanguage(ShellHost& window);
// Menu tree and dock titles from their English sources, then a repaint of every window.
void retranslateChrome(ShellHost& window);

// The translator's reports: every menu string with what is shown, and every widget text of
// the open windows. False when the file cannot be written.
bool writeMenuDump(QMenuBar* bar, const QString& path);
bool writeWidgetDump(const QString& path);

} // namespace menus
} // namespace quorvane
