// The button that shortens its wording to its width; see FittingButton.h.
#include "journal/window/FittingButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace quorvane {

FittingButton::FittingButton(const QStringList& wordings, QWidget* parent)
    : QPushButton(wordings.value(0), parent), wordings_(wordings) {
    fit();
}

// QPushButton's own measure for a text without an icon or a menu, so that where the first
// wording fits the button asks for the room a plain button does.
QSize FittingButton::hintFor(const QString& text) const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = text;
    const QFontMetrics fm = fontMetrics();
    const QSize textSize = fm.size(Qt::TextShowMnemonic, text.isEmpty() ? QStringLiteral("XXXX") : text);
    const int w = text.isEmpty() ? 0 : textSize.width();
    const int h = std::max(textSize.height(), 0);
    opt.rect.setSize(QSize(w, h));
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(w, h), this);
}

QSize FittingButton::sizeHint() const {
    return wordings_.isEmpty() ? QPushButton::sizeHint() : hintFor(wordings_.first());
}

void FittingButton::fit() {
    if (wordings_.isEmpty())
        return;
    // Held no wider than the shortest wording asks: the layout gives the button the column's
    // width, and the wording follows that width.
    setMinimumWidth(hintFor(wordings_.last()).width());
    QString shown = wordings_.last();
    for (const QString& w : wordings_)
        if (hintFor(w).width() <= width()) {
            shown = w;
            break;
        }
    if (shown != text())
        setText(shown);
}

void FittingButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    fit();
}

void FittingButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

} // namespace quorvane
