// The in-process splash: the painted card, repainted at once on every status or progress
// change so it stays current while the GUI thread is busy building the main window.
#pragma once

#include <QSplashScreen>

#include "ui/ISplash.h"
#include "ui/SplashCard.h"

namespace quorvane {

class SplashScreen : public QSplashScreen, public ISplash {
public:
    SplashScreen(const QString& version, SplashStyle style);

    void step(const QString& status) override;
    void setProgress(double fraction) override;
    void finishInto(QWidget* mainWindow) override;
    QWidget* asWidget() override { return this; }

    QString status() const { return m_status; }
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_version;
    SplashStyle m_style;
    QString m_status;
    double m_progress = 0.0;
};

// A Skyline-style splash; the caller owns it until finishInto.
ISplash* makeSplash(const QString& version);

} // namespace quorvane
