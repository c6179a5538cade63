// See WidgetCaptionFit.h.
#include "WidgetCaptionFit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QWidget>

namespace quorvane::testkit {

QStringList captionsCutShort(const QWidget& root) {
    QStringList cut;
    const auto note = [&cut](const char* kind, const QString& text, int need, int room) {
        if (need > room + 1)
            cut << QStringLiteral("%1 \"%2\" needs %3 px of %4").arg(QLatin1String(kind), text).arg(need).arg(room);
    };
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->wordWrap() || label->text().contains(QLatin1Char('<')) || label->text().isEmpty())
                continue;
            note("label", label->text(), label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin(),
                 label->contentsRect().width());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty()) {
            note(button->inherits("QCheckBox") ? "check box" : "button", button->text(), button->sizeHint().width(),
                 button->width());
        } else if (const auto* list = qobject_cast<const QListView*>(w);
                   list && list->viewMode() == QListView::ListMode && list->model() &&
                   list->horizontalScrollBar()->maximum() > 0) {
            // A list of rows that scrolls sideways shows the ends of its longer rows only then.
            note("list from row", list->model()->index(0, list->modelColumn()).data().toString(),
                 list->viewport()->width() + list->horizontalScrollBar()->maximum(), list->viewport()->width());
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            // A tab keeps its text whole unless the bar had to elide it for want of room.
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && !bar->tabText(i).isEmpty())
                    note("tab", bar->tabText(i), bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                         bar->tabRect(i).width());
        } else if (const auto* head = qobject_cast<const QHeaderView*>(w);
                   head && head->orientation() == Qt::Horizontal && head->model()) {
            // A column head whose section is narrower than its text plus the margins the style
            // keeps around it shows an elided head.
            const int margins = 2 * head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
            for (int i = 0; i < head->count(); ++i) {
                if (head->isSectionHidden(i) || head->sectionSize(i) == 0)
                    continue;
                const QString text = head->model()->headerData(i, Qt::Horizontal).toString();
                if (!text.isEmpty())
                    note("column head", text, head->fontMetrics().horizontalAdvance(text) + margins,
                         head->sectionSize(i));
            }
        }
    }
    return cut;
}

} // namespace quorvane::testkit
