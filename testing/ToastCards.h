// What the toast cards that came up since a moment say, for a test of what a trader is told.
#pragma once

#include <QLabel>
#include <QList>
#include <QStringList>

#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"

namespace quorvane::testkit {

// The texts of the cards that came up since `before` (the manager's cards then) was taken.
inline QStringList newCardTexts(const QList<ToastWidget*>& before) {
    QStringList texts;
    for (ToastWidget* card : ToastManager::instance().cards())
        if (!before.contains(card))
            for (QLabel* l : card->findChildren<QLabel*>())
                texts << l->text();
    return texts;
}

} // namespace quorvane::testkit
