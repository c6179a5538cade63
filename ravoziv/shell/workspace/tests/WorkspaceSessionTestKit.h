#pragma once

#include <QString>
#include <QWidget>

namespace workspace_test {

// Stands in for the chart canvas: the presets reach its settings through these slots.
class SlotChart : public QWidget {
    Q_OBJECT
public:
    QString timeframe;
    bool volumeProfile = false;
    bool gex = false;
    bool heatmap = false;
public slots:
    void setTimeframe(const QString& tf) { timeframe = tf; }
    void setVolumeProfileEnabled(bool on) { volumeProfile = on; }
    void setGexEnabled(bool on) { gex = on; }
    void setHeatmapEnabled(bool on) { heatmap = on; }
};

} // namespace workspace_test
