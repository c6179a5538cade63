// Answers the modal dialogs of a window test as they come up, one handler each, in order, and
// keeps the title of each dialog it answered.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace quorvane::apptest {

class ModalAnswers : public QObject {
public:
    explicit ModalAnswers(QList<std::function<void(QDialog*)>> answers) : m_answers(std::move(answers)) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last || m_answers.isEmpty())
                return;
            m_last = dialog;
            titles << dialog->windowTitle();
            m_answers.takeFirst()(dialog);
        });
        m_timer.start();
    }
    QStringList titles;

private:
    QList<std::function<void(QDialog*)>> m_answers;
    QPointer<QDialog> m_last;
    QTimer m_timer;
};

} // namespace quorvane::apptest
