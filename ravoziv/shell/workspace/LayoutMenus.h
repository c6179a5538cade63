// The trader's side of named layouts: the My Layouts menu (built-in entries, saved layouts with
// their wireframe thumbnails and desk keys, the desk assignment sub-menu), the save-as dialog,
// the layout manager (rename, delete) and Detach All Panels over every monitor.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

namespace quorvane {

class ShellHost;

namespace workspace {

// The dialogs the layout operations ask through; the defaults are the application's modal
// prompts, tests answer them in place.
struct LayoutPrompts {
    std::function<QString(const QString& title, const QString& label, const QString& text, bool* ok)> getText;
    std::function<QString(const QString& title, const QString& label, const QStringList& items, bool* ok)> getItem;
    std::function<bool(const QString& title, const QString& text, const QString& okText)> confirm;
    std::function<void(const QString& title, const QString& text)> alert;
};
LayoutPrompts modalLayoutPrompts(ShellHost& window);

// The menu the layouts fill; rebuilt at once when set.
// A trader's name as a menu entry's text: an "&" in it ("R&D") is a character, not the mark of
// the entry's access key.
QString layoutMenuText(QString name);

void setLayoutsMenu(ShellHost& window, QMenu* menu);
void rebuildLayoutsMenu(ShellHost& window);

void onSaveLayoutAs(ShellHost& window, const LayoutPrompts& prompts);
void onManageLayouts(ShellHost& window, const LayoutPrompts& prompts);
void onSaveLayoutAs(ShellHost& window);
void onManageLayouts(ShellHost& window);

// Floats every open dock and tiles the floating windows over the monitors' available areas
// (the connected ones in the second form). Returns how many docks were collected.
int detachAllPanels(ShellHost& window, const QList<QRect>& screenAreas);
int onDetachAllPanels(ShellHost& window);

} // namespace workspace
} // namespace quorvane
