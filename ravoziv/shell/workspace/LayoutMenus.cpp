// The layout menus and dialogs; see LayoutMenus.h.
#include "shell/workspace/LayoutMenus.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <cmath>

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/prompt.h"
#include "shell/ShellHost.h"
#include "shell/ShownText.h"
#include "shell/windows/wireframe.h"
#include "shell/workspace/NamedLayouts.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane::workspace {

namespace {

// Looks only among the window's direct children, so a status bar inside some panel is not picked
// up. Without a status bar the message is dropped, and none is created for it.
void lmStatus(ShellHost& w, const QString& text, int ms) {
    if (QStatusBar* bar = w.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, ms);
}

// The save and rename dialogs refuse the same names with the same words.
bool lmRefused(const LayoutPrompts& prompts, const QString& name) {
    if (isBuiltinLayoutName(name)) {
        prompts.alert(tr_("Reserved Name"), tr_("\"%1\" is a built-in preset. Pick another name.").arg(name));
        return true;
    }
    if (const QString refusal = layoutNameRefusal(name); !refusal.isEmpty()) {
        prompts.alert(tr_("Invalid Name"), shellShownText(refusal));
        return true;
    }
    return false;
}

} // namespace

QString layoutMenuText(QString name) { return name.replace(QLatin1Char('&'), QLatin1String("&&")); }

// The callbacks keep a bare pointer to the window as dialog parent, so the returned prompts must
// not outlive it.
LayoutPrompts modalLayoutPrompts(ShellHost& window) {
    LayoutPrompts p;
    QWidget* parent = &window;
    p.getText = [parent](const QString& title, const QString& label, const QString& text, bool* ok) {
        return prompt::getText(parent, title, label, QLineEdit::Normal, text, ok);
    };
    p.getItem = [parent](const QString& title, const QString& label, const QStringList& items, bool* ok) {
        return prompt::getItem(parent, title, label, items, 0, false, ok);
    };
    p.confirm = [parent](const QString& title, const QString& text, const QString& okText) {
        return prompt::confirm(parent, title, text, okText, QString());
    };
    p.alert = [parent](const QString& title, const QString& text) { prompt::alert(parent, title, text); };
    return p;
}

void setLayoutsMenu(ShellHost& window, QMenu* menu) {
    WorkspaceSession::of(window).layoutsMenu = menu;
    rebuildLayoutsMenu(window);
}

// Builds the whole menu anew from the stored layouts and desk assignments, in the order built-in
// entries, saved layouts, desk sub-menu. It does nothing until setLayoutsMenu has given the
// session a menu.
void rebuildLayoutsMenu(ShellHost& window) {
    WorkspaceSession* session = WorkspaceSession::find(window);
    QMenu* menu = session ? session->layoutsMenu.data() : nullptr;
    if (!menu)
        return;
    menu->clear();
    for (const QString& name : builtinLayoutNames()) {
        QAction* action = menu->addAction(name);
        // The name is captured by value because the loop variable is gone by the time the entry is
        // clicked. With the window as context object, the connection ends when the window is
        // destroyed.
        QObject::connect(action, &QAction::triggered, &window, [w = &window, name] { applyBuiltinLayout(*w, name); });
    }
    const QStringList saved = savedLayouts();
    if (!saved.isEmpty()) {
        menu->addSeparator();
        QSettings store;
        for (const QString& name : saved) {
            // Read only to draw the thumbnail; clicking the entry goes through loadLayout with the
            // name.
            const QByteArray state = store.value(QStringLiteral("layouts/%1/dockState").arg(name)).toByteArray();
            // The desk's key is shown, not bound: the application-wide desk shortcut owns the
            // key, and a second binding of the same sequence would make Qt fire neither.
            const int desk = deskSlotFor(name);
            // The tab puts what follows into the menu's shortcut column: a layout "R&D" on desk 3
            // becomes "R&&D", a tab and "Ctrl+3".
            const QString text =
                desk > 0 ? layoutMenuText(name) + QLatin1Char('\t') + QStringLiteral("Ctrl+%1").arg(desk) : layoutMenuText(name);
            QAction* action = menu->addAction(text);
            // The text carries doubled ampersands and perhaps a desk key, so the plain name is
            // kept here.
            action->setData(name);
            action->setIcon(wireframe::pixmapForDockState(state, QSize(16, 10), window.devicePixelRatioF()));
            QObject::connect(action, &QAction::triggered, &window, [w = &window, name] { loadLayout(*w, name); });
        }
    }
    menu->addSeparator();
    QMenu* desks = menu->addMenu(QStringLiteral("Assign Current to Desk"));
    for (int desk = 1; desk <= 9; ++desk) {
        const QString held = deskLayoutName(desk);
        // The first arg fills both %1 places with the desk number, the second puts the name into
        // %2. The name has to go in last: a "%1" typed in a layout's name would otherwise be
        // filled in as well.
        const QString text = held.isEmpty() ? tr_("Desk %1  (Ctrl+%1) — empty").arg(desk)
                                            : tr_("Desk %1  (Ctrl+%1) — %2").arg(desk).arg(layoutMenuText(held));
        QAction* action = desks->addAction(text);
        // Built translated, with the desk's name in it: the retranslation walk has no English
        // source to take it back to, so it leaves the entry to this rebuild.
        action->setProperty("i18nDynamic", true);
        QObject::connect(action, &QAction::triggered, &window, [w = &window, desk] { assignCurrentDesk(*w, desk); });
    }
}

// Asks for a name, refuses unusable ones, confirms an overwrite and saves. Backing out at any step
// leaves the stored layouts as they were.
void onSaveLayoutAs(ShellHost& window, const LayoutPrompts& prompts) {
    bool ok = false;
    const QString name = prompts.getText(tr_("Save Layout"), tr_("Layout name:"), QString(), &ok).trimmed();
    if (!ok || name.isEmpty())
        return;
    if (lmRefused(prompts, name))
        return;
    // The question comes up only for a name already in the list; a new name is saved without
    // asking.
    if (savedLayouts().contains(name, Qt::CaseSensitive) &&
        !prompts.confirm(
            tr_("Overwrite Layout"),
            tr_("\"%1\" already exists. Overwrite it with the current arrangement? This cannot be undone.").arg(name),
            tr_("OVERWRITE")))
        return;
    if (!saveLayout(window, name))
        return;
    // Reached only after a successful save, so a failed one leaves the desk under its previous
    // layout name.
    setCurrentLayoutName(window, name);
    updateDeskLabel(window);
}

// Picks a layout, then an action, then runs that action's own dialogs. The same ok flag serves
// each prompt in turn and is tested before its answer is used.
void onManageLayouts(ShellHost& window, const LayoutPrompts& prompts) {
    const QStringList saved = savedLayouts();
    if (saved.isEmpty()) {
        prompts.alert(tr_("Manage Layouts"),
                      tr_("No user-saved layouts yet. Use \"Save Layout As...\" to create one."));
        return;
    }
    bool ok = false;
    const QString picked = prompts.getItem(tr_("Manage Layouts"), tr_("Pick a layout:"), saved, &ok);
    if (!ok || picked.isEmpty())
        return;
    // The choices are shown translated; the one picked is recognised as shown.
    const QString rename = tr_("Rename");
    const QString choice = prompts.getItem(
        tr_("Manage Layouts"), tr_("\"%1\" — what would you like to do?").arg(picked), {rename, tr_("Delete")}, &ok);
    if (!ok || choice.isEmpty())
        return;
    // Anything other than the rename text is taken as Delete, which still has to be confirmed
    // below. An action added to the list needs its own branch ahead of that.
    if (choice == rename) {
        const QString to =
            prompts.getText(tr_("Rename Layout"), tr_("New name for \"%1\":").arg(picked), picked, &ok).trimmed();
        // The box opens with the old name in it. Leaving it unchanged ends here; further on, the
        // layout would be found in the saved list and the trader asked to overwrite it with
        // itself.
        if (!ok || to.isEmpty() || to == picked)
            return;
        if (lmRefused(prompts, to))
            return;
        // The list is read again, since dialogs have been open since the first reading.
        if (savedLayouts().contains(to, Qt::CaseSensitive) &&
            !prompts.confirm(tr_("Overwrite Layout"),
                             tr_("\"%1\" already exists. Replace it? This cannot be undone.").arg(to),
                             tr_("OVERWRITE")))
            return;
        renameLayout(window, picked, to);
        // Without this return a finished rename would run on into the delete question.
        return;
    }
    if (prompts.confirm(tr_("Confirm Delete"), tr_("Delete saved layout \"%1\"?").arg(picked), tr_("DELETE")))
        deleteLayout(window, picked);
}

void onSaveLayoutAs(ShellHost& window) { onSaveLayoutAs(window, modalLayoutPrompts(window)); }
void onManageLayouts(ShellHost& window) { onManageLayouts(window, modalLayoutPrompts(window)); }

int detachAllPanels(ShellHost& window, const QList<QRect>& screenAreas) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager)
        return 0;
    // Collected before anything is floated, so the total is known when the panels are dealt out
    // over the monitors.
    QList<ads::CDockWidget*> open;
    for (ads::CDockWidget* d : manager->dockWidgetsMap())
        if (d && !d->isClosed())
            open.append(d);
    if (open.isEmpty())
        return 0;
    // At least one group, so the remainder below never divides by zero; with an empty area list
    // that group uses the primary monitor.
    const int screens = std::max(1, int(screenAreas.size()));
    QList<QList<ads::CDockWidget*>> groups(screens);
    // Dealt out in turn: seven panels on two monitors make groups of four and three.
    for (int i = 0; i < open.size(); ++i)
        groups[i % screens].append(open[i]);
    const QRect primary = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                           : QRect(0, 0, 1280, 800);
    for (int k = 0; k < screens; ++k) {
        const QList<ads::CDockWidget*>& group = groups[k];
        const int g = int(group.size());
        if (g == 0)
            continue;
        // The grid is as near square as the count allows, with rows rounded up. Five panels get 3
        // columns and 2 rows, so on 1920x1040 each cell is 640x520, the fifth panel stands at
        // column 1, row 1, and the last cell stays empty.
        const int columns = int(std::ceil(std::sqrt(double(g))));
        const int rows = (g + columns - 1) / columns;
        const QRect area = k < screenAreas.size() ? screenAreas[k] : primary;
        // Whole-number division: a few pixels may stay free at the right and bottom edges, and no
        // window reaches past the area.
        const int cellW = area.width() / columns;
        const int cellH = area.height() / rows;
        for (int j = 0; j < g; ++j) {
            ads::CFloatingDockContainer* floating = manager->addDockWidgetFloating(group[j]);
            if (!floating)
                continue;
            floating->setGeometry(area.left() + cellW * (j % columns), area.top() + cellH * (j / columns), cellW,
                                  cellH);
            floating->show();
            floating->raise();
            floating->activateWindow();
        }
    }
    lmStatus(window,
             tr_("Detached %1 %2")
                 .arg(trCountArg("%1 panel", "%1 panels", qint64(open.size())),
                      trCountArg("across %1 monitor", "across %1 monitors", screens)),
             3000);
    // Counts the docks collected, including one the manager returned no floating window for.
    return int(open.size());
}

// Available geometry leaves out taskbars and docks of the system, so the tiles do not lie under
// them.
int onDetachAllPanels(ShellHost& window) {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return detachAllPanels(window, areas);
}

} // namespace quorvane::workspace
