// What a chart tells its owners: its switches of symbol and timeframe, its crosshair, and the
// requests its menus, drawings and order lines make. The chart owns one (`Chart::events()`), so
// code that connects to a chart needs this header and `Chart.h`, not the chart's.
#pragma once

#include "chart/ChartDrawTool.h"
#include "market/LevelObject.h"

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QPoint>
#include <QString>

namespace quorvane {

class ChartEvents : public QObject {
    Q_OBJECT
public:
    explicit ChartEvents(QObject* parent = nullptr) : QObject(parent) {}

    // Whether an outside receiver takes the signal (the menus offer such entries only then).
    bool hasReceiver(const QMetaMethod& signal) const { return isSignalConnected(signal); }

signals:
    void activated();
    void symbolChanged(const QString& symbol);
    // The trader picked a symbol for this chart alone, in its own picker; the chart has switched.
    void symbolPicked(const QString& symbol);
    void timeframeChanged(const QString& tf);
    void crosshairFractionChanged(double frac);
    void crosshairTimeChanged(qint64 ms);
    void historyRequested(const QString& symbol, const QString& timeframe);
    void olderHistoryRequested(const QString& symbol, const QString& timeframe, qint64 beforeSec);
    void jumpToDateFailed(const QString& reason);
    // A timeframe no feed serves was handed to the chart (a stored desk, a link, a command); it
    // stays on its own.
    void timeframeRefused(const QString& timeframe);
    void alertAtPriceRequested(const QString& symbol, double price, bool above);
    void alertMoveRequested(const QString& alertId, double price);
    void alertDisarmRequested(const QString& alertId);
    void snapshotCopied(const QString& symbol);
    void cancelOrderRequested(quint64 orderId);
    void modifyOrderRequested(quint64 orderId, double newPrice);
    void chartOrderRequested(const QString& symbol, bool buy, double price, bool stop);
    void studiesMenuRequested(const QPoint& globalPos);
    void studyConfigRequested(quint64 id, const QPoint& globalPos);
    void studyRemoved(const QString& typeId);
    void themeOverrideSelected(const QString& presetId);
    void themeCustomizeRequested();
    void filmRoomRequested(const QString& symbol, qint64 fromMs, qint64 toMs, const QString& contextLine);
    void patternMemoryRequested(const QString& symbol, qint64 lastMinuteStartMs, const QString& contextLine);
    void levelCreateRequested(const quorvane::LevelObject& obj);
    void levelEditRequested(const quorvane::LevelObject& obj);
    void levelDeleteRequested(qint64 id);
    void levelDeleteBatchRequested(const QList<qint64>& ids);
    void levelEditBatchRequested(const QList<quorvane::LevelObject>& before, const QList<quorvane::LevelObject>& after);
    void levelMuteToggleRequested(qint64 id, bool muted);
    void drawToolChanged(quorvane::ChartDrawTool tool);
    void undoRequested();
    void redoRequested();
};

} // namespace quorvane
