// Palette row painting; see PaletteItemDelegate.h.
#include "shell/commands/PaletteItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include "ui/PhosphorEffect.h"
#include "core/Theme.h"
#include "shell/commands/CommandPalette.h"

namespace quorvane {

// Paints palette rows in two passes. A row without span data goes to the base delegate unchanged.
// Otherwise the style draws the row with its text removed, and the text is then laid out and drawn
// on top, with the runs from spanRanges in bold accent.
PaletteItemDelegate::~PaletteItemDelegate() = default;

// Only ascending neighbours merge: {2, 3, 4, 7} with textLength 4 gives just (2, 2), since the
// first run is cut at the end and 7 lies outside.
QList<QPair<int, int>> PaletteItemDelegate::spanRanges(const QList<int>& spans, int textLength) {
    QList<QPair<int, int>> out;
    qsizetype i = 0;
    while (i < spans.size()) {
        const int start = spans[i];
        int length = 1;
        while (i + length < spans.size() && spans[i + length] == spans[i + length - 1] + 1)
            ++length;
        // Advancing before the range check lets a skipped run still move the loop on.
        i += length;
        if (start < 0 || start >= textLength)
            continue;
        out.append({start, std::min(length, textLength - start)});
    }
    return out;
}

void PaletteItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant spansValue = index.data(CommandPalette::SpansRole);
    if (!spansValue.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text emptied, the style paints the rest of the item but no plain copy under the
    // highlighted one.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QTextCharFormat highlight;
    QFont bold = opt.font;
    bold.setWeight(QFont::Bold);
    highlight.setFont(bold);
    highlight.setForeground(kAccent);

    QList<QTextLayout::FormatRange> formats;
    QList<int> spans;
    for (const QVariant& v : spansValue.toList())
        spans << v.toInt();
    for (const auto& [start, length] : spanRanges(spans, static_cast<int>(text.size()))) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        range.format = highlight;
        formats << range;
    }
    QTextLayout layout(text, opt.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The huge width keeps the whole text on the single line created here, without wrapping.
    if (line.isValid())
        line.setLineWidth(100000);
    layout.endLayout();

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const bool selected = opt.state & QStyle::State_Selected;
    // The glow goes first so the sharp text lands over it.
    if (selected)
        PhosphorEffect::glowText(*painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, text, opt.font, kAccent, 1.0);
    painter->save();
    // The pen colours only unmatched characters; matched ones carry their own foreground.
    painter->setPen(selected ? kAccent : QColor(0xd0, 0xd0, 0xd0));
    const qreal lineHeight = line.isValid() ? line.height() : 0.0;
    // Centres the line vertically: a height of 14 in a rect of 20 starts 3 below the top.
    layout.draw(painter, QPointF(textRect.left(), textRect.top() + (textRect.height() - lineHeight) * 0.5));
    painter->restore();
}

} // namespace quorvane
