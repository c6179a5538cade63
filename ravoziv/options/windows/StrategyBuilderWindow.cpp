// The strategy builder's pricing, payoff and submission; see StrategyBuilderWindow.h.
#include "options/windows/StrategyBuilderWindow.h"

#include "chart/ChartOptionsChain.h"
#include "core/FigureSpinBox.h"
#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/fnv1a.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/OptionsChainV2Workspace.h"
#include "market/Instruments.h"
#include "market/OptionLegMark.h"
#include "market/OptionsExpirations.h"
#include "market/OptionPayoff.h"
#include "options/windows/PnlCurveWidget.h"
#include "shell/SymbolBus.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// The centre strike is snapped to the first spot of the run once, whichever window sees it.
bool g_builderCentreSnapped = false;

// Yearly, continuously compounded interest rate of the theoretical model in premiumBS; live chain
// pricing does not use it.
constexpr double kBuilderRate = 0.05;

// The id under which onTick asks the engine for bars. It hashes the UTF-8 bytes as they are, so
// "es" and "ES" give different ids.
uint64_t builderSymbolId(const QString& symbol) {
    const QByteArray utf8 = symbol.toUtf8();
    return fnv1a64(utf8.constData(), std::size_t(utf8.size()));
}

// In the currency the leg's contract is settled in: a DAX option's point is euros.
QString builderMoney(double v, const QString& currency) {
    // A figure that rounds to nothing reads "$0.00", not a loss of "-$0.00".
    return numtext::money(numtext::asprintf("%.2f", v), currency);
}

// A figure, or "Unlimited" for a side that grows without bound (v then gives its sign).
void builderStat(QLabel* label, double v, bool unlimited, const QString& currency) {
    if (!label)
        return;
    label->setText(unlimited ? tr_("Unlimited") : builderMoney(v, currency));
    // For an unlimited figure the value is not shown, but its sign still picks the colour;
    // recompute passes 1.0 or -1.0 for that. Zero counts as positive.
    const bool pos = v >= 0;
    label->setObjectName(pos ? QStringLiteral("statValPos") : QStringLiteral("statValNeg"));
    // Renaming an object that is already styled does not restyle it in Qt, so the colour is also
    // set directly on the label.
    label->setStyleSheet(pos ? QStringLiteral("color:#3B82F6;font-size:12pt;font-weight:600;")
                             : QStringLiteral("color:#EF4444;font-size:12pt;font-weight:600;"));
}

QTableWidgetItem* builderCell(const QString& text, bool right) {
    auto* item = new QTableWidgetItem(text);
    // Enabled alone leaves out the selectable and editable flags, so a cell is display only.
    item->setFlags(Qt::ItemIsEnabled);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// The flag belongs to the process, not to a window, so a test that expects the snap must clear
// what an earlier window left behind.
void StrategyBuilderWindow::resetCentreSnapForTest() { g_builderCentreSnapped = false; }

// The chain may be that of another symbol than the one shown. Where the two differ, reparseChain
// scales strikes and mids to the shown symbol's price level.
QString StrategyBuilderWindow::chainProxyFor(const QString& symbol) { return chainSymbolFor(symbol); }

// The order matters. The widgets exist before anything writes to them, symbol and id are set
// before the first tick, and that tick fetches the spot that reparseChain may need to scale a
// proxy chain. After that two timers drive the window: one requests the chain, the other reads the
// spot and reprices.
StrategyBuilderWindow::StrategyBuilderWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine) {
    buildUi();
    if (bus) {
        m_symbol = bus->symbol();
        connect(bus, &SymbolBus::symbolChanged, this, &StrategyBuilderWindow::onSymbolChanged);
    }
    // Covers both a missing bus and a bus that has no symbol yet.
    if (m_symbol.isEmpty())
        m_symbol = QStringLiteral("ES");
    m_symbolId = builderSymbolId(m_symbol);
    refreshSymbolLabel();
    m_fetcher = new PanelDataFetcher(this);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &StrategyBuilderWindow::onChainFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &StrategyBuilderWindow::onChainFetchFailed);
    // The window takes chains from the shared store and not from its own reply, so a chain that
    // another panel ingested is used here as well.
    connect(&SnapshotStore::instance(), &SnapshotStore::optionsChainIngested, this,
            &StrategyBuilderWindow::onChainIngested);
    m_chainTimer = new QTimer(this);
    m_chainTimer->setObjectName(QStringLiteral("chainTimer"));
    connect(m_chainTimer, &QTimer::timeout, this, &StrategyBuilderWindow::fetchChain);
    m_chainTimer->start(kChainIntervalMs);
    m_tickTimer = new QTimer(this);
    m_tickTimer->setObjectName(QStringLiteral("tickTimer"));
    connect(m_tickTimer, &QTimer::timeout, this, &StrategyBuilderWindow::onTick);
    m_tickTimer->start(1000);
    onTick();
    reparseChain();
    fetchChain();
}

StrategyBuilderWindow::~StrategyBuilderWindow() = default;

// Builds the widgets with their starting values and connects their change signals last, so that
// filling the boxes does not run onStrategyChanged on a half-built window.
void StrategyBuilderWindow::buildUi() {
    setStyleSheet(QStringLiteral(
        "QWidget { background:#0E1014; color:#D8DCE2; }"
        "QLabel#title { color:#E8ECF2; font-size:13pt; font-weight:700; }"
        "QLabel#section { color:#A0A8B2; font-size:9.5pt; font-weight:700; }"
        "QLabel#statKey { color:#80868F; font-size:9.5pt; }"
        "QLabel#statVal { color:#E8ECF2; font-size:12pt; font-weight:600; }"
        "QLabel#statValPos { color:#3B82F6; font-size:12pt; font-weight:600; }"
        "QLabel#statValNeg { color:#EF4444; font-size:12pt; font-weight:600; }"
        "QFrame#sep { background:#26262e; max-height:1px; }"
        "QComboBox, QSpinBox, QDoubleSpinBox { background:#1A1E25; border:1px solid #2A2F36; padding:3px 6px; "
        "color:#D8DCE2; }"
        "QPushButton { background:#1e1e25; border:none; padding:6px 14px; color:#E8ECF2; font-weight:600; }"
        "QPushButton:hover { background:#2a2a33; }"
        "QTableWidget { background:#1A1E25; border:1px solid #2A2F36; gridline-color:#2A2F36; color:#D8DCE2; }"
        "QHeaderView::section { background:#1F242C; color:#A0A8B2; border:0; padding:4px 8px; font-weight:600; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 10, 12, 10);
    root->setSpacing(8);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("Strategy Builder"), this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title);
    header->addStretch();
    m_symbolLabel = new QLabel(this);
    m_symbolLabel->setObjectName(QStringLiteral("symbolLabel"));
    m_symbolLabel->setStyleSheet(QStringLiteral("color:#FF6B35; font-size:11pt; font-weight:600;"));
    header->addWidget(m_symbolLabel);
    root->addLayout(header);

    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFrameShape(QFrame::HLine);
    root->addWidget(sep);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    auto caption = [this, grid](int column, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("statKey"));
        grid->addWidget(l, 0, column);
    };
    caption(0, tr_("Strategy:"));
    caption(1, tr_("Center K:"));
    caption(2, tr_("Width:"));
    caption(3, tr_("Contracts:"));
    caption(4, tr_("DTE:"));
    caption(5, tr_("IV % (THEO):"));
    m_strategy = new QComboBox(this);
    m_strategy->setObjectName(QStringLiteral("strategy"));
    // The order of these entries is a contract: rebuildLegs switches on the index, not on the
    // text. An entry inserted in the middle would shift the strategies after it.
    addWordChoice(m_strategy, "Bull Call Spread");
    addWordChoice(m_strategy, "Bear Put Spread");
    addWordChoice(m_strategy, "Iron Condor");
    addWordChoice(m_strategy, "Long Straddle");
    addWordChoice(m_strategy, "Long Strangle");
    auto doubleBox = [this](const char* name, double lo, double hi, int decimals, double value) {
        auto* b = new FigureSpinBox(this);
        b->setObjectName(QString::fromLatin1(name));
        // Range and decimals go before the value because setValue clamps and rounds to them.
        // Against Qt's default maximum of 99.99 a centre of 5825 would be cut to 99.99.
        b->setRange(lo, hi);
        b->setDecimals(decimals);
        b->setValue(value);
        return b;
    };
    auto intBox = [this](const char* name, int lo, int hi, int value) {
        auto* b = new CountSpinBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setRange(lo, hi);
        b->setValue(value);
        return b;
    };
    m_center = doubleBox("centerStrike", 0, 99999, 0, 5825);
    m_width = doubleBox("width", 1, 500, 0, 10);
    m_contracts = intBox("contracts", 1, 1000, 1);
    m_dte = intBox("dte", 1, 365, 30);
    // In percent, as the trader types it: 20 becomes a volatility of 0.20 in rebuildLegs.
    m_iv = doubleBox("ivTheo", 1, 200, 1, 20);
    m_iv->setToolTip(tr_("Implied volatility for the THEORETICAL (no-live-chain) premium model. Seeded from the "
                         "chain's ATM IV when one is known."));
    m_submit = new QPushButton(tr_("Submit Strategy"), this);
    m_submit->setObjectName(QStringLiteral("submit"));
    grid->addWidget(m_strategy, 1, 0);
    grid->addWidget(m_center, 1, 1);
    grid->addWidget(m_width, 1, 2);
    grid->addWidget(m_contracts, 1, 3);
    grid->addWidget(m_dte, 1, 4);
    grid->addWidget(m_iv, 1, 5);
    grid->addWidget(m_submit, 1, 6);
    grid->setColumnStretch(6, 1);
    root->addLayout(grid);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("pricingStatus"));
    m_status->setStyleSheet(QStringLiteral("color:#FF6B35; font-size:9pt; font-weight:600;"));
    root->addWidget(m_status);

    auto* stats = new QGridLayout();
    stats->setHorizontalSpacing(28);
    // The two arrays run in parallel: entry i names the caption and the member that receives its
    // label. A new figure needs an entry at the same place in both, and a higher loop count.
    QLabel** values[] = {&m_maxProfitValue, &m_maxLossValue, &m_breakevenValue, &m_netDebitValue};
    const char* kStatNames[] = {"Max Profit", "Max Loss", "Breakeven", "Net Debit"};
    for (int i = 0; i < 4; ++i) {
        auto* cell = new QVBoxLayout();
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(2);
        auto* key = new QLabel(tr_(kStatNames[i]), this);
        key->setObjectName(QStringLiteral("statKey"));
        auto* value = new QLabel(QStringLiteral("\u2014"), this);
        value->setObjectName(QStringLiteral("statVal"));
        // Keeps the English name on the label whatever language the caption is shown in.
        value->setProperty("statName", QString::fromLatin1(kStatNames[i]));
        cell->addWidget(key);
        cell->addWidget(value);
        stats->addLayout(cell, 0, i);
        *values[i] = value;
    }
    root->addLayout(stats);

    m_legsTable = new QTableWidget(0, 5, this);
    m_legsTable->setObjectName(QStringLiteral("legs"));
    setWordHeaders(m_legsTable, {"Type", "Side", "Strike", "Qty", "Premium"});
    m_legsTable->verticalHeader()->hide();
    m_legsTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_legsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_legsTable->setMaximumHeight(124);
    m_legsTable->horizontalHeader()->setStretchLastSection(true);
    m_legsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    root->addWidget(m_legsTable);

    m_curve = new PnlCurveWidget(this);
    root->addWidget(m_curve, 1);

    // All inputs lead to the same slot, since a change to one of them can alter strikes,
    // quantities or premiums alike.
    connect(m_strategy, &QComboBox::currentIndexChanged, this, &StrategyBuilderWindow::onStrategyChanged);
    for (QDoubleSpinBox* b : {m_center, m_width, m_iv})
        connect(b, &QDoubleSpinBox::valueChanged, this, &StrategyBuilderWindow::onStrategyChanged);
    for (QSpinBox* b : {m_contracts, m_dte})
        connect(b, &QSpinBox::valueChanged, this, &StrategyBuilderWindow::onStrategyChanged);
    connect(m_submit, &QPushButton::clicked, this, &StrategyBuilderWindow::onSubmitClicked);
}

// The lambda holds copies of the symbol and of the formatted spot and does not read the members
// later, so a change to either needs another call, as onTick and onSymbolChanged make.
void StrategyBuilderWindow::refreshSymbolLabel() {
    if (m_symbolLabel)
        showLocaleText(m_symbolLabel, LocaleText([a0 = m_symbol, a1 = numtext::number(m_spot, 'f', 2)] {
                           return tr_("%1   S=%2").arg(a0, a1);
                       }));
}

// Black-Scholes price in points, without dividends. Unusable input, NaN included because the tests
// are negated, gives 0 instead of a bad logarithm or a division by zero. Example: spot and strike
// 5825, 30 days and volatility 0.20 give d1 of about 0.100 and d2 of about 0.043, hence about 145
// for the call and 121 for the put.
double StrategyBuilderWindow::premiumBS(bool isCall, double strike, double spot, double years, double vol) const {
    if (!(strike > 0) || !(spot > 0) || !(years > 0) || !(vol > 0))
        return 0;
    const double sqrtT = std::sqrt(years);
    const double d1 = (std::log(spot / strike) + (kBuilderRate + vol * vol / 2) * years) / (vol * sqrtT);
    const double d2 = d1 - vol * sqrtT;
    // The cumulative normal distribution, written with erfc because it keeps its precision far out
    // in the lower tail, where 1 + erf would cancel.
    auto N = [](double x) { return std::erfc(-x / std::sqrt(2.0)) / 2; };
    const double discounted = strike * std::exp(-kBuilderRate * years);
    return isCall ? spot * N(d1) - discounted * N(d2) : discounted * N(-d2) - spot * N(-d1);
}

// recompute reads the legs that rebuildLegs has just made, so the order is fixed.
void StrategyBuilderWindow::onStrategyChanged() {
    rebuildLegs();
    recompute();
}

// Derives the legs anew from the input boxes and prices them all from the chain, or all from the
// model; the two kinds of premium are not mixed in one strategy. It also sets m_livePricing and
// m_strikeCollision, on which the status line and submission depend.
void StrategyBuilderWindow::rebuildLegs() {
    m_legs.clear();
    const double c = m_center ? m_center->value() : 5825;
    const double w = m_width ? m_width->value() : 10;
    const int q = m_contracts ? m_contracts->value() : 1;
    auto add = [&](const char* side, const char* type, double strike) {
        Leg leg;
        leg.type = QString::fromLatin1(type);
        leg.side = QString::fromLatin1(side);
        leg.strike = strike;
        leg.qty = q;
        m_legs.push_back(leg);
    };
    // The index follows the order of entries in buildUi. With centre 5825 and width 10, the iron
    // condor gets puts at 5805 (long) and 5815 (short) and calls at 5835 (short) and 5845 (long).
    // An index outside the cases leaves no legs.
    switch (m_strategy ? m_strategy->currentIndex() : 0) {
    case 0:
        add("Long", "Call", c);
        add("Short", "Call", c + w);
        break;
    case 1:
        add("Long", "Put", c);
        add("Short", "Put", c - w);
        break;
    case 2:
        add("Long", "Put", c - 2 * w);
        add("Short", "Put", c - w);
        add("Short", "Call", c + w);
        add("Long", "Call", c + 2 * w);
        break;
    case 3:
        add("Long", "Call", c);
        add("Long", "Put", c);
        break;
    case 4:
        add("Long", "Call", c + w);
        add("Long", "Put", c - w);
        break;
    default:
        break;
    }

    m_livePricing = false;
    m_strikeCollision = false;
    if (m_chainPresent && !m_legs.empty()) {
        // The picks are gathered first and the legs left untouched, so that a failed match keeps
        // the typed strikes for the model. On a tie in distance the earlier row wins.
        std::vector<const ChainRow*> picks;
        for (const Leg& leg : m_legs) {
            const ChainRow* best = nullptr;
            for (const ChainRow& row : m_chainRows)
                if (!best || std::fabs(row.strike - leg.strike) < std::fabs(best->strike - leg.strike))
                    best = &row;
            const double mid = !best ? 0 : leg.type == QLatin1String("Call") ? best->callMid : best->putMid;
            // One leg without a usable mid is enough to give up live pricing for the whole
            // strategy. The emptied list then fails the size check below.
            if (!(mid > 0)) {
                picks.clear();
                break;
            }
            picks.push_back(best);
        }
        if (picks.size() == m_legs.size()) {
            for (size_t i = 0; i < m_legs.size(); ++i) {
                Leg& leg = m_legs[i];
                // strike is on the shown symbol's scale and goes into figures and leg symbols;
                // chainStrike is the strike as listed and identifies the row later.
                leg.strike = picks[i]->strike;
                leg.chainStrike = picks[i]->chainStrike;
                leg.premium = leg.type == QLatin1String("Call") ? picks[i]->callMid : picks[i]->putMid;
            }
            m_livePricing = true;
            // Two legs of the same type on opposite sides at one listed strike would cancel out.
            // With strikes 25 apart, a call spread at 5825 and 5835 snaps to 5825 twice and is
            // flagged; a straddle is not, since its legs differ in type.
            for (size_t i = 0; i < m_legs.size() && !m_strikeCollision; ++i)
                for (size_t j = i + 1; j < m_legs.size(); ++j)
                    if (m_legs[i].type == m_legs[j].type && m_legs[i].side != m_legs[j].side &&
                        std::fabs(m_legs[i].chainStrike - m_legs[j].chainStrike) < 1e-6) {
                        m_strikeCollision = true;
                        break;
                    }
        }
    }
    if (!m_livePricing) {
        // The floors of one day and 1 % keep the model's inputs above zero: 30 days become about
        // 0.082 years.
        const double years = std::max(m_dte ? m_dte->value() : 30, 1) / 365.0;
        const double vol = std::max((m_iv ? m_iv->value() : 20.0) / 100.0, 0.01);
        for (Leg& leg : m_legs) {
            // 0 marks a leg that is tied to no listed strike. Until a first spot is known,
            // premiumBS returns 0 and the table shows zero premiums.
            leg.chainStrike = 0;
            leg.premium = premiumBS(leg.type == QLatin1String("Call"), leg.strike, m_spot, years, vol);
        }
    }

    if (m_legsTable) {
        setWordHeader(m_legsTable, 4, LocaleText::fromEnglish(m_livePricing ? "Premium (MID)" : "Premium (THEO)"));
        m_legsTable->setRowCount(int(m_legs.size()));
        for (int r = 0; r < int(m_legs.size()); ++r) {
            const Leg& leg = m_legs[size_t(r)];
            m_legsTable->setItem(r, 0, builderCell(tr_(leg.type), false));
            auto* side = builderCell(tr_(leg.side), false);
            side->setForeground(leg.side == QLatin1String("Long") ? kLong : kShort);
            m_legsTable->setItem(r, 1, side);
            // Scaled strikes from a chain can have a fraction, while the input box holds whole
            // numbers.
            m_legsTable->setItem(r, 2, builderCell(numtext::number(leg.strike, 'f', m_livePricing ? 1 : 0), true));
            m_legsTable->setItem(r, 3, builderCell(QString::number(leg.qty), true));
            m_legsTable->setItem(r, 4, builderCell(numtext::number(leg.premium, 'f', 2), true));
        }
    }
    // Last, because the status line reads the pricing flags set above.
    updatePricingUi();
}

// Turns the current legs into the net debit, the payoff grid, the summary figures and the curve.
// The members stay in points; money appears only in the labels and in the curve's own copy.
void StrategyBuilderWindow::recompute() {
    if (m_legs.empty()) {
        m_prices.clear();
        m_pnl.clear();
        m_breakevens.clear();
        if (m_curve) {
            // With empty vectors the curve widget falls back to its placeholder text.
            m_curve->prices.clear();
            m_curve->pnl.clear();
            m_curve->breakevens.clear();
            m_curve->spot = m_spot;
            m_curve->update();
        }
        return;
    }
    // Positive is paid, negative received: long at 145 and short at 140, two contracts each, give
    // 290 - 280 = 10 points.
    m_netDebit = 0;
    for (const Leg& leg : m_legs)
        m_netDebit += (leg.side == QLatin1String("Long") ? leg.premium : -leg.premium) * leg.qty;
    const double c = m_center ? m_center->value() : 5825;
    // 120 points make 119 steps, from 85 % to 115 % of the centre strike: for 5825 from 4951.25 to
    // 6698.75 in steps of about 14.68. The grid follows the centre box and not the spot, so the
    // spot can lie outside it.
    const double lo = 0.85 * c, hi = 1.15 * c;
    const double step = (hi - lo) / 119;
    m_prices.assign(120, 0);
    m_pnl.assign(120, 0);
    // The curve is drawn from the grid; the figures come from the legs themselves, so a
    // straddle's worst case at its strike (which the grid steps over) and a breakeven past the
    // grid's edge are read as they are, and a call wing's gain is said to be unlimited.
    std::vector<payoff::ExpiryLeg> lines;
    lines.reserve(m_legs.size());
    for (const Leg& leg : m_legs) {
        payoff::ExpiryLeg line;
        line.kind = leg.type == QLatin1String("Call") ? payoff::LegKind::Call : payoff::LegKind::Put;
        line.strike = leg.strike;
        line.premium = leg.premium;
        // The sign of the quantity carries the side into the payoff functions, which get no
        // separate side field.
        line.qty = leg.side == QLatin1String("Long") ? double(leg.qty) : -double(leg.qty);
        lines.push_back(line);
    }
    for (int i = 0; i < 120; ++i) {
        const double s = lo + step * i;
        m_prices[size_t(i)] = s;
        m_pnl[size_t(i)] = payoff::valueAt(lines, s);
    }
    const payoff::Summary summary = payoff::summarise(lines);
    m_maximum = summary.maxProfit;
    m_minimum = summary.maxLoss;
    m_profitUnlimited = summary.profitUnlimited;
    m_lossUnlimited = summary.lossUnlimited;
    m_breakevens = summary.breakevens;
    // The figures are in points of the underlying; the trader reads money, as the paper book
    // books a leg's fills: a point of an equity option is $100 a contract, of an ES option $50.
    const double perPoint = legMultiplier();
    // The first leg can speak for all, since the legs share one underlying symbol.
    const QString currency = priceCurrency(legSymbolFor(m_legs.front()));
    builderStat(m_maxProfitValue, m_profitUnlimited ? 1.0 : m_maximum * perPoint, m_profitUnlimited, currency);
    builderStat(m_maxLossValue, m_lossUnlimited ? -1.0 : m_minimum * perPoint, m_lossUnlimited, currency);
    builderStat(m_netDebitValue, m_netDebit * perPoint, false, currency);
    if (m_breakevenValue) {
        // With more than two breakevens the label shows the outermost pair, provided the summary
        // lists them in order; the curve gets the full list.
        if (m_breakevens.empty())
            m_breakevenValue->setText(QStringLiteral("\u2014"));
        else if (m_breakevens.size() == 1)
            m_breakevenValue->setText(numtext::number(m_breakevens.front(), 'f', 2));
        else
            m_breakevenValue->setText(QStringLiteral("%1 / %2").arg(numtext::number(m_breakevens.front(), 'f', 2),
                                                                    numtext::number(m_breakevens.back(), 'f', 2)));
    }
    if (m_curve) {
        m_curve->prices = m_prices;
        // Drawn in the money the figures above read, so its scale and theirs agree.
        m_curve->pnl = m_pnl;
        for (double& v : m_curve->pnl)
            v *= perPoint;
        m_curve->spot = m_spot;
        m_curve->breakevens = m_breakevens;
        m_curve->update();
    }
}

// Reads the latest close as the spot and reprices. Without an engine, on an engine error or with
// no bars it returns early, leaving the last spot and the displayed figures as they were.
void StrategyBuilderWindow::onTick() {
    if (!m_engine)
        return;
    std::vector<QuorvaneBar> bars;
    try {
        bars = m_engine->getDecimatedBars(4, m_symbolId);
    } catch (const EngineError&) {
        return;
    }
    if (bars.empty())
        return;
    m_spot = bars.back().close;
    refreshSymbolLabel();
    // Happens once per process, at the first positive spot. It rounds to the nearest multiple of
    // 5: 5823.4 / 5 = 1164.68 rounds to 1165, which gives 5825.
    if (!g_builderCentreSnapped && m_spot > 0) {
        g_builderCentreSnapped = true;
        if (m_center) {
            // The signal is held back because the legs are rebuilt a few lines below anyway.
            const QSignalBlocker block(m_center);
            m_center->setValue(std::round(m_spot / 5.0) * 5.0);
        }
    }
    // A proxy chain that arrived before a spot was known is tried again here. reparseChain
    // rebuilds and recomputes itself, hence the else.
    if (m_reparsePending && m_spot > 0) {
        reparseChain();
    } else {
        rebuildLegs();
        recompute();
    }
}

// Clears the old symbol's chain state before onTick runs, because onTick rebuilds the legs and
// would otherwise price the new symbol from the old rows. m_legRefs is kept on purpose of
// matching: legs already submitted stay known, and liveMidForLegSymbol checks their underlying.
void StrategyBuilderWindow::onSymbolChanged(const QString& symbol) {
    if (symbol.isEmpty() || symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_symbolId = builderSymbolId(symbol);
    m_chainRows.clear();
    m_chainPresent = false;
    m_reparsePending = false;
    // Lets the new symbol's first chain with an ATM volatility seed the IV box again.
    m_volSeeded = false;
    m_reparseMisses = 0;
    m_atmVol = 0;
    m_expiry = 0;
    m_expiryDateSec = 0;
    m_quoteTimeMs = 0;
    m_quoteTimeKnown = false;
    refreshSymbolLabel();
    // The tick goes first because reparseChain needs the spot to scale a proxy chain. The stored
    // chain is then shown at once, while fetchChain asks for a newer one.
    onTick();
    reparseChain();
    fetchChain();
}

void StrategyBuilderWindow::fetchChain() {
    if (!m_fetcher || m_symbol.isEmpty())
        return;
    // Hidden, the chain is kept fresh only for the legs whose fills it decides.
    if (!isVisible() && m_legRefs.isEmpty())
        return;
    // Kept for the reply, which uses it as a fallback key, and for the failure log.
    m_requestedChain = chainProxyFor(m_symbol);
    m_fetcher->fetch(chainRequestPath(m_requestedChain), 25000);
}

void StrategyBuilderWindow::onChainFetched(const QByteArray& body) {
    if (body.isEmpty())
        return;
    // The underlying named in the reply outranks the requested symbol, so a reply that arrives
    // after a symbol change is still filed under its own chain.
    QString key = m_requestedChain;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QString underlying = doc.object().value(QLatin1String("underlying")).toString();
        if (!underlying.isEmpty())
            key = underlying.toUpper();
    }
    if (!key.isEmpty())
        SnapshotStore::instance().ingestOptionsChainJson(key, body);
}

// The last chain and its prices stay in place. The status is redrawn because the chain's age has
// moved on and may have passed the staleness cap.
void StrategyBuilderWindow::onChainFetchFailed(const QString& error) {
    logFormatted(LogLevel::Info, "StrategyBuilderWindow: chain fetch failed for {}: {}", m_requestedChain.toStdString(),
                 error.toStdString());
    updatePricingUi();
}

// Chains for other underlyings are ignored. A new chain resets the miss count and so gets its own
// set of attempts at scaling.
void StrategyBuilderWindow::onChainIngested(const QString& symbol) {
    if (symbol.compare(chainProxyFor(m_symbol), Qt::CaseInsensitive) != 0)
        return;
    m_reparseMisses = 0;
    reparseChain();
}

// Reads the stored chain for the current symbol into m_chainRows, scaled where the chain belongs
// to a proxy, and then reprices. The rows are cleared first, so a missing or unreadable chain
// leads to theoretical pricing and not to old rows.
void StrategyBuilderWindow::reparseChain() {
    m_chainRows.clear();
    m_chainPresent = false;
    m_reparsePending = false;
    const QString proxy = chainProxyFor(m_symbol);
    const QByteArray json = SnapshotStore::instance().rawOptionsChainJson(proxy);
    // The lambda is run on the spot: its early returns leave the parsing but still reach the
    // rebuild and the signal below.
    [&] {
        if (json.isEmpty())
            return;
        // The workspace is declared out here because w is obtained from it and is read until the
        // end of the lambda.
        OptionsChainV2Workspace ws;
        try {
            ws = OptionsChainV2Workspace::computeFromJson(proxy, json);
        } catch (const EngineError&) {
            return;
        }
        const auto* w = ws.get();
        if (!w)
            return;
        // Scale from the proxy's price level to the shown symbol's. With the proxy at 582.5 and a
        // spot of 5825 the ratio is 10, so a listed strike of 580 becomes 5800 and a mid of 4.2
        // becomes 42.
        double ratio = 1;
        if (proxy.compare(m_symbol, Qt::CaseInsensitive) != 0) {
            if (!(m_spot > 0) || !(w->underlying_price > 0)) {
                // The count is tested before it is raised, so misses one to five ask for another
                // attempt on a later tick and the sixth does not. This stops a chain without an
                // underlying price from being parsed at every tick; a new chain or symbol starts
                // the count again.
                m_reparsePending = m_reparseMisses < 5;
                ++m_reparseMisses;
                return;
            }
            ratio = m_spot / w->underlying_price;
        }
        m_reparseMisses = 0;
        m_chainRows.reserve(w->row_count);
        for (const QuorvaneOptionsChainV2Row& r : engineRows(w->rows, w->row_count)) {
            ChainRow row;
            // Left unscaled, because the scaled strike moves with the spot while this one stays
            // fixed and can be matched again later.
            row.chainStrike = r.strike;
            row.strike = r.strike * ratio;
            row.callMid = tradableMid(r.call_bid, r.call_ask) * ratio;
            row.putMid = tradableMid(r.put_bid, r.put_ask) * ratio;
            m_chainRows.push_back(row);
        }
        m_atmVol = w->atm_iv;
        // The engine names the expiry date by its midnight UTC; the options stop at that date's
        // cash close, whose hour in UTC follows New York's clock.
        m_expiryDateSec = w->expiry;
        m_expiry = optionExpiryCloseSec(w->expiry);
        // Without a timestamp the age counts from this parse, so the chain can still go stale;
        // m_quoteTimeKnown then keeps that made-up age out of the status line.
        m_quoteTimeKnown = w->last_updated_ms > 0;
        m_quoteTimeMs = m_quoteTimeKnown ? w->last_updated_ms : m_nowMs();
        m_chainPresent = !m_chainRows.empty();
    }();
    // Seeded once per symbol, so that later chains do not overwrite an IV the trader has typed.
    // The value goes into the box unchanged and is therefore in percent. The signal is blocked
    // because the rebuild follows directly.
    if (m_chainPresent && m_atmVol > 0 && !m_volSeeded && m_iv) {
        const QSignalBlocker block(m_iv);
        m_iv->setValue(m_atmVol);
        m_volSeeded = true;
    }
    rebuildLegs();
    recompute();
    // Sent after the rebuild, and also when no chain could be read; a receiver that then asks
    // liveMidForLegSymbol gets 0, meaning no price.
    emit chainMidsRefreshed();
}

// Can be negative when the quote's timestamp is ahead of the local clock.
int64_t StrategyBuilderWindow::chainAgeMs() const { return m_nowMs() - m_quoteTimeMs; }

// A quote time of 0 means that no chain has been read, which is not stale. An age exactly at the
// cap still passes.
bool StrategyBuilderWindow::chainIsStale() const { return m_quoteTimeMs >= 1 && chainAgeMs() > kStaleChainMs; }

// From its close on, the chain's expiry trades no more: its last mids are no price to send an
// order at, nor to fill a leg resting on it.
bool StrategyBuilderWindow::chainHasExpired() const { return m_expiry >= 1 && m_nowMs() >= m_expiry * 1000; }

// Picks one state in order of precedence: theoretical, expired, stale, colliding strikes, live.
// Submit is enabled in the last one alone. onSubmitClicked tests the same conditions, so a new
// reason to block belongs in both places.
void StrategyBuilderWindow::updatePricingUi() {
    if (!m_status || !m_submit)
        return;
    QString text, sheet, tip;
    bool enabled = false;
    if (!m_livePricing) {
        text = tr_("PRICING: THEO \u2014 no live options chain \u00b7 Black-Scholes at the IV input \u00b7 Submit disabled");
        sheet = QStringLiteral("color:#FF6B35; font-size:9pt; font-weight:600;");
        tip = tr_("AWAITING OPTIONS DATA \u2014 submitting needs live chain pricing; theoretical premiums are never "
                  "sent as orders.");
    } else {
        const int64_t nowMs = m_nowMs();
        const QString proxy = chainProxyFor(m_symbol);
        QString dte, age;
        // Days as a trader counts them, New York's dates: a Friday expiry is 1 DTE all Thursday
        // evening, where whole days of hours to its close read 0.
        const int days = optionDaysToExpiry(m_expiryDateSec, nowMs);
        if (m_expiry >= 1 && days >= 0)
            dte = tr_(" \u00b7 %1 DTE").arg(days);
        const int64_t ageMs = chainAgeMs();
        // Integer division cuts toward zero, so an age down to -999 ms reads 0s. A timestamp
        // further ahead than that shows no age at all.
        if (m_quoteTimeKnown && m_quoteTimeMs >= 1 && ageMs >= -999)
            age = tr_(" \u00b7 %1s").arg(ageMs / 1000);
        // Tested before staleness because an expired chain is often stale as well, and a newer
        // quote of the same expiry would not help.
        if (chainHasExpired()) {
            const QString day =
                QDateTime::fromSecsSinceEpoch(m_expiryDateSec, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
            text = tr_("PRICING: EXPIRED CHAIN \u00b7 %1 \u00b7 expired %2 \u2014 Submit disabled").arg(proxy, day);
            sheet = QStringLiteral("color:#EF4444; font-size:9pt; font-weight:600;");
            tip = tr_("The chain's expiry has passed \u2014 its options no longer trade. Submitting needs the chain of "
                      "a live expiry.");
        } else if (chainIsStale()) {
            text = tr_("PRICING: STALE CHAIN \u00b7 %1%2%3 \u2014 Submit disabled").arg(proxy, dte, age);
            sheet = QStringLiteral("color:#EF4444; font-size:9pt; font-weight:600;");
            tip = tr_("Chain quotes are older than the staleness cap \u2014 submitting needs a fresh live chain. "
                      "Premiums shown are the last known mids.");
        } else if (m_strikeCollision) {
            text = tr_("PRICING: LIVE CHAIN MID \u00b7 %1%2%3 \u2014 width below listed strike spacing \u00b7 Submit "
                       "disabled")
                       .arg(proxy, dte, age);
            sheet = QStringLiteral("color:#FF6B35; font-size:9pt; font-weight:600;");
            tip = tr_("Two opposite-side legs snapped to the SAME listed strike \u2014 increase Width past the chain's "
                      "strike spacing.");
        } else {
            text = tr_("PRICING: LIVE CHAIN MID \u00b7 %1%2%3").arg(proxy, dte, age);
            sheet = QStringLiteral("color:#3B82F6; font-size:9pt; font-weight:600;");
            tip = tr_("Submit each leg at the live chain mid (PAPER). Legs rest in the paper book and fill only when "
                      "the live mid touches the limit.");
            enabled = true;
        }
    }
    m_status->setText(text);
    m_status->setStyleSheet(sheet);
    m_submit->setEnabled(enabled);
    m_submit->setToolTip(tip);
    // The IV box feeds the model alone, so it is locked while the premiums come from the chain.
    if (m_iv)
        m_iv->setEnabled(!m_livePricing);
}

// Joins the symbol, the type in capitals and the strike to one decimal. The strike is the scaled
// one, so with a proxy chain the same listed option can get a different name as the spot moves;
// LegRef holds the listed strike for that reason.
QString StrategyBuilderWindow::legSymbolFor(const Leg& leg) const {
    return QStringLiteral("%1_%2_%3").arg(m_symbol, leg.type.toUpper(), numtext::number(leg.strike, 'f', 1));
}

// With no legs, a stand-alone call at the default strike serves to look up the contract's
// multiplier.
double StrategyBuilderWindow::legMultiplier() const {
    Leg call;
    call.type = QStringLiteral("Call");
    return contractMultiplier(legSymbolFor(m_legs.empty() ? call : m_legs.front()));
}

// Sends the strategy as separate limit orders, one signal per leg at its chain mid in points, in
// the order of m_legs. Nothing ties the legs together, so one may be taken while another is not.
void StrategyBuilderWindow::onSubmitClicked() {
    // A click that still arrives on a disabled button sends nothing either.
    if (!m_livePricing || m_strikeCollision || chainIsStale() || chainHasExpired())
        return;
    const QString underlying = m_symbol.toUpper();
    for (const Leg& leg : m_legs) {
        const QString side = leg.side == QLatin1String("Long") ? QStringLiteral("BUY") : QStringLiteral("SELL");
        const QString legSymbol = legSymbolFor(leg);
        // Recorded before the signal, because a directly connected receiver may ask for this leg's
        // live mid while it handles it. A repeated submission of the same leg symbol replaces the
        // entry.
        m_legRefs.insert(legSymbol.toUpper(),
                         LegRef{underlying, leg.type == QLatin1String("Call"), leg.chainStrike, m_expiry});
        // The two zeros are the take-profit and stop-loss, so these legs carry no bracket. The
        // loop is still walking m_legs, so a receiver must not cause the legs to be rebuilt during
        // the call.
        emit legSubmitted(legSymbol, side, leg.qty, leg.premium, QStringLiteral("LIMIT"), QStringLiteral("DAY"), 0, 0);
    }
}

// Current mid for a leg submitted earlier, on the shown symbol's scale. 0 means that there is no
// price to act on: chain missing, stale or expired, leg unknown, or strike no longer listed.
double StrategyBuilderWindow::liveMidForLegSymbol(const QString& legSymbol) const {
    if (!m_chainPresent || m_chainRows.empty() || chainIsStale() || chainHasExpired())
        return 0;
    const auto it = m_legRefs.constFind(legSymbol.toUpper());
    if (it == m_legRefs.cend())
        return 0;
    // While the window shows another symbol, its rows say nothing about this leg, even where a
    // strike happens to match.
    if (it->underlying.compare(m_symbol, Qt::CaseInsensitive) != 0)
        return 0;
    // Once the chain has moved to another expiry, the same strike is a different contract. The
    // test applies when both dates are known.
    if (it->expiry >= 1 && m_expiry >= 1 && it->expiry != m_expiry)
        return 0;
    // Matches on the listed strike, which stays the same when the scaling ratio changes between
    // submission and now.
    for (const ChainRow& row : m_chainRows)
        if (std::fabs(row.chainStrike - it->chainStrike) < 1e-6)
            return std::max(it->isCall ? row.callMid : row.putMid, 0.0);
    return 0;
}

// Uses the same upper-case key as the insertion. Once the last entry is gone, fetchChain stops
// asking for chains while the window is hidden.
void StrategyBuilderWindow::forgetLeg(const QString& legSymbol) { m_legRefs.remove(legSymbol.toUpper()); }

// Fetches on being shown when the chain is missing or older than one timer interval, since
// fetchChain may have skipped its requests while the window was hidden. This also makes the first
// request, as the call in the constructor comes before the window is visible.
void StrategyBuilderWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const bool fresh = m_chainPresent && m_quoteTimeMs >= 1 && chainAgeMs() <= kChainIntervalMs;
    if (!fresh)
        fetchChain();
}

} // namespace quorvane
