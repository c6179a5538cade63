// Consumer spending and mood: retail and food-services sales growth over the year and the month,
// sentiment, the saving rate and real consumption growth, over the monthly history of retail
// sales growth. Asks every six hours.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class ConsumerPulseWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/consumer-pulse";

    explicit ConsumerPulseWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // kLong at 80 or more, kShort below 65, else kTextPrimary.
    static QColor sentimentColour(double sentiment);
    // kShort below 3.5 %, else kTextPrimary.
    static QColor savingColour(double rate);

    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_retailYoy.present; }
    Headline headline() const override;
    QString stripCaption() const override { return QStringLiteral("THE CONSUMER"); }
    std::array<Tile, 3> tiles() const override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_retailYoy;
    pulse::Number m_retailMom;
    pulse::Number m_sentiment;
    pulse::Number m_savingRate;
    pulse::Number m_realPce;
    QList<double> m_spark;
};

} // namespace quorvane
