// The day's Regulation SHO names: the threshold list (settlement fails that force a buy-in)
// and the short-sale-restriction list (Rule 201, with the time each restriction triggered).
// A click on a name sends its symbol out.
#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;

class RegShoWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Item {
        QString symbol;
        QString name;
        QString trigger; // a date, a blank and a time; shown on the restriction list only
    };
    static constexpr const char* kPath = "/api/panels/regsho";
    static constexpr int kRefreshMs = 300000;

    explicit RegShoWindow(EngineHandle* engine, QWidget* parent = nullptr);

    EngineHandle* engine() const { return m_engine; }
    const QList<Item>& thresholdItems() const { return m_threshold; }
    const QList<Item>& ssrItems() const { return m_ssr; }
    const QString& statusText() const { return m_statusText; }
    // The rows of the last paint with their symbols, in paint order.
    const QList<QPair<QRect, QString>>& clickTargets() const { return m_targets; }

    // The time of day a restriction triggered: "10:31" of "2026-05-14 10:31:07".
    static QString triggerTime(const QString& trigger);

signals:
    void symbolActivated(const QString& symbol);

public slots:
    void refresh();
    void onFetched(const QByteArray& bytes);
    void onFetchFailed(const QString& error);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintContent(QPainter& p, const QRect& rect) override;

private:
    void paintSection(QPainter& p, int y0, int limit, int W, const QColor& colour, const QString& title,
                      const QList<Item>& items, bool restrictions);

    EngineHandle* m_engine;
    PanelDataFetcher* m_fetcher;
    QTimer* m_refreshTimer;
    QList<Item> m_threshold;
    QList<Item> m_ssr;
    QString m_statusText;
    QList<QPair<QRect, QString>> m_targets;
};

} // namespace quorvane
