// Stocks ranked by squeeze risk: the share of the float sold short and the days to cover at
// average volume, both derived here from the service's raw counts, with the short position,
// last price and day change, largest short share first, and the top float-short and
// days-to-cover names in the footer. Asks only while shown.
#pragma once

#include <QList>
#include <QString>

#include "panels/positioning/RankedTablePanel.h"

namespace quorvane {

class ShortInterestWindow : public RankedTablePanel {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double shortPctFloat = 0;
        double daysToCover = 0;
        double sharesShort = 0;
        double lastPrice = 0;
        double changePct = 0; // a fraction: 0.012 is 1.2 %
    };
    static constexpr const char* kPath = "/api/panels/short-interest";
    static constexpr int kRefreshMs = 60000;

    explicit ShortInterestWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    const QString& topFloatShort() const { return m_topFloatShort; }
    const QString& topDaysToCover() const { return m_topDaysToCover; }

protected:
    void readDocument(const QJsonObject& root) override;
    bool hasRows() const override { return !m_rows.isEmpty(); }
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QList<Row> m_rows;
    QString m_topFloatShort;
    QString m_topDaysToCover;
};

} // namespace quorvane
