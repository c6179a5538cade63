// The price-rule form: one operator and one threshold on the last trade price. It builds the rule
// and stays open, saying why, while the rule cannot arm (no symbol, a threshold of 0, a share
// below zero); storing it is the caller's job.
#pragma once

#include "core/FigureSpinBox.h"
#include "levels/alerts/AlertEntry.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quorvane {

class AddAlertDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddAlertDialog(QWidget* parent = nullptr, const AlertEntry* editing = nullptr,
                            const QString& symbol = QStringLiteral("ES"), double price = 0);
    AlertEntry resultEntry() const;
    // Why a rule from this form cannot arm, in the trader's words; empty when it can.
    static QString refusal(const AlertEntry& rule);
    // The reason shown under the form after a refused OK; empty while none is shown.
    QString problemText() const;

    QLineEdit* symbolEdit() const { return m_symbol; }
    QComboBox* opCombo() const { return m_op; }
    QDoubleSpinBox* thresholdSpin() const { return m_threshold; }
    QSpinBox* rearmSpin() const { return m_rearm; }
    QLineEdit* noteEdit() const { return m_note; }

private:
    QLineEdit* m_symbol = nullptr;
    QComboBox* m_op = nullptr;
    FigureSpinBox* m_threshold = nullptr;
    QSpinBox* m_rearm = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_problem = nullptr;
    QString m_id;
    bool m_armed = true;
    bool m_fired = false;
    QDateTime m_created;
    int64_t m_nextEligibleMs = 0;
    QString m_timeframe = QStringLiteral("1D");
};

namespace alertdialogs {
// "Re-arm after": 0 to 86 400 s, " s", "off — fire once" at 0.
QSpinBox* makeRearmSpin(QWidget* parent, const QString& tooltip);
QString newRuleId();
// Fits a price figure's field to the symbol as it stands: four decimals, or the symbol's own
// where its tick at the figure's level needs more, the figure the trader set kept whole
// (FigureSpinBox::fitKeepingFigure). With no figure to go by a coin takes the finest digits it
// may trade in.
void fitFigureToSymbol(FigureSpinBox* box, const QString& symbol, double minimum, double maximum);
} // namespace alertdialogs

} // namespace quorvane
