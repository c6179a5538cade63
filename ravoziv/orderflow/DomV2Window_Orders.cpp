// Order entry on the ladder: arming, clicks in the price columns, dragging and cancelling
// order tags, the header chips, the wheel and the keyboard actions. The ladder only emits
// requests; a refused action never passes silently, it flashes the arm chip.
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "core/Translation.h"
#include "market/Instruments.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "orderflow/LadderOrderTicket.h"
#include "voice/SoundEngine.h"

namespace quorvane {

// Translates mouse, wheel, key and button input into order signals and into changes of the row
// window. The ticket decides whether an order may go: an unarmed ladder sends no new one, and a
// risk lockout disarms it yet leaves cancelling and flattening open. Paths that place an order
// call flash for the mark on screen, then requestOrder, which clamps the quantity and emits. A
// left press is offered to the header chips first, then to order tags, price columns and other
// columns, and mouseReleaseEvent ends a drag begun there. Where update() is not called,
// needsRepaint leaves the drawing to the frame tick.
void DomV2Window::nudge(bool repaintNow) {
    m_d->armingBanner.stamp(domAgeMs()); // a fade: on the age clock, as the orders' marks
    m_d->pacing.needsRepaint = true;
    if (repaintNow)
        update();
}

// Marks the price with the same clamped quantity that requestOrder sends. The mark is set before
// the request is emitted, so it shows a gesture made, not an order accepted.
void DomV2Window::flash(double price, bool buy) {
    m_d->orders.flashSent(price, buy, m_d->clampQty(m_d->ticket.qty()), domAgeMs());
    m_d->pacing.needsRepaint = true;
}

// The cap is read again at every emission: a lowered cap binds the next order, not only the
// next show of the ladder.
int DomV2Window::State::clampQty(int qty) const { return std::clamp(qty, 1, tradeQtyCap()); }

// The signals differ: a market order carries no price, so its caller passes 0.0, and a stop
// carries no bracket mode. Arming is not checked here; the caller must have done that.
void DomV2Window::requestOrder(OrderRequest kind, bool buy, double price) {
    const int qty = m_d->clampQty(m_d->ticket.qty());
    switch (kind) {
    case OrderRequest::Limit:
        emit orderClickRequested(m_d->symbol, buy, qty, price, m_d->ticket.tpTicks(), m_d->ticket.slTicks(),
                                 m_d->effectiveTick(), m_d->ticket.bracketMode());
        break;
    case OrderRequest::Market:
        emit marketOrderRequested(m_d->symbol, buy, qty, m_d->ticket.tpTicks(), m_d->ticket.slTicks(),
                                  m_d->effectiveTick(), m_d->ticket.bracketMode());
        break;
    case OrderRequest::Stop:
        emit stopOrderRequested(m_d->symbol, buy, qty, price, m_d->ticket.tpTicks(), m_d->ticket.slTicks(),
                                m_d->effectiveTick());
        break;
    }
}

// The signal goes out only when the ticket reports a change, so a receiver may set the same
// quantity back without starting a loop.
void DomV2Window::setTradeQty(int qty) {
    qty = m_d->clampQty(qty);
    if (!m_d->ticket.setQty(qty))
        return;
    emit tradeQtyChanged(qty);
}

// Turning the lockout on disarms the ladder; lifting it does not arm it again, so the trader has
// to do that by hand.
void DomV2Window::setRiskLockout(bool on) {
    if (!m_d->ticket.setLockedOut(on))
        return;
    if (on)
        disarmAudibly();
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::disarmAudibly() {
    if (!m_d->ticket.disarm())
        return;
    SoundEngine::instance().playClip(QStringLiteral("sfx/quorvane-disarm.wav"), 1.0);
    emit armedChanged(false);
    m_d->pacing.needsRepaint = true;
}

void DomV2Window::onBuySellButton(bool buy) {
    if (!m_d->ticket.uiEnabled())
        return;
    if (!m_d->ticket.armed()) {
        nudge(false);
        emit orderGestureRefused(m_d->ticket.lockedOut());
        return;
    }
    // The mark goes to the last trade, or to the mid when there is none, since a market order has
    // no price of its own.
    flash(m_d->lastTrade.price != 0 ? m_d->lastTrade.price : m_d->market.bookMid, buy);
    requestOrder(OrderRequest::Market, buy, 0.0);
}

void DomV2Window::onCancelButton() {
    if (!m_d->ticket.uiEnabled())
        return;
    // A lockout bars new orders, not the way out: a locked ladder may still cancel and flatten
    // although it is disarmed.
    if (!m_d->ticket.armed() && !m_d->ticket.lockedOut()) {
        nudge(false);
        return;
    }
    // A local copy of the list: a receiver may call setWorkingOrders while the loop is still
    // emitting, and the iteration must not run over a changed list.
    const QList<PaperOrder> orders = m_d->orders.orders();
    for (const PaperOrder& o : orders)
        emit cancelOrderRequested(o.id);
}

void DomV2Window::onFlattenButton() {
    if (!m_d->ticket.uiEnabled())
        return;
    if (!m_d->ticket.armed() && !m_d->ticket.lockedOut()) {
        nudge(false);
        return;
    }
    emit flattenRequested(m_d->symbol);
}

void DomV2Window::onReverseButton() {
    if (!m_d->ticket.uiEnabled())
        return;
    // Unlike flatten, reversing opens a new position, so a lockout does not excuse a disarmed
    // ladder here.
    if (!m_d->ticket.armed()) {
        nudge(false);
        return;
    }
    emit reverseRequested(m_d->symbol);
}

// Returns true once the request has been emitted and false after a refusal. The sending itself is
// left to the button handler, so key and button share one path.
bool DomV2Window::kbMarket(bool buy) {
    if (!m_d->ticket.uiEnabled())
        return false;
    if (!m_d->ticket.armed() || m_d->ticket.lockedOut()) {
        nudge(true);
        emit orderGestureRefused(m_d->ticket.lockedOut());
        return false;
    }
    onBuySellButton(buy);
    update();
    return true;
}

// Joins the near side: a buy goes to the best bid and a sell to the best ask, so neither crosses a
// normal book. The checks run in order: a price must exist, be at most 4000 ms old, come from a
// stream not known to be down, and belong to an uncrossed book; equal bid and ask are refused too.
// An age of 4900 ms is reported as 4 s.
bool DomV2Window::emitBookLimit(bool buy) {
    if (!m_d->ticket.uiEnabled())
        return false;
    if (!m_d->ticket.armed() || m_d->ticket.lockedOut()) {
        nudge(true);
        emit orderGestureRefused(m_d->ticket.lockedOut());
        return false;
    }
    const double price = buy ? m_d->market.bestBid : m_d->market.bestAsk;
    // These refusals leave the arm chip alone (the ladder is armed; that is not what stops the
    // order), but a key that sends nothing says why: the trader pressing B on a book that went
    // quiet otherwise waits for a fill of an order that was never sent.
    const auto refuse = [this](const QString& why) {
        emit orderKeyRefused(why);
        return false;
    };
    if (!m_d->market.hasBook || price == 0)
        return refuse(buy ? tr_("The book shows no bid to buy at: nothing was sent.")
                          : tr_("The book shows no ask to sell at: nothing was sent."));
    // The prices' own age: a book with no levels keeps the depth counted as arriving, yet the
    // bid and ask on screen are the last book's, as old as it is.
    if (const int64_t age = m_d->market.bookAgeMs(domAgeMs()); age > 4000)
        return refuse((buy ? tr_("The book has not changed for %1 s, so its bid may be gone: nothing was sent.")
                           : tr_("The book has not changed for %1 s, so its ask may be gone: nothing was sent."))
                          .arg(age / 1000));
    // Nor when its stream is known to be down, however young its last book.
    if (m_d->market.feedDown)
        return refuse(tr_("The depth stream is down and the book shown is its last: nothing was sent."));
    // A crossed book on screen is as untrustworthy as a stale one: its inside prices are wrong.
    if (m_d->market.bestBid != 0 && m_d->market.bestAsk != 0 && m_d->market.bestAsk <= m_d->market.bestBid)
        return refuse(tr_("The book shown is crossed (bid %1, ask %2): nothing was sent.")
                          .arg(alertPriceText(m_d->market.bestBid), alertPriceText(m_d->market.bestAsk)));
    flash(price, buy);
    requestOrder(OrderRequest::Limit, buy, price);
    update();
    return true;
}

bool DomV2Window::kbBuyBid() { return emitBookLimit(true); }
bool DomV2Window::kbSellAsk() { return emitBookLimit(false); }

bool DomV2Window::kbFlatten() {
    if (!m_d->ticket.uiEnabled())
        return false;
    if (!m_d->ticket.armed() && !m_d->ticket.lockedOut()) {
        nudge(true);
        return false;
    }
    emit flattenRequested(m_d->symbol);
    return true;
}

bool DomV2Window::kbCancelAll() {
    if (!m_d->ticket.uiEnabled())
        return false;
    if (!m_d->ticket.armed() && !m_d->ticket.lockedOut()) {
        nudge(true);
        return false;
    }
    if (m_d->orders.orders().isEmpty())
        return false;
    onCancelButton();
    return true;
}

// Takes the highest id as the last order. Bracket children are passed over, so the cancel aims at
// an order placed in its own right; a best of 0 means none was found.
bool DomV2Window::kbCancelLast() {
    if (!m_d->ticket.uiEnabled())
        return false;
    if (!m_d->ticket.armed() && !m_d->ticket.lockedOut()) {
        nudge(true);
        return false;
    }
    quint64 best = 0;
    for (const PaperOrder& o : m_d->orders.orders())
        if (!o.bracketChild && o.id > best)
            best = o.id;
    if (best == 0)
        return false;
    emit cancelOrderRequested(best);
    return true;
}

bool DomV2Window::kbSetQtyPresetSlot(int slot) {
    if (!m_d->ticket.uiEnabled() || slot < 1 || slot > 5)
        return false;
    setTradeQty(std::min(LadderOrderTicket::presetQty(slot), tradeQtyCap()));
    update();
    return true;
}

bool DomV2Window::kbCycleBracketTemplate() {
    if (!m_d->ticket.uiEnabled())
        return false;
    m_d->ticket.cycleTemplate();
    update();
    return true;
}

// Drops prices that cannot be placed on the ladder: NaN, infinities and values isMarketPrice
// rejects. belowZero is passed along because some instruments can trade at negative prices.
void DomV2Window::noteOrderFilled(double price, bool buy) {
    if (!std::isfinite(price) || !isMarketPrice(price, m_d->rowWin.belowZero))
        return;
    m_d->orders.noteEnded(price, buy, true, domAgeMs());
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::noteOrderCancelled(double price, bool buy) {
    if (!std::isfinite(price) || !isMarketPrice(price, m_d->rowWin.belowZero))
        return;
    m_d->orders.noteEnded(price, buy, false, domAgeMs());
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::setWorkingOrders(const QList<PaperOrder>& orders) {
    m_d->orders.setOrders(orders, domAgeMs());
    m_d->pacing.needsRepaint = true;
    update();
}

void DomV2Window::setPaperPosition(const PaperPosition& pos) {
    m_d->orders.setPosition(pos);
    // Without an update() here, the flag leaves the redraw to the frame tick.
    m_d->pacing.needsRepaint = true;
}

// A resting limit dragged to or across the other side of the inside market would fill at once
// as a marketable order, and a stop dragged to or through its own side would trigger at once
// (the ladder places a stop only beyond the market, too): the move is a slip of the hand, said
// and not sent. A click that places a new limit there is the trader's deliberate choice and
// goes to the router.
QString DomV2Window::crossingMoveRefusal(bool buy, const QString& kind, double price) const {
    const bool limit = kind == QLatin1String("LMT");
    const bool stop = kind == QLatin1String("STP");
    // An empty string lets the move go: other order kinds, a missing book and an unusable price
    // are not judged here.
    if ((!limit && !stop) || !m_d->market.hasBook || !std::isfinite(price) ||
        !isMarketPrice(price, m_d->rowWin.belowZero))
        return {};
    // 0 is a side without a price; crude's bid and ask may be below zero.
    const double bid = m_d->market.bestBid;
    const double ask = m_d->market.bestAsk;
    // Half a tick absorbs rounding, so an equal price counts as touching. With tick 0.25, bid
    // 100.00 and ask 100.25, a buy limit is refused at 100.25 and passes at 100.00; a buy stop is
    // refused at 100.25 and passes at 100.50; a sell stop is refused at 100.00 and passes at
    // 99.75.
    const double halfTick = m_d->effectiveTick() * 0.5;
    const bool atOrAboveAsk = ask != 0 && price > ask - halfTick;
    const bool atOrBelowBid = bid != 0 && price < bid + halfTick;
    if (limit && buy && atOrAboveAsk)
        return tr_("A buy limit at %1 is at or above the ask (%2) and would fill at once: the order was not moved.")
            .arg(alertPriceText(price), alertPriceText(ask));
    if (limit && !buy && atOrBelowBid)
        return tr_("A sell limit at %1 is at or below the bid (%2) and would fill at once: the order was not moved.")
            .arg(alertPriceText(price), alertPriceText(bid));
    if (stop && buy && ask != 0 && price < ask + halfTick)
        return tr_("A buy stop at %1 is at or below the ask (%2) and would trigger at once: the order was not moved.")
            .arg(alertPriceText(price), alertPriceText(ask));
    if (stop && !buy && bid != 0 && price > bid - halfTick)
        return tr_("A sell stop at %1 is at or above the bid (%2) and would trigger at once: the order was not moved.")
            .arg(alertPriceText(price), alertPriceText(bid));
    return {};
}

void DomV2Window::recenterOnBestBid() {
    if (m_d->market.bestBid != 0) {
        double p = m_d->market.bestBid;
        if (m_d->rowWin.tickGroup > 1) {
            const double step = m_d->effectiveTick() * m_d->rowWin.tickGroup;
            // Rounds down to the row grid, so the bid falls into the centre row: with tick 0.25
            // and 4 ticks per row, a bid of 100.75 centres on 100.00. The 1e-9 keeps an exact
            // multiple from dropping a row when the division comes out just below a whole number,
            // as 0.3 / 0.1 does.
            p = step * std::floor(p / step + 1e-9);
        }
        m_d->rowWin.centerPrice = p;
        m_d->rowWin.centred = true;
    }
}

void DomV2Window::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPointF pt = e->position();
    const auto hit = [&](Hit h) { return hitRect(h).contains(pt); };

    if (hit(Hit::Center)) {
        // Cycles from following to kept centred, to free, and back to following. Entering the free
        // state leaves the rows where they are.
        if (m_d->rowWin.followPrice && !m_d->rowWin.keepCentered) {
            m_d->rowWin.keepCentered = true;
        } else if (m_d->rowWin.followPrice) {
            m_d->rowWin.followPrice = false;
            m_d->rowWin.keepCentered = false;
        } else {
            m_d->rowWin.followPrice = true;
            m_d->rowWin.keepCentered = false;
        }
        QSettings().setValue(QStringLiteral("dom/keep_centered"), m_d->rowWin.keepCentered);
        if (m_d->rowWin.followPrice) {
            m_d->rowWin.scrollTicks = 0;
            m_d->rowWin.layoutValid = false;
            recenterOnBestBid();
            if (m_d->market.hasBook)
                rebuildLadderWindow();
        }
        update();
    } else if (hit(Hit::TickGroup)) {
        const int g = m_d->rowWin.tickGroup;
        setTickGroup(g == 1 ? 2 : g == 2 ? 4 : g == 4 ? 8 : g == 8 ? 1 : 2);
    } else if (hit(Hit::DeltaReset)) {
        // The chip of a reset in force returns to the whole session; the button starts a reset.
        applyDeltaReset(m_d->session.deltaBaselineActive() ? DeltaResetSession : DeltaResetAll);
    } else if (hit(Hit::Session)) {
        emit sessionFlipRequested();
    } else if (hit(Hit::Symbol)) {
        emit symbolChangeRequested();
    } else if (hit(Hit::Arm)) {
        if (m_d->ticket.lockedOut()) {
            nudge(true);
        } else {
            const bool armed = m_d->ticket.toggleArmed();
            SoundEngine::instance().playClip(
                armed ? QStringLiteral("sfx/quorvane-arm.wav") : QStringLiteral("sfx/quorvane-disarm.wav"), 1.0);
            emit armedChanged(armed);
            update();
        }
    } else if (hit(Hit::Qty)) {
        setTradeQty(m_d->ticket.nextPresetQty(tradeQtyCap()));
        update();
    } else if (hit(Hit::Bracket)) {
        QMenu menu(this);
        for (int i = 0; i < LadderOrderTicket::kTemplateCount; ++i) {
            QAction* a = menu.addAction(tr_(LadderOrderTicket::templateName(i)));
            a->setCheckable(true);
            a->setChecked(i == m_d->ticket.templateIndex());
            a->setData(i);
        }
        // exec runs its own event loop, so book updates can arrive while the menu is open. A
        // result of 0 or less from applyTemplate leaves the quantity alone.
        if (QAction* chosen = menu.exec(mapToGlobal(pt.toPoint()))) {
            if (const int qty = m_d->ticket.applyTemplate(chosen->data().toInt()); qty > 0)
                setTradeQty(std::min(qty, tradeQtyCap()));
        }
        update();
    } else if (hit(Hit::Tp) || hit(Hit::Sl)) {
        m_d->ticket.stepBracket(hit(Hit::Tp));
        update();
    } else {
        // Tags are asked before the price columns: otherwise a press on a tag lying over a column
        // would place a new order instead of picking up the old one.
        if (m_d->orders.press(pt)) { // an order's chip in hand
            e->accept();
            return;
        }
        const bool inBid = hit(Hit::BidColumn);
        const bool inAsk = hit(Hit::AskColumn);
        if (m_d->ticket.uiEnabled() && m_d->market.hasBook && m_d->rowWin.rowHeight > 0 && (inBid || inAsk)) {
            if (m_d->ticket.armed()) {
                // The price the trader saw under the pointer: the rows may have moved since.
                if (const double price = shownPriceAtY(pt.y()); resizeSettled() && price != 0) {
                    // Sent on the press, not on the release. During a deferred resize, or on a row
                    // without a price, the press is taken but nothing is sent.
                    flash(price, inBid);
                    requestOrder(OrderRequest::Limit, inBid, price);
                    update();
                }
            } else {
                // Unarmed, the press may become a scroll drag, so the current scroll is handed
                // over as its starting point. The last argument is true for a press in a price
                // column, and false for one elsewhere on the rows.
                m_d->pointer.pressRows(float(pt.y()), m_d->rowWin.scrollTicks, m_d->rowWin.scrollFrac, true);
            }
        } else if (LadderColumn* column = columnAt(pt); column && column->press(pt, m_d->pointerView())) {
            update(); // the column's own press, which may change what it paints
        } else if (m_d->market.hasBook && m_d->rowWin.rowHeight > 0 && pt.y() >= m_d->rowWin.rowsTop &&
                   pt.y() < m_d->rowWin.rowsTop + m_d->rowWin.rowCount * m_d->rowWin.rowHeight) {
            m_d->pointer.pressRows(float(pt.y()), m_d->rowWin.scrollTicks, m_d->rowWin.scrollFrac, false);
        } else {
            QWidget::mousePressEvent(e);
            e->ignore();
            return;
        }
    }
    e->accept();
}

void DomV2Window::mouseMoveEvent(QMouseEvent* e) {
    const QPointF pt = e->position();
    const bool left = e->buttons() & Qt::LeftButton;
    if (m_d->orders.holding() && left && m_d->rowWin.rowHeight > 0) {
        const double price = shownPriceAtY(pt.y());
        bool changed = false;
        if (!m_d->orders.dragTo(pt, price, changed)) {
            QWidget::mouseMoveEvent(e);
            return;
        }
        if (changed) {
            m_d->pacing.needsRepaint = true;
            update();
        }
        e->accept();
        return;
    }
    if (m_d->pointer.dragging() && left && m_d->rowWin.rowHeight > 0) {
        double v = 0.0;
        if (!m_d->pointer.dragTo(float(pt.y()), m_d->rowWin.rowHeight, v)) {
            QWidget::mouseMoveEvent(e);
            return;
        }
        m_d->rowWin.followPrice = false;
        // The drag position splits into the nearest whole row and a rest between -0.5 and 0.5: 2.7
        // gives 3 rows and -0.3.
        m_d->rowWin.scrollTicks = int(std::lround(v));
        m_d->rowWin.scrollFrac = v - m_d->rowWin.scrollTicks;
        if (m_d->market.hasBook)
            rebuildLadderWindow();
        else
            update();
        e->accept();
        return;
    }
    const bool inBid = hitRect(Hit::BidColumn).contains(pt);
    const bool inAsk = hitRect(Hit::AskColumn).contains(pt);
    const bool offers = m_d->ticket.armed() && m_d->ticket.uiEnabled() && m_d->market.hasBook &&
                        !m_d->ticket.lockedOut() && (inBid || inAsk);
    // Row -1 means no hover. A row is marked only where an armed ladder could take an order, and a
    // repaint is asked only when hover() reports a change.
    if (offers ? m_d->pointer.hover(rowAtY(pt.y()), inBid) : m_d->pointer.hover(-1, false))
        update();
    QWidget::mouseMoveEvent(e);
}

void DomV2Window::leaveEvent(QEvent* e) {
    if (m_d->pointer.hoverRow() != -1) {
        m_d->pointer.hover(-1, m_d->pointer.hoverBid());
        update();
    }
    QWidget::leaveEvent(e);
}

void DomV2Window::mouseReleaseEvent(QMouseEvent* e) {
    if (m_d->orders.holding()) {
        const LadderWorkingOrders::Release let = m_d->orders.release();
        if (let.cancel) {
            emit cancelOrderRequested(let.id);
        } else if (let.modify) {
            // The move is checked against the market as it is at the release, which may have
            // shifted since the drag began. A refused move emits no modify request, and a release
            // with neither cancel nor modify sends nothing.
            if (const QString why = crossingMoveRefusal(let.buy, let.kind, let.price); !why.isEmpty()) {
                nudge(true);
                emit orderMoveRefused(why);
            } else {
                emit modifyOrderRequested(let.id, let.price);
            }
        }
        m_d->pacing.needsRepaint = true;
        update();
        e->accept();
        return;
    }
    if (const LadderPointer::Release let = m_d->pointer.release(); let.wasDrag) {
        // The same click would have placed an order on an armed ladder, so the arm chip flashes to
        // show why none went out.
        if (let.stillPriceClick && !m_d->ticket.armed())
            nudge(true);
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void DomV2Window::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPointF pt = e->position();
    // On an armed ladder the first press of a double click already placed its order; the
    // second press must neither move the rows under the trader nor place a second order.
    if (e->button() == Qt::LeftButton && m_d->ticket.armed() && m_d->ticket.uiEnabled() && m_d->market.hasBook &&
        (hitRect(Hit::BidColumn).contains(pt) || hitRect(Hit::AskColumn).contains(pt))) {
        e->accept();
        return;
    }
    // Outside the case above, a double click returns to the market: following on, scroll cleared
    // and, if there is a bid, the centre moved to it.
    m_d->rowWin.followPrice = true;
    m_d->rowWin.scrollFrac = 0.0;
    m_d->rowWin.scrollTicks = 0;
    recenterOnBestBid();
    m_d->rowWin.layoutValid = false;
    if (m_d->market.hasBook)
        rebuildLadderWindow();
    else
        update();
    // The base handler passes the event on to mousePressEvent, so a quick second click on a chip
    // still counts as a press.
    QWidget::mouseDoubleClickEvent(e);
}

void DomV2Window::wheelEvent(QWheelEvent* e) {
    const QPointF pt = e->position();
    const int dy = e->angleDelta().y();
    if (hitRect(Hit::Qty).contains(pt)) {
        setTradeQty(m_d->ticket.qty() + (dy >= 1 ? 1 : -1));
        update();
        e->accept();
        return;
    }
    if (hitRect(Hit::Tp).contains(pt) || hitRect(Hit::Sl).contains(pt)) {
        m_d->ticket.nudgeBracket(hitRect(Hit::Tp).contains(pt), dy);
        update();
        e->accept();
        return;
    }
    if (dy == 0) {
        QWidget::wheelEvent(e);
        return;
    }
    m_d->rowWin.followPrice = false;
    const int k = m_d->pointer.wheel(dy, domAgeMs());
    if (k != 0) {
        // At the limit of 500 rows the clamp gives back the old value, and no rows are rebuilt for
        // further turns in that direction.
        const int before = m_d->rowWin.scrollTicks;
        m_d->rowWin.scrollTicks = std::clamp(m_d->rowWin.scrollTicks + k, -500, 500);
        if (m_d->rowWin.scrollTicks != before) {
            if (m_d->market.hasBook)
                rebuildLadderWindow();
            else
                update();
        }
    }
    e->accept();
}

void DomV2Window::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_D:
        m_d->toggleColumn(QStringLiteral("depthProfile"));
        break;
    case Qt::Key_G:
        m_d->toggleColumn(QStringLiteral("gexLevels"));
        break;
    case Qt::Key_T:
        m_d->toggleColumn(QStringLiteral("tapeStrip"));
        break;
    case Qt::Key_V:
        m_d->toggleColumn(QStringLiteral("volumeBuckets"));
        break;
    case Qt::Key_F:
        m_d->footprintPanel.setEnabled(!m_d->footprintPanel.enabled());
        m_d->rowWin.layoutValid = false;
        update();
        break;
    case Qt::Key_Escape:
        // Escape belongs to the ladder only with an order in hand: the drag is dropped and no
        // signal is sent. Otherwise the base class gets the key.
        if (m_d->orders.holding()) {
            m_d->orders.drop();
            m_d->pacing.needsRepaint = true;
            update();
            break;
        }
        QWidget::keyPressEvent(e);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

} // namespace quorvane
