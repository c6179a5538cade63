// See BlotterColumnFit.h.
#include "journal/window/BlotterColumnFit.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace quorvane::blotter_columns {

void widenToValues(QTableView* view, int first, int last) {
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return;
    const int rows = model->rowCount();
    if (last < 0 || last >= rows)
        last = rows - 1;
    first = std::max(0, first);
    if (first > last)
        return;
    // The style sheet decides the font and the padding the cells are drawn with.
    view->ensurePolished();
    QHeaderView* header = view->horizontalHeader();
    for (const int column : kNumberColumns) {
        if (column >= model->columnCount())
            continue;
        // A column of a hundred thousand trades is measured by the shapes of its longest
        // texts (each digit read as a 0: figures share one advance in the faces a terminal
        // uses), one cell of each shape asked of the view as Qt sizes a column to its contents.
        qsizetype longest = 0;
        QHash<QString, int> shapes; // a shape and a row that has it
        for (int r = first; r <= last; ++r) {
            QString text = model->index(r, column).data(Qt::DisplayRole).toString();
            if (text.size() + 1 < longest)
                continue;
            for (QChar& c : text)
                if (c.isDigit())
                    c = QLatin1Char('0');
            if (text.size() > longest) {
                longest = text.size();
                shapes.removeIf([longest](const QHash<QString, int>::iterator it) {
                    return it.key().size() + 1 < longest;
                });
            }
            shapes.insert(text, r);
        }
        int need = 0;
        for (auto it = shapes.cbegin(); it != shapes.cend(); ++it)
            // A pixel more against a fractional advance.
            need = std::max(need, view->sizeHintForIndex(model->index(it.value(), column)).width() + 1);
        if (header->sectionSize(column) < need)
            header->resizeSection(column, need);
    }
}

void keepValuesWhole(QTableView* view) {
    widenToValues(view);
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view] { widenToValues(view); });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, [view] { widenToValues(view); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view,
                     [view](const QModelIndex&, int first, int last) { widenToValues(view, first, last); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, view,
                     [view](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         widenToValues(view, topLeft.row(), bottomRight.row());
                     });
}

} // namespace quorvane::blotter_columns
