// The window's event filter; see WindowEventFilter.h.
#include "shell/filter/WindowEventFilter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/menus/MenuChrome.h"
#include "voice/SoundEngine.h"

namespace quorvane::filter {

namespace {

// A window shown after a language switch was built with English texts: it is relocalised
// once it has laid itself out, unless it closed in the meantime.
void wefRelocaliseLater(QWidget* top) {
    QTimer::singleShot(0, top, [guarded = QPointer<QWidget>(top)] {
        if (!guarded)
            return;
        relocaliseWidget(guarded);
        for (QWidget* child : guarded->findChildren<QWidget*>())
            relocaliseWidget(child);
    });
}

bool wefLeftRelease(const QEvent* event) {
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// The object pressed and up to three of its parents: the first that is a tab, a menu or a
// button decides (a button inside a dock tab clicks, a menu item is silent).
void wefPressCue(QObject* watched) {
    QObject* object = watched;
    for (int depth = 0; object && depth < 4; ++depth, object = object->parent()) {
        if (qobject_cast<QTabBar*>(object) || object->inherits("ads::CDockWidgetTab")) {
            SoundEngine::instance().play(SoundEngine::UiTab);
            return;
        }
        if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object))
            return;
        if (qobject_cast<QAbstractButton*>(object) || qobject_cast<QComboBox*>(object)) {
            SoundEngine::instance().play(SoundEngine::UiClick);
            return;
        }
    }
}

} // namespace

bool windowEventFilter(ShellHost& window, QObject* watched, QEvent* event) {
    if (!watched || !event)
        return false;
    const QEvent::Type type = event->type();

    if (type == QEvent::Show && currentLocale() != QLatin1String("en") && watched->isWidgetType() &&
        watched != &window && static_cast<QWidget*>(watched)->isWindow())
        wefRelocaliseLater(static_cast<QWidget*>(watched));

    if (wefLeftRelease(event)) {
        if (watched == menus::langLabel(window)) {
            menus::cycleLanguage(window);
            return true;
        }
        if (watched == menus::themeLabel(window)) {
            menus::setUiTheme(window, currentThemeRef() != Theme::Light, true);
            return true;
        }
        QStatusBar* bar = window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (bar && watched == bar) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (!bar->childAt(at)) {
                window.showMessageMonitor();
                return true;
            }
        }
    }

    if (type == QEvent::Show && qobject_cast<QMenu*>(watched))
        SoundEngine::instance().play(SoundEngine::UiMenu);

    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        wefPressCue(watched);

    // The voice keys and whoever else watches the application's events, in their table's order.
    bool consumed = false;
    const auto& steps = window.core()->tables().windowEvents;
    for (int i = 0; i < int(WindowEventStep::Count) && !consumed; ++i)
        steps.callRange(WindowEventStep(i), WindowEventStep(i + 1), window, watched, event, consumed);
    return consumed;
}

} // namespace quorvane::filter
