// Industrial output: the annual change of industrial production with its monthly change,
// capacity utilisation and the annual changes of manufacturing and mining, over the monthly
// readings of the annual change. Asks every six hours. Its chart's area stays where it was last
// painted when a later reply leaves no room for it.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class IndustrialProductionWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/industrial-production";

    explicit IndustrialProductionWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // kLong at 81 % or more, kAccent below 78 %, else kTextPrimary.
    static QColor capacityColour(double utilisation);

    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_yoy.present; }
    Headline headline() const override;
    QString stripCaption() const override { return QStringLiteral("OUTPUT DETAIL"); }
    std::array<Tile, 3> tiles() const override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_yoy;
    pulse::Number m_mom;
    pulse::Number m_capacity;
    pulse::Number m_manufacturing;
    pulse::Number m_mining;
    QList<double> m_spark;
};

} // namespace quorvane
