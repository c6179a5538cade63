// The position size calculator: account, risk per trade, entry, stop, tick size and tick value
// give a whole number of contracts (rounded down, so the risk never exceeds the budget), its
// dollar risk and the 1R to 3R targets. Its inputs live in the "poscalc" settings group. The
// button only hands the size to the order ticket; nothing is submitted from here.
#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace quorvane {

struct PositionSizing {
    double distance = 0.0;      // |entry - stop|, price units
    double ticks = 0.0;         // distance / tick, not rounded
    double riskPerContract = 0.0;
    int contracts = 0;
    bool isLong = true;         // a stop equal to the entry counts as long
    double targets[3] = {0, 0, 0};
};

PositionSizing sizePosition(double account, double riskPct, double entry, double stop, double tickSize,
                            double tickValue);

class PositionCalcWindow : public QWidget {
    Q_OBJECT
public:
    explicit PositionCalcWindow(QWidget* parent = nullptr);
    ~PositionCalcWindow() override;

    static QDoubleSpinBox* makeSpin(int decimals, const QString& suffix, double minimum, double maximum, double step);

    int lastContracts() const { return m_lastContracts; }
    QDoubleSpinBox* input(int index) const { return m_inputs[index]; }
    QLabel* output(int index) const { return m_outputs[index]; }
    QPushButton* sendButton() const { return m_send; }
    // Why the size is 0 where one contract's risk is over the budget; hidden otherwise.
    QLabel* zeroSizeNote() const { return m_zeroNote; }

public slots:
    void recompute();
    void onSendToOrderEntry();

signals:
    void sendToOrderEntry(int contracts, double entry, double stop);

private:
    void store() const;

    QDoubleSpinBox* m_inputs[6] = {};
    QLabel* m_outputs[6] = {};
    QLabel* m_zeroNote = nullptr;
    QPushButton* m_send = nullptr;
    int m_lastContracts = 0;
};

} // namespace quorvane
