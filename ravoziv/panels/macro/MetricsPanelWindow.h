// The indicator list: a short list of named readings from one service path (label, the value
// and change as the service formatted them, the direction of the change and a severity), a
// row flashing when its value text changed between two replies. One class for several panels:
// the path, header and refresh interval are given at construction. Asks at construction and on
// its timer, shown or not.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "panels/kit/FlashTable.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class MetricsPanelWindow : public QWidget {
    Q_OBJECT
public:
    struct Metric {
        QString label;
        QString value;
        QString change;
        QString dir;
        QString level;
    };

    MetricsPanelWindow(EngineHandle* engine, const QString& endpoint, const QString& title, int refreshMs,
                       QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QString& endpoint() const { return m_endpoint; }
    const QString& title() const { return m_title; }
    const QList<Metric>& metrics() const { return m_metrics; }
    const QString& statusText() const { return m_status; }
    int64_t lastOkMs() const { return m_lastOk.wallMs; }
    const QString& lastError() const { return m_lastError; }
    const FlashTable<QString, QString>& flashes() const { return m_flashes; }
    const QTimer* refreshTimer() const { return m_refreshTimer; }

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
    FlashTable<QString, QString> m_flashes;
    QString m_endpoint;
    QString m_title;
    QList<Metric> m_metrics;
    QString m_status;
    OwnStamp m_lastOk;
    QString m_lastError;
};

} // namespace quorvane
