// The fixed, growing size of a fast-changing caption; see SteadyCaption.h.
#include "shell/SteadyCaption.h"

#include <QLabel>
#include <QString>


namespace quorvane {

void setSteadyCaption(QLabel* label, const QString& text) {
    if (!label || label->text() == text)
        return;
    // A label of fixed size takes its new text without a layout; its hint is then the new text's.
    const bool fixed = label->minimumSize() == label->maximumSize();
    label->setText(text);
    const QSize hint = label->sizeHint();
    if (!fixed || hint != label->maximumSize())
        label->setFixedSize(hint);
}

} // namespace quorvane
