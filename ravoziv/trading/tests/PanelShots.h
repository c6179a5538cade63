// Pictures of the trading panels in the application's own look: the theme's palette and
// authored style sheet, saved under QUORVANE_PANEL_SHOT_DIR (a temporary folder otherwise).
#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include "core/Theme.h"

namespace quorvane::panelshots {

inline QString dir() {
    const QString d = qEnvironmentVariable("QUORVANE_PANEL_SHOT_DIR", QDir::tempPath() + "/quorvane-panel-shots");
    QDir().mkpath(d);
    return d;
}

inline void look(Theme theme) {
    applyTheme(theme);
    seedAppPalette(qApp);
    qApp->setStyleSheet(globalStyleSheet());
}

inline void reset() {
    qApp->setStyleSheet(QString());
    applyTheme(Theme::Dark);
    seedAppPalette(qApp);
}

// Saves "<name>-dark.png" and "<name>-light.png" of the widget and returns to the dark theme
// without a sheet.
inline void saveBoth(QWidget& w, const QString& name) {
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        look(theme);
        w.update();
        QCoreApplication::processEvents();
        w.grab().save(dir() + QStringLiteral("/%1-%2.png").arg(name, theme == Theme::Dark ? "dark" : "light"));
    }
    reset();
}

} // namespace quorvane::panelshots
