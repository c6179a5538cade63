// The dealer-book rule form: the metric, its direction (0DTE share only), the threshold, the
// re-arm interval and a note, with the rule's own description kept in step with the form.
#pragma once

#include "levels/alerts/AlertEntry.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quorvane {

class BookAlertDialog : public QDialog {
public:
    BookAlertDialog(QWidget* parent, const AlertEntry* editing, const QString& symbol);
    AlertEntry result() const;
    void syncForm();

    QLineEdit* symbolEdit() const { return m_symbol; }
    QComboBox* metricCombo() const { return m_metric; }
    QComboBox* directionCombo() const { return m_direction; }
    QLabel* directionLabel() const { return m_directionLabel; }
    QDoubleSpinBox* thresholdSpin() const { return m_threshold; }
    QLabel* thresholdLabel() const { return m_thresholdLabel; }
    QSpinBox* rearmSpin() const { return m_rearm; }
    QLineEdit* noteEdit() const { return m_note; }
    QLabel* descriptionLabel() const { return m_description; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QLineEdit* m_symbol = nullptr;
    QComboBox* m_metric = nullptr;
    QComboBox* m_direction = nullptr;
    QLabel* m_directionLabel = nullptr;
    QDoubleSpinBox* m_threshold = nullptr;
    QLabel* m_thresholdLabel = nullptr;
    QSpinBox* m_rearm = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_description = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QString m_id;
    bool m_armed = true;
    QDateTime m_created;
};

} // namespace quorvane
