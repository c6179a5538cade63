// The window-wide crosshair position shared by multi-chart panels: a plain signal relay.
// The position is a fraction or time chosen by the emitting panel; -1 means no crosshair.
#pragma once

#include <QObject>

namespace quorvane {

class CrosshairBus : public QObject {
    Q_OBJECT
public:
    static constexpr double kNoCrosshair = -1.0;

    explicit CrosshairBus(QObject* parent = nullptr) : QObject(parent) {}

    double position() const { return m_position; }

signals:
    void positionChanged(double position);

private:
    double m_position = kNoCrosshair;
};

} // namespace quorvane
