// What the playbook tests share: answering the next modal dialog the way a trader would
// (reading what it says, then pressing one of its buttons or typing into it).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorvane::playbooktest {

struct ModalSeen {
    QString title;
    QString text; // the dialog's first label
    int count = 0;
};

// Waits (inside the dialog's own event loop) for the next modal dialog and hands it to answer.
// Polls a bounded number of times (10 ms apart), so a dialog that never comes does not hang the
// test; with tries 0 it looks once, at the next turn of the event loop.
inline std::shared_ptr<ModalSeen> answerNextModal(std::function<void(QDialog*)> answer, int tries = 300) {
    auto seen = std::make_shared<ModalSeen>();
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [seen, answer, poll](int left) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (left > 0)
                QTimer::singleShot(10, [poll, left] { (*poll)(left - 1); });
            else
                *poll = nullptr;
            return;
        }
        seen->title = dialog->windowTitle();
        if (auto* label = dialog->findChild<QLabel*>())
            seen->text = label->text();
        ++seen->count;
        answer(dialog);
        *poll = nullptr; // breaks the cycle the closure holds on itself
    };
    QTimer::singleShot(0, [poll, tries] { (*poll)(tries); });
    return seen;
}

// Presses the button with that text (a confirm's "DELETE", the picker's "Clear link").
inline void pressButton(QDialog* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) {
            b->click();
            return;
        }
    dialog->reject();
}

} // namespace quorvane::playbooktest
