// See TagChipDelegate.h.
#include "journal/window/TagChipDelegate.h"

#include "core/Theme.h"
#include "journal/JournalTagNames.h"
#include "journal/JournalTagPalette.h"
#include "journal/TradeStore.h"
#include "journal/window/JournalBlotterModel.h"

#include <QFontMetrics>
#include <QPainter>

namespace quorvane {

namespace {
// Draws the tag ids of a blotter cell as a row of small chips. paint reads the ids from the model,
// looks each tag up in the store and advances by the width that paintChip returns. chipWidth and
// paintChip both measure with this font and the same 10 pixels of padding, which must stay equal
// for chips to land where they were placed.
QFont chipFont(const QFont& font) {
    QFont f(font);
    f.setPointSizeF(8);
    return f;
}
} // namespace

TagChipDelegate::TagChipDelegate(TradeStore* store, QObject* parent)
    : QStyledItemDelegate(parent), store_(store ? store : &TradeStore::instance()) {}

int TagChipDelegate::chipWidth(const JournalTag& tag, const QFont& font) {
    return QFontMetrics(chipFont(font)).horizontalAdvance(shownTagName(tag.name)) + 10;
}

int TagChipDelegate::paintChip(QPainter* painter, int x, int y, int height, const JournalTag& tag, bool filled,
                               const QFont& font) {
    const QFont f = chipFont(font);
    const QString name = shownTagName(tag.name);
    const int width = QFontMetrics(f).horizontalAdvance(name) + 10;
    const QColor colour = QColor::fromRgb(journalTagColor(tag.colorIndex));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setFont(f);
    painter->setPen(Qt::NoPen);
    const QRect r(x, y, width, height);
    painter->fillRect(r, filled ? colour : kBgInput);
    // A filled chip has dark-on-colour text and an unfilled one coloured text on the input
    // background, so the tag's colour shows either way.
    painter->setPen(filled ? kBgCard : colour);
    painter->drawText(r, Qt::AlignCenter, name);
    painter->restore();
    return width;
}

void TagChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const QList<int> ids = index.data(JournalBlotterModel::TagIdsRole).value<QList<int>>();
    if (ids.isEmpty())
        return;
    const QRect cell = option.rect;
    painter->save();
    // The last chip may be wider than the space left; the clip keeps it out of the next column.
    painter->setClipRect(cell);
    // Laid out from the cell's left edge; a right-to-left desk reads the chips from its right.
    const bool rtl = option.direction == Qt::RightToLeft;
    // Mirrors a span inside the cell. With the cell from 0 to 99, a chip 20 wide at 4 moves to 0 +
    // 99 - 4 - 20 + 1 = 76 and covers 76 to 95, again 4 pixels from its edge.
    const auto placed = [&](int from, int width) { return rtl ? cell.left() + cell.right() - from - width + 1 : from; };
    int x = cell.left() + 4;
    for (const int id : ids) {
        const JournalTag* tag = store_->tagById(id);
        if (!tag)
            continue;
        // With too little room for another chip, an ellipsis stands for the rest. `x` always
        // counts from the left, and only the drawn position is mirrored.
        if (x >= cell.right() - 8) {
            painter->setPen(kTextMuted);
            const QRect rest(QPoint(x, cell.top() + 2), QPoint(cell.right() - 1, cell.bottom() - 2));
            painter->drawText(QRect(placed(rest.left(), rest.width()), rest.top(), rest.width(), rest.height()),
                              (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                              QStringLiteral("…"));
            break;
        }
        x += paintChip(painter, placed(x, chipWidth(*tag, option.font)), cell.top() + 2, cell.height() - 4, *tag, true,
                       option.font) +
             3;
    }
    painter->restore();
}

QSize TagChipDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QStyledItemDelegate::sizeHint(option, index);
}

} // namespace quorvane
