// A written plan before a trade: symbol, setup, entry, stop, target, quantity, confidence and
// what would prove it wrong, validated live (reward to risk, dollar risk, share of the account,
// expected R, a score), committed to the settings group "plans" as PENDING and later marked
// TAKEN or SKIPPED. It sends nothing.
#pragma once

#include "core/FigureSpinBox.h"

#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace quorvane {

class TradePlanWindow : public QWidget {
    Q_OBJECT
public:
    struct Validation {
        double rr = 0;
        double dollarRisk = 0;
        double riskPct = 0;
        double winProbability = 0;
        double expectedR = 0;
        double score = 0;
        QString warning; // the target is not on the reward side of the entry
        bool riskKnown = true; // false where a point of the symbol has no known dollar worth
    };
    // Reward to risk of a plan: 0, and a warning, for a target on the stop's side of the entry.
    // The dollar risk counts each point at `dollarsPerPoint` a unit (ES 50); none known, none said.
    static Validation validate(double entry, double stop, double target, int qty, double account, int confidence,
                               std::optional<double> dollarsPerPoint = 1.0);

    explicit TradePlanWindow(QWidget* parent = nullptr);

    QString nextPlanId() const;
    QLineEdit* symbolEdit() const { return m_symbol; }
    QComboBox* setupBox() const { return m_setup; }
    QDoubleSpinBox* entryBox() const { return m_entry; }
    QDoubleSpinBox* stopBox() const { return m_stop; }
    QDoubleSpinBox* targetBox() const { return m_target; }
    QSpinBox* quantityBox() const { return m_qty; }
    QDoubleSpinBox* accountBox() const { return m_account; }
    QSpinBox* confidenceBox() const { return m_confidence; }
    QListWidget* history() const { return m_history; }
    QLabel* line(int i) const { return m_lines[i]; }
    QLabel* warningLine() const { return m_warning; }
    // No wider than the stacked plan needs: see the definition.
    QSize minimumSizeHint() const override;

public slots:
    void onCommit();
    void onSelected(int row);
    void onMarkTaken();
    void onMarkSkipped();
    void recompute();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    void refreshHistory();
    void persistCurrent(const QString& id, const QString& status) const;
    void mark(const char* status);

    QLineEdit* m_symbol = nullptr;
    QComboBox* m_setup = nullptr;
    FigureSpinBox* m_entry = nullptr;
    FigureSpinBox* m_stop = nullptr;
    FigureSpinBox* m_target = nullptr;
    QSpinBox* m_qty = nullptr;
    QDoubleSpinBox* m_account = nullptr;
    QSpinBox* m_confidence = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_lines[5] = {};
    QLabel* m_warning = nullptr;
    QListWidget* m_history = nullptr;
    QBoxLayout* m_columns = nullptr;
};

} // namespace quorvane
