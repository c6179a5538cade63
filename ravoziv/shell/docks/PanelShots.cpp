// Meant for a harness run that ends the process afterwards: nothing here is undone.
#include "shell/docks/PanelShots.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSplitter>
#include <QVariant>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <algorithm>
#include <cstring>

#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"

namespace quorvane::shots {
namespace {

// Opens single panels so they can be pictured, and writes the dock layout out as text. addPanel
// opens or finds a dock, lets its content build, detaches the widget and notes the source dock on
// it in a property. returnPanel relies on that property, so it works only on a widget that
// addPanel handed out. buildPanel bypasses the docks and calls the catalog row's factory directly,
// for the keys panelKeys lists. The layout dump only reads the dock manager's widget tree.
constexpr int kShotBuildPasses = 40;
// The dock a panel was taken out of, on the panel.
constexpr char kTakenFrom[] = "panelShotTakenFrom";

// Makes dock names comparable with opener names, which differ in case and hyphens:
// "log-viewer-panel" becomes "logviewerpanel", which "onaddlogviewerpanel" contains.
QString lettersAndDigits(const QString& text) {
    QString reduced;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            reduced.append(c.toLower());
    return reduced;
}

// A lazy dock holds a plain QWidget until its panel is built.
bool contentBuilt(const QWidget* content) {
    // The test is on the exact class name, so a finished body that is itself a plain QWidget also
    // counts as not built; addPanel then uses up its passes and carries on with it.
    return content && std::strcmp(content->metaObject()->className(), "QWidget") != 0;
}

// Recurses through splitters and stops at dock areas. The widget must not be null.
void walkLayout(std::FILE* out, const QWidget* widget, int depth) {
    const QByteArray indent(2 * depth, ' ');
    if (const auto* splitter = qobject_cast<const QSplitter*>(widget)) {
        QStringList sizes;
        for (int size : splitter->sizes())
            sizes.append(QString::number(size));
        std::fprintf(out, "%s[splitter %s] sizes=%s vis=%d geo=%dx%d\n", indent.constData(),
                     splitter->orientation() == Qt::Horizontal ? "H" : "V",
                     sizes.join(QLatin1Char(',')).toUtf8().constData(), splitter->isVisible() ? 1 : 0,
                     splitter->width(), splitter->height());
        for (int i = 0; i < splitter->count(); ++i)
            walkLayout(out, splitter->widget(i), depth + 1);
        return;
    }
    if (const auto* area = qobject_cast<const ads::CDockAreaWidget*>(widget)) {
        QStringList items;
        // An area keeps its closed docks in this list, so they are marked here, while the open
        // count printed below leaves them out.
        for (const ads::CDockWidget* dock : area->dockWidgets())
            items.append(dock->objectName() + (dock->isClosed() ? QStringLiteral("(closed)") : QString()));
        std::fprintf(out, "%s[area] vis=%d geo=%dx%d open=%d docks=%s\n", indent.constData(), area->isVisible() ? 1 : 0,
                     area->width(), area->height(), area->openDockWidgetsCount(),
                     items.join(QLatin1Char(' ')).toUtf8().constData());
        return;
    }
    std::fprintf(out, "%s[%s] vis=%d geo=%dx%d\n", indent.constData(), widget->metaObject()->className(),
                 widget->isVisible() ? 1 : 0, widget->width(), widget->height());
    // Only direct children that are splitters or areas are followed, which keeps ordinary panel
    // content out of the dump.
    for (const QObject* child : widget->children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (childWidget && (qobject_cast<const QSplitter*>(child) || qobject_cast<const ads::CDockAreaWidget*>(child)))
            walkLayout(out, childWidget, depth + 1);
    }
}

} // namespace

// Lists on-demand rows whether or not they have a factory; for a row without one buildPanel
// returns null.
QStringList panelKeys(AppCore& core) {
    QStringList keys;
    for (const PanelRow& row : core.panels().rows())
        if (row.place == PanelPlace::OnDemand)
            keys.append(row.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

QWidget* buildPanel(AppCore& core, const QString& key) {
    const PanelRow* row = core.panels().find(key);
    if (!row || row->place != PanelPlace::OnDemand || !row->factory)
        return nullptr;
    return row->factory(core, nullptr);
}

QWidget* addPanel(ShellHost& window, const QString& opener) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager)
        return nullptr;
    // Taken before anything is opened, because a new dock is recognised below only by a name that
    // is missing from this map.
    const auto before = manager->dockWidgetsMap();
    const QByteArray name = opener.toUtf8();
    ads::CDockWidget* chosen = nullptr;
    if (!window.hasOpener(name)) {
        // Not an opener: a panel key, opened (or found) through the key table.
        chosen = window.dockForKey(opener);
        if (!chosen)
            return nullptr;
    } else if (!window.openPanelByOpener(name)) {
        return nullptr;
    }

    const auto after = manager->dockWidgetsMap();
    for (auto it = after.cbegin(); it != after.cend() && !chosen; ++it)
        if (!before.contains(it.key()))
            chosen = it.value();
    if (!chosen) {
        // The opener surfaced a dock that already existed: find it by its name inside the opener's.
        const QString reducedOpener = lettersAndDigits(opener);
        // The longest dock name found inside the opener wins, so a short name that also happens to
        // match loses to a fuller one. Names under three characters are ignored, and on a tie the
        // first in map order stays.
        qsizetype best = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const QString reduced = lettersAndDigits(it.key());
            if (reduced.size() >= 3 && reduced.size() > best && reducedOpener.contains(reduced)) {
                best = reduced.size();
                chosen = it.value();
            }
        }
    }
    if (!chosen)
        return nullptr;

    chosen->toggleView(true);
    chosen->raise();
    chosen->setAsCurrentTab();
    // Each pass lets queued work run and asks the dock for its widget again, since building may
    // replace it. The limit keeps a panel that never builds from blocking the run.
    for (int pass = 0; pass < kShotBuildPasses && !contentBuilt(chosen->widget()); ++pass)
        QCoreApplication::processEvents();
    QWidget* content = chosen->widget();

    // Traced before the widget is taken, while the dock still holds it.
    const QString tracePath = qEnvironmentVariable("QUORVANE_PANELSHOT_TRACE");
    if (!tracePath.isEmpty()) {
        QFile trace(tracePath);
        if (trace.open(QIODevice::Append | QIODevice::Text))
            trace.write(
                QStringLiteral("add: dock='%1' title='%2' widget=%3\n")
                    .arg(chosen->objectName(), chosen->windowTitle(),
                         content ? QString::fromLatin1(content->metaObject()->className()) : QStringLiteral("(null)"))
                    .toUtf8());
    }
    QWidget* taken = chosen->takeWidget();
    // The property holds a plain pointer, so the dock has to outlive the panel's time outside it.
    if (taken)
        taken->setProperty(kTakenFrom, QVariant::fromValue<QObject*>(chosen));
    return taken;
}

bool returnPanel(QWidget* panel) {
    if (!panel)
        return false;
    auto* dock = qobject_cast<ads::CDockWidget*>(panel->property(kTakenFrom).value<QObject*>());
    // A dock that already has content is refused, so nothing in it is displaced.
    if (!dock || dock->widget())
        return false;
    // Setting an invalid variant removes the property, so returning the same panel twice gives
    // false the second time.
    panel->setProperty(kTakenFrom, QVariant());
    panel->hide();
    // A child of the dock again, and so without the native window the shot's picture gave it:
    // flags alone leave a parentless widget that window, which then joins the docks' native
    // windows, and the docking library's later moves of areas knot those into a window that is
    // its own ancestor (the next opening of the chart never returns from asking its screen).
    panel->setParent(dock, Qt::Widget);
    dock->setWidget(panel);
    dock->toggleView(false);
    return true;
}

void dumpLayoutTo(std::FILE* out, const ads::CDockManager* manager) {
    if (!manager || !out)
        return;
    const QSplitter* root = nullptr;
    // Starts below zero so that even a visible splitter of zero area can become the root.
    qint64 rootArea = -1;
    for (const QSplitter* splitter : manager->findChildren<QSplitter*>()) {
        bool nested = false;
        // Climbs all the ancestors: a splitter inside another one is reached by the walk from its
        // root and must not compete here.
        for (const QWidget* p = splitter->parentWidget(); p && !nested; p = p->parentWidget())
            nested = qobject_cast<const QSplitter*>(p) != nullptr;
        if (nested || !splitter->isVisible())
            continue;
        // The largest visible outermost splitter is taken as the root: 1600x900 gives 1440000 and
        // beats a 400x300 one with 120000. Widening first keeps the product from overflowing int.
        const qint64 area = qint64(splitter->width()) * splitter->height();
        if (area > rootArea) {
            root = splitter;
            rootArea = area;
        }
    }
    std::fputs("\u2500\u2500 ADS layout tree \u2500\u2500\n", out);
    if (root)
        walkLayout(out, root, 0);
    else
        std::fputs("(no root splitter found)\n", out);
    std::fflush(out);
}

void dumpLayout(const ads::CDockManager* manager) {
    if (!manager)
        return;
    std::FILE* out = stderr;
    const QByteArray path = qgetenv("QUORVANE_PRESETWS_DUMP");
    // An existing file is overwritten; if the file cannot be opened, the dump still goes to
    // standard error.
    if (!path.isEmpty())
        if (std::FILE* file = std::fopen(path.constData(), "wb"))
            out = file;
    dumpLayoutTo(out, manager);
    // Closes only the file opened here, as standard error belongs to the whole process.
    if (out != stderr)
        std::fclose(out);
}

} // namespace quorvane::shots
