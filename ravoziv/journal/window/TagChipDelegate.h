// The blotter's TAGS column as a row of coloured chips, and the one chip painter the journal's
// tag walls, cards and gallery share.
#pragma once

#include "market/JournalRecords.h"

#include <QStyledItemDelegate>

namespace quorvane {

class TradeStore;

class TagChipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // A null store is the process store.
    explicit TagChipDelegate(TradeStore* store = nullptr, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int chipWidth(const JournalTag& tag, const QFont& font);
    // Returns the chip's width, the same as chipWidth.
    static int paintChip(QPainter* painter, int x, int y, int height, const JournalTag& tag, bool filled,
                         const QFont& font);

private:
    TradeStore* store_;
};

} // namespace quorvane
