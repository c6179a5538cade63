// The national activity index: the three-month average of the monthly activity index, where 0
// is growth at trend and below -0.70 signals recession, with the latest month, a diffusion
// reading and the service's regime word, over the history of the average. Asks hourly.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class NationalActivityWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/national-activity";

    explicit NationalActivityWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // kShort below 0, kLong from 0 to below 0.70, kAccent from 0.70.
    static QColor levelColour(double value);

    const pulse::Number& threeMonthAverage() const { return m_ma3; }
    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_ma3.present; }
    Headline headline() const override;
    QString stripCaption() const override { return QStringLiteral("COMPONENTS"); }
    std::array<Tile, 3> tiles() const override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_ma3;
    pulse::Number m_monthly;
    pulse::Number m_diffusion;
    QString m_regime;
    QList<double> m_spark;
};

} // namespace quorvane
