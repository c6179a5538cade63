// Draws palette rows; rows with matched positions get those characters bold in the accent
// colour, and the selected row a glow.
#pragma once

#include <QStyledItemDelegate>

namespace quorvane {

class PaletteItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~PaletteItemDelegate() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Runs of consecutive positions as (start, length), clipped to a text of `textLength`.
    static QList<QPair<int, int>> spanRanges(const QList<int>& spans, int textLength);
};

} // namespace quorvane
