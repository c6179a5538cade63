// Menu and dock-title retranslation from remembered English sources.
#include "shell/menus/MenuRetranslation.h"

#include <QAction>
#include <QApplication>
#include <QSet>
#include <QMenu>
#include <QMenuBar>
#include <QVector>

#include <DockWidget.h>

#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "shell/menus/LazySubMenu.h"

namespace quorvane::menus {
namespace {

template <typename Fn>
void mrWalk(QMenuBar* bar, Fn&& fn) {
    if (!bar)
        return;
    QVector<QAction*> stack(bar->actions().cbegin(), bar->actions().cend());
    while (!stack.isEmpty()) {
        QAction* action = stack.takeLast();
        // A sub-menu not opened yet is walked through the entries it waits with.
        for (QAction* child : subMenuEntries(action))
            stack.append(child);
        if (!action->isSeparator())
            fn(action);
    }
}

} // namespace

void rememberMenuSources(QMenuBar* bar) {
    mrWalk(bar, [](QAction* action) {
        if (action->property("i18nDynamic").toBool() || action->property("i18nEnglish").isValid())
            return;
        action->setProperty("i18nEnglish", action->menu() ? action->menu()->title() : action->text());
        if (!action->statusTip().isEmpty())
            action->setProperty("i18nTip", action->statusTip());
    });
}

void retranslateMenuTree(QMenuBar* bar) {
    mrWalk(bar, [](QAction* action) {
        if (action->property("i18nDynamic").toBool())
            return;
        const QVariant english = action->property("i18nEnglish");
        if (english.isValid()) {
            const QString text = tr_(english.toString());
            if (QMenu* sub = action->menu())
                sub->setTitle(text);
            action->setText(text);
        }
        if (const QVariant tip = action->property("i18nTip"); tip.isValid())
            action->setStatusTip(tr_(tip.toString()));
        if (const QVariant tip = action->property("i18nToolTip"); tip.isValid())
            action->setToolTip(tr_(tip.toString()));
    });
}

void retranslateDockTitles(QWidget* root) {
    // Floating docks live in top-level containers of their own, outside the window's tree.
    QSet<ads::CDockWidget*> docks;
    if (root)
        for (ads::CDockWidget* dock : root->findChildren<ads::CDockWidget*>())
            docks.insert(dock);
    for (QWidget* top : QApplication::topLevelWidgets())
        for (ads::CDockWidget* dock : top->findChildren<ads::CDockWidget*>())
            docks.insert(dock);
    for (ads::CDockWidget* dock : docks) {
        const QVariant english = dock->property("i18nEnglish");
        if (english.isValid() && !english.toString().isEmpty()) {
            dock->setWindowTitle(tr_(english.toString()));
            continue;
        }
        // A title built at run time ("Chart · ES") is put into the new language where a row has it.
        if (const QString shown = relocalisedText(dock->windowTitle()); !shown.isEmpty())
            dock->setWindowTitle(shown);
    }
}

} // namespace quorvane::menus
