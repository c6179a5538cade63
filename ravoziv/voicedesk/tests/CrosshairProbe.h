#pragma once

#include <QWidget>

// A stand-in for a chart: anything with the crosshair slot is pointed at the call.
class CrosshairProbe : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    qint64 at = -1;
public slots:
    void setExternalCrosshairTime(qint64 ms) { at = ms; }
};
