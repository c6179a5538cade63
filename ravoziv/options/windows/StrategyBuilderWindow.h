// The options strategy builder: one of five strategies around a centre strike, each leg priced
// from the live chain's mid when every leg finds one (futures use a fund's chain scaled to the
// future's price), otherwise by Black-Scholes at the volatility input; the payoff at expiry is
// drawn below. Only live-chain prices may be submitted, one paper limit order per leg.
#pragma once

#include <QHash>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class PnlCurveWidget;
class SymbolBus;

class StrategyBuilderWindow : public QWidget {
    Q_OBJECT
public:
    struct Leg {
        QString type; // "Call" or "Put"
        QString side; // "Long" or "Short"
        double strike = 0;
        double chainStrike = 0; // the listed strike in the chain's units; 0 when theoretical
        int qty = 0;
        double premium = 0; // one unit, in the symbol's units
    };
    struct ChainRow {
        double chainStrike = 0;
        double strike = 0; // scaled to the symbol
        double callMid = 0;
        double putMid = 0;
    };
    struct LegRef {
        QString underlying;
        bool isCall = false;
        double chainStrike = 0;
        int64_t expiry = 0;
    };

    static constexpr int kChainIntervalMs = 30000;
    static constexpr int64_t kStaleChainMs = 300000;

    StrategyBuilderWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~StrategyBuilderWindow() override;

    // The current live mid of a submitted leg, or 0 when it cannot be trusted.
    double liveMidForLegSymbol(const QString& legSymbol) const;
    void forgetLeg(const QString& legSymbol);

    // The fund whose chain prices a symbol ("ES" -> "SPY"); the symbol itself when none.
    static QString chainProxyFor(const QString& symbol);
    // Black-Scholes without dividends at a 5 % rate; 0 for a non-positive input.
    double premiumBS(bool isCall, double strike, double spot, double years, double vol) const;

    QString symbol() const { return m_symbol; }
    double spot() const { return m_spot; }
    QString requestedChain() const { return m_requestedChain; }
    const std::vector<Leg>& legs() const { return m_legs; }
    const std::vector<ChainRow>& chainRows() const { return m_chainRows; }
    bool livePricing() const { return m_livePricing; }
    bool strikeCollision() const { return m_strikeCollision; }
    double maxProfit() const { return m_maximum; }
    double maxLoss() const { return m_minimum; }
    // A long call wing grows without bound: its maximum is no figure of the grid's edge.
    bool profitUnlimited() const { return m_profitUnlimited; }
    bool lossUnlimited() const { return m_lossUnlimited; }
    double netDebit() const { return m_netDebit; }
    // Money one point of a leg is worth a contract, as the paper book counts the leg's fills
    // (an equity option's 100 shares, a future's point value); the figures above are in points
    // times contracts, and are shown times this.
    double legMultiplier() const;
    // The paper symbol a leg is submitted under ("ES_CALL_5830.0").
    QString legSymbolFor(const Leg& leg) const;
    const std::vector<double>& breakevens() const { return m_breakevens; }
    const QHash<QString, LegRef>& legRefs() const { return m_legRefs; }
    // The chain's expiry as the instant (seconds) its options stop trading: the cash close of
    // the expiry date (13:00 New York on a half day); 0 or less without one.
    int64_t expiryCloseSec() const { return m_expiry; }
    PnlCurveWidget* curve() const { return m_curve; }
    // The wall clock the days to expiry are counted from (ms since the epoch); a test pins it.
    void setClockForTest(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }

    // The centre strike follows the first spot of a process run once; tests start over.
    static void resetCentreSnapForTest();

signals:
    void legSubmitted(const QString& symbol, const QString& side, int qty, double price, const QString& orderType,
                      const QString& tif, double tpPrice, double slPrice);
    void chainMidsRefreshed();

public slots:
    void fetchChain();
    void onTick();
    void onSymbolChanged(const QString& symbol);
    void onChainFetched(const QByteArray& body);
    void onChainFetchFailed(const QString& error);
    void onChainIngested(const QString& symbol);
    void onStrategyChanged();
    void onSubmitClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void reparseChain();
    void rebuildLegs();
    void recompute();
    void updatePricingUi();
    void refreshSymbolLabel();
    int64_t chainAgeMs() const;
    bool chainIsStale() const;
    bool chainHasExpired() const;

    EngineHandle* m_engine = nullptr;
    QString m_symbol;
    uint64_t m_symbolId = 0;
    double m_spot = 0;
    QString m_requestedChain;
    std::vector<ChainRow> m_chainRows;
    bool m_chainPresent = false;
    bool m_reparsePending = false;
    int m_reparseMisses = 0;
    bool m_volSeeded = false;
    double m_atmVol = 0;
    int64_t m_expiry = 0;
    int64_t m_expiryDateSec = 0; // the chain's expiry date, its 00:00 UTC
    int64_t m_quoteTimeMs = 0;
    bool m_quoteTimeKnown = false;
    bool m_livePricing = false;
    bool m_strikeCollision = false;
    QHash<QString, LegRef> m_legRefs;
    std::vector<Leg> m_legs;
    std::vector<double> m_prices, m_pnl, m_breakevens;
    double m_maximum = 0, m_minimum = 0, m_netDebit = 0;
    bool m_profitUnlimited = false, m_lossUnlimited = false;

    PanelDataFetcher* m_fetcher = nullptr;
    QTimer* m_chainTimer = nullptr;
    QTimer* m_tickTimer = nullptr;
    PnlCurveWidget* m_curve = nullptr;
    QLabel* m_symbolLabel = nullptr;
    QComboBox* m_strategy = nullptr;
    QDoubleSpinBox* m_center = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QSpinBox* m_contracts = nullptr;
    QSpinBox* m_dte = nullptr;
    QDoubleSpinBox* m_iv = nullptr;
    QPushButton* m_submit = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_maxProfitValue = nullptr;
    QLabel* m_maxLossValue = nullptr;
    QLabel* m_breakevenValue = nullptr;
    QLabel* m_netDebitValue = nullptr;
    QTableWidget* m_legsTable = nullptr;
    std::function<int64_t()> m_nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

} // namespace quorvane
