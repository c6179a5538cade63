// Delinquency rates on commercial-bank loans: the quarterly rate of all loans with its annual
// change in basis points, a table by loan type (rate, quarterly change, annual change on a heat
// cell) and the recent quarterly rates. Rising delinquency is stress: a rise is drawn in the
// short colour. Asks hourly. Its chart's area stays where it was last painted when a longer table
// leaves no room for it.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class LoanDelinquencyWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/loan-delinquency";

    struct Row {
        QString label;
        double rate = 0;      // percent
        double quarterly = 0; // basis points
        double annual = 0;    // basis points
        bool ratePresent = false;
        bool quarterlyPresent = false;
        bool annualPresent = false;
    };

    explicit LoanDelinquencyWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // kShort for a rise, kLong for a fall, kTextMuted for none.
    static QColor stressColour(double changeBps);

    const Row& headlineRow() const { return m_headline; }
    const QList<Row>& rows() const { return m_rows; }
    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_headline.ratePresent; }
    Headline headline() const override;
    int paintMiddle(QPainter& p, int W, int H, int y0) override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    Row m_headline;
    QList<Row> m_rows;
    QList<double> m_spark;
};

} // namespace quorvane
