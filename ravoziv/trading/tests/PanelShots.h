// Pictures of the trading panels in the application's own look: the theme's palette and
// authored style sheet, kept under QUORVANE_PANEL_SHOT_DIR for a person to look at (a test run
// keeps none otherwise).
#pragma once

#include <QApplication>
#include <QDir>
#include <QLatin1String>
#include <QSettings>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "core/Theme.h"
#include "core/Translation.h"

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

// Runs `draw` in the dark and the light look, each left to right in English and mirrored in
// Arabic, traced by the name "<prefix>-<dark or light>-<en or ar>" it is handed; then back to the
// dark theme without a sheet, in English.
inline void inEachLookAndDirection(const QString& prefix, const std::function<void(const QString& name)>& draw) {
    struct Restore {
        ~Restore() {
            reset();
            setCurrentLocale(QStringLiteral("en"));
            QSettings().remove(QStringLiteral("prefs/language"));
        }
    } restore;
    for (const Theme theme : {Theme::Dark, Theme::Light})
        for (const char* code : {"en", "ar"}) {
            const QString name =
                QStringLiteral("%1-%2-%3")
                    .arg(prefix, theme == Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light"),
                         QLatin1String(code));
            SCOPED_TRACE(name.toStdString());
            look(theme);
            setCurrentLocale(QString::fromLatin1(code));
            draw(name);
        }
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
