// Three US Treasury curve spreads in basis points (10Y-2Y, 10Y-3M, 30Y-10Y): a strip of the
// latest values and a chart of the rolling history, the area below zero marked as inversion.
// Asks every four hours, shown or not.
#pragma once

#include <QList>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class YieldSpreadWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/yield-spreads";
    static constexpr int kRefreshMs = 14400000;

    YieldSpreadWindow(EngineHandle* engine, QWidget* parent = nullptr);

    const QList<double>& tenTwo() const { return m_tenTwo; }
    const QList<double>& tenThreeMonth() const { return m_tenThreeMonth; }
    const QList<double>& thirtyTen() const { return m_thirtyTen; }
    const QString& asOf() const { return m_asOf; }
    const QString& statusText() const { return m_status; }

public slots:
    void refresh();
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& message);

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    EngineHandle* m_engine = nullptr;
    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_timer = nullptr;
    QList<double> m_tenTwo;
    QList<double> m_tenThreeMonth;
    QList<double> m_thirtyTen;
    QString m_asOf;
    QString m_status;
};

} // namespace quorvane
