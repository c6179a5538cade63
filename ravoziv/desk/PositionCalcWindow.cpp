// The position size calculator; see PositionCalcWindow.h.
#include "desk/PositionCalcWindow.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>

#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/WholeCount.h"
#include "market/PriceText.h"

namespace quorvane {

namespace {

// Captions apart from the rows, so the text collector reads them as the list they are.
constexpr const char* kInputCaptions[] = {
    "Account size:", "Risk per trade:", "Entry price:", "Stop price:", "Tick size:", "Tick value:"};

struct SpinRow {
    const char* key;
    double fallback;
    double minimum;
    double maximum;
    int decimals;
    double step;
    const char* suffix;
};

constexpr SpinRow kSpinRows[] = {
    {"poscalc/account", 25000, 0, 1e9, 2, 100, " $"},      {"poscalc/risk_pct", 1.0, 0.01, 100, 2, 0.05, " %"},
    {"poscalc/entry", 5827.25, 0, 1e9, 4, 0.25, ""},       {"poscalc/stop", 5820.0, 0, 1e9, 4, 0.25, ""},
    {"poscalc/tick_size", 0.25, 0.0001, 100, 4, 0.01, ""}, {"poscalc/tick_value", 12.5, 0.0001, 10000, 4, 0.5, " $"},
};

constexpr const char* kOutputCaptions[] = {"Position size:", "$ Risk:",     "Stop distance:",
                                           "1R target:",     "2R target:", "3R target:"};

} // namespace

PositionSizing sizePosition(double account, double riskPct, double entry, double stop, double tickSize,
                            double tickValue) {
    PositionSizing s;
    s.distance = std::fabs(entry - stop);
    s.ticks = tickSize > 0 ? s.distance / tickSize : 0.0;
    s.riskPerContract = s.ticks * tickValue;
    // A stop five cents off at a dollar a cent risks 5.000000000000004: a budget of 100 buys 20
    // contracts, not the 19 its quotient floored to.
    s.contracts = s.riskPerContract > 0 ? int(wholeAtOrBelow(account * riskPct / 100.0 / s.riskPerContract)) : 0;
    s.isLong = entry >= stop;
    for (int k = 1; k <= 3; ++k)
        s.targets[k - 1] = s.isLong ? entry + k * s.distance : entry - k * s.distance;
    return s;
}

QDoubleSpinBox* PositionCalcWindow::makeSpin(int decimals, const QString& suffix, double minimum, double maximum,
                                             double step) {
    auto* spin = new FigureSpinBox;
    spin->setDecimals(decimals);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    if (!suffix.isEmpty())
        spin->setSuffix(suffix);
    spin->setMinimumWidth(120);
    return spin;
}

PositionCalcWindow::PositionCalcWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr_("Position Size"));
    setMinimumSize(320, 420);
    QSettings settings;
    auto* inputs = new QGroupBox(tr_("Inputs"), this);
    auto* inputForm = new QFormLayout(inputs);
    for (int i = 0; i < 6; ++i) {
        const SpinRow& r = kSpinRows[i];
        m_inputs[i] = makeSpin(r.decimals, QString::fromUtf8(r.suffix), r.minimum, r.maximum, r.step);
        m_inputs[i]->setValue(settings.value(QLatin1String(r.key), r.fallback).toDouble());
        inputForm->addRow(tr_(kInputCaptions[i]), m_inputs[i]);
    }
    auto* outputs = new QGroupBox(tr_("Output"), this);
    auto* outputForm = new QFormLayout(outputs);
    for (int i = 0; i < 6; ++i) {
        m_outputs[i] = new QLabel(outputs);
        m_outputs[i]->setStyleSheet(
            i == 0 ? QStringLiteral("QLabel { color: #F0F0F0; font-size: 12pt; font-weight: bold; }")
                   : QStringLiteral("QLabel { color: #d0d0d6; font-family:'Tahoma','Verdana','Segoe "
                                    "UI','Arial',sans-serif; }"));
        // A longer translation wraps between its words; the figures stay whole.
        m_outputs[i]->setWordWrap(i > 0);
        outputForm->addRow(tr_(kOutputCaptions[i]), m_outputs[i]);
    }
    // "0 ctr" alone reads like a fault of the form; the trader is told that the budget buys no
    // contract at this stop. Hidden while the size is 1 or more, so the form is laid out as
    // without it.
    m_zeroNote = new QLabel(this);
    m_zeroNote->setObjectName(QStringLiteral("zeroSizeNote"));
    m_zeroNote->setWordWrap(true);
    m_zeroNote->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kWarning.name()));
    m_zeroNote->hide();
    m_send = new QPushButton(tr_("Use in Order Entry \u2192"), this);
    m_send->setToolTip(tr_("Lands this size in the order ticket quantity \u2014 nothing submits."));
    connect(m_send, &QPushButton::clicked, this, &PositionCalcWindow::onSendToOrderEntry);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputs);
    layout->addWidget(outputs);
    layout->addWidget(m_zeroNote);
    layout->addWidget(m_send);
    layout->addStretch(1);
    for (QDoubleSpinBox* spin : m_inputs)
        connect(spin, &QDoubleSpinBox::valueChanged, this, &PositionCalcWindow::recompute);
    recompute();
}

PositionCalcWindow::~PositionCalcWindow() { store(); }

void PositionCalcWindow::store() const {
    QSettings settings;
    for (int i = 0; i < 6; ++i)
        settings.setValue(QLatin1String(kSpinRows[i].key), m_inputs[i]->value());
}

void PositionCalcWindow::recompute() {
    const double entry = m_inputs[2]->value();
    const double tickValue = m_inputs[5]->value();
    const PositionSizing s = sizePosition(m_inputs[0]->value(), m_inputs[1]->value(), entry, m_inputs[3]->value(),
                                          m_inputs[4]->value(), tickValue);
    showLocaleText(m_outputs[0], LocaleText([a0 = s.contracts] { return tr_("%1 ctr").arg(a0); }));
    // Ticks are written with one decimal: the form of a written fraction ("1,5 tick", "2.0 ticks").
    m_outputs[1]->setText(trCountDecimal("$%1 (%2 tick \u00D7 $%3)", "$%1 (%2 ticks \u00D7 $%3)", s.ticks, 1)
                              .arg(numtext::number(s.riskPerContract * s.contracts, 'f', 2),
                                   numtext::number(s.ticks, 'f', 1), numtext::number(tickValue, 'f', 2)));
    // The distance and the targets are prices: written in the decimals the tick writes, so a
    // currency pair's 20-pip stop reads "0.0020 pts" and its target 1.0870, not "0.00" and 1.09
    // (two decimals at least, so a 0.25 tick still reads 7.25 and 5834.50).
    const int priceDigits = decimalsForTick(m_inputs[4]->value());
    m_outputs[2]->setText(trCountDecimal("%1 pts (%2 tick)", "%1 pts (%2 ticks)", s.ticks, 1)
                              .arg(numtext::number(s.distance, 'f', priceDigits), numtext::number(s.ticks, 'f', 1)));
    for (int k = 1; k <= 3; ++k)
        m_outputs[2 + k]->setText(tr_("%1  ($%2 profit)")
                                      .arg(numtext::number(s.targets[k - 1], 'f', priceDigits),
                                           numtext::number(k * s.contracts * s.riskPerContract, 'f', 2)));
    const double budget = m_inputs[0]->value() * m_inputs[1]->value() / 100.0;
    const bool overBudget = s.contracts == 0 && s.riskPerContract > 0;
    if (overBudget)
        m_zeroNote->setText(tr_("One contract risks $%1, more than the $%2 risk budget")
                                .arg(numtext::number(s.riskPerContract, 'f', 2), numtext::number(budget, 'f', 2)));
    m_zeroNote->setVisible(overBudget);
    m_lastContracts = s.contracts;
    m_send->setEnabled(s.contracts > 0);
    // Every edit is kept at once: a crash would otherwise lose the whole session's inputs.
    store();
}

void PositionCalcWindow::onSendToOrderEntry() {
    if (m_lastContracts >= 1)
        emit sendToOrderEntry(m_lastContracts, m_inputs[2]->value(), m_inputs[3]->value());
}

} // namespace quorvane
