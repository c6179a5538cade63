// The world's maritime chokepoints: the day's vessel transits, the flow against the prior-week
// norm, the transiting capacity and the cargo mix of tankers, container ships and dry bulk. A row
// flashes when a refresh changes its transit count. Asks hourly, shown or not.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "panels/kit/FlashTable.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class ChokepointMonitorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/chokepoints";

    struct Row {
        QString name;
        double transits = 0;
        double pctVsAvg = 0;
        bool hasPctVsAvg = false;
        double capacityDwt = 0;
        double tanker = 0;
        double container = 0;
        double dryBulk = 0;
    };

    // The three segments of a row's cargo bar at a panel width (0 where a segment is not drawn),
    // or none at all (the row shows "-").
    struct CargoBar {
        bool drawn = false;
        int tanker = 0;
        int container = 0;
        int bulk = 0;
    };

    explicit ChokepointMonitorWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const QString& asOfDate() const { return m_asOfDate; }
    const QString& statusText() const { return m_statusText; }
    const FlashTable<QString>& flashes() const { return m_flashes; }

    static CargoBar cargoBar(const Row& row, int width);
    // "LIVE" for a date of today or yesterday (local), else "AS OF %1" with the text as sent.
    static QString statusForDate(const QString& asOfDate, int64_t nowMs);

public slots:
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QString m_asOfDate;
    QString m_statusText;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
