/*
 * Stores the latest status and progress and builds the whole card anew from them on each paint.
 * step and setProgress store first and then repaint synchronously, so the new value is what gets
 * drawn.
 */
#include "SplashScreen.h"

#include <QPainter>

#include <algorithm>

namespace quorvane {

SplashScreen::SplashScreen(const QString& version, SplashStyle style)
    : QSplashScreen(buildSplashPixmap(version, style, QString(), 0.0)), m_version(version), m_style(style) {
    setFont(ladderFont(8, QFont::Normal));
}

void SplashScreen::step(const QString& status) {
    m_status = status;
    repaint();
}

void SplashScreen::setProgress(double fraction) {
    m_progress = std::clamp(fraction, 0.0, 1.0);
    repaint();
}

void SplashScreen::finishInto(QWidget* mainWindow) {
    if (mainWindow)
        finish(mainWindow);
    // Deletion waits for the event loop; callers must not use the pointer after handing over.
    deleteLater();
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, buildSplashPixmap(m_version, m_style, m_status, m_progress));
}

ISplash* makeSplash(const QString& version) { return new SplashScreen(version, SplashStyle::Skyline); }

} // namespace quorvane
