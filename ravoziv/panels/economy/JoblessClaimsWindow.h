// Weekly jobless claims: initial claims with their week-over-week change, the four-week average
// and continuing claims, over the recent weeks of initial claims. Rising claims read as a softer
// labour market and are drawn in the short colour. Asks hourly.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class JoblessClaimsWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/jobless-claims";

    explicit JoblessClaimsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // kShort for a rise (or none), kLong for a fall.
    static QColor changeColour(double change);
    // "%+.0fK" of the change in thousands.
    static QString thousandsText(double change);

    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_initial.present; }
    Headline headline() const override;
    QString stripCaption() const override { return QStringLiteral("DETAIL"); }
    std::array<Tile, 3> tiles() const override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_initial;
    pulse::Number m_initialChange;
    pulse::Number m_average4;
    pulse::Number m_continuing;
    pulse::Number m_continuingChange;
    QList<double> m_spark;
};

} // namespace quorvane
