// The US money stock: the M2 level with its annual growth, the M1 level, the velocity of money and
// M2's three-month annualised growth, over M2's recent annual growth rates around a zero line.
// Asks hourly.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class MoneySupplyWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/money-supply";

    explicit MoneySupplyWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // "$%.2fT" from a magnitude of 1000 billions, else "$%.0fB".
    static QString billionsText(double billions);

    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_m2.present; }
    Headline headline() const override;
    QString stripCaption() const override { return QStringLiteral("AGGREGATES"); }
    std::array<Tile, 3> tiles() const override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_m2;
    pulse::Number m_m2Yoy;
    pulse::Number m_m2Ann3m;
    pulse::Number m_m1;
    pulse::Number m_m1Yoy;
    pulse::Number m_velocity;
    pulse::Number m_velocityChange;
    QList<double> m_spark;
};

} // namespace quorvane
