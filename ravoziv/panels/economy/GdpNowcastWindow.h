// The current-quarter GDP nowcast: the running estimate at an annualised rate against the prior
// quarter's actual growth and a trend of 2 %, over the last twenty readings of the nowcast track
// (the hover reads those). Asks hourly.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class GdpNowcastWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/gdp-nowcast";
    static constexpr double kTrendPct = 2.0;
    static constexpr int kShownQuarters = 20;

    explicit GdpNowcastWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // kShort below 0, kLong at the trend or above, kTextPrimary between.
    static QColor growthColour(double value);

    const pulse::Number& nowcast() const { return m_nowcast; }
    const QList<double>& series() const override { return m_track; }
    const QList<double>& hoverSeries() const override { return m_shown; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_nowcast.present; }
    Headline headline() const override;
    QString stripCaption() const override { return QStringLiteral("CONTEXT"); }
    std::array<Tile, 3> tiles() const override;
    Chart chart() const override;
    void shownSeriesChanged(const QList<double>& shown) override { m_shown = shown; }
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_nowcast;
    pulse::Number m_priorActual;
    QList<double> m_track;
    QList<double> m_shown;
};

} // namespace quorvane
