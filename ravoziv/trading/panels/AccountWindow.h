// The docked account summary: id and type, cash, buying power, equity, the day's P&L in
// dollars and in percent, open positions and open orders, from the stored account document
// through the engine's account workspace. It computes nothing beyond formatting.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace quorvane {

class AccountV2Workspace;
class EngineHandle;

class AccountWindow : public QWidget {
    Q_OBJECT
public:
    explicit AccountWindow(EngineHandle* engine, QWidget* parent = nullptr);

    void setFromWorkspace(const AccountV2Workspace& ws);
    static void setMoneyText(QLabel* label, double x);
    static void setPnlDollarsText(QLabel* label, double x);
    static void setPnlPctText(QLabel* label, double x);
    static QString groupedF2(double x);

    // Value labels in row order (id, type, cash, buying power, equity, day $, day %, open
    // positions, open orders) and the note.
    QLabel* valueLabel(int row) const { return row >= 0 && row < kRows ? m_values[row] : nullptr; }
    QLabel* noteLabel() const { return m_note; }

public slots:
    void onAccountIngested();
    void onOrdersIngested();

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kRows = 9;
    void buildUi();
    void rebuildFromWorkspace();

    // The account's lines in other currencies (a paper book's euro contracts): said under the
    // dollar figures, which hold none of them.
    struct OtherCurrency {
        QString currency;
        double realized = 0;
        double open = 0;
        double day = 0;
    };
    QList<OtherCurrency> m_others;

    EngineHandle* m_engine = nullptr;
    QLabel* m_values[kRows] = {};
    QLabel* m_note = nullptr;
};

} // namespace quorvane
