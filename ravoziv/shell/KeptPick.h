// The row a trader picked in a table, kept across a model reset: a reset forgets the selection,
// so the pick is held as the row's own key (a symbol, an event) and found again wherever the new
// order puts it, and the view goes back to where the trader had scrolled it.
#pragma once

#include <QModelIndex>
#include <QString>

#include <functional>

class QAbstractItemView;

namespace quorvane {

struct KeptPick {
    // The key of a row as the view shows it (its index in the view's own model).
    using KeyOf = std::function<QString(const QModelIndex& shown)>;

    QString key; // empty: nothing was picked
    int scrolled = 0;

    // Noted before the reset.
    static KeptPick note(const QAbstractItemView& view, const KeyOf& keyOf);
    // After the reset: the row of the same key, if the view still shows one, is made current
    // without a click (so nothing is published), and the scroll is put back.
    void restore(QAbstractItemView& view, const KeyOf& keyOf) const;
};

} // namespace quorvane
