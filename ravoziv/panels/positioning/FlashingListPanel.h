// The body the short-volume and fails lists share: one service document asked at construction
// and on a timer, shown or not; a reply that is not a JSON object fails as "bad json"; the
// feed-status words with an em dash; a flash for each row whose value moved past a threshold
// since the last reply (red for a rise, blue for a fall, through the kit's flash table); and a
// click on a painted row sending its symbol out. Paints itself on every update, without a
// cache, so the flashes fade. A subclass reads its rows and paints them under the header.
#pragma once

#include <QJsonObject>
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

class FlashingListPanel : public QWidget {
    Q_OBJECT
public:
    EngineHandle* engine() const { return m_engine; }
    const QString& statusText() const { return m_feed.status; }
    const QString& errorText() const { return m_feed.lastError; }
    int refreshIntervalMs() const;
    const QList<QPair<QRect, QString>>& hitRegions() const { return m_hits; }
    const FlashTable<QString>& flashes() const { return m_flashes; }
    // A rising value is bad news here, so its flash is red (-1).
    int flashSign(const QString& symbol) const { return -m_flashes.direction(symbol); }

    // The whole picture, onto any painter of the widget's size.
    void paintPanel(QPainter& p, int w, int h);

signals:
    void symbolActivated(const QString& symbol);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    struct Frame {
        const char* title;
        const char* waitingNote;
    };
    // Each row's symbol and the value its flash follows, in reply order.
    using Keyed = QList<QPair<QString, double>>;

    FlashingListPanel(EngineHandle* engine, const char* path, int refreshMs, double flashThreshold, QWidget* parent);

    // Replaces the rows from a JSON object.
    virtual Keyed readDocument(const QJsonObject& root) = 0;
    virtual bool hasRows() const = 0;
    virtual Frame frame() const = 0;
    // The rows under the header (its bottom at top); each painted row is added with addHit.
    virtual void paintBody(QPainter& p, int w, int h, int top, int64_t nowMs) = 0;

    // The row's background, flashing while its flash runs; the row becomes clickable.
    void paintRowBackground(QPainter& p, const QRect& row, int index, const QString& symbol, int64_t nowMs);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EngineHandle* m_engine;
    const char* m_path;
    double m_flashThreshold;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    feed::FeedState m_feed;
    QList<QPair<QRect, QString>> m_hits;
    FlashTable<QString> m_flashes;
};

} // namespace quorvane
