// The docked orders panel: the orders of its OrdersModel with a Cancel button per row, an
// empty-state label, a summary of the stored snapshot and a context menu. It decides nothing
// about the orders: cancel and modify requests leave as signals for the route's handlers.
#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QTableView;

namespace quorvane {

class OrdersModel;

// Paints a small "Cancel" button in the actions column and asks for the cancel when a
// cancellable order's button is clicked.
class CancelButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CancelButtonDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The button inside a cell: the cell inset by 4 px left and right and 3 px top and bottom.
    static QRect buttonRect(const QRect& cell);

signals:
    void cancelRequested(const QString& orderId);
};

class OrdersWindow : public QWidget {
    Q_OBJECT
public:
    explicit OrdersWindow(QWidget* parent = nullptr);

    OrdersModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* emptyLabel() const { return m_empty; }
    CancelButtonDelegate* cancelDelegate() const { return m_cancel; }

    // The menu a right click at `pos` (viewport coordinates) would show; null when the row has
    // no order. The caller owns it.
    class QMenu* contextMenuAt(const QPoint& pos);

signals:
    void cancelRequested(const QString& orderId);
    void modifyRequested(const QString& orderId);

public slots:
    void onOrdersIngested();
    void onContextMenuRequested(const QPoint& pos);

private:
    void rebuildWorkspace();
    void refreshChrome();

    OrdersModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    CancelButtonDelegate* m_cancel = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_empty = nullptr;
    QStackedLayout* m_stack = nullptr;
};

} // namespace quorvane
