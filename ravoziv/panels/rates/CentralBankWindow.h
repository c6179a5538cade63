// Recent central-bank policy speeches (date, speaker, topic) as one table; a click on a row
// opens the speech in the system's browser when its link is a web address. Asks every 30
// minutes, shown or not.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "panels/kit/WebLinks.h"
#include "render/PerfPanel.h"
#include "selftest/FixedClock.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class CentralBankWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Row {
        QString speaker;
        QString topic;
        QString date;
        QString link;
    };

    static constexpr const char* kPath = "/api/panels/central-banks";

    CentralBankWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }

    const QList<Row>& rows() const { return m_rows; }
    const QString& statusText() const { return m_statusText; }
    const feed::LinkHits& linkHits() const { return m_linkHits; }

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintContent(QPainter& p, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    feed::LinkHits m_linkHits;
    QString m_statusText;
    OwnStamp m_lastFetch;
    QString m_errorText;
};

} // namespace quorvane
