// The largest settlement fails (fails to deliver) of the latest half-month period: per symbol
// the shares failed, their dollar value, how many days it has been failing and the last fail
// date, with the fail pile's profile under the list. A row whose fails moved by more than half
// a share flashes (red for a rise); a click sends the row's symbol out.
#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "panels/kit/FeedStatus.h"
#include "panels/kit/FlashTable.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class FtdWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        QString lastDate;
        double fails = 0;
        double dollarFails = 0;
        int days = 0;
    };
    static constexpr const char* kPath = "/api/panels/ftd";
    static constexpr int kRefreshMs = 1800000;
    static constexpr double kFlashShares = 0.5;

    explicit FtdWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const QString& period() const { return m_period; }
    const QString& statusText() const { return m_feed.status; }
    const QString& errorText() const { return m_feed.lastError; }
    const QList<QPair<QRect, QString>>& hitRegions() const { return m_hits; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    // Rising fails are bad news, so red.
    int flashSign(const QString& symbol) const { return -m_flashes.direction(symbol); }

    // "202501 a" as "Jan '25 H1"; an empty period "-"; anything else unchanged.
    static QString fmtPeriod(const QString& period);
    // yyyymmdd as mm/dd; anything else unchanged.
    static QString displayDate(const QString& date);

    void paintPanel(QPainter& p, int w, int h);

signals:
    void symbolActivated(const QString& symbol);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Row> m_rows;
    QString m_period;
    feed::FeedState m_feed;
    QList<QPair<QRect, QString>> m_hits;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
