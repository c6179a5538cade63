// Pictures of the trading panels in the application's own look: the theme's palette and
// authored style sheet, kept under QUORVANE_PANEL_SHOT_DIR for a person to look at (a test run
// keeps none otherwise).
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>

#include "core/Theme.h"

namespace quorvane::panelshots {

// Saves the picture as `fileName` in QUORVANE_PANEL_SHOT_DIR when that names a folder.
inline void keep(const QImage& picture, const QString& fileName) {
    const QString d = qEnvironmentVariable("QUORVANE_PANEL_SHOT_DIR");
    if (d.isEmpty())
        return;
    QDir().mkpath(d);
    picture.save(QDir(d).filePath(fileName));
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

// The widget in the dark and the light look (kept as "<name>-dark.png" and "<name>-light.png"),
// then back to the dark theme without a sheet.
inline std::array<QImage, 2> saveBoth(QWidget& w, const QString& name) {
    std::array<QImage, 2> pictures;
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        look(theme);
        w.update();
        QCoreApplication::processEvents();
        QImage& picture = pictures[theme == Theme::Dark ? 0 : 1];
        picture = w.grab().toImage();
        keep(picture, QStringLiteral("%1-%2.png").arg(name, theme == Theme::Dark ? "dark" : "light"));
    }
    reset();
    return pictures;
}

} // namespace quorvane::panelshots
