// The position-size calculator's arithmetic, form and stored inputs.
#include "trading/planning/PositionSizingWindow.h"

#include "core/FigureSpinBox.h"
#include "core/Translation.h"
#include "core/WholeCount.h"
#include "core/WidgetRetranslation.h"
#include "core/numtext.h"
#include "market/ChartFetchSymbol.h"
#include "market/Instruments.h"
#include "market/PriceText.h"
#include "shell/SymbolBus.h"
#include "core/ShownWords.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

struct InputRow {
    const char* label;
    int box; // -1 the account group, else the mode group
    const char* key;
    double minimum, maximum, step;
    const char* suffix;
    double value;
    const char* sense = nullptr; // the label's meaning here, where the word has more than one
};

// In the order of m_inputs.
constexpr InputRow kInputRows[] = {
    {"Account size", -1, "acct", 100, 1e9, 1000, " USD", 100000},
    {"Entry", -1, "entry", 0.01, 1e6, 1, "", 100},
    {"Stop", -1, "stop", 0.01, 1e6, 1, "", 98, "Stop order type"}, // the stop price, not a halt
    {"Risk per trade", 0, "risk_pct", 0.05, 5, 1, " %", 0.5},
    {"Win rate", 1, "win_rate", 1, 99, 1, " %", 55},
    {"Avg win (R)", 1, "avg_win_r", 0.1, 20, 1, "", 2},
    {"Avg loss (R)", 1, "avg_loss_r", 0.1, 20, 1, "", 1},
    {"ATR %", 2, "atr_pct", 0.05, 20, 1, " %", 1.5},
    {"Target daily vol $", 2, "target_vol", 1, 1e6, 50, " USD", 500},
};

constexpr const char* kSizingGroup = "position_sizing";

// The stored rate of one unit of a price currency in USD ("usd_per_eur").
QString rateKey(const QString& currency) { return QStringLiteral("usd_per_") + currency.toLower(); }
constexpr const char* kUndefinedRisk = QT_TR_NOOP("Stop equals entry — undefined risk.");
constexpr const char* kZeroCount = QT_TR_NOOP("Inputs resolve to 0 shares.");

} // namespace

PositionSizingWindow::Result PositionSizingWindow::compute(const Inputs& in) {
    Result r;
    if (!in.contractKnown) {
        // A count from a guessed point value would put an unknown amount at risk.
        r.unknown = true;
        r.warning = QStringLiteral(QT_TR_NOOP("Contract unknown — no point value to size it by."));
        return r;
    }
    if (!(in.usdPerQuote > 0)) {
        // Euro points counted as dollars would put the rate's difference more at risk.
        r.unknown = true;
        r.warning = QStringLiteral(QT_TR_NOOP("Priced in another currency — type its rate in USD to size it."));
        return r;
    }
    const double a = in.account;
    // One unit's worth in the account's dollars for each point of price.
    const double pointWorth = std::max(in.multiplier, 0.0) * in.usdPerQuote;
    const double perUnit = std::abs(in.entry - in.stop) * pointWorth;
    // A tenth of a cent is no risk on a share or a contract. A coin of 0.00001234 on a stop at
    // 0.00001200 risks 0.00000034 a coin, a real stop of 34 steps: it is no risk only under half
    // of its own step.
    const double noRisk = in.fractional ? 0.5 * in.priceStep * pointWorth : 0.001;
    r.riskPerUnit = perUnit;
    const double maxRisk = a * kMaxRiskPct / 100.0;
    double quotient = 0;
    QString modeWarning;
    switch (in.mode) {
    case 0:
        if (perUnit <= noRisk)
            modeWarning = QString::fromUtf8(kUndefinedRisk);
        else
            quotient = a * std::min(in.riskPct, kMaxRiskPct) / 100.0 / perUnit;
        break;
    case 1: {
        const double p = in.winRatePct / 100.0;
        if (in.avgWinR <= 0.001 || in.avgLossR <= 0.001)
            break;
        const double b = in.avgWinR / in.avgLossR;
        const double kelly = (p * b - (1 - p)) / b;
        if (kelly <= 0)
            modeWarning = QStringLiteral(QT_TR_NOOP("Negative edge — Kelly says skip this trade."));
        if (perUnit > noRisk) {
            double fraction = std::max(kelly, 0.0) * 0.5;
            // Half Kelly of a good record is far above what one trade should risk.
            if (fraction * 100 > kMaxRiskPct) {
                fraction = kMaxRiskPct / 100.0;
                r.riskCapped = true;
            }
            quotient = a * fraction / perUnit;
        }
        break;
    }
    case 2: {
        // A day's move is a share of the price's size, below zero too (crude at -5).
        const double v = std::abs(in.entry) * in.atrPct / 100.0 * pointWorth;
        if (perUnit <= noRisk) {
            // The count would carry a risk nobody can state.
            modeWarning = QString::fromUtf8(kUndefinedRisk);
        } else if (v > noRisk) {
            quotient = in.targetVol / v;
            if (quotient * perUnit > maxRisk) {
                quotient = maxRisk / perUnit;
                r.riskCapped = true;
            }
        }
        break;
    }
    default:
        break;
    }
    if (quotient >= double(std::numeric_limits<int32_t>::max()) + 1.0) {
        r.shares = std::numeric_limits<int32_t>::max();
        r.clamped = true;
    } else {
        r.shares = std::max(0, int(wholeAtOrBelow(quotient)));
    }
    // A coin trades in fractions: 500 dollars over a 1200-dollar stop is 0.4166 BTC, not 0.
    r.quantity = in.fractional && !r.clamped ? wholeAtOrBelow(std::max(quotient, 0.0) * kCoinSteps) / kCoinSteps
                                             : double(r.shares);
    if (r.quantity <= 0 && quotient > 0 && quotient < 1)
        r.ofOne = quotient;
    r.dollarRisk = perUnit * r.quantity;
    r.riskPctOfAccount = a > 0 ? r.dollarRisk / a * 100.0 : 0;
    r.notional = std::abs(in.entry) * pointWorth * r.quantity;
    if (in.securitiesMargin && r.notional > 4 * a)
        r.warning = QStringLiteral(QT_TR_NOOP("Notional > 4× account — exceeds Reg-T margin headroom."));
    else if (!modeWarning.isEmpty())
        r.warning = modeWarning;
    else if (r.quantity <= 0)
        r.warning = QString::fromUtf8(kZeroCount);
    else if (r.shares < 1)
        r.warning = QStringLiteral(QT_TR_NOOP("Less than one whole coin — the ticket takes whole units."));
    if (r.clamped && r.warning.isEmpty())
        r.warning = QStringLiteral(QT_TR_NOOP("The count is held at 2147483647 — check the inputs."));
    return r;
}

PositionSizingWindow::PositionSizingWindow(SymbolBus* bus, QWidget* parent) : QWidget(parent) {
    buildUi();
    if (bus) {
        if (!bus->symbol().isEmpty())
            m_symbol = bus->symbol();
        // The count is sized for the desk's symbol: its point value decides the risk per unit.
        connect(bus, &SymbolBus::symbolChanged, this, &PositionSizingWindow::setSymbol);
    }
    applyPriceDecimals();
    loadInputs();
    onModeChanged(m_mode->currentIndex());
}

QDoubleSpinBox* PositionSizingWindow::input(const char* key) const {
    for (int i = 0; i < 9; ++i)
        if (qstrcmp(kInputRows[i].key, key) == 0)
            return m_inputs[i];
    return nullptr;
}

void PositionSizingWindow::buildUi() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("color:#FF6B35; font-weight:bold; font-size:12pt;"));
    v->addWidget(m_title);
    m_mode = new QComboBox(this);
    addWordChoice(m_mode, "Fixed-Risk %");
    addWordChoice(m_mode, "Kelly Fraction (½ Kelly)");
    addWordChoice(m_mode, "Vol-Targeted (ATR%)");
    v->addWidget(m_mode);
    auto* account = new QGroupBox(tr_("Account"), this);
    auto* accountForm = new QFormLayout(account);
    const char* titles[3] = {QT_TR_NOOP("Fixed-Risk"), QT_TR_NOOP("Kelly"), QT_TR_NOOP("Vol-Targeted")};
    const char* names[3] = {"box_fixed", "box_kelly", "box_vol"};
    QFormLayout* forms[3];
    for (int b = 0; b < 3; ++b) {
        m_boxes[b] = new QGroupBox(tr_(titles[b]), this);
        m_boxes[b]->setObjectName(QString::fromLatin1(names[b]));
        forms[b] = new QFormLayout(m_boxes[b]);
    }
    // A caption longer than the column has room for beside its field stands over it.
    for (QFormLayout* form : {accountForm, forms[0], forms[1], forms[2]})
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (int i = 0; i < 9; ++i) {
        const InputRow& row = kInputRows[i];
        auto* spin = new FigureSpinBox(this);
        spin->setDecimals(2);
        spin->setRange(row.minimum, row.maximum);
        spin->setSingleStep(row.step);
        spin->setSuffix(QString::fromUtf8(row.suffix));
        spin->setValue(row.value);
        m_inputs[i] = spin;
        QFormLayout* form = row.box < 0 ? accountForm : forms[row.box];
        if (row.sense) {
            auto* label = new QLabel(this);
            setSensedText(label, QString::fromUtf8(row.label), QString::fromUtf8(row.sense));
            form->addRow(label, spin);
        } else {
            form->addRow(QString::fromUtf8(row.label), spin);
        }
        connect(spin, &QDoubleSpinBox::valueChanged, this, &PositionSizingWindow::recompute);
    }
    m_rate = new FigureSpinBox(this);
    m_rate->setDecimals(4);
    m_rate->setRange(0, 1000);
    m_rate->setSingleStep(0.01);
    m_rate->setSpecialValueText(QStringLiteral("—")); // no rate typed: nothing is sized
    m_rateLabel = new QLabel(this);
    accountForm->addRow(m_rateLabel, m_rate);
    accountForm->setRowVisible(m_rate, false);
    connect(m_rate, &QDoubleSpinBox::valueChanged, this, &PositionSizingWindow::recompute);
    m_accountForm = accountForm;
    v->addWidget(account);
    for (QGroupBox* box : m_boxes)
        v->addWidget(box);
    m_boxes[1]->hide();
    m_boxes[2]->hide();
    auto* results = new QGroupBox(tr_("Sized Position"), this);
    results->setStyleSheet(QStringLiteral("QGroupBox { color:#FF6B35; font-weight:bold; }"));
    auto* rv = new QVBoxLayout(results);
    const char* initial[6] = {"Shares: —", "$ risk: —", "Risk: —", "R-multiples: —", "Notional: —", ""};
    for (int i = 0; i < 5; ++i) {
        m_lines[i] = new QLabel(QString::fromUtf8(initial[i]), results);
        // A long line (the R-multiples' ladder) goes on under itself in a narrow column: one
        // line held the panel 452 px wide on a French desk, wider than the desk's right column.
        m_lines[i]->setWordWrap(true);
        rv->addWidget(m_lines[i]);
    }
    m_lines[0]->setStyleSheet(QStringLiteral("color:#C8CCD2; font-size:18pt; font-weight:bold;"));
    m_warning = new QLabel(results);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color:#ff8a4d; font-weight:bold;"));
    rv->addWidget(m_warning);
    v->addWidget(results);
    m_send = new QPushButton(QStringLiteral("Use in Order Entry →"), this);
    m_send->setStyleSheet(
        QStringLiteral("QPushButton { background:#1e1e25; color:#ff6b35; padding:6px 12px; border:1px "
                       "solid #2a2a33; }QPushButton:hover { background:#2a2a33; }"));
    v->addWidget(m_send);
    v->addStretch();
    connect(m_mode, &QComboBox::currentIndexChanged, this, &PositionSizingWindow::onModeChanged);
    connect(m_send, &QPushButton::clicked, this, &PositionSizingWindow::onSendToOrderEntry);
}

QSize PositionSizingWindow::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    int unfolded = 0;
    for (int i = 1; i < 5; ++i)
        unfolded = std::max(unfolded, m_lines[i]->fontMetrics().horizontalAdvance(m_lines[i]->text()) -
                                          m_lines[i]->sizeHint().width());
    hint.rwidth() += unfolded;
    return hint;
}

void PositionSizingWindow::loadInputs() {
    // Every input is read before anything is computed or written back, so no default
    // overwrites a stored value that has not been read yet.
    m_loading = true;
    QSettings s;
    s.beginGroup(QLatin1String(kSizingGroup));
    {
        const QSignalBlocker block(m_mode);
        const int mode = s.value(QStringLiteral("mode"), 0).toInt();
        m_mode->setCurrentIndex(mode >= 0 && mode < 3 ? mode : -1);
    }
    for (int i = 0; i < 9; ++i) {
        const QSignalBlocker block(m_inputs[i]);
        m_inputs[i]->setValue(s.value(QLatin1String(kInputRows[i].key), kInputRows[i].value).toDouble());
    }
    m_loading = false;
}

void PositionSizingWindow::persistInputs() const {
    if (m_loading)
        return;
    QSettings s;
    s.beginGroup(QLatin1String(kSizingGroup));
    s.setValue(QStringLiteral("mode"), m_mode->currentIndex());
    for (int i = 0; i < 9; ++i)
        s.setValue(QLatin1String(kInputRows[i].key), m_inputs[i]->value());
    if (!m_rateCurrency.isEmpty())
        s.setValue(rateKey(m_rateCurrency), m_rate->value());
}

void PositionSizingWindow::showRateFor(const QString& currency) {
    m_rateCurrency = currency == QLatin1String("USD") ? QString() : currency;
    m_accountForm->setRowVisible(m_rate, !m_rateCurrency.isEmpty());
    if (m_rateCurrency.isEmpty())
        return;
    showLocaleText(m_rateLabel, LocaleText([c = m_rateCurrency] { return tr_("USD per %1").arg(c); }));
    // Each currency keeps its own rate: a desk that moves from FDAX to ES and back finds it again.
    QSettings s;
    s.beginGroup(QLatin1String(kSizingGroup));
    const QSignalBlocker block(m_rate);
    m_rate->setValue(s.value(rateKey(m_rateCurrency), 0.0).toDouble());
}

PositionSizingWindow::Inputs PositionSizingWindow::currentInputs() const {
    Inputs in;
    in.mode = m_mode->currentIndex();
    double* fields[9] = {&in.account, &in.entry,    &in.stop,   &in.riskPct,  &in.winRatePct,
                         &in.avgWinR, &in.avgLossR, &in.atrPct, &in.targetVol};
    for (int i = 0; i < 9; ++i)
        *fields[i] = m_inputs[i]->value();
    in.multiplier = contractMultiplier(m_symbol);
    in.contractKnown = !isUnpricedFuture(m_symbol);
    if (!m_rateCurrency.isEmpty())
        in.usdPerQuote = m_rate->value();
    // Every coin the price rule counts as one (SHIBUSDT as BTC-PERP) trades in fractions.
    in.fractional = isCoinSymbol(m_symbol);
    in.priceStep = std::pow(10.0, -m_inputs[1]->decimals());
    // Futures, spreads of them and options on them are margined by their exchange.
    in.securitiesMargin = !tradesOnAFuturesExchange(m_symbol);
    return in;
}

void PositionSizingWindow::recompute() {
    if (m_loading)
        return;
    if (const QString currency = priceCurrency(m_symbol);
        (currency == QLatin1String("USD") ? QString() : currency) != m_rateCurrency)
        showRateFor(currency);
    const Inputs in = currentInputs();
    const Result r = compute(in);
    m_shares = r.shares;
    showLocaleText(m_title, LocaleText([a0 = m_symbol] { return tr_("Position Sizing — %1").arg(a0); }));
    showLocaleText(m_lines[0], LocaleText([a0 = in.fractional ? numtext::number(r.quantity, 'f', 4)
                                                              : QString::number(r.shares)] {
                       return tr_("Shares: %1").arg(a0);
                   }));
    showLocaleText(m_lines[1],
                   LocaleText([a0 = numtext::number(r.dollarRisk, 'f', 2)] { return tr_("$ risk: %1").arg(a0); }));
    showLocaleText(m_lines[2], LocaleText([pct = numtext::number(r.riskPctOfAccount, 'f', 2), capped = r.riskCapped] {
                       return tr_("Risk: %1% of account%2")
                           .arg(pct,
                                capped ? tr_(" (held at %1%)").arg(numtext::number(kMaxRiskPct, 'f', 0)) : QString());
                   }));
    showLocaleText(
        m_lines[3],
        LocaleText([a0 = numtext::number(r.riskPerUnit, 'f', 2), a1 = numtext::number(2 * r.dollarRisk, 'f', 0),
                    a2 = numtext::number(3 * r.dollarRisk, 'f', 0), a3 = numtext::number(5 * r.dollarRisk, 'f', 0)] {
            return tr_("R-multiples (1R=$%1):  2R→$%2  3R→$%3  5R→$%4").arg(a0, a1, a2, a3);
        }));
    showLocaleText(m_lines[4], LocaleText([a0 = numtext::number(r.notional, 'f', 0),
                                           a1 = numtext::number(r.notional / std::max(in.account, 1.0) * 100, 'f', 1)] {
                       return tr_("Notional: $%1 (%2% of acct)").arg(a0, a1);
                   }));
    if (r.unknown) {
        const QString unknown = tr_("unknown");
        showLocaleText(m_lines[0], LocaleText([a0 = unknown] { return tr_("Shares: %1").arg(a0); }));
        showLocaleText(m_lines[1], LocaleText([a0 = unknown] { return tr_("$ risk: %1").arg(a0); }));
        showLocaleText(m_lines[2], LocaleText([a0 = unknown] { return tr_("Risk: %1").arg(a0); }));
        showLocaleText(m_lines[3], LocaleText([a0 = unknown] { return tr_("R-multiples: %1").arg(a0); }));
        showLocaleText(m_lines[4], LocaleText([a0 = unknown] { return tr_("Notional: %1").arg(a0); }));
    }
    // A count under one unit says what one unit would risk: an ES contract over 10 points is
    // 500 dollars where a 10 000-dollar account at 0.5 % may risk 50.
    if (r.ofOne > 0 && r.warning == QLatin1String(kZeroCount))
        showLocaleText(m_warning, LocaleText([of = numtext::number(r.ofOne, 'f', 2),
                                              one = numtext::number(r.riskPerUnit, 'f', 2)] {
                           return tr_("Sizes to %1 of one unit — one unit risks $%2.").arg(of, one);
                       }));
    else
        m_warning->setText(tr_(r.warning));
    // A count under a warning or held at the integer limit is not one to hand to a ticket.
    m_send->setEnabled(r.warning.isEmpty() && !r.clamped && r.shares > 0);
    persistInputs();
}

void PositionSizingWindow::onModeChanged(int index) {
    for (int b = 0; b < 3; ++b)
        m_boxes[b]->setVisible(b == index);
    recompute();
}

void PositionSizingWindow::onSendToOrderEntry() {
    if (!m_send->isEnabled())
        return;
    emit sendToOrderEntry(m_symbol, m_shares, m_inputs[1]->value(), m_inputs[2]->value());
}

void PositionSizingWindow::setSymbol(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    if (s.isEmpty() || s == m_symbol)
        return;
    m_symbol = s;
    applyPriceDecimals();
    recompute();
}

void PositionSizingWindow::applyPriceDecimals() {
    // The ticket's own price rule: a contract's tick, a coin's eighth decimal (SHIB at 0.00001234
    // cannot be typed in cents), a share's cent.
    const int decimals = std::max(2, orderPriceRule(m_symbol, 0.0).decimals);
    // Crude and a spread of two futures trade below zero: an entry at -5 over a stop at -6 is
    // sized like one at 5 over 4.
    const bool belowZero = canTradeBelowZero(m_symbol);
    // A desk that goes 6E, ES, 6E brings the trader's entry back with its fifth decimal.
    for (FigureSpinBox* box : {m_inputs[1], m_inputs[2]}) {
        const QSignalBlocker block(box);
        box->fitKeepingFigure(decimals, belowZero ? -box->maximum() : std::pow(10.0, -decimals), box->maximum());
    }
}

QString PositionSizingWindow::resultText() const {
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << m_lines[i]->text();
    return lines.join(QLatin1Char('\n'));
}

QString PositionSizingWindow::warningText() const { return m_warning->text(); }

} // namespace quorvane
