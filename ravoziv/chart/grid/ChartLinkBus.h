// The chart grid's relay between panes of one link group: a pane publishes its symbol and
// crosshair here and every pane of the same group, the sender included, hears it back.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class ChartLinkBus : public QObject {
    Q_OBJECT
public:
    explicit ChartLinkBus(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void symbolChanged(int group, const QString& symbol);
    void crosshairChanged(int group, double fraction);
    void crosshairTimeChanged(int group, qint64 ms);
};

} // namespace quorvane
