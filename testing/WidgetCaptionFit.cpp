// See WidgetCaptionFit.h.
#include "WidgetCaptionFit.h"

#include <QAbstractButton>
#include <QLabel>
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
        }
    }
    return cut;
}

} // namespace quorvane::testkit
