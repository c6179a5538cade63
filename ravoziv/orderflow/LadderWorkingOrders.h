// The trader's own marks over the ladder rows: the working orders as dashed lines and chips
// (pinned to the edge rows when out of view, moved off a row another chip of the side holds),
// the bracket connectors, the flash of a just-sent order, moved, filled and cancelled orders
// fading out, the hover box of an armed ladder and the position line with its chip. A chip
// is a handle: pressed and dragged it moves its order, pressed and let go it cancels it.
#pragma once

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <deque>

#include "market/PaperTypes.h"
#include "orderflow/DomLadderTypes.h"

class SkCanvas;

namespace quorvane {

struct LadderFrameView;

class LadderWorkingOrders {
public:
    // The router's working orders; an order whose price changed flashes its move.
    void setOrders(const QList<PaperOrder>& orders, int64_t nowMs);
    const QList<PaperOrder>& orders() const { return m_orders; }
    // The position the line and its chip show.
    void setPosition(const PaperPosition& position) { m_position = position; }
    const PaperPosition& position() const { return m_position; }
    // A fill or a cancel the router reported at `price`.
    void noteEnded(double price, bool buy, bool filled, int64_t nowMs);
    const std::deque<DomLadderTypes::OrderEndMark>& endMarks() const { return m_endMarks; }
    // An order just left the ladder at `price`.
    void flashSent(double price, bool buy, int qty, int64_t nowMs);
    // The last time anything here started to animate (0: never).
    int64_t lastFlashMs() const { return m_flashMs; }
    // Until when the sent order's flash or a move, fill or cancel mark is still fading.
    int64_t animateUntilMs() const;
    // A new session: no orders, no flash.
    void reset();

    // Where the last paint put each chip, with its order's id (the latest painted last).
    const QList<QPair<QRectF, quint64>>& chipRects() const { return m_chipRects; }
    // A left press: on a chip it takes the chip's order in hand (true).
    bool press(const QPointF& pos);
    bool holding() const { return m_dragId != 0; }
    // The held tag moved to `pos` over a row of `rowPrice` (0: no row). False while the move
    // is still inside the 4-pixel slop; `changed` tells whether the tag's row changed.
    bool dragTo(const QPointF& pos, double rowPrice, bool& changed);
    // The tag let go: a tag never moved cancels its order, a moved one asks for the new price
    // while the order is still working.
    struct Release {
        quint64 id = 0;
        bool cancel = false;
        bool modify = false;
        double price = 0;
        bool buy = true; // the order's side
        QString kind;    // the order's kind ("LMT", "STP"), empty when the order is gone
    };
    Release release();
    void drop(); // let the tag go without a request

    // What the marks are painted against at a frame.
    struct Inputs {
        QRectF bidArea, askArea; // the order areas of the frame
        bool armed = false;
        int hoverRow = -1; // the armed ladder's row under the pointer, -1 none
        bool hoverBid = false;
    };
    void paint(SkCanvas* canvas, const LadderFrameView& view, const Inputs& in);

private:
    QList<PaperOrder> m_orders;
    PaperPosition m_position;
    QList<QPair<QRectF, quint64>> m_chipRects;
    std::deque<DomLadderTypes::OrderMoveFlash> m_moveFlashes;
    std::deque<DomLadderTypes::OrderEndMark> m_endMarks;
    double m_sentPrice = 0;
    bool m_sentBuy = true;
    int m_sentQty = 0;
    int64_t m_flashMs = 0; // the sent order's flash, and any move, fill or cancel
    // The tag in hand.
    quint64 m_dragId = 0;
    bool m_dragMoved = false;
    QPointF m_dragPressPos;
    double m_dragPrice = 0, m_dragOrigPrice = 0;
};

} // namespace quorvane
