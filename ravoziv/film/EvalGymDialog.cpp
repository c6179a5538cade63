// The evaluation gym's set-up dialog; see EvalGymDialog.h.
#include "film/EvalGymDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"

namespace quorvane {

namespace {

QLabel* mutedNote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#9aa0a6; font-size:9px;"));
    return label;
}

// A whole-dollar amount from 0 to 1,000,000, stepped by 250. The minimum of 0 matters to the
// limits: Qt shows a special value text in place of the minimum, which is how a limit of 0 reads
// as "none".
QSpinBox* dollars(QWidget* parent) {
    auto* spin = new CountSpinBox(parent);
    spin->setRange(0, 1000000);
    spin->setSingleStep(250);
    spin->setPrefix(QStringLiteral("$"));
    spin->setGroupSeparatorShown(true);
    return spin;
}

// Qt numbers the days from Monday 1 to Sunday 7, so 5 is Friday. An invalid date gives 0 and would
// pass as a weekday, so callers hand in valid dates.
bool isWeekday(const QDate& d) { return d.dayOfWeek() <= 5; }

// Yesterday on New York's calendar, whatever the machine's zone.
QDate newYorkYesterday() { return newYorkDate(fixedOrWallNowMs()).addDays(-1); }

} // namespace

// Fills the fields first and connects them last, so adding combo entries and setting ranges sets
// off no handler. The first preset and the first session are then put in place by direct calls.
EvalGymDialog::EvalGymDialog(QWidget* parent) : QDialog(parent), m_presets(evalPresets()) {
    setWindowTitle(tr_("Eval Gym — Rehearse a Funded Evaluation"));
    setMinimumWidth(560);
    auto* root = new QVBoxLayout(this);
    root->addWidget(mutedNote(QStringLiteral("Trade an evaluation on real recorded sessions, one after another, with "
                                             "its rules enforced:\nthe account ends every day flat, and a rule you "
                                             "break ends the day or the run, as set below."),
                              this));
    auto* form = new QFormLayout;
    m_symbol = new QComboBox(this);
    m_symbol->addItems({QStringLiteral("ES"), QStringLiteral("MES"), QStringLiteral("NQ"), QStringLiteral("MNQ")});
    m_account = new QComboBox(this);
    // Presets go in by list order, so a combo index is also an index into m_presets. "Custom"
    // follows at index m_presets.size(), and rules(), applyPreset and onRuleEdited rely on it
    // being last.
    for (const EvalRules& r : m_presets)
        m_account->addItem(r.name);
    addWordChoice(m_account, "Custom");
    m_start = dollars(this);
    m_target = dollars(this);
    m_daily = dollars(this);
    m_daily->setSpecialValueText(tr_("none"));
    m_fails = new QCheckBox(QStringLiteral("Breaking it fails the run (otherwise it ends the day)"), this);
    m_trailing = dollars(this);
    m_trailing->setSpecialValueText(tr_("none"));
    // The order is a contract: rules() reads entry 0 as intraday, and applyPreset selects 0 or 1
    // to match.
    m_trailingKind = new QComboBox(this);
    addWordChoice(m_trailingKind, "Trails intraday (open P&L counts)");
    addWordChoice(m_trailingKind, "Trails at the end of each day");
    m_contracts = new CountSpinBox(this);
    m_contracts->setRange(1, 100);
    m_minDays = new CountSpinBox(this);
    m_minDays->setRange(1, 20);
    m_sessions = new CountSpinBox(this);
    m_sessions->setRange(1, 10);
    // The entries follow the WindowKind values 0, 1 and 2, because windowKind() hands back the
    // bare index.
    m_window = new QComboBox(this);
    addWordChoice(m_window, "Full cash session, 09:30-16:00 ET");
    addWordChoice(m_window, "First two hours, 09:30-11:30 ET");
    addWordChoice(m_window, "First hour, 09:30-10:30 ET");
    m_firstSession = new QDateEdit(this);
    m_firstSession->setCalendarPopup(true);
    m_firstSession->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QDate yesterday = newYorkYesterday();
    // With both ends included this offers 365 days, and Qt keeps a date set later inside them.
    m_firstSession->setDateRange(yesterday.addDays(-364), yesterday);
    form->addRow(tr_("Symbol"), m_symbol);
    form->addRow(tr_("Account"), m_account);
    form->addRow(tr_("Starting balance"), m_start);
    form->addRow(tr_("Profit target"), m_target);
    form->addRow(tr_("Daily loss limit"), m_daily);
    form->addRow(QString(), m_fails);
    form->addRow(tr_("Trailing drawdown"), m_trailing);
    form->addRow(QString(), m_trailingKind);
    form->addRow(tr_("Max contracts"), m_contracts);
    form->addRow(tr_("Minimum trading days"), m_minDays);
    form->addRow(tr_("Sessions"), m_sessions);
    form->addRow(tr_("Each session"), m_window);
    form->addRow(tr_("First session"), m_firstSession);
    root->addLayout(form);
    root->addWidget(mutedNote(QStringLiteral("The presets are shaped like common evaluations. Firms differ, so set "
                                             "these to your firm's exact rules.\nMoney is gross: practice fills carry "
                                             "no commissions. A day with no recorded tape is skipped, and the report "
                                             "says so."),
                              this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    showLocaleText(buttons->button(QDialogButtonBox::Ok), LocaleText::fromEnglish("Start the evaluation"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);

    connect(m_account, &QComboBox::currentIndexChanged, this, &EvalGymDialog::applyPreset);
    for (QSpinBox* spin : {m_start, m_target, m_daily, m_trailing, m_contracts, m_minDays})
        connect(spin, &QSpinBox::valueChanged, this, &EvalGymDialog::onRuleEdited);
    connect(m_sessions, &QSpinBox::valueChanged, this, &EvalGymDialog::placeFirstSession);
    // Entry 0 is already current after filling the combo, so no change signal would load the first
    // preset.
    applyPreset(0);
    // Needed even after applyPreset: a preset with one session leaves the spin box at its initial
    // 1, and an unchanged value sends no signal to place the date.
    placeFirstSession();
}

// Reads the fields as they stand, so edited amounts come through; only the name is taken from the
// preset list. A limit shown as "none" comes back as 0.
EvalRules EvalGymDialog::rules() const {
    EvalRules r;
    const int index = m_account->currentIndex();
    r.name = index < 0 || index >= m_presets.size() ? tr_("Custom") : m_presets.at(index).name;
    r.startBalance = m_start->value();
    r.profitTarget = m_target->value();
    r.dailyLossLimit = m_daily->value();
    r.dailyLossFails = m_fails->isChecked();
    r.trailingDrawdown = m_trailing->value();
    r.trailingIntraday = m_trailingKind->currentIndex() == 0;
    r.maxContracts = m_contracts->value();
    r.minDays = m_minDays->value();
    r.sessions = m_sessions->value();
    return r;
}

QString EvalGymDialog::symbol() const { return m_symbol->currentText(); }

int EvalGymDialog::windowKind() const { return m_window->currentIndex(); }

QDate EvalGymDialog::startDate() const { return m_firstSession->date(); }

// Runs from the constructor and when the account combo changes. Choosing "Custom" leaves at the
// range check, so the amounts on show become the starting point for editing.
void EvalGymDialog::applyPreset(int index) {
    if (index < 0 || index >= m_presets.size())
        return;
    const EvalRules& p = m_presets.at(index);
    // Without the blocking, the first changed amount would reach onRuleEdited while the other
    // fields still hold the former values. That mix differs from the newly chosen preset and would
    // flip the account to "Custom" partway through the load.
    QSpinBox* const quiet[] = {m_start, m_target, m_daily, m_trailing, m_contracts, m_minDays};
    // The former state is put back rather than a plain false, so a block set by a caller outlasts
    // this call.
    bool wasBlocked[6];
    for (int i = 0; i < 6; ++i)
        wasBlocked[i] = quiet[i]->blockSignals(true);
    m_start->setValue(int(p.startBalance));
    m_target->setValue(int(p.profitTarget));
    m_daily->setValue(int(p.dailyLossLimit));
    m_fails->setChecked(p.dailyLossFails);
    m_trailing->setValue(int(p.trailingDrawdown));
    m_trailingKind->setCurrentIndex(p.trailingIntraday ? 0 : 1);
    m_contracts->setValue(p.maxContracts);
    m_minDays->setValue(p.minDays);
    for (int i = 0; i < 6; ++i)
        quiet[i]->blockSignals(wasBlocked[i]);
    // Not blocked: a preset with another session count moves the first session with it.
    m_sessions->setValue(p.sessions);
}

// An edited amount no longer matches the preset: the rules become the trader's own, the edited
// values kept.
void EvalGymDialog::onRuleEdited() {
    // Once the account is "Custom" there is nothing left to compare; typing a preset's amounts
    // back in does not select that preset again.
    const int index = m_account->currentIndex();
    if (index < 0 || index >= m_presets.size())
        return;
    const EvalRules& p = m_presets.at(index);
    const EvalRules now = rules();
    if (p.startBalance == now.startBalance && p.profitTarget == now.profitTarget &&
        p.dailyLossLimit == now.dailyLossLimit && p.trailingDrawdown == now.trailingDrawdown &&
        p.maxContracts == now.maxContracts && p.minDays == now.minDays)
        return;
    const bool was = m_account->blockSignals(true);
    // "Custom" is the last entry. The switch is made with signals blocked, so listeners to the
    // combo do not take it for a choice by the trader.
    m_account->setCurrentIndex(m_account->count() - 1);
    m_account->blockSignals(was);
}

// The first session goes back as many weekdays from yesterday as there are sessions, so the
// run ends on the most recent one.
void EvalGymDialog::placeFirstSession() {
    const QDate yesterday = newYorkYesterday();
    QDate day = yesterday, earliest;
    int counted = 0;
    // Walks back from yesterday and keeps the last weekday counted. If yesterday is a Sunday and 3
    // sessions are wanted, Sunday and Saturday are passed over, Friday, Thursday and Wednesday
    // count, and Wednesday is set. The spin box stops at 10 sessions, which span at most 14 days,
    // well inside the bound of 60.
    for (int looked = 0; looked < 60 && counted < m_sessions->value(); ++looked, day = day.addDays(-1))
        if (isWeekday(day)) {
            ++counted;
            earliest = day;
        }
    m_firstSession->setDate(earliest.isValid() ? earliest : yesterday);
}

// Windows come out in date order, one label appended per window, so labels and windows share an
// index when the label list starts empty. Fewer than `count` come back when the cutoff or the
// 370-day bound is reached first.
QList<QPair<qint64, qint64>> EvalGymDialog::sessionWindows(const QDate& start, int kind, int count, qint64 cutoffMs,
                                                           QStringList* labels) {
    QList<QPair<qint64, qint64>> out;
    if (count <= 0 || !start.isValid())
        return out;
    const QTime open = regularOpenTime();
    // A kind outside the two short ones falls through to the full session. From a 09:30 open the
    // short windows end at 11:30 and 10:30.
    const QTime close = kind == FirstTwoHours ? open.addSecs(2 * 3600)
                        : kind == FirstHour   ? open.addSecs(3600)
                                              : regularCloseTime();
    for (int i = 0; i < 370 && out.size() < count; ++i) {
        const QDate day = start.addDays(i);
        if (!isWeekday(day))
            continue;
        // Each day is converted on its own, so a window keeps its New York clock time when
        // daylight saving changes between two sessions.
        const qint64 from = newYorkMs(day, open);
        const qint64 to = newYorkMs(day, close);
        // Later days end later still, so the first window past the cutoff ends the search. A
        // window that ends exactly at the cutoff is kept.
        if (to > cutoffMs)
            break;
        out.append({from, to});
        if (labels)
            labels->append(day.toString(Qt::ISODate));
    }
    return out;
}

} // namespace quorvane
