// Implied petroleum demand (product supplied): the weekly total with its week-over-week and
// four-week changes, a table of the products with a bar each, and the recent weekly totals. The
// service sends thousands of barrels a day; the panel shows millions (Mb/d). Asks every six hours.
#pragma once

#include "panels/economy/PulsePanel.h"

namespace quorvane {

class ProductSuppliedWindow : public PulsePanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/product-supplied";

    struct Product {
        QString label;
        double volume = 0; // thousand barrels a day
        double weekChange = 0;
        bool weekChangePresent = false;
    };

    explicit ProductSuppliedWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Product>& products() const { return m_products; }
    const QList<double>& series() const override { return m_spark; }

protected:
    void readIndicators(const QJsonObject& root) override;
    bool headlinePresent() const override { return m_total.present; }
    Headline headline() const override;
    int paintMiddle(QPainter& p, int W, int H, int y0) override;
    Chart chart() const override;
    Footer footer(const QString& asOfPart) const override;

private:
    pulse::Number m_total;
    pulse::Number m_weekChange;
    pulse::Number m_fourWeekChange;
    QList<Product> m_products;
    QList<double> m_spark;
};

} // namespace quorvane
