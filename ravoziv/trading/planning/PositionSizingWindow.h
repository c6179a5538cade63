// The position-size calculator: account, entry and stop of the desk's symbol become a whole
// count under a fixed risk, half Kelly or a daily volatility target, the risk never above 5 %
// of the account in any mode. The count goes to the ticket with its symbol; this window places
// nothing. A contract priced in another currency than the account's dollars is sized at the
// rate typed for that currency. Its inputs are kept in the settings group "position_sizing".
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quorvane {

class FigureSpinBox;
class SymbolBus;

class PositionSizingWindow : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        int mode = 0; // 0 fixed risk, 1 half Kelly, 2 volatility target
        double account = 100000, entry = 100, stop = 98;
        double riskPct = 0.5;
        double winRatePct = 55, avgWinR = 2, avgLossR = 1;
        double atrPct = 1.5, targetVol = 500;
        double multiplier = 1; // point value of one unit of the symbol
        bool contractKnown = true; // false for a future the contract table does not hold
        // What one unit of the currency the symbol's price is counted in is worth in USD, the
        // account's currency: 1 for a dollar price, the typed rate for a euro contract (FDAX's
        // points are euros), 0 while no rate is typed.
        double usdPerQuote = 1;
        bool fractional = false; // a coin: counted in ten-thousandths, not whole units
        // Bought on a securities margin, whose 4x notional headroom a count is held to. A future's
        // margin is the exchange's own performance bond: ES at 6800 is 340000 a contract, and
        // two on an account of 100000 are routine, no margin fault.
        bool securitiesMargin = true;
        // The smallest price step the entry and stop are typed in: a coin's risk is told from
        // no risk by it, since a coin under a cent risks less than a tenth of a cent on any stop.
        double priceStep = 0.01;
    };
    struct Result {
        int shares = 0;       // whole units, what the ticket takes
        double quantity = 0;  // the count shown: shares, or a coin's count to 1e-4 (never rounded up)
        double ofOne = 0;     // what the inputs size when that is a fraction of one whole unit, else 0
        double riskPerUnit = 0; // |E - S| x multiplier
        double dollarRisk = 0;
        double riskPctOfAccount = 0;
        bool riskCapped = false; // the mode asked for more than 5 % and was held there
        double notional = 0;
        bool clamped = false; // the count was held at the largest 32-bit integer
        bool unknown = false; // no count: the symbol's point value is not known
        QString warning;
    };
    // The most of the account any mode risks: the fixed mode's own upper bound.
    static constexpr double kMaxRiskPct = 5.0;
    // A coin's count is cut down to whole ten-thousandths.
    static constexpr double kCoinSteps = 1e4;
    static Result compute(const Inputs& in);

    explicit PositionSizingWindow(SymbolBus* bus, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    int shares() const { return m_shares; }
    QComboBox* modeBox() const { return m_mode; }
    QDoubleSpinBox* input(const char* key) const;
    // The rate of the symbol's price currency in USD, shown only for a symbol priced in another.
    QDoubleSpinBox* rateInput() const { return m_rate; }
    QPushButton* sendButton() const { return m_send; }
    QString resultText() const;
    QString warningText() const;
    // Room for the figure lines unfolded: they fold only in a column narrower than that.
    QSize sizeHint() const override;

signals:
    void sendToOrderEntry(const QString& symbol, int shares, double entry, double stop);

public slots:
    void recompute();
    void onModeChanged(int index);
    void onSendToOrderEntry();
    void setSymbol(const QString& symbol);

private:
    void buildUi();
    void loadInputs();
    void persistInputs() const;
    Inputs currentInputs() const;
    // The entry and stop take the decimals of the symbol's tick: 6E's 1.08125 is no "1.08".
    void applyPriceDecimals();
    // Shows the rate row for the symbol's price currency with that currency's stored rate.
    void showRateFor(const QString& currency);

    QString m_symbol = QStringLiteral("AAPL");
    int m_shares = 0;
    QComboBox* m_mode = nullptr;
    QLabel* m_title = nullptr;
    QGroupBox* m_boxes[3] = {};
    FigureSpinBox* m_inputs[9] = {};
    QDoubleSpinBox* m_rate = nullptr;
    QLabel* m_rateLabel = nullptr;
    QFormLayout* m_accountForm = nullptr;
    QString m_rateCurrency; // the currency m_rate holds a rate for, empty for a dollar price
    QLabel* m_lines[6] = {};
    QLabel* m_warning = nullptr;
    QPushButton* m_send = nullptr;
    bool m_loading = false;
};

} // namespace quorvane
