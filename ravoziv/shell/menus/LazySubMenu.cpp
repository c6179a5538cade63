// See LazySubMenu.h. A waiting sub-menu is its entry in the parent menu plus the entries it will
// hold, QObject children of that entry in their order; while they wait, the keys widget holds
// them so a window key of theirs fires as it does from a menu of the menu bar.
#include "shell/menus/LazySubMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace quorvane::menus {
namespace {

constexpr char kLsmState[] = "lazySubMenuState";
constexpr char kLsmHooked[] = "lazySubMenusHooked";

// What a waiting sub-menu holds until its menu is made; a child of its entry.
class WaitingEntries : public QObject {
public:
    WaitingEntries(QAction* entry, QWidget* keys) : QObject(entry), keys(keys) {}
    QPointer<QWidget> keys;
    QList<QPointer<QAction>> entries; // an entry deleted while waiting drops out
};

WaitingEntries* lsmWaiting(const QAction* entry) {
    return entry ? static_cast<WaitingEntries*>(entry->property(kLsmState).value<QObject*>()) : nullptr;
}

QMenu* lsmBuild(QAction* entry);

// The menu's waiting sub-menus are made just before it shows, so it opens them as any other.
void lsmHook(QMenu* menu) {
    if (menu->property(kLsmHooked).toBool())
        return;
    menu->setProperty(kLsmHooked, true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction* action : menu->actions())
            if (lsmWaiting(action))
                lsmBuild(action);
    });
}

// The menu an entry stands in: its parent menu, or the sub-menu of the entry it waits below.
QMenu* lsmHolder(QAction* entry) {
    if (auto* menu = qobject_cast<QMenu*>(entry->parent()))
        return menu;
    if (auto* above = qobject_cast<QAction*>(entry->parent()))
        return builtSubMenu(above);
    return nullptr;
}

QMenu* lsmBuild(QAction* entry) {
    WaitingEntries* waiting = lsmWaiting(entry);
    if (!waiting)
        return entry->menu();
    QMenu* holder = lsmHolder(entry);
    auto* menu = new QMenu(holder);
    menu->setTitle(entry->text());
    // The English title for the translator's dump, which names each entry's menu.
    menu->setProperty("i18nEnglish", entry->property("i18nEnglish"));
    if (holder)
        menu->setToolTipsVisible(holder->toolTipsVisible());
    for (QAction* action : std::as_const(waiting->entries)) {
        if (!action)
            continue;
        if (waiting->keys)
            waiting->keys->removeAction(action);
        menu->addAction(action);
        if (lsmWaiting(action))
            lsmHook(menu);
    }
    entry->setProperty(kLsmState, QVariant());
    delete waiting;
    entry->setMenu(menu);
    return menu;
}

QAction* lsmEntry(QWidget* keys, QObject* parent, const QString& title) {
    auto* entry = new QAction(title, parent);
    auto* waiting = new WaitingEntries(entry, keys);
    entry->setProperty(kLsmState, QVariant::fromValue(static_cast<QObject*>(waiting)));
    return entry;
}

void lsmAppend(QAction* entry, QAction* action) {
    WaitingEntries* waiting = lsmWaiting(entry);
    waiting->entries.append(action);
    if (waiting->keys && !action->isSeparator() && !lsmWaiting(action))
        waiting->keys->addAction(action);
}

} // namespace

QAction* addLazySubMenu(QWidget* keys, QMenu* parent, const QString& title) {
    QAction* entry = lsmEntry(keys, parent, title);
    parent->addAction(entry);
    lsmHook(parent);
    return entry;
}

QAction* addLazySubMenu(QWidget* keys, QAction* parentEntry, const QString& title) {
    if (QMenu* built = parentEntry->menu())
        return addLazySubMenu(keys, built, title);
    QAction* entry = lsmEntry(keys, parentEntry, title);
    lsmAppend(parentEntry, entry);
    return entry;
}

QAction* addToSubMenu(QAction* entry, const QString& text) {
    if (QMenu* built = entry->menu())
        return built->addAction(text);
    auto* action = new QAction(text, entry);
    lsmAppend(entry, action);
    return action;
}

void addSeparatorToSubMenu(QAction* entry) {
    if (QMenu* built = entry->menu()) {
        built->addSeparator();
        return;
    }
    auto* separator = new QAction(entry);
    separator->setSeparator(true);
    lsmAppend(entry, separator);
}

QList<QAction*> subMenuEntries(QAction* entry) {
    if (!entry)
        return {};
    if (QMenu* built = entry->menu())
        return built->actions();
    QList<QAction*> entries;
    if (WaitingEntries* waiting = lsmWaiting(entry))
        for (QAction* action : std::as_const(waiting->entries))
            if (action)
                entries.append(action);
    return entries;
}

bool opensSubMenu(const QAction* entry) { return entry && (entry->menu() || lsmWaiting(entry)); }

QMenu* builtSubMenu(QAction* entry) { return entry ? lsmBuild(entry) : nullptr; }

} // namespace quorvane::menus
