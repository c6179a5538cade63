// Sub-menus whose menu widget is made the first time the menu holding them is about to show.
// Every widget Qt makes is polished on the next turn of the event loop, shown or not, and under
// the application's style sheet each polished menu keeps its rule caches, palette and font for
// the rest of the run; a desk that never opens Add Panel's forty sub-menus should not hold them.
// The entries themselves exist from the start, so their keys fire, the palette and the
// key-binding map find them and a language switch reaches them before any menu is opened.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace quorvane::menus {

// An entry of `parent` that opens a sub-menu titled `title`; the sub-menu's widget is made when
// `parent` is first about to show. `keys` is the widget whose window keys stand for the
// entries while no menu widget holds them (the main window).
QAction* addLazySubMenu(QWidget* keys, QMenu* parent, const QString& title);
// The same below another sub-menu entry (built or not).
QAction* addLazySubMenu(QWidget* keys, QAction* parentEntry, const QString& title);

// A new entry at the end of the sub-menu `entry` opens, or of its menu once built.
QAction* addToSubMenu(QAction* entry, const QString& text);
void addSeparatorToSubMenu(QAction* entry);

// The entries below a sub-menu entry in their order: the menu's own once it is built, else the
// ones waiting for it. Empty for an entry that opens no sub-menu.
QList<QAction*> subMenuEntries(QAction* entry);
// Whether the entry opens a sub-menu, built or not.
bool opensSubMenu(const QAction* entry);
// The entry's sub-menu, made now if it was still waiting (for code that must hand a menu on).
QMenu* builtSubMenu(QAction* entry);

} // namespace quorvane::menus
