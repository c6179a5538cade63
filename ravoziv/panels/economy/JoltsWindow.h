// Job openings and labour turnover: the ratio of openings to unemployed workers (the Beveridge
// V/U ratio) with its monthly change, a table of openings, hires, quits and layoffs, and the
// monthly V/U ratios against the level 1. A catalog panel. Asks every six hours.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class JoltsWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/jolts";

    struct Metric {
        double value = 0;
        double mom = 0;
        bool valuePresent = false;
        bool momPresent = false;
    };

    explicit JoltsWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const Metric& vuRatio() const { return m_vu; }
    const Metric& unemployed() const { return m_unemployed; }
    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_vu.valuePresent; }
    Headline headline() const override;
    int paintMiddle(QPainter& p, int W, int H, int y0) override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    Metric m_vu;
    Metric m_openings;
    Metric m_hires;
    Metric m_quits;
    Metric m_layoffs;
    Metric m_unemployed;
    QList<double> m_spark;
};

} // namespace quorvane
