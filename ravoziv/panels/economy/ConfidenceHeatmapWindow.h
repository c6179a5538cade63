// Business and consumer confidence by country as a two-column heat map around the long-run trend
// of 100, headed by the average business confidence. Asks every six hours, shown or not; an empty
// document is no answer here and keeps the rows.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class ConfidenceHeatmapWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/confidence-heatmap";

    struct Row {
        QString country;
        double bci = 0;
        double cci = 0;
        double bciChange = 0;
        double cciChange = 0;
        bool hasBci = false;
        bool hasCci = false;
        bool hasBciChange = false;
        bool hasCciChange = false;
    };

    explicit ConfidenceHeatmapWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const QString& asOf() const { return m_asOf; }
    const QString& statusText() const { return m_statusText; }
    const QString& lastError() const { return m_lastError; }
    bool hasData() const { return m_hasData; }
    // The mean business confidence over the rows that carry one; 0 when none does.
    double averageBusinessConfidence() const;

public slots:
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);
    void refresh();

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void paintCell(QPainter& p, const QRect& cell, bool present, double value, bool changePresent, double change);

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QString m_asOf;
    QString m_statusText;
    OwnStamp m_lastOk;
    QString m_lastError;
    bool m_hasData = false;
};

} // namespace quorvane
