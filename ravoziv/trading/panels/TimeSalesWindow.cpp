/*
 * Shows the tape in a table fed from two sources: a stored snapshot, which replaces the rows
 * whenever the symbol changes or new data for it is ingested, and live prints, which are added on
 * top. A filter proxy sits between model and table, so the table can show fewer rows than the
 * model holds. Snapshot figures, live count and print rate are kept in fields, and refreshChrome()
 * writes the title, the statistics line and the overlay from them. A half-second timer repeats
 * that, so the live path does not rewrite the labels per print.
 */
#include "trading/panels/TimeSalesWindow.h"
#include "trading/panels/PanelTable.h"
#include "market/SteadyClock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "core/FigureSpinBox.h"
#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WrapRowLayout.h"
#include "core/numtext.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/TimeSalesV2Workspace.h"
#include "render/dense.h"
#include "shell/TabularNumericDelegate.h"
#include "trading/panels/ColoredPnlDelegate.h"

namespace quorvane {

namespace {

// Hides prints below the minimum size.
class MinSizeFilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Setting this alone changes nothing on screen; refilter() must follow to have the rows judged
    // again.
    int minSize = 0;
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override {
        if (minSize <= 0)
            return true;
        // Column 0 serves because the model answers kSizeRole alike in each of its columns.
        const QModelIndex i = sourceModel()->index(sourceRow, 0, sourceParent);
        return sourceModel()->data(i, TimeSalesModel::kSizeRole).toDouble() >= minSize;
    }
};

// A cell of the tape, drawn as its delegate draws it (one that leaves the drawing to
// QStyledItemDelegate) over the row's ground where the style leaves that ground out: a large
// print's tint is its row's ground, and the terminal's sheet lays the items' own box in its place.
template <class Delegate>
class GroundedCells final : public Delegate {
public:
    // Passes the arguments on, so the wrapper is built just as the delegate it wraps, as in
    // buildUi().
    template <class... Args>
    explicit GroundedCells(Args&&... args) : Delegate(std::forward<Args>(args)...) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // Fills the copy with the cell's text, font and colours. The "this->" is needed because
        // the base class depends on the template parameter.
        this->initStyleOption(&opt, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // The ground goes down before the control is drawn; the other way round it would cover the
        // text.
        m_ground->layWhereLeftOut(painter, opt, style);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

private:
    ItemGround* m_ground = new ItemGround(this);
};

// prunePrintTimes() divides by 3.0 seconds, so a change here needs the same change there.
constexpr int64_t kTapeMeterWindowMs = 3000;

} // namespace

TimeSalesWindow::TimeSalesWindow(QWidget* parent) : QWidget(parent) {
    // Must come first: the timer's slot and rebuildWorkspace() use the model and labels made here.
    buildUi();
    setFocusPolicy(Qt::StrongFocus);
    connect(&SnapshotStore::instance(), &SnapshotStore::timeSalesIngested, this, &TimeSalesWindow::onTimeSalesIngested);
    m_meter = new QTimer(this);
    // Pruning on a timer lets the rate fall back to 0 when prints stop; addTrade() alone would
    // leave the last rate standing.
    connect(m_meter, &QTimer::timeout, this, [this] {
        prunePrintTimes(steadyClockMs());
        refreshChrome();
    });
    m_meter->start(500);
    rebuildWorkspace();
}

void TimeSalesWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);
    // The title and the filter share a row, the filter at the right; in a side column too narrow
    // for both (an Arabic title on a 300 px desk column was cut) the filter goes to a row of its own.
    auto* head = new WrapRowLayout(10, 2);
    head->pinLastRight = true;
    m_title = new QLabel(QStringLiteral("Time & Sales"), this);
    m_title->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: 600; font-size: 11px; }").arg(kTextSecondary.name()));
    head->addWidget(m_title);
    auto* filter = new QWidget(this);
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(6);
    const QString small = QStringLiteral("QLabel { color: %1; font-size: 10px; }").arg(kTextDimmed.name());
    auto* minLabel = new QLabel(QStringLiteral("min"), filter);
    minLabel->setStyleSheet(small);
    filterRow->addWidget(minLabel);
    m_spin = new CountSpinBox(filter);
    m_spin->setRange(0, 100000);
    m_spin->setValue(0);
    m_spin->setFixedWidth(64);
    m_spin->setToolTip(tr_("Only show prints of at least this size (contracts). 0 = show every print."));
    // The slot reaches into m_proxy, which is made further down, so the box must stay at 0 until
    // then.
    connect(m_spin, &QSpinBox::valueChanged, this, &TimeSalesWindow::setMinSizeFilter);
    filterRow->addWidget(m_spin);
    m_stats = new QLabel(QStringLiteral("0 live"), filter);
    m_stats->setStyleSheet(small);
    filterRow->addWidget(m_stats);
    head->addWidget(filter);
    root->addLayout(head);

    auto* host = new QWidget(this);
    m_stack = new QStackedLayout(host);
    // Table and overlay are laid out together, so hiding the label is enough to uncover the rows
    // and no page has to be switched.
    m_stack->setStackingMode(QStackedLayout::StackAll);
    m_model = new TimeSalesModel(1000, this);
    auto* proxy = new MinSizeFilterProxy(this);
    proxy->setSourceModel(m_model);
    // setMinSizeFilter() casts this back to MinSizeFilterProxy without a check, so it must stay
    // that type.
    m_proxy = proxy;
    m_table = new QTableView(host);
    m_table->setModel(m_proxy);
    stylePanelTable(m_table);
    m_table->verticalHeader()->setDefaultSectionSize(18);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tape has one symbol, so its column is hidden rather than removed; the column numbers
    // given to the delegates below still match the model's.
    m_table->setColumnHidden(1, true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Limits how many rows are measured for the column widths, which keeps resizing cheap on a
    // full tape.
    m_table->horizontalHeader()->setResizeContentsPrecision(20);
    m_table->horizontalHeader()->setStretchLastSection(true);
    QFont f = m_table->font();
    f.setStyleHint(QFont::Monospace);
    f.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    f.setPointSize(9);
    m_table->setFont(f);
    m_table->setItemDelegate(new GroundedCells<QStyledItemDelegate>(m_table));
    m_table->setItemDelegateForColumn(2, new GroundedCells<TabularNumericDelegate>(2, m_table));
    m_table->setItemDelegateForColumn(3, new GroundedCells<TabularNumericDelegate>(0, m_table));
    m_stack->addWidget(m_table);
    m_overlay = addEmptyStateLabel(m_stack, host, QStringLiteral("AWAITING TAPE DATA"), kTextDimmed);
    root->addWidget(host, 1);
}

// Case is ignored, so "es" after "ES" is no change: the live count and the rows stay as they are.
void TimeSalesWindow::setSymbol(const QString& symbol) {
    if (symbol.isEmpty() || symbol.toUpper() == m_symbol.toUpper())
        return;
    m_symbol = symbol;
    m_livePrints = 0;
    rebuildWorkspace();
}

void TimeSalesWindow::onTimeSalesIngested(const QString& symbol) {
    if (symbol.toUpper() == m_symbol.toUpper())
        rebuildWorkspace();
}

// Three ways through, no stored data, a computed workspace or a failed computation, and each ends
// in refreshChrome(). The figures are zeroed first so that those of an earlier snapshot cannot
// outlive it.
void TimeSalesWindow::rebuildWorkspace() {
    const QByteArray json = SnapshotStore::instance().rawTimeSalesJson(m_symbol);
    m_cvd = m_volume = m_low = m_high = 0.0;
    m_snapshotPrints = 0;
    if (json.isEmpty()) {
        m_model->clear();
        logFormatted(LogLevel::Info, "TimeSalesWindow::rebuildWorkspace — no cached tape for {}",
                     m_symbol.toStdString());
    } else {
        try {
            TimeSalesV2Workspace ws = TimeSalesV2Workspace::computeFromJson(m_symbol, json);
            const QuorvaneTimeSalesV2Workspace* w = ws.get();
            m_snapshotPrints = w ? int(w->print_count) : 0;
            m_low = w ? w->min_price : 0.0;
            m_high = w ? w->max_price : 0.0;
            m_cvd = w ? w->net_delta : 0.0;
            m_volume = w ? w->total_volume : 0.0;
            // Copies the prints into the model's own rows, so it has to run before the workspace
            // is released.
            m_model->seedFromWorkspace(ws);
            logFormatted(LogLevel::Info, "TimeSalesWindow::rebuildWorkspace — sym={} prints={}", m_symbol.toStdString(),
                         m_snapshotPrints);
            ws.release();
        } catch (const EngineError& e) {
            // A failed computation ends like a missing snapshot: no rows, zero figures, and the
            // statistics line falls back to the live count.
            m_model->clear();
            m_cvd = m_volume = m_low = m_high = 0.0;
            m_snapshotPrints = 0;
            logFormatted(LogLevel::Info, "TimeSalesWindow::rebuildWorkspace — compute failed for {}: {}",
                         m_symbol.toStdString(), e.toString().toStdString());
        }
    }
    refreshChrome();
}

void TimeSalesWindow::addTrade(const QString& symbol, double price, double size, TradeSide side, int64_t timeMs) {
    if (symbol.toUpper() != m_symbol.toUpper())
        return;
    m_model->addTrade(symbol, price, size, side, timeMs);
    ++m_livePrints;
    // The meter counts arrivals, whatever time the prints carry, on the steady clock: set back an
    // hour, the wall clock would count the last three seconds' prints for that hour.
    const int64_t now = steadyClockMs();
    notePrintTime(now);
    prunePrintTimes(now);
    // rowCount() leaves out prints still waiting for a flush, so the first print on an empty tape
    // does not hide the overlay here; the next print after the flush or the meter's tick does.
    if (m_overlay->isVisible() && m_model->rowCount() > 0)
        m_overlay->hide();
}

// Times are added in rising order, so the expired ones are at the front. At t = 10000 those below
// 7000 go and 7000 itself stays.
void TimeSalesWindow::notePrintTime(int64_t t) {
    m_printTimes.push_back(t);
    while (!m_printTimes.empty() && m_printTimes.front() < t - kTapeMeterWindowMs)
        m_printTimes.pop_front();
}

void TimeSalesWindow::prunePrintTimes(int64_t now) {
    while (!m_printTimes.empty() && m_printTimes.front() < now - kTapeMeterWindowMs)
        m_printTimes.pop_front();
    // Twelve arrivals left in the window give 4.0 prints per second.
    m_pps = double(m_printTimes.size()) / 3.0;
}

// Flushes directly instead of waiting for the timer, so the row is in the model on return; t
// serves as both the print's time and the meter's clock.
void TimeSalesWindow::addTradeAtForTest(double price, double size, TradeSide side, int64_t t) {
    m_model->addTrade(m_symbol, price, size, side, t);
    m_model->flushPending();
    notePrintTime(t);
    prunePrintTimes(t);
    refreshChrome();
}

int TimeSalesWindow::visibleRowCountForTest() const { return m_proxy ? m_proxy->rowCount() : 0; }

void TimeSalesWindow::setMinSizeFilter(int v) {
    v = std::max(v, 0);
    if (v == m_minSize)
        return;
    // Set before the spin box is touched: on a key step from 0 to 5, setValue(5) sends
    // valueChanged back into this method, which then finds 5 already stored and returns.
    m_minSize = v;
    if (m_spin->value() != v)
        m_spin->setValue(v);
    auto* proxy = static_cast<MinSizeFilterProxy*>(m_proxy);
    if (proxy->minSize != v) {
        proxy->minSize = v;
        proxy->refilter();
    }
    refreshChrome();
}

// Prints waiting for a flush go too, and the refresh brings the overlay back over the empty table.
void TimeSalesWindow::clearTape() {
    m_model->clear();
    refreshChrome();
}

void TimeSalesWindow::refreshTimeDisplay() { m_model->refreshTimeColumn(); }

void TimeSalesWindow::refreshChrome() {
    showLocaleText(m_title, LocaleText([a0 = m_symbol] { return tr_("Time & Sales - %1").arg(a0); }));
    // Asks the model, not the proxy: a filter that hides each print leaves a blank table, not the
    // notice that data is awaited.
    m_overlay->setVisible(m_model->rowCount() == 0);
    const QString suffix =
        m_minSize >= 1 ? QStringLiteral("<span style='color:#f8c850'>  |  >=%1</span>").arg(m_minSize) : QString();
    const QString pps = numtext::number(m_pps, 'f', 1);
    if (m_snapshotPrints < 1) {
        // Rich text: the retranslation walk passes it by, so the words are translated here.
        m_stats->setText(QStringLiteral("<span style='color:#70777f'>%1</span>"
                                        "<span style='color:#a8b0b8'>  |  pps %2</span>%3")
                             .arg(tr_("%1 live").arg(m_livePrints).toHtmlEscaped())
                             .arg(pps, suffix));
        return;
    }
    // The sign is written apart from the magnitude: -1250 gives "-" and the compact form of 1250.
    // Zero counts as positive, with "+" and the blue.
    const bool neg = m_cvd < 0;
    m_stats->setText(QStringLiteral("<span style='color:%1'>CVD %2%3</span><span style='color:#70777f'>  |  Vol %4  |  "
                                    "Rng %5-%6  |  n %7</span>%8%9")
                         .arg(neg ? QStringLiteral("#ef4444") : QStringLiteral("#3b82f6"),
                              neg ? QStringLiteral("-") : QStringLiteral("+"), dense::fmtCompactCount(std::fabs(m_cvd)),
                              dense::fmtCompactCount(m_volume), numtext::number(m_low, 'f', 2),
                              numtext::number(m_high, 'f', 2), QString::number(m_snapshotPrints),
                              QStringLiteral("<span style='color:#a8b0b8'>  |  pps %1</span>").arg(pps), suffix));
}

void TimeSalesWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is shift with equals and underscore is shift with minus, so both
    // symbols of a key step the same way.
    case Qt::Key_Equal:
        setMinSizeFilter(m_minSize + 5);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        // Stops at 0: 7 goes to 2, while 5 and 3 both go to 0.
        setMinSizeFilter(m_minSize <= 5 ? 0 : m_minSize - 5);
        break;
    case Qt::Key_C:
        clearTape();
        break;
    default:
        // Returns without accepting, so a key this panel does not use can travel on to its parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TimeSalesWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QMenu* sizes = menu.addMenu(QStringLiteral("Min size"));
    const int choices[] = {0, 5, 25, 100, 250, 500};
    for (int v : choices) {
        QAction* a = sizes->addAction(v == 0 ? tr_("Show all") : QStringLiteral(">= %1").arg(v));
        a->setCheckable(true);
        // A filter reached by keys or the spin box, such as 10, matches no choice and leaves the
        // entries unchecked.
        a->setChecked(m_minSize == v);
        connect(a, &QAction::triggered, this, [this, v] { setMinSizeFilter(v); });
    }
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Clear tape")), &QAction::triggered, this, &TimeSalesWindow::clearTape);
    // Blocks until the menu closes, so the menu can live on the stack along with its actions.
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace quorvane
