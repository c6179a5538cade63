// A chart as most of its users reach it: the instrument and timeframe it shows and the switch of
// either, the prints it folds, its signals, its layer list (where an owner adds its overlay, or
// finds one of the chart's own by its type, and talks to it), the period levels and display
// switches its owners set, and the widget it is. The chart implements it; code that uses a chart
// only so includes this header, not the chart's.
#pragma once

#include "data/TradeTick.h"
#include "market/ChartEventRecords.h"

#include <QList>
#include <QString>

class QWidget;

namespace quorvane {

class ChartCanvasV3;
class ChartEvents;
class ChartLayerList;
class EngineHandle;

class Chart {
public:
    virtual QWidget* widget() = 0;
    virtual const QString& symbol() const = 0;
    virtual const QString& timeframe() const = 0;
    virtual void setSymbol(const QString& symbol) = 0;
    virtual void setTimeframe(const QString& timeframe) = 0;
    virtual void setLastTrade(const QString& symbol, double price, double size, bool isBuy) = 0;
    virtual void setLastTrades(const TradeTickList& batch) = 0;
    virtual ChartLayerList& layers() const = 0;
    // Its signals (ChartEvents.h): the switches of symbol and timeframe, the crosshair, the requests.
    virtual ChartEvents& events() const = 0;
    // Period levels the structure studies draw, pushed whole on every bar.
    virtual void setPeriodLevels(const QList<ChartPeriodLevel>& levels) = 0;
    virtual const QList<ChartPeriodLevel>& periodLevels() const = 0;
    // A film's or drill's chart: the label in place of the symbol, the chrome locked, the dates
    // hidden.
    virtual void setDisplaySymbol(const QString& label) = 0;
    virtual const QString& displaySymbol() const = 0;
    virtual void setChromeLocked(bool on) = 0;
    virtual bool isChromeLocked() const = 0;
    virtual void setDatesHidden(bool on) = 0;
    virtual bool datesHidden() const = 0;

protected:
    ~Chart() = default;
};

// The chart a canvas is, for code that holds the canvas only by its name (a window's member, a
// registry's pointer); null for null.
Chart* chartOf(ChartCanvasV3* canvas);

// A new chart drawing from the engine (null: none), a child of `parent`; without a parent the
// caller owns its widget().
Chart* makeChart(EngineHandle* engine, QWidget* parent = nullptr);

} // namespace quorvane
