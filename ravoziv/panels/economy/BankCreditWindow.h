// Commercial-bank credit: the weekly total with its annual change, a loan-composition table with
// a level, a three-month change and an annual change (on a heat cell) per category, and the
// recent weekly totals. Asks every 30 minutes. Its chart's area stays where it was last painted
// when a longer table leaves no room for it.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class BankCreditWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/bank-credit";

    struct Row {
        QString label;
        double level = 0; // billions of dollars
        double change3m = 0;
        double annual = 0;
        bool levelPresent = false;
        bool change3mPresent = false;
        bool annualPresent = false;
    };

    explicit BankCreditWindow(EngineHandle* engine, QWidget* parent = nullptr);

    // "$%.2fT" of v / 1000 from a magnitude of 1000, else "$%.0fB".
    static QString valueText(double billions);

    const Row& headlineRow() const { return m_headline; }
    const QList<Row>& rows() const { return m_rows; }
    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_headline.levelPresent; }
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
