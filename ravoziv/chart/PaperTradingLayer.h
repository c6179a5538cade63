// The paper book of the chart's symbol over the price pane as a layer: one chip row per working
// order with its line and right-edge price tag, the connectors of bracket groups, and the open
// position's line with its own chips. It holds the orders and position the book's owner pushes
// and the press-and-drag of an order row; the chart hands it the pointer and what it cannot know
// (the shown range, the tick, the last print) and says to the book what a release asked for.
#pragma once

#include "chart/ChartLayer.h"
#include "market/PaperTypes.h"

#include <QList>
#include <QPoint>
#include <QRectF>

#include <cstdint>
#include <utility>

namespace quorvane {

struct CoordinateMapper;

class PaperTradingLayer final : public ChartLayer {
public:
    // What the chart hands the pass for a frame.
    struct Inputs {
        double shownLo = 0, shownHi = 0; // the price range the view's mapper shows
        int decimals = 2;                // of the symbol's tick
        double lastTradePrice = 0;       // the reference of a working order's distance; 0 none
        bool belowZero = false;          // the symbol trades below zero (crude), so a drag may go there
    };
    // What a release of a pressed row asks of the book.
    struct Release {
        bool handled = false; // the press was on a row
        bool cancel = false;  // a click: cancel the order
        quint64 id = 0;
        double price = 0; // a drag: the order's new price (0 asks nothing)
    };

    ChartPass pass() const override { return ChartPass::PaperTrading; }
    // The book, the inputs and a row held by a drag (which moves it on every pointer move).
    uint64_t contentKey(const ChartLayerView& view) const override;
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;
    // On an order row of the last paint.
    bool hitTest(const ChartLayerView& view, float x, float y) const override;

    void setInputs(const Inputs& inputs) { m_in = inputs; }
    // False (nothing changes) when the orders are the ones held in every field drawn.
    bool setOrders(const QList<PaperOrder>& orders);
    bool setPosition(const PaperPosition& position);
    const QList<PaperOrder>& orders() const { return m_orders; }
    const PaperPosition& position() const { return m_position; }

    // The rows of the last paint and the order each stands for.
    const QList<std::pair<QRectF, quint64>>& orderRowHits() const { return m_rowHits; }
    // The price tags of the last paint: (top, bottom) each, in drawing order.
    const QList<std::pair<float, float>>& tagSpans() const { return m_tagSpans; }
    bool dragActive() const { return m_dragActive; }
    double dragPrice() const { return m_dragPrice; }

    // A press on a row holds it; true when the press is the layer's.
    bool press(const QPoint& at);
    // While a row is held: true, and once the pointer has moved 4 px the row follows it at the
    // tick-rounded price under it (`moved` then says the frame must be painted again).
    bool move(const QPoint& at, const CoordinateMapper& mapper, double tickSize, bool& moved);
    // A release that never moved 4 px is a click on the row: cancel. Otherwise the order moves.
    Release release(const QPoint& at, const CoordinateMapper& mapper, double tickSize);

private:
    Inputs m_in;
    uint64_t m_generation = 0; // of the book
    QList<PaperOrder> m_orders;
    PaperPosition m_position;
    QList<std::pair<QRectF, quint64>> m_rowHits;
    QList<std::pair<float, float>> m_tagSpans;
    bool m_pressed = false, m_dragActive = false;
    quint64 m_dragId = 0;
    double m_dragPrice = 0;
    QPoint m_pressPoint;
};

} // namespace quorvane
