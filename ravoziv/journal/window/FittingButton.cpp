// The button that shortens its wording to its width; see FittingButton.h.
#include "journal/window/FittingButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMetaObject>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/Translation.h"

namespace quorvane {

FittingButton::FittingButton(const QStringList& wordings, QWidget* parent) : QPushButton(parent), wordings_(wordings) {
    fit();
}

QStringList FittingButton::shownWordings() const {
    QStringList shown;
    for (const QString& w : wordings_)
        shown.append(tr_(w));
    return shown;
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
    return wordings_.isEmpty() ? QPushButton::sizeHint() : hintFor(tr_(wordings_.first()));
}

// Held no wider than the shortest wording asks: the layout gives the button the column's width,
// and the wording follows that width.
QSize FittingButton::minimumSizeHint() const {
    if (wordings_.isEmpty())
        return QPushButton::minimumSizeHint();
    return {hintFor(tr_(wordings_.last())).width(), QPushButton::minimumSizeHint().height()};
}

// The longest wording the width holds, in the current language. A language switch writes the
// button's words again through this: the least width is then taken anew for that language.
QString FittingButton::fittedText() {
    const QStringList shown = shownWordings();
    if (fittedLocale_ != currentLocale())
        QMetaObject::invokeMethod(this, &FittingButton::fit, Qt::QueuedConnection);
    for (const QString& w : shown)
        if (hintFor(w).width() <= width())
            return w;
    return shown.value(shown.size() - 1);
}

void FittingButton::fit() {
    if (wordings_.isEmpty())
        return;
    fittedLocale_ = currentLocale();
    // The least width is asked anew (minimumSizeHint): one fixed when the button was made was
    // measured before the pane's face and style reached it, and a German pane held its button
    // at 101 px, its shortest wording cut at 234.
    updateGeometry();
    showLocaleText(this, LocaleText([this] { return fittedText(); }));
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
