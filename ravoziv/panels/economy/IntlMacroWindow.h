// A matrix of major economies against four annual indicators (GDP, consumer prices,
// unemployment, current account), each cell shaded by its distance from the cross-country average
// in standard deviations, clamped at two; higher GDP and current account count as better, higher
// inflation and unemployment as worse. Asks only while shown: on every show, hourly, and 60 s
// after a failure.
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

#include "panels/economy/ShownFeedPanel.h"

namespace quorvane {

class IntlMacroWindow : public ShownFeedPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/intl-macro";

    enum Metric { Gdp, Cpi, Unemp, Cab };

    struct Row {
        QString country;
        double gdp = 0;
        double cpi = 0;
        double unemp = 0;
        double cab = 0;
        bool hasGdp = false;
        bool hasCpi = false;
        bool hasUnemp = false;
        bool hasCab = false;
        QString year;

        double value(Metric m) const;
        bool has(Metric m) const;
    };

    // One indicator over the rows that carry it: the count, the mean and the population standard
    // deviation (0 below two values).
    struct ColumnStats {
        int n = 0;
        double mean = 0;
        double sd = 0;
    };

    explicit IntlMacroWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    int64_t asOfMs() const { return m_asOfMs; }
    const QString& statusText() const { return m_statusText; }

    static ColumnStats columnStats(const QList<Row>& rows, Metric metric);
    // How many deviations the value lies from the mean, signed so that positive is better; 0 for
    // a column without spread.
    static double zScore(const ColumnStats& stats, Metric metric, double value);
    // "-", one year, or "first-last" over the rows' years after 1900.
    static QString vintageRange(const QList<Row>& rows);

public slots:
    void onFetched(const QByteArray& body) override;
    void onFetchFailed(const QString& message) override;

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    QList<Row> m_rows;
    int64_t m_asOfMs = 0;
    QString m_statusText;
};

} // namespace quorvane
