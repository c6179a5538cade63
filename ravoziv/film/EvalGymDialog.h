// "Eval Gym — Rehearse a Funded Evaluation": the trader picks a symbol, an account preset or
// rules of their own, the part of each session to trade and the first session's date; the
// dialog hands back the rules and the past New York session windows the film replays one after
// another.
#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "journal/gallery/EvalRun.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;

namespace quorvane {

class EvalGymDialog : public QDialog {
    Q_OBJECT
public:
    // The part of each session traded, in New York time.
    enum WindowKind { FullSession = 0, FirstTwoHours = 1, FirstHour = 2 };

    explicit EvalGymDialog(QWidget* parent = nullptr);

    EvalRules rules() const;
    QString symbol() const;
    int windowKind() const;
    QDate startDate() const;
    // Loads one preset into the fields; an index outside the presets ("Custom") keeps them.
    void applyPreset(int index);

    // The finished sessions of `kind` on weekdays from `start` on (at most 370 days ahead),
    // `count` of them, stopping at the first that ends after `cutoffMs`; their "yyyy-MM-dd"
    // labels go to `labels` when given. Holidays are not known here: a day without tape is
    // skipped by the film.
    static QList<QPair<qint64, qint64>> sessionWindows(const QDate& start, int kind, int count, qint64 cutoffMs,
                                                       QStringList* labels = nullptr);

    QComboBox* accountCombo() const { return m_account; }
    QComboBox* symbolCombo() const { return m_symbol; }
    QComboBox* windowCombo() const { return m_window; }
    QComboBox* trailingKindCombo() const { return m_trailingKind; }
    QSpinBox* startBalanceSpin() const { return m_start; }
    QSpinBox* profitTargetSpin() const { return m_target; }
    QSpinBox* dailyLossSpin() const { return m_daily; }
    QSpinBox* trailingSpin() const { return m_trailing; }
    QSpinBox* maxContractsSpin() const { return m_contracts; }
    QSpinBox* minDaysSpin() const { return m_minDays; }
    QSpinBox* sessionsSpin() const { return m_sessions; }
    QCheckBox* failsRunCheck() const { return m_fails; }
    QDateEdit* firstSessionEdit() const { return m_firstSession; }

private:
    void onRuleEdited();
    void placeFirstSession();

    QComboBox* m_symbol = nullptr;
    QComboBox* m_account = nullptr;
    QSpinBox* m_start = nullptr;
    QSpinBox* m_target = nullptr;
    QSpinBox* m_daily = nullptr;
    QCheckBox* m_fails = nullptr;
    QSpinBox* m_trailing = nullptr;
    QComboBox* m_trailingKind = nullptr;
    QSpinBox* m_contracts = nullptr;
    QSpinBox* m_minDays = nullptr;
    QSpinBox* m_sessions = nullptr;
    QComboBox* m_window = nullptr;
    QDateEdit* m_firstSession = nullptr;
    QList<EvalRules> m_presets;
};

} // namespace quorvane
