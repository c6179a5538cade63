// What the owners push onto the chart at times and prices: the reviewed journal round trip
// (TradeMarkLayer), a replayed session's ghost fills and events (GhostFillsLayer,
// GhostEventsLayer), company filings (FilingEventsLayer) and the paper book (PaperTradingLayer).
// Each push hands the layer its data and has the chart repaint only when what is shown changed.
#pragma once

#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartMarks.h"
#include "market/PaperTypes.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

class PaperTradingLayer;

class ChartCanvasV3::Overlays::Marks {
public:
    using TradeMarkFill = ChartTradeMarkFill;
    using TradeMark = ChartTradeMark;
    using GhostFillMark = ChartGhostFill;
    using GhostEventMark = ChartGhostEvent;
    using FilingEventMark = ChartFilingEvent;

    Marks(Overlays& overlays, ChartCanvasV3& chart) : m_overlays(overlays), m_chart(chart) {}

    void setTradeMark(const TradeMark& mark);
    void clearTradeMark();
    const TradeMark& tradeMark() const;

    void setGhostMarks(const QList<GhostFillMark>& fills, const QList<GhostEventMark>& events);
    // Moves the replay clock of the ghosts; the overlay repaints only when a mark appears or
    // disappears, so a clock that moves on every print costs one count.
    void setGhostReplayClock(int64_t ms);
    int64_t ghostReplayClock() const { return m_ghostClockMs; }
    int ghostFillCount() const;
    int ghostEventCount() const;
    // Marks of both lists at or before the replay clock.
    int ghostMarksShown() const { return m_ghostMarksShown; }

    // One source's filings (keyed by source), merged with the other sources' in time order.
    void setFilingEvents(const QString& key, const QList<FilingEventMark>& marks);
    const QList<FilingEventMark>& filingEvents() const;

    // The working paper orders and the position of the chart's symbol, pushed by the paper
    // book's owner; the layer holds them, its rows and the drag of a row.
    void setPaperOrders(const QList<quorvane::PaperOrder>& orders);
    void setPaperPosition(const quorvane::PaperPosition& position);
    const PaperTradingLayer& paperTradingLayer() const;

private:
    // Something shown changed: the scene's objects are drawn again.
    void changed();

    Overlays& m_overlays;
    ChartCanvasV3& m_chart;
    int64_t m_ghostClockMs = 0;
    int m_ghostMarksShown = 0;
};

} // namespace quorvane
