/*
 * Holds a pick as a key and a scroll value, so nothing in it points into the model that is reset.
 * note fills both from the view, and restore looks the key up row by row; both must be given a
 * keyOf that yields the same text for the same row.
 */
#include "shell/KeptPick.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScrollBar>

namespace quorvane {

KeptPick KeptPick::note(const QAbstractItemView& view, const KeyOf& keyOf) {
    KeptPick pick;
    if (const QItemSelectionModel* selection = view.selectionModel())
        if (const QModelIndexList rows = selection->selectedRows(); !rows.isEmpty())
            pick.key = keyOf(rows.first());
    pick.scrolled = view.verticalScrollBar()->value();
    return pick;
}

void KeptPick::restore(QAbstractItemView& view, const KeyOf& keyOf) const {
    const QAbstractItemModel* shown = view.model();
    // With an empty key the search is skipped and the selection left alone; if two rows share a
    // key, the first is taken.
    if (!key.isEmpty() && shown && view.selectionModel())
        for (int r = 0; r < shown->rowCount(); ++r)
            if (const QModelIndex row = shown->index(r, 0); keyOf(row) == key) {
                view.selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
                break;
            }
    // Making the row current scrolls it into view; the trader's own scroll wins.
    view.verticalScrollBar()->setValue(scrolled);
}

} // namespace quorvane
