// The price-rule form; see AddAlertDialog.h.
#include "levels/alerts/AddAlertDialog.h"

#include "core/FigureSpinBox.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "levels/alerts/AlertConditions.h"
#include "market/Instruments.h"
#include "market/PriceText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace alertdialogs {

QSpinBox* makeRearmSpin(QWidget* parent, const QString& tooltip) {
    auto* spin = new CountSpinBox(parent);
    spin->setRange(0, 86400);
    spin->setSuffix(QStringLiteral(" s"));
    spin->setSpecialValueText(tr_("off \u2014 fire once"));
    spin->setToolTip(tooltip);
    return spin;
}

QString newRuleId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void fitFigureToSymbol(FigureSpinBox* box, const QString& symbol, double minimum, double maximum) {
    const double level = box->heldFigure();
    // A figure not set yet takes the finest step the symbol is ordered in (a coin's
    // hundred-millionth, a share's cent): a made-up level far below it is a price no share or
    // named coin trades at and would ask for every digit a price can have.
    const QString s = symbol.trimmed();
    const PriceRule rule = level != 0 ? priceRuleForSymbol(s, level) : orderPriceRule(s, 0.0);
    box->fitKeepingFigure(std::max(4, decimalsForTick(rule.tick)), minimum, maximum);
}

} // namespace alertdialogs

AddAlertDialog::AddAlertDialog(QWidget* parent, const AlertEntry* editing, const QString& symbol, double price)
    : QDialog(parent) {
    setWindowTitle(editing ? tr_("Edit Alert") : tr_("New Alert"));
    setMinimumWidth(360);
    auto* form = new QFormLayout;
    m_symbol = new QLineEdit(this);
    m_symbol->setMaxLength(16);
    m_symbol->setPlaceholderText(tr_("ES, NQ, AAPL, ..."));
    m_symbol->setText(editing ? editing->symbol : symbol);
    form->addRow(tr_("Symbol:"), m_symbol);
    m_op = new QComboBox(this);
    for (const alertconditions::OpKind& k : alertconditions::opKinds())
        addWordChoice(m_op, LocaleText([op = k.op] { return AlertEntry::shownOpLabel(op); }), int(k.op));
    if (editing && editing->op >= 0 && editing->op < m_op->count())
        m_op->setCurrentIndex(editing->op);
    form->addRow(tr_("Condition:"), m_op);
    m_threshold = new FigureSpinBox(this);
    // A future or a spread trades below zero (CL printed -37.63, a calendar spread sits there for
    // weeks): its threshold may too. A share or a coin stays at zero and above. Four decimals,
    // or the symbol's own where its tick needs more: at four a SHIB threshold of 0.00001234
    // became 0 (and fired on every print), the yen future's 0.0066455 became 0.0066, and a ZN
    // price in 64ths such as 110.984375 a figure just above it that a print there never reached.
    const auto fitToSymbol = [this](const QString& forSymbol) {
        alertdialogs::fitFigureToSymbol(m_threshold, forSymbol, canTradeBelowZero(forSymbol) ? -1000000000.0 : 0.0,
                                        1000000000.0);
    };
    m_threshold->setRange(-1000000000.0, 1000000000.0);
    m_threshold->setDecimals(12);
    m_threshold->setValue(editing ? editing->threshold : price);
    fitToSymbol(m_symbol->text());
    m_threshold->setSingleStep(0.25);
    connect(m_symbol, &QLineEdit::textEdited, this, fitToSymbol);
    form->addRow(tr_("Threshold:"), m_threshold);
    auto* basis = new QLabel(QStringLiteral("last price \u2014 checked on every trade"), this);
    basis->setToolTip(
        tr_("Evaluated on every live print, and once a second against the last known price when no "
            "print has arrived. Indicator alerts (which DO read bars) are built with \"+ Conditional\u2026\" "
            "and choose a timeframe there."));
    form->addRow(tr_("Basis:"), basis);
    m_rearm = alertdialogs::makeRearmSpin(this, QStringLiteral("0 = one-shot: stays FIRED until you reset it.\nN = "
                                                               "re-arm automatically N seconds after firing."));
    m_rearm->setValue(editing ? editing->cooldownSecs : 0);
    form->addRow(tr_("Re-arm after:"), m_rearm);
    m_note = new QLineEdit(this);
    m_note->setMaxLength(120);
    m_note->setPlaceholderText(tr_("Optional \u2014 context for your future self"));
    m_note->setText(editing ? editing->note : QString());
    form->addRow(tr_("Note:"), m_note);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color:%1").arg(kShort.name()));
    m_problem->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    showLocaleText(buttons->button(QDialogButtonBox::Ok),
                   editing ? LocaleText::fromEnglish("Save") : LocaleText::fromEnglish("Create"));
    // A rule that cannot arm keeps the form open with the reason: closing it as if saved dropped
    // the trader's edit (or the new rule) without a word.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const QString why = refusal(resultEntry());
        if (why.isEmpty())
            return accept();
        m_problem->setText(why);
        m_problem->show();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_symbol, &QLineEdit::textEdited, m_problem, &QWidget::hide);
    connect(m_threshold, &QDoubleSpinBox::valueChanged, m_problem, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    if (editing) {
        m_id = editing->id;
        m_armed = editing->armed;
        m_fired = editing->fired;
        m_created = editing->created;
        m_nextEligibleMs = editing->nextEligibleMs;
        m_timeframe = editing->timeframe.isEmpty() ? QStringLiteral("1D") : editing->timeframe;
    }
    m_threshold->setFocus();
    m_threshold->selectAll();
}

QString AddAlertDialog::refusal(const AlertEntry& rule) {
    if (alertconditions::priceRuleCanArm(rule))
        return {};
    if (rule.symbol.trimmed().isEmpty())
        return tr_("Type the symbol the alert watches.");
    if (rule.threshold == 0 || !std::isfinite(rule.threshold))
        return tr_("Set the price the alert fires at: 0 is no price.");
    return tr_("%1 does not trade below zero.").arg(rule.symbol.trimmed());
}

QString AddAlertDialog::problemText() const { return m_problem->isHidden() ? QString() : m_problem->text(); }

AlertEntry AddAlertDialog::resultEntry() const {
    AlertEntry e;
    e.id = m_id.isEmpty() ? alertdialogs::newRuleId() : m_id;
    e.symbol = m_symbol->text().trimmed().toUpper();
    e.op = static_cast<AlertEntry::Op>(m_op->currentData().toInt());
    e.threshold = m_threshold->value();
    e.armed = m_armed;
    e.fired = m_fired;
    e.created = m_created.isValid() ? m_created : QDateTime::currentDateTimeUtc();
    e.note = m_note->text().trimmed();
    e.cooldownSecs = m_rearm->value();
    e.nextEligibleMs = m_nextEligibleMs;
    e.timeframe = m_timeframe;
    return e;
}

} // namespace quorvane
