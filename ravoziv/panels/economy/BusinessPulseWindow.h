// Business expectations from a monthly survey: the expected 12-month growth of sales revenue
// with its monthly change, the employment expectation and the uncertainty of both, over the
// monthly sales-expectation readings. Asks every six hours.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class BusinessPulseWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/business-pulse";

    explicit BusinessPulseWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_sales.present; }
    Headline headline() const override;
    QString stripCaption() const override { return QStringLiteral("OUTLOOK"); }
    std::array<Tile, 3> tiles() const override;
    double tileLabelPt() const override { return 7; }
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_sales;
    pulse::Number m_salesChange;
    pulse::Number m_employment;
    pulse::Number m_salesUncertainty;
    pulse::Number m_employmentUncertainty;
    QList<double> m_spark;
};

} // namespace quorvane
