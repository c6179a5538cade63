// The indicator-rule form: one to six conditions over the price and any study output, joined
// by AND or OR left to right, on one bar timeframe; symbols without an intraday series are held
// to the daily timeframe.
#pragma once

#include "core/FigureSpinBox.h"
#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/AlertableStudyOutputs.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace quorvane {

class ConditionalAlertDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 6;

    struct RowWidgets {
        QComboBox* connector = nullptr;
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        FigureSpinBox* value = nullptr;
        QWidget* row = nullptr;
    };

    explicit ConditionalAlertDialog(QWidget* parent = nullptr, const AlertEntry* editing = nullptr);
    AlertEntry resultEntry() const { return m_built; }
    RowWidgets buildRow(int index);

    const std::vector<RowWidgets>& rows() const { return m_rows; }
    QLineEdit* symbolEdit() const { return m_symbol; }
    QLineEdit* noteEdit() const { return m_note; }
    QComboBox* timeframeCombo() const { return m_timeframe; }
    QLabel* hintLabel() const { return m_hint; }
    QSpinBox* rearmSpin() const { return m_rearm; }
    const std::vector<AlertableStudyOutput>& outputs() const { return m_outputs; }

public slots:
    void addRow();
    void removeLastRow();
    void refreshTimeframeAvailability();
    void accept() override;

private:
    QLineEdit* m_symbol = nullptr;
    QLineEdit* m_note = nullptr;
    QComboBox* m_timeframe = nullptr;
    QLabel* m_hint = nullptr;
    QSpinBox* m_rearm = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<RowWidgets> m_rows;
    std::vector<AlertableStudyOutput> m_outputs;
    AlertEntry m_built;
    QString m_id;
    bool m_armed = true;
    bool m_fired = false;
    QDateTime m_created;
    int64_t m_nextEligibleMs = 0;
};

} // namespace quorvane
