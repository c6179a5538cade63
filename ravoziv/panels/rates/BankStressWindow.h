// Failed banks: failure date, bank and place, total assets and the estimated cost to the
// Deposit Insurance Fund, costs of $100M and more in the short colour. Paints the wires' header
// band. Asks every hour, shown or not.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class BankStressWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString location;
        QString date;
        double assets = 0;
        double cost = 0;
        bool costKnown = false;
    };

    static constexpr const char* kPath = "/api/panels/bank-stress";

    BankStressWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<Row>& rows() const { return m_rows; }
    const QString& statusText() const { return m_statusText; }
    // Red from $100M, accent below, muted when the cost is not known.
    static QColor costColour(const Row& row);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QString m_statusText;
};

} // namespace quorvane
