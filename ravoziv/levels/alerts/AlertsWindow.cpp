// The alerts window: its table, controls and user actions; the evaluation is in
// AlertsWindow_Evaluation.cpp.
#include "levels/alerts/AlertsWindow.h"

#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/WrapRowLayout.h"
#include "core/prompt.h"
#include "data/SnapshotStore.h"
#include "levels/alerts/AddAlertDialog.h"
#include "levels/alerts/AlertConditions.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/BookAlertDialog.h"
#include "levels/alerts/ConditionalAlertDialog.h"
#include "shell/SymbolBus.h"
#include "shell/KeptHeader.h"
#include "shell/TabularNumericDelegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// An edit dialog hands back the rule as it was when it opened. What the market did to the rule
// meanwhile (a fire, a snooze run out, a line disarmed on the chart) is the model's and stands:
// the dialogs edit what the rule watches, never whether it fired.
AlertEntry awEditedKeepingState(AlertEntry edited, const AlertsModel& model) {
    // A linear search by id, because the row may have moved while the dialog was open. A rule that
    // is no longer in the model matches nothing, and the edit comes back unchanged.
    for (const AlertEntry& now : model.entries()) {
        if (now.id != edited.id)
            continue;
        edited.armed = now.armed;
        edited.fired = now.fired;
        edited.firedAtMs = now.firedAtMs;
        edited.firedPrice = now.firedPrice;
        edited.firedDetail = now.firedDetail;
        // The wall-clock end of a running cooldown or snooze. Taken from the dialog's older copy,
        // it could cut short a wait that began while the dialog was open, or bring back one that
        // has ended.
        edited.nextEligibleMs = now.nextEligibleMs;
        break;
    }
    return edited;
}

// Sits between the model and the table, so view rows and model rows differ as soon as a filter or
// a sort is on. Any row taken from the table has to go through mapToSource before it reaches the
// model, as selectedSourceRows does.
class AlertsFilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QString filterText;

    void setFilterText(const QString& text) {
        // Trimmed so that stray blanks do not hide rows: " es " becomes "es" and still finds ES,
        // while a box of blanks alone counts as no filter.
        filterText = text.trimmed();
        invalidateFilter();
    }

protected:
    // `row` counts in the source model, so the cells are read from there and not through the
    // proxy. A row stays when the text occurs anywhere in its symbol or its note, in either case
    // of letters.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (filterText.isEmpty())
            return true;
        QAbstractItemModel* m = sourceModel();
        const QString symbol = m->index(row, AlertsModel::ColSymbol, parent).data().toString();
        const QString note = m->index(row, AlertsModel::ColNote, parent).data().toString();
        return symbol.contains(filterText, Qt::CaseInsensitive) || note.contains(filterText, Qt::CaseInsensitive);
    }
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        // The cells hold text, and as text "10.00" sorts before "9.50". Compared as numbers, 9.5
        // comes before 10. A cell whose text does not parse as a number counts as 0.
        if (left.column() == AlertsModel::ColThreshold)
            return left.data().toString().toDouble() < right.data().toString().toDouble();
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

// The symbol a new rule's dialog opens with. The QPointer reads null once the bus is gone, so a
// missing bus and a bus without a symbol both end in ES.
QString awSymbolOrEs(const QPointer<SymbolBus>& bus) {
    const QString s = bus ? bus->symbol() : QString();
    return s.isEmpty() ? QStringLiteral("ES") : s;
}

} // namespace

// The model, the proxy, the table and the labels are all built before the signals are connected,
// and the rules are loaded last. The widgets and models are children of the window, directly or
// through another child, and Qt deletes them with it.
AlertsWindow::AlertsWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_bus(bus) {
    setWindowTitle(QStringLiteral("Alerts"));
    m_model = new AlertsModel(this);
    auto* proxy = new AlertsFilterProxy(this);
    proxy->setSourceModel(m_model);
    m_proxy = proxy;
    m_table = new QTableView(this);
    m_table->setModel(m_proxy);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setSortingEnabled(true);
    // Turning sorting on sorts at once by the header's current section. Column -1 undoes that, so
    // the rows stand in the model's order until a heading is clicked. It has to come after
    // setSortingEnabled.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // At least as wide as each head in the desk's words: "On" is "Activado" on a Spanish desk,
    // which a 40 px column cut to "Act…".
    const int widths[] = {72, 88, 96, 116, 40, 80, 140};
    // Seven of the eight columns get a width; the last one, Note, stretches over what is left.
    // With a width of 40 and a heading that needs 58, the column opens at 58.
    for (int c = 0; c < 7; ++c)
        m_table->setColumnWidth(c, std::max(widths[c], m_table->horizontalHeader()->sectionSizeHint(c)));
    keepHeaderLayout(m_table->horizontalHeader(), QStringLiteral("alerts/header"));
    // The view does not take ownership of a column's delegate, so the table is made its parent to
    // have it deleted.
    m_table->setItemDelegateForColumn(AlertsModel::ColThreshold, new TabularNumericDelegate(2, m_table));

    auto* newButton = new QPushButton(QStringLiteral("New"), this);
    newButton->setDefault(true);
    auto* conditional = new QPushButton(QStringLiteral("+ Conditional\u2026"), this);
    conditional->setToolTip(
        QStringLiteral("Multi-condition rule (price + any indicator study output) with AND/OR combinators"));
    auto* book = new QPushButton(QStringLiteral("+ Book\u2026"), this);
    book->setToolTip(QStringLiteral("Alert on the dealer book moving \u2014 net gamma flipping sign, a wall migrating, "
                                    "the 0DTE share crossing a level. Fires on a change that holds across two gamma "
                                    "updates, and holds instead of firing when the gamma data is stale."));
    auto* edit = new QPushButton(QStringLiteral("Edit"), this);
    auto* del = new QPushButton(QStringLiteral("Delete"), this);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setToolTip(QStringLiteral("Un-fire selected alerts so they can trigger again"));
    auto* clearFired = new QPushButton(QStringLiteral("Clear Fired"), this);
    auto* clearAll = new QPushButton(QStringLiteral("Clear All"), this);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("Filter symbol / note\u2026"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setMaximumWidth(200);
    // The clearing pair stays together at the row's right end, as a stretch before it kept it.
    auto* clears = new QWidget(this);
    auto* clearRow = new QHBoxLayout(clears);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addWidget(clearFired);
    clearRow->addWidget(clearAll);
    m_fireLogLabel = new QLabel(this);
    m_fireLogLabel->setStyleSheet(QStringLiteral("color:%1;").arg(kTextMuted.name()));
    m_fireLogLabel->setToolTip(
        QStringLiteral("The most recent alert fire. History is kept even after Clear Fired, and across restarts."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Where the panel is narrower than the whole row (the desk's top dock, a side column) the
    // row wraps: laid in one line it made the panel wider than its dock, squeezed the filter box
    // to an empty slot and pushed "Clear All" out of sight. Where the row fits it is one line, as
    // before, with the spacing the style gives a row of buttons.
    const int spacing = std::max(0, clearRow->spacing());
    // The spacing is read from the button pair's own row and held at 0 or more, since a style may
    // answer -1 for it.
    auto* bar = new WrapRowLayout(spacing, spacing);
    m_toolbar = bar;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->pinLastRight = true;
    bar->growBeforePinned = true;
    // This is the order along the row. The clearing pair must stay last, because pinLastRight
    // applies to the last item; a new button goes in before it. The casts give the braced list one
    // common type.
    for (QWidget* w : {static_cast<QWidget*>(newButton), static_cast<QWidget*>(conditional),
                       static_cast<QWidget*>(book), static_cast<QWidget*>(edit), static_cast<QWidget*>(del),
                       static_cast<QWidget*>(reset), static_cast<QWidget*>(m_filter), clears})
        bar->addWidget(w);
    layout->addLayout(bar);
    layout->addWidget(m_table, 1);
    m_streamLine = new QLabel(this);
    m_streamLine->setObjectName(QStringLiteral("alertsStreamLine"));
    m_streamLine->setStyleSheet(QStringLiteral("color:%1;").arg(kWarning.name()));
    m_streamLine->setWordWrap(true);
    m_streamLine->hide();
    layout->addWidget(m_streamLine);
    layout->addWidget(m_fireLogLabel);
    refreshFireLogLabel();

    connect(newButton, &QPushButton::clicked, this, &AlertsWindow::onNewAlert);
    connect(conditional, &QPushButton::clicked, this, &AlertsWindow::onNewConditionalAlert);
    connect(book, &QPushButton::clicked, this, &AlertsWindow::onNewBookAlert);
    connect(edit, &QPushButton::clicked, this, &AlertsWindow::onEditSelected);
    connect(del, &QPushButton::clicked, this, &AlertsWindow::onDeleteSelected);
    connect(reset, &QPushButton::clicked, this, &AlertsWindow::onResetSelected);
    connect(clearFired, &QPushButton::clicked, this, &AlertsWindow::onClearFired);
    connect(clearAll, &QPushButton::clicked, this, &AlertsWindow::onClearAll);
    // The signal's index is not used: a double-click edits the first selected row, the same as the
    // Edit button.
    connect(m_table, &QTableView::doubleClicked, this, &AlertsWindow::onEditSelected);
    // Captures the concrete proxy, since setFilterText is declared on AlertsFilterProxy and not on
    // Qt's base class.
    connect(m_filter, &QLineEdit::textChanged, this, [proxy](const QString& text) { proxy->setFilterText(text); });
    connect(m_table, &QTableView::customContextMenuRequested, this, &AlertsWindow::showContextMenu);
    // The result may arrive as a null pointer, and then no rule is touched.
    m_indicatorSlot.wire(this, [this](const std::shared_ptr<std::vector<alerteval::IndicatorVerdict>>& verdicts) {
        if (verdicts)
            applyIndicatorVerdicts(*verdicts);
    });
    // Rules are evaluated once a second on this thread, also while one of the dialogs below is
    // open, because exec() keeps running the event loop.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &AlertsWindow::evaluateAlerts);
    m_timer->start(1000);
    connect(&SnapshotStore::instance(), &SnapshotStore::alertsIngested, this, &AlertsWindow::onAlertsIngested);
    rebuildFromWorkspace();
}

int AlertsWindow::heightForWidth(int width) const {
    // Asked of the column as a whole this would be the height the table likes, and a dock
    // shorter than that would scroll the fire-log line out of sight although everything fits.
    QLayout* column = layout();
    if (!column || !m_toolbar)
        return QWidget::heightForWidth(width);
    // The toolbar is laid out inside the column's margins, so its wrapped height is asked for the
    // inner width. That height then replaces the toolbar's minimum in the column's minimum: with a
    // minimum of 200, of which the toolbar is 24, and buttons wrapping to 52, the answer is 200 -
    // 24 + 52 = 228.
    const QMargins margins = column->contentsMargins();
    const int rows = m_toolbar->heightForWidth(std::max(0, width - margins.left() - margins.right()));
    return column->totalMinimumSize().height() - m_toolbar->minimumSize().height() + rows;
}

AlertsWindow::~AlertsWindow() = default;

void AlertsWindow::setClock(std::function<int64_t()> clock) {
    // Copied here and moved on the next line; the other way round the window would be left with an
    // emptied function. Window and model must read the same clock, or their times would not
    // compare.
    m_clock = clock;
    m_model->setClock(std::move(clock));
}

// Gives model rows, in the selection's order and not sorted. With the first three rules filtered
// out, the top row of the view comes back as 3. The numbers hold only until a rule is added or
// removed.
QList<int> AlertsWindow::selectedSourceRows() const {
    QList<int> rows;
    QItemSelectionModel* sel = m_table->selectionModel();
    if (!sel)
        return rows;
    for (const QModelIndex& idx : sel->selectedRows(0)) {
        const QModelIndex src = m_proxy->mapToSource(idx);
        if (src.isValid())
            rows.append(src.row());
    }
    return rows;
}

void AlertsWindow::setStreamDown(bool down) {
    // A price alert is checked on the prints the stream brings; while it is down none comes and
    // the last price before it stands still, so nothing can fire and the trader must know it.
    m_streamLine->setText(down ? tr_("Price alerts are waiting for the stream: it is down, and no price alert is "
                                     "checked until its prints come back.")
                               : QString());
    m_streamLine->setVisible(down);
    if (m_model)
        m_model->setStreamDown(down);
}

void AlertsWindow::refreshFireLogLabel() {
    if (!m_fireLogLabel || !m_model)
        return;
    showLocaleText(m_fireLogLabel, m_model->lastFireLine());
}

void AlertsWindow::onNewAlert() {
    AddAlertDialog dialog(this, nullptr, awSymbolOrEs(m_bus), 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const AlertEntry e = dialog.resultEntry();
    // An entry that does not pass priceRuleCanArm is not added; the edit path applies the same
    // test.
    if (alertconditions::priceRuleCanArm(e))
        m_model->addAlert(e);
}

void AlertsWindow::onNewConditionalAlert() {
    ConditionalAlertDialog dialog(this, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const AlertEntry e = dialog.resultEntry();
    // At least one condition is required because onEditSelected tells a conditional rule from a
    // plain price rule by its conditions not being empty.
    if (!e.symbol.isEmpty() && !e.conditions.isEmpty())
        m_model->addAlert(e);
}

void AlertsWindow::onNewBookAlert() {
    BookAlertDialog dialog(this, nullptr, awSymbolOrEs(m_bus));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const AlertEntry e = dialog.result();
    if (!e.symbol.isEmpty() && AlertEntry::isBookAlert(e)) {
        m_model->addAlert(e);
        // The set of book rules has just changed, so the book state is published again straight
        // away.
        publishBookState();
    }
}

// Edits the first selected row only. Book rules are sorted out first, so the test for empty
// conditions then only has to separate price rules from conditional ones. A cancelled dialog
// leaves the rule as it was.
void AlertsWindow::onEditSelected() {
    const QList<int> rows = selectedSourceRows();
    if (rows.isEmpty())
        return;
    const AlertEntry* current = m_model->entryAt(rows.first());
    if (!current)
        return;
    // A copy, because entryAt gives a pointer into the model, and the model can change or drop
    // that rule while the dialog runs its event loop.
    const AlertEntry rule = *current;
    if (AlertEntry::isBookAlert(rule)) {
        BookAlertDialog dialog(this, &rule, rule.symbol);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const AlertEntry e = dialog.result();
        if (e.symbol.isEmpty() || !AlertEntry::isBookAlert(e))
            return;
        // What the tracker remembers under this id was gathered for the rule as it read before the
        // edit. It is dropped only once the new entry has passed its checks, so a cancelled dialog
        // does not lose it.
        m_bookTracker.forget(rule.id);
        // The live state is merged in here, after the dialog has closed, so a fire during the edit
        // is included.
        m_model->updateById(awEditedKeepingState(e, *m_model));
        publishBookState();
    } else if (rule.conditions.isEmpty()) {
        AddAlertDialog dialog(this, &rule, rule.symbol, rule.threshold);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const AlertEntry e = dialog.resultEntry();
        if (alertconditions::priceRuleCanArm(e))
            m_model->updateById(awEditedKeepingState(e, *m_model));
    } else {
        ConditionalAlertDialog dialog(this, &rule);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const AlertEntry e = dialog.resultEntry();
        if (!e.symbol.isEmpty() && !e.conditions.isEmpty())
            m_model->updateById(awEditedKeepingState(e, *m_model));
    }
}

void AlertsWindow::onDeleteSelected() {
    QList<int> rows = selectedSourceRows();
    // Removed from the highest row down, so the rows still to go keep their numbers. For rows 1
    // and 3, removing 1 first would turn 3 into 2 and the wrong rule would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_model->removeAlert(row);
}

void AlertsWindow::onResetSelected() {
    // The list is built once, before the first change, and holds model rows, so a view that sorts
    // itself anew after one reset does not shift the others.
    for (int row : selectedSourceRows())
        m_model->setUnfired(row);
}

void AlertsWindow::onSnoozeSelected() {
    // In seconds: 300 is the five minutes that the context menu's "Snooze 5m" promises.
    for (int row : selectedSourceRows())
        m_model->snooze(row, 300);
}

void AlertsWindow::onDuplicateSelected() {
    const QList<int> rows = selectedSourceRows();
    if (rows.isEmpty())
        return;
    const AlertEntry* current = m_model->entryAt(rows.first());
    if (!current)
        return;
    AlertEntry copy = *current;
    // Rules are looked up by id when an edit is stored, so the copy must not carry the original's.
    copy.id.clear();
    copy.created = QDateTime();
    // The copy starts switched off, so it cannot fire beside the original before the user has
    // adjusted it and turned it on.
    copy.armed = false;
    copy.fired = false;
    copy.nextEligibleMs = 0;
    // "breakout" becomes "breakout (copy)"; an empty note becomes "(copy)" with no leading blank.
    copy.note = copy.note.isEmpty() ? QStringLiteral("(copy)") : copy.note + QStringLiteral(" (copy)");
    m_model->addAlert(copy);
}

void AlertsWindow::onClearFired() {
    m_model->clearFired();
    refreshFireLogLabel();
}

void AlertsWindow::onClearAll() {
    // Nothing to delete, so no question is asked. The count in the question is the model's, so it
    // includes rules the filter is hiding.
    if (m_model->count() == 0)
        return;
    if (!prompt::confirm(this, tr_("Clear all alerts?"),
                         trCountArg("Delete your only alert? This cannot be undone.",
                                    "Delete every alert (%1 total)? This cannot be undone.", m_model->count()),
                         tr_("DELETE ALL")))
        return;
    m_model->clearAll();
}

void AlertsWindow::showContextMenu(const QPoint& pos) {
    QMenu menu(this);
    const bool selected = m_table->selectionModel() && m_table->selectionModel()->hasSelection();
    menu.addAction(QStringLiteral("New Alert\u2026"), this, &AlertsWindow::onNewAlert);
    menu.addAction(QStringLiteral("New Book Alert\u2026"), this, &AlertsWindow::onNewBookAlert);
    // For the entries that act on selected rows: they stay visible but are greyed out when nothing
    // is selected.
    const auto add = [&](const QString& text, void (AlertsWindow::*slot)()) {
        QAction* a = menu.addAction(text, this, slot);
        a->setEnabled(selected);
    };
    add(QStringLiteral("Edit"), &AlertsWindow::onEditSelected);
    add(QStringLiteral("Duplicate"), &AlertsWindow::onDuplicateSelected);
    add(QStringLiteral("Delete"), &AlertsWindow::onDeleteSelected);
    add(QStringLiteral("Reset (un-fire)"), &AlertsWindow::onResetSelected);
    add(QStringLiteral("Snooze 5m"), &AlertsWindow::onSnoozeSelected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Clear Fired"), this, [this] {
        m_model->clearFired();
        refreshFireLogLabel();
    });
    menu.addAction(QStringLiteral("Clear All"), this, &AlertsWindow::onClearAll);
    menu.setObjectName(QStringLiteral("alertsContextMenu"));
    // The position arrives in the viewport's coordinates, as it does for every scroll area, so it
    // is mapped from the viewport; mapped from the table it would be off by the header's height.
    menu.exec(m_table->viewport()->mapToGlobal(pos));
}

// Searches the whole tree below `root`, but not `root` itself. Null when `root` is null or holds
// no alerts window.
AlertsWindow* findAlertsWindow(QObject* root) { return root ? root->findChild<AlertsWindow*>() : nullptr; }

} // namespace quorvane
