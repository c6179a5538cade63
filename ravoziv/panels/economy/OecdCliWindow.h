// Composite leading indicators by country: the index level (100 is the long-term trend) and its
// month-on-month change, coloured above or below trend and by the sign of the change. Asks every
// six hours, shown or not. The footer's date is the one the latest good reply carries.
#pragma once

#include <QList>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class OecdCliWindow : public PerfPanel {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/panels/oecd-cli";

    struct Row {
        QString country;
        double cli = 0;
        double change = 0;
    };

    explicit OecdCliWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const QString& asOfDate() const { return m_asOfDate; }
    const QString& statusText() const { return m_statusText; }

    // kLong above 0.001, kShort below -0.001, else kTextMuted.
    static QColor changeColour(double change);

public slots:
    void onFetched(const QByteArray& body);
    void onFetchFailed(const QString& error);
    void refresh();

protected:
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QString m_asOfDate;
    QString m_statusText;
};

} // namespace quorvane
