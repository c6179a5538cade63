// The day's short-sale volume by symbol: the short share of consolidated volume as heat, the
// short and total volumes with a short-share bar, the exempt share. A row whose short share
// moved more than 0.05 points since the last reply flashes (red for a rise); a click sends the
// row's symbol out. Paints itself on every update, without a cache, so flashes can fade.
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

class ShortVolumeWindow : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString symbol;
        double shortPct = 0;
        double exemptPct = 0;
        double shortVolume = 0;
        double totalVolume = 0;
    };
    static constexpr const char* kPath = "/api/panels/short-volume";
    static constexpr int kRefreshMs = 300000;
    static constexpr double kFlashPoints = 0.05;

    explicit ShortVolumeWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Row>& rows() const { return m_rows; }
    const QString& dataDate() const { return m_date; }
    const QString& statusText() const { return m_feed.status; }
    const QString& errorText() const { return m_feed.lastError; }
    const QList<QPair<QRect, QString>>& hitRegions() const { return m_hits; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    // The colour a row's flash takes: a rising short share is bad news, so red.
    int flashSign(const QString& symbol) const { return -m_flashes.direction(symbol); }

    // yyyymmdd as yyyy-mm-dd, an empty date as "-", any other text unchanged.
    static QString displayDate(const QString& date);

    // The whole picture, onto any painter of the widget's size.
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
    QString m_date;
    feed::FeedState m_feed;
    QList<QPair<QRect, QString>> m_hits;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
