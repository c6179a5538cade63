// A depth ladder as the rest of the terminal uses it: a widget that takes books and prints,
// emits order requests, takes the routing's answers and trades from the keyboard. The ladder
// (DomV2Window) implements it; code that builds, feeds, routes or reads a ladder includes this
// header and makes one with makeLadder, not the ladder's own header.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "data/feeds/BasketTypes.h"
#include "market/PaperTypes.h"
#include "orderflow/LadderColumnSwitches.h"
#include "orderflow/LadderFrameProbe.h"
#include "orderflow/LadderGammaTarget.h"

namespace quorvane {

struct DepthBook;
class EngineHandle;
struct SymbolSessionStats;

class LadderWidget : public QWidget, public LadderGammaTarget, public LadderColumnSwitches, public LadderFrameProbe {
    Q_OBJECT
    // Read by name from floors below the ladder (the trade gate of pads and keys).
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    // And its symbol, for a trade heard by voice that runs only on the ladder it was asked about.
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged)
public:
    using QWidget::QWidget;
    ~LadderWidget() override;

    // Invokable: a restored desk hands an extra ladder its symbol by name.
    Q_INVOKABLE virtual void setSymbol(const QString& symbol) = 0;
    virtual void resetSessionState() = 0;
    // The minimal ladder ("Add Minimal DOM"): its own smaller set of columns.
    virtual void setMinimalMode(bool on) = 0;
    virtual bool minimalMode() const = 0;
    // Off: no session seed nor footprint history is fetched and any under way stops (a replay
    // feeds its own tape).
    virtual void setLiveBackfillEnabled(bool on) = 0;
    // The last print as a replay's tape stood at a seek: marked as the last trade without being
    // counted again in the tape, footprint or statistics; 0 clears the mark.
    virtual void showReplayedLastTrade(double price, bool buy) = 0;
    virtual void setSessionStats(const SymbolSessionStats& stats) = 0;
    virtual const SymbolSessionStats& sessionStats() const = 0;
    virtual void setFeedAuthState(int state) = 0;
    // Whether a feed's symbol is this ladder's instrument (a contract of its root included).
    virtual bool tradeSymbolMatches(const QString& feedSymbol) const = 0;
    // The process-wide palettes changed: every cached row is repainted in the new colours.
    virtual void refreshPalette() = 0;
    virtual const QList<RavozivGexLevel>& gexLevels() const = 0;
    // The basket footprint of the 300 ms push: the legs, their norm, the basket's candles.
    virtual void setMag7State(const QList<Mag7Leg>& legs, double legNorm, const QList<Mag7Candle>& candles,
                              double basketTick) = 0;
    virtual uint64_t mag7Version() const = 0;
    virtual const std::vector<float>& mag7LegDisplay() const = 0;
    virtual const QList<Mag7Candle>& mag7Candles() const = 0;
    // The feed's walks over every ladder: a batch of prints was ingested (the tick runs as soon
    // as the pacing lets a frame through), the 18:00 New York roll, a sign-in that settled (the
    // session's earlier prints and the footprint history are fetched: a ladder opened signed out
    // could ask for neither).
    virtual void tickForPrints() = 0;
    virtual void rollDailySessionStats() = 0;
    virtual void refetchSessionHistory() = 0;

    // The routing's answers and the trade state they set.
    Q_INVOKABLE virtual void setRiskLockout(bool on) = 0;
    virtual bool riskLockedOut() const = 0;
    virtual void setTradingUiEnabled(bool on) = 0;
    virtual void setTradeModeLabel(const QString& label) = 0;
    virtual const QString& tradeModeLabel() const = 0;
    // The on-stream mask drops the trade-mode chip from the header; this takes the stored mask again.
    virtual void applyStreamMask() = 0;
    virtual bool streamMasked() const = 0;
    virtual void setHedgingAllowed(bool on) = 0;
    virtual void setWorkingOrders(const QList<PaperOrder>& orders) = 0;
    virtual const QList<PaperOrder>& workingOrders() const = 0;
    virtual void setPaperPosition(const PaperPosition& pos) = 0;
    virtual const PaperPosition& paperPosition() const = 0;
    Q_INVOKABLE virtual void noteOrderFilled(double price, bool buy) = 0;
    virtual void noteOrderCancelled(double price, bool buy) = 0;
    // Stamps a refused action: the arm chip flashes and the frame timer stays quick for 1.8 s.
    virtual void flashArmChip() = 0;
    virtual bool armed() const = 0;
    virtual int tradeQty() const = 0;

    // Keyboard trading; each says whether the action was taken.
    virtual bool kbBuyBid() = 0;
    virtual bool kbSellAsk() = 0;
    virtual bool kbMarket(bool buy) = 0;
    virtual bool kbSetQtyPresetSlot(int slot) = 0;
    virtual bool kbCancelLast() = 0;
    virtual bool kbCancelAll() = 0;
    virtual bool kbCycleBracketTemplate() = 0;
    virtual bool kbFlatten() = 0;

signals:
    void armedChanged(bool armed);
    void tradeQtyChanged(int qty);
    void orderClickRequested(QString symbol, bool buy, int qty, double limitPrice, int tpTicks, int slTicks,
                             double tick, int bracketMode);
    void marketOrderRequested(QString symbol, bool buy, int qty, int tpTicks, int slTicks, double tick,
                              int bracketMode);
    void stopOrderRequested(QString symbol, bool buy, int qty, double stopPrice, int tpTicks, int slTicks, double tick);
    void flattenRequested(QString symbol);
    void reverseRequested(QString symbol);
    void hedgingToggleRequested();
    void cancelOrderRequested(qulonglong orderId);
    void modifyOrderRequested(qulonglong orderId, double newPrice);
    void alertAtPriceRequested(QString symbol, double price, bool above);
    void symbolChangeRequested();
    // The ladder now shows another symbol; its working orders and position were let go, and
    // the router hands it the new symbol's.
    void symbolChanged(QString symbol);
    void sessionFlipRequested();
    // An order gesture (BUY/SELL, an order key) did nothing because the ladder is not armed
    // (lockedOut false) or the daily-loss lockout holds it (true); the routing seam says why.
    void orderGestureRefused(bool lockedOut);
    // A dragged order was not moved, for the reason given (a limit dropped across the inside
    // market, which would fill at once); the routing seam shows it.
    void orderMoveRefused(QString reason);
    // A buy-at-bid or sell-at-ask key on an armed ladder sent nothing, for the reason given (no
    // price on that side, a book gone quiet, the stream down, a crossed book); the routing seam
    // shows it.
    void orderKeyRefused(QString reason);

public slots:
    virtual void ingestTrade(const QString& symbol, double price, double size, bool buy, bool fromBroker = false) = 0;
    virtual void ingestTradeAtTime(const QString& symbol, double price, double size, bool buy, qint64 timeMs,
                                   bool fromBroker = false) = 0;
    virtual void ingestDepthSnapshot(const QString& symbol, const QJsonObject& data, bool brokerDirect = false) = 0;
    virtual void ingestDepthBook(const QString& symbol, std::shared_ptr<const DepthBook> book,
                                 bool brokerDirect = false) = 0;
    // The gateway's stream connected again: the next relayed book sets a new ordering base.
    virtual void restartGatewayDepthOrder() = 0;
    // The broker session that delivers this ladder's book lost its stream: the rows are dimmed
    // as old and take no keyboard limit orders until a book comes again, which is laid down
    // afresh (no pulls or changes counted against the book from before the drop).
    virtual void markBookFeedDown() = 0;
    virtual bool bookFeedDown() const = 0;
};

// A new ladder, its engine for the footprint's history and the session seed (null for none).
LadderWidget* makeLadder(EngineHandle* engine, QWidget* parent);

} // namespace quorvane
