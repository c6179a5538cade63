#include "shell/windows/ListArrowKeys.h"

#include <QKeySequence>
#include <QListWidget>
#include <QShortcut>

#include <algorithm>

namespace quorvane {

void bindListArrowKeys(QWidget* dialog, QListWidget* list) {
    const auto step = [list](int by) {
        const int count = list->count();
        if (count == 0)
            return;
        const int current = list->currentRow();
        list->setCurrentRow(current < 0 ? 0 : std::clamp(current + by, 0, count - 1));
    };
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Down), dialog), &QShortcut::activated, list,
                     [step] { step(+1); });
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Up), dialog), &QShortcut::activated, list,
                     [step] { step(-1); });
}

} // namespace quorvane
