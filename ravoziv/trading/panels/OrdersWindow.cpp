/*
 * Shows the order table with a cancel button in each row, and turns clicks and the context menu
 * into cancelRequested and modifyRequested signals that carry an order id; no order is changed
 * here. The JSON held by SnapshotStore passes through OrdersV2Workspace into the model, once at
 * construction and again whenever orders are ingested. The model's row signals then drive
 * refreshChrome, which shows or hides the empty-table label. Button and menu both ask the model's
 * kCanCancelRole, so they agree on which orders can be cancelled.
 */
#include "trading/panels/OrdersWindow.h"
#include "trading/panels/PanelTable.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/style.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/OrdersV2Workspace.h"
#include "shell/TabularNumericDelegate.h"
#include "trading/panels/OrdersModel.h"

namespace quorvane {

namespace {

// One point smaller than the cell's font but not below 8: 10 gives 9, and 8.5 gives 8. A font
// sized in pixels reports a point size of -1, and then 9 is used.
QFont ordersButtonFont(const QFont& base) {
    QFont f = base;
    f.setWeight(QFont::Bold);
    const qreal pt = base.pointSizeF();
    f.setPointSizeF(pt > 0 ? std::max<qreal>(8.0, pt - 1) : 9.0);
    return f;
}

} // namespace

CancelButtonDelegate::CancelButtonDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Painting and hit testing share this rectangle, so the area that reacts is the area drawn. A cell
// of 100 by 30 gives a button of 92 by 24.
QRect CancelButtonDelegate::buttonRect(const QRect& cell) { return cell.adjusted(4, 3, -4, -3); }

void CancelButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The base class draws the cell's background and selection first, and the button goes on top.
    // The model has no display text for this column, so nothing shows through under the word.
    QStyledItemDelegate::paint(painter, option, index);
    const bool enabled = index.data(OrdersModel::kCanCancelRole).toBool();
    const QRect r = buttonRect(option.rect);
    // The view uses one painter for all its cells; without save and restore the pen, font and
    // antialiasing set here would carry over into the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 3, 3);
    painter->fillPath(path, enabled ? QColor(0x3c, 0x1e, 0x1e) : QColor(0x26, 0x26, 0x2a));
    painter->setPen(QPen(enabled ? QColor(0xc3, 0x3c, 0x32) : QColor(0x46, 0x46, 0x4b), 1));
    painter->drawPath(path);
    painter->setPen(enabled ? QColor(0xeb, 0x4b, 0x41) : QColor(0x6e, 0x6e, 0x73));
    painter->setFont(ordersButtonFont(option.font));
    painter->drawText(r, Qt::AlignCenter, trSense(QStringLiteral("Cancel"), QStringLiteral("Cancel an order")));
    painter->restore();
}

// The Actions column is sized to its contents, so this hint sets its width. A word 40 pixels wide
// asks for 68; buttonRect takes 8 off, which leaves 10 on each side of the word.
QSize CancelButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics fm(option.font);
    return {fm.horizontalAdvance(trSense(QStringLiteral("Cancel"), QStringLiteral("Cancel an order"))) + 28,
            fm.height() + 10};
}

// Acts on the release of the left button inside the drawn button, and only if the order can be
// cancelled at that moment. Returning false in the other cases leaves the event to the view's
// usual handling.
bool CancelButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton || !index.data(OrdersModel::kCanCancelRole).toBool())
        return false;
    if (!buttonRect(option.rect).contains(me->position().toPoint()))
        return false;
    const QString id = index.data(OrdersModel::kOrderIdRole).toString();
    if (id.isEmpty())
        return false;
    emit cancelRequested(id);
    return true;
}

OrdersWindow::OrdersWindow(QWidget* parent) : QWidget(parent), m_model(new OrdersModel(this)) {
    setWindowTitle(QStringLiteral("Orders"));
    setMinimumSize(740, 260);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(8);
    root->addWidget(style::makeSectionHeader(QStringLiteral("Working Orders")));

    auto* holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    // StackAll keeps both pages visible at once, so the empty-table label can lie over the table
    // and refreshChrome only has to show or hide it.
    m_stack->setStackingMode(QStackedLayout::StackAll);
    m_table = new QTableView(holder);
    m_table->setObjectName(QStringLiteral("ordersTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    stylePanelTable(m_table);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* h = m_table->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Stretch);
    // The status reads whole at any width the panel takes ("Unknown", "PENDING CXL"): a stretched
    // share of a narrow panel cut it to "Unkno…".
    for (int c : {int(OrdersModel::ColTime), int(OrdersModel::ColSymbol), int(OrdersModel::ColStatus),
                  int(OrdersModel::ColActions)})
        h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The table does not take ownership of a column delegate, so each one gets the table as its
    // parent and is deleted with it.
    m_cancel = new CancelButtonDelegate(m_table);
    m_table->setItemDelegateForColumn(OrdersModel::ColActions, m_cancel);
    connect(m_cancel, &CancelButtonDelegate::cancelRequested, this, &OrdersWindow::cancelRequested);
    auto* whole = new TabularNumericDelegate(0, m_table);
    auto* prices = new TabularNumericDelegate(2, m_table);
    m_table->setItemDelegateForColumn(OrdersModel::ColQty, whole);
    m_table->setItemDelegateForColumn(OrdersModel::ColFilled, whole);
    m_table->setItemDelegateForColumn(OrdersModel::ColLimit, prices);
    m_table->setItemDelegateForColumn(OrdersModel::ColStop, prices);
    connect(m_table, &QWidget::customContextMenuRequested, this, &OrdersWindow::onContextMenuRequested);
    m_stack->addWidget(m_table);

    m_empty = addEmptyStateLabel(m_stack, holder, QStringLiteral("NO WORKING ORDERS"));
    root->addWidget(holder, 1);

    m_summary = new QLabel(QStringLiteral("\u2014"), this);
    m_summary->setStyleSheet(QStringLiteral("color: #a0a5aa; font-size: 9pt;"));
    root->addWidget(m_summary);

    // Connected only now because refreshChrome uses m_empty and m_summary, which have to exist
    // before the first model signal. Updates within a row are left out: they do not change whether
    // the table is empty.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &OrdersWindow::refreshChrome);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &OrdersWindow::refreshChrome);
    connect(m_model, &QAbstractItemModel::modelReset, this, &OrdersWindow::refreshChrome);
    connect(&SnapshotStore::instance(), &SnapshotStore::ordersIngested, this, &OrdersWindow::onOrdersIngested);
    rebuildWorkspace();
}

void OrdersWindow::onOrdersIngested() { rebuildWorkspace(); }

// Replaces the table with the stored snapshot. With no snapshot, or one the engine cannot compute,
// the table is emptied, so rows of an earlier snapshot do not stay on screen as if they were
// current.
void OrdersWindow::rebuildWorkspace() {
    const QByteArray json = SnapshotStore::instance().rawOrdersJson();
    if (json.isEmpty()) {
        m_model->setRows({});
        logFormatted(LogLevel::Info, "OrdersWindow::rebuildWorkspace — no cached orders snapshot");
    } else {
        try {
            OrdersV2Workspace ws = OrdersV2Workspace::computeFromJson(json);
            m_model->setRowsFromWorkspace(ws);
            const QuorvaneOrdersV2Workspace* w = ws.get();
            // The counts are copied out before ws.release() below, and a workspace without data
            // counts as zero throughout.
            const std::size_t rows = w ? w->row_count : 0;
            const std::size_t working = w ? w->working_count : 0;
            const std::size_t filled = w ? w->filled_count : 0;
            const std::size_t closed = w ? w->closed_count : 0;
            const QString gap = QStringLiteral("  \u00b7  ");
            m_summary->setText(trCountArg("%1 row", "%1 rows", qint64(rows)) + gap +
                               trCountArg("%1 working", "%1 working", qint64(working)) + gap +
                               trCountArg("%1 filled", "%1 filled", qint64(filled)) + gap +
                               trCountArg("%1 cancelled", "%1 cancelled", qint64(closed)));
            logFormatted(LogLevel::Info, "OrdersWindow::rebuildWorkspace — rows={} working={} filled={} cancelled={}",
                         rows, working, filled, closed);
            ws.release();
        } catch (const EngineError& e) {
            m_model->setRows({});
            logFormatted(LogLevel::Info, "OrdersWindow::rebuildWorkspace — compute failed: {}",
                         e.toString().toStdString());
        }
    }
    // The model's reset has already run this once, but before the summary was written. The second
    // call puts the dash back over the zero counts when the snapshot holds no rows.
    refreshChrome();
}

void OrdersWindow::refreshChrome() {
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    if (empty)
        m_summary->setText(QStringLiteral("\u2014"));
}

// Builds the menu without showing it; pos is in the coordinates of the table's viewport. Null
// means there is no row at that point or the row has no order id to act on. The menu is a child of
// the window, and the caller decides when it goes.
QMenu* OrdersWindow::contextMenuAt(const QPoint& pos) {
    const QModelIndex at = m_table->indexAt(pos);
    if (!at.isValid())
        return nullptr;
    const QModelIndex actions = at.siblingAtColumn(OrdersModel::ColActions);
    const QString id = actions.data(OrdersModel::kOrderIdRole).toString();
    if (id.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    // Cancelling an order, not a dialog's Cancel; the menu is built in the current language.
    QAction* cancel = menu->addAction(trSense(QStringLiteral("Cancel"), QStringLiteral("Cancel an order")));
    cancel->setProperty("i18nDynamic", true);
    cancel->setEnabled(actions.data(OrdersModel::kCanCancelRole).toBool());
    // The id is captured, not the row: while the menu is open, orders can be added or removed and
    // the row number could then mean another order. Whether the entry is enabled was settled when
    // the menu was built.
    connect(cancel, &QAction::triggered, this, [this, id] { emit cancelRequested(id); });
    QAction* modify = menu->addAction(QStringLiteral("Modify..."));
    modify->setEnabled(actions.data(OrdersModel::kCanModifyRole).toBool());
    connect(modify, &QAction::triggered, this, [this, id] { emit modifyRequested(id); });
    return menu;
}

void OrdersWindow::onContextMenuRequested(const QPoint& pos) {
    QMenu* menu = contextMenuAt(pos);
    if (!menu)
        return;
    // popup() returns at once, so the menu has to outlive this call. Deleting itself on close
    // keeps used menus from piling up as children of the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_table->viewport()->mapToGlobal(pos));
}

} // namespace quorvane
