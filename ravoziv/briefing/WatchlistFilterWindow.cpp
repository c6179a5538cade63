// The watchlist filter scanner; see WatchlistFilterWindow.h. A scan reads the engine once per
// symbol, on the GUI thread, only when the trader presses Scan.
#include "briefing/WatchlistFilterWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "shell/SymbolBus.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace watchlist_filter {

// One indicator's texts. An entry carries no formula: its position in kMetrics ties it to the
// picker's index, to Predicate::metric and to the slot in Metrics::values.
struct Metric {
    const char* combo;
    const char* label;
    const char* column;
};
// The order must match the slots metricsOf fills: vol_z is third here and lands in values[2].
// Reordering one side alone would make a predicate test a different indicator with no error shown.
constexpr Metric kMetrics[] = {
    {"RSI(14)", "RSI(14)", "RSI"},          {"%change_5", "%chg5", "%5"},           {"vol_z", "vol_z", "vol z"},
    {"dist_MA20 %", "dist_MA20%", "MA20%"}, {"dist_MA50 %", "dist_MA50%", "MA50%"}, {"ATR %", "ATR%", "ATR%"}};
constexpr const char* kAccentSheet = "#ff6b35";

// Translated text is placed inside rich-text labels, so a "<" or "&" in it has to become an entity
// or QLabel would read it as markup.
QString escaped(const char* english) { return tr_(english).toHtmlEscaped(); }

// Averages the last count closes, the newest included: with 100 bars and a count of 20 it reads
// indices 80 to 99. The count must be between 1 and bars.size(), since the unsigned subtraction
// would wrap otherwise; metricsOf's kMinBars check covers its 20 and 50.
double meanClose(const std::vector<QuorvaneBar>& bars, std::size_t count) {
    double sum = 0;
    for (std::size_t i = bars.size() - count; i < bars.size(); ++i)
        sum += bars[i].close;
    return sum / double(count);
}

} // namespace watchlist_filter
using namespace watchlist_filter;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Its order is also the order of the result rows.
const QStringList& WatchlistFilterWindow::scanList() {
    static const QStringList list = {"AAPL", "MSFT", "NVDA", "GOOGL", "META", "AMZN", "TSLA", "AMD", "JPM", "BAC",
                                     "GS",   "XOM",  "CVX",  "JNJ",   "PFE",  "UNH",  "KO",   "PEP", "SPY", "QQQ"};
    return list;
}

// With fewer than kMinBars bars all six values stay 0. Those zeros are no readings, yet a
// predicate such as RSI < 30 would accept them, which is why onScan checks the bar count before it
// calls this.
WatchlistFilterWindow::Metrics WatchlistFilterWindow::metricsOf(const std::vector<QuorvaneBar>& bars) {
    Metrics m;
    const std::size_t n = bars.size();
    if (n < std::size_t(kMinBars))
        return m;
    const double last = bars[n - 1].close;
    double gains = 0;
    double losses = 0;
    // Fourteen changes need fifteen closes: the first step compares bar n-14 with bar n-15. The
    // sums are plain, with no smoothing from older bars.
    for (std::size_t i = n - 14; i < n; ++i) {
        const double change = bars[i].close - bars[i - 1].close;
        if (change > 0)
            gains += change;
        else
            losses += -change;
    }
    // The 1 of the RSI formula is already added into rs. Gains of 21 and losses of 7 average 1.5
    // and 0.5, so rs is 3 + 1 = 4 and the RSI is 100 - 100 / 4 = 75. Without losses the fixed 101
    // avoids a division by zero and gives about 99.
    const double rs = losses / 14 > 1e-9 ? (gains / 14) / (losses / 14) + 1 : 101.0;
    m.values[0] = 100 - 100 / rs;
    // Index n-6 is five bars before the last one: a close of 100 there and 103 now gives 3.
    const double five = bars[n - 6].close;
    m.values[1] = five > 1e-6 ? (last / five - 1) * 100 : 0.0;
    double vm = 0;
    double vsq = 0;
    // The baseline is the 19 bars before the latest, which is left out so that a volume spike
    // cannot raise the mean and spread it is measured against.
    for (std::size_t i = n - 20; i <= n - 2; ++i) {
        vm += bars[i].volume;
        vsq += bars[i].volume * bars[i].volume;
    }
    vm /= 19;
    // The variance is the mean of the squares less the square of the mean. For nearly equal
    // volumes rounding can push it just below zero, and the clamp keeps the square root from
    // returning NaN.
    const double vs = std::sqrt(std::max(vsq / 19 - vm * vm, 0.0));
    // With a mean of 1000 and a deviation of 200, a latest volume of 1500 scores 2.5. A flat
    // baseline has no deviation to divide by and scores 0.
    m.values[2] = vs > 1e-9 ? (bars[n - 1].volume - vm) / vs : 0.0;
    const double ma20 = meanClose(bars, 20);
    m.values[3] = ma20 > 1e-6 ? (last - ma20) / ma20 * 100 : 0.0;
    const double ma50 = meanClose(bars, 50);
    m.values[4] = ma50 > 1e-6 ? (last - ma50) / ma50 * 100 : 0.0;
    double trueRange = 0;
    // The true range counts a gap from the previous close as well as the bar's own span: after a
    // close of 100, a bar from 104 to 106 contributes 6, not 2.
    for (std::size_t i = n - 14; i < n; ++i) {
        const double prev = bars[i - 1].close;
        trueRange +=
            std::max({bars[i].high - bars[i].low, std::fabs(bars[i].high - prev), std::fabs(bars[i].low - prev)});
    }
    // Given as a percentage of the last close, so that one threshold can be applied to symbols of
    // very different prices.
    m.values[5] = last > 1e-6 ? (trueRange / 14) / last * 100 : 0.0;
    // A value that is not finite becomes 0, and holds then compares that 0 like an ordinary
    // reading.
    for (double& v : m.values)
        if (!std::isfinite(v))
            v = 0;
    return m;
}

// Both comparisons are strict: a value of exactly 30 passes neither "< 30" nor "> 30". A metric
// index outside the table, such as the -1 of a box with no selection, fails the predicate and with
// it every symbol.
bool WatchlistFilterWindow::holds(const Predicate& p, const Metrics& m) {
    if (p.metric < 0 || p.metric >= 6)
        return false;
    const double v = m.values[p.metric];
    return p.comparison == 0 ? v < p.threshold : v > p.threshold;
}

// Both pointers are kept without taking ownership, and either may be null: a scan then just
// empties the table, and a double-click does nothing.
WatchlistFilterWindow::WatchlistFilterWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_bus(bus) {
    setMinimumSize(720, 480);
    buildUi();
}

void WatchlistFilterWindow::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    auto* title = new QLabel(
        QStringLiteral("<b style=\"font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;color:#FF6B35;"
                       "font-size:12pt\">%1</b>  <span style='color:#888'>%2</span>")
            .arg(escaped("Watchlist Filter"), escaped("AND-stacked predicate scanner")),
        this);
    layout->addWidget(title);

    auto* controls = new QHBoxLayout;
    m_metric = new QComboBox(this);
    m_metric->setFixedWidth(140);
    // Added in table order, because onAddPredicate stores the box's index as the metric.
    for (const Metric& m : kMetrics)
        m_metric->addItem(QString::fromLatin1(m.combo));
    m_comparison = new QComboBox(this);
    m_comparison->setFixedWidth(60);
    // The order defines the codes in Predicate::comparison: index 0 is "<" and index 1 is ">".
    m_comparison->addItems({QStringLiteral("<"), QStringLiteral(">")});
    m_threshold = new FigureSpinBox(this);
    m_threshold->setRange(-1000, 1000);
    m_threshold->setDecimals(2);
    // Both boxes start at index 0, so the controls open on RSI(14) < 30.
    m_threshold->setValue(30);
    m_threshold->setFixedWidth(100);
    m_add = new QPushButton(QStringLiteral("+ Add"), this);
    m_add->setStyleSheet(QStringLiteral(
        "QPushButton { background:#1e1e25; color:#ff6b35; padding:4px 12px; border:1px solid #2a2a33; }"));
    connect(m_add, &QPushButton::clicked, this, &WatchlistFilterWindow::onAddPredicate);
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setStyleSheet(QStringLiteral("QPushButton { color:%1; padding:4px 8px; }").arg(kShort.name()));
    connect(m_delete, &QPushButton::clicked, this, &WatchlistFilterWindow::onRemovePredicate);
    m_scan = new QPushButton(QStringLiteral("Scan \u25b6"), this);
    m_scan->setStyleSheet(
        QStringLiteral("QPushButton { background:#1e1e25; color:#ff6b35; padding:4px 14px; border:1px "
                       "solid #2a2a33; font-weight:bold; }"));
    connect(m_scan, &QPushButton::clicked, this, &WatchlistFilterWindow::onScan);
    controls->addWidget(m_metric);
    controls->addWidget(m_comparison);
    controls->addWidget(m_threshold);
    controls->addWidget(m_add);
    controls->addWidget(m_delete);
    controls->addStretch(1);
    controls->addWidget(m_scan);
    layout->addLayout(controls);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(
        QStringLiteral("<b style='color:#888;font-size:10pt'>%1</b>").arg(escaped("Predicates (all must match)")),
        this));
    m_list = new QListWidget(this);
    connect(m_list, &QListWidget::currentRowChanged, this, &WatchlistFilterWindow::onPredicateSelected);
    left->addWidget(m_list, 1);
    columns->addLayout(left, 2);
    auto* right = new QVBoxLayout;
    m_resultsLabel = new QLabel(QStringLiteral("<b style='color:#888;font-size:10pt'>%1</b>")
                                    .arg(escaped("Results \u2014 click Scan to populate")),
                                this);
    right->addWidget(m_resultsLabel);
    // The symbol comes first, then the six metrics in table order, so metric i sits in column i +
    // 1.
    m_results = new QTableWidget(0, 7, this);
    m_results->setHorizontalHeaderLabels(
        {tr_("Symbol"), tr_("RSI"), QStringLiteral("%5"), tr_("vol z"), tr_("MA20%"), tr_("MA50%"), tr_("ATR%")});
    m_results->verticalHeader()->setVisible(false);
    // Seven columns fit the results half of the window without a scroll bar.
    m_results->horizontalHeader()->setDefaultSectionSize(64);
    m_results->horizontalHeader()->setStretchLastSection(true);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setAlternatingRowColors(true);
    connect(m_results, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { routeRow(row); });
    right->addWidget(m_results, 1);
    columns->addLayout(right, 3);
    layout->addLayout(columns, 1);
}

// Extends m_predicates and m_list together: row i of the list must describe predicate i, as
// removal and selection look one up by the other's row. Results already shown stay as they are
// until the next scan.
void WatchlistFilterWindow::onAddPredicate() {
    Predicate p{m_metric->currentIndex(), m_comparison->currentIndex(), m_threshold->value()};
    m_predicates.append(p);
    const QString label = p.metric >= 0 && p.metric < 6 ? QString::fromLatin1(kMetrics[p.metric].label) : QString();
    m_list->addItem(QStringLiteral("%1 %2 %3")
                        .arg(label, p.comparison != 0 ? QStringLiteral(">") : QStringLiteral("<"),
                             numtext::number(p.threshold, 'f', 2)));
}

void WatchlistFilterWindow::onRemovePredicate() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_predicates.size())
        return;
    m_predicates.removeAt(row);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(row);
}

// Copies the selected predicate back into the controls. The stored one is not linked to them:
// pressing Add afterwards appends another predicate. The range check also catches the -1 sent when
// no row is current.
void WatchlistFilterWindow::onPredicateSelected(int row) {
    if (row < 0 || row >= m_predicates.size())
        return;
    const Predicate& p = m_predicates.at(row);
    m_metric->setCurrentIndex(p.metric);
    m_comparison->setCurrentIndex(p.comparison);
    m_threshold->setValue(p.threshold);
}

// Old rows go first, so a scan never mixes with the last one. With no predicates, every symbol
// that has enough bars passes.
void WatchlistFilterWindow::onScan() {
    m_results->setRowCount(0);
    if (!m_engine)
        return;
    int scanned = 0;
    int matches = 0;
    for (const QString& symbol : scanList()) {
        std::vector<QuorvaneBar> bars;
        try {
            bars = m_engine->getDecimatedBars(kBarsAsked, EngineHandle::seedForKey(symbol));
        } catch (const EngineError&) {
            // An engine error costs this one symbol, and the scan goes on with the next.
            continue;
        }
        // Counted before the length check, so a symbol with too few bars is still scanned. If one
        // of the 20 fails, two are short and four pass, the label's counts are 4 and 19.
        ++scanned;
        if (bars.size() < std::size_t(kMinBars))
            continue;
        const Metrics m = metricsOf(bars);
        bool pass = true;
        for (const Predicate& p : m_predicates)
            if (!holds(p, m)) {
                pass = false;
                break;
            }
        if (!pass)
            continue;
        ++matches;
        const int row = m_results->rowCount();
        m_results->insertRow(row);
        // The row must already exist when setItem is called; the table then owns the item.
        const auto cell = [&](int column, const QString& text, const QColor& colour) {
            auto* item = new QTableWidgetItem(text);
            item->setForeground(colour);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_results->setItem(row, column, item);
        };
        const double rsi = m.values[0];
        const QColor grey(0xa0, 0xa4, 0xaa);
        const QColor light(0xd0, 0xd0, 0xd0);
        cell(0, symbol, QColor(kAccentSheet));
        // Below 30 takes the long colour and above 70 the short one; 30 and 70 themselves stay
        // grey.
        cell(1, numtext::number(rsi, 'f', 1), rsi < 30 ? kLong : (rsi > 70 ? kShort : grey));
        cell(2, QStringLiteral("%1%").arg(numtext::number(m.values[1], 'f', 2)), m.values[1] >= 0 ? kLong : kShort);
        // A volume more than two deviations from its baseline, in either direction, is
        // highlighted.
        cell(3, numtext::number(m.values[2], 'f', 2), std::fabs(m.values[2]) > 2 ? QColor(kAccentSheet) : grey);
        cell(4, QStringLiteral("%1%").arg(numtext::number(m.values[3], 'f', 1)), light);
        cell(5, QStringLiteral("%1%").arg(numtext::number(m.values[4], 'f', 1)), light);
        cell(6, QStringLiteral("%1%").arg(numtext::number(m.values[5], 'f', 2)), light);
    }
    // The counts are filled in before escaping, and the two finished texts go in through a single
    // arg call, so a percent sign in one is not taken for a placeholder.
    m_resultsLabel->setText(QStringLiteral("<b style='color:#FF6B35'>%1</b> \u00b7 <span style='color:#888'>%2</span>")
                                .arg(trCount("%1 / %2 match", "%1 / %2 match", matches).arg(matches).arg(scanned).toHtmlEscaped(),
                                     escaped("double-click row to route symbol")));
}

// The symbol is read from the row itself because the table holds matches only, so a row number is
// no index into scanList.
void WatchlistFilterWindow::routeRow(int row) {
    const QTableWidgetItem* item = m_results->item(row, 0);
    if (!m_bus || !item)
        return;
    m_bus->setSymbol(item->text());
}

} // namespace quorvane
