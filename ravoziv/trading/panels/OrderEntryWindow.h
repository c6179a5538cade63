// The order ticket. It holds back two likely mistakes behind a question (a limit or stop more
// than 5 % from the last trade, a quantity of five times the trader's median entry clip or
// more), emits what passes as `orderSubmitted` and logs the order's specification and a FIX
// preview. It routes nothing itself: the window's routes take the signal.
#pragma once

#include "core/FigureSpinBox.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace quorvane {

class EngineHandle;
class TradeStore;

class OrderEntryWindow : public QWidget {
    Q_OBJECT
public:
    // The question asked before a held-back order goes: true sends it. The default asks in a
    // dialog; tests answer themselves.
    using Confirm = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    static void setConfirmHook(Confirm confirm);

    explicit OrderEntryWindow(EngineHandle* engine, QWidget* parent = nullptr);

    QString currentSymbol() const;
    // The order type and time in force as the order spec and the FIX preview spell them.
    QString orderTypeWire() const;
    QString tifWire() const;
    // The last trade of the symbol the ticket shows; a symbol change forgets it.
    void setMarketPrice(double price);
    double marketPrice() const { return m_marketPrice; }
    void scheduleEdgeRefresh();
    void applySizedQuantity(int quantity, const QString& source);
    // A count sized for `symbol`: applied only when the ticket shows that instrument, so a
    // count of shares never becomes a count of contracts of another symbol.
    void applySizedQuantity(const QString& symbol, int quantity, const QString& source);
    void setLiveRoutingUnavailable(bool unavailable, const QString& reason);
    void setBracketSupport(bool supported, const QString& note);
    // Why the ticket's orders go to the paper book where the trader may expect the broker; empty
    // when nothing needs saying. Shown as the route notice and said after each order's log line.
    void setPaperRouteNote(const QString& note);
    bool bracketFieldsEnabled() const;
    static double medianClip(const QList<int>& clips);
    QByteArray buildOrderSpecJson() const;
    // The journal the median clip reads (the application's when none is set).
    void setJournal(TradeStore* store) { m_journal = store; }

    // Price decimals for a tick (2 when the tick is not above 0).
    static int priceDecimalsForTick(double tick);
    // The step and decimals a price of the symbol is typed in around `level` (its last trade,
    // the order's price): the tick, or the finer step of a currency pair, or of a coin or a
    // share below 1.
    struct PriceStep {
        double tick;
        int decimals;
    };
    static PriceStep priceStep(const QString& symbol, double level);
    // True when p lies more than 5 % from the market (no verdict without both prices).
    static bool farFromMarket(double p, double market);

    int submitSeq() const { return m_submitSeq; }
    QComboBox* symbolBox() const { return m_symbolBox; }
    QComboBox* typeBox() const { return m_typeBox; }
    QComboBox* tifBox() const { return m_tifBox; }
    QSpinBox* qtyBox() const { return m_qtyBox; }
    QDoubleSpinBox* limitBox() const { return m_limitBox; }
    QDoubleSpinBox* stopBox() const { return m_stopBox; }
    QDoubleSpinBox* takeProfitBox() const { return m_tpBox; }
    QDoubleSpinBox* stopLossBox() const { return m_slBox; }
    QRadioButton* buyRadio() const { return m_buy; }
    QRadioButton* sellRadio() const { return m_sell; }
    QPushButton* placeButton() const { return m_place; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* routeNotice() const { return m_routeNotice; }
    QString logText() const;
    // A receiver of `orderSubmitted` that does not take the order (the risk gate, a size cap, the
    // paper book, the broker route) says why while the signal runs: the log then says the order
    // was refused and not sent, instead of the line of an order that went.
    void refuseSubmitted(const QString& why);

signals:
    void orderSubmitted(const QString& symbol, const QString& side, int qty, double limitPrice, double stopPrice,
                        const QString& orderType, const QString& tif, double tpPrice, double slPrice);

public slots:
    void onOrderTypeChanged(int idx);
    void onSideChanged();
    void onPlaceOrder();
    void onCancel();

private:
    void refreshPlaceButtonStyle();
    void refreshRouteNotice();
    void applyPricePrecision(const QString& symbol);
    void refreshEdgeChip();
    void log(const QString& line);
    QString unreadableField();
    QString misplacedPrice();
    bool ask(const QString& title, const QString& text);

    EngineHandle* m_engine = nullptr;
    TradeStore* m_journal = nullptr;
    QComboBox* m_symbolBox = nullptr;
    QButtonGroup* m_sideGroup = nullptr;
    QRadioButton* m_buy = nullptr;
    QRadioButton* m_sell = nullptr;
    QComboBox* m_typeBox = nullptr;
    QSpinBox* m_qtyBox = nullptr;
    FigureSpinBox* m_limitBox = nullptr;
    FigureSpinBox* m_stopBox = nullptr;
    FigureSpinBox* m_tpBox = nullptr;
    FigureSpinBox* m_slBox = nullptr;
    QComboBox* m_tifBox = nullptr;
    QPushButton* m_place = nullptr;
    QPushButton* m_cancel = nullptr;
    QPlainTextEdit* m_log = nullptr;
    bool m_liveRoutingUnavailable = false;
    QString m_routeReason;
    // Why no order in the ticket's symbol can be sent (a future of no known contract); empty
    // when it can.
    QString m_contractRefusal;
    bool m_bracketSupported = true;
    QString m_bracketNote;
    QString m_paperRouteNote;
    QLabel* m_routeNotice = nullptr;
    QLabel* m_edgeChip = nullptr;
    QLabel* m_edgeDetail = nullptr;
    QTimer* m_edgeTimer = nullptr;
    double m_edgeRefPrice = 0.0;
    bool m_edgeTracksMarket = false;
    int m_submitSeq = 0;
    // Why the order being emitted was refused; empty while no receiver refused it.
    QString m_submitRefusal;
    double m_marketPrice = 0.0;
    // The symbol the market price is the last trade of (upper-cased).
    QString m_marketSymbol;
};

} // namespace quorvane
