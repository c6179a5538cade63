// One toast card: a coloured key letter, a title and a message, 320 px wide and as tall as its
// words (64 px for two lines); dismissed by its timer (none for a card that stays until read) or
// a left click.
#pragma once

#include <QWidget>

#include "shell/ToastManager.h"

namespace quorvane {

class ToastWidget : public QWidget {
    Q_OBJECT
public:
    ToastWidget(ToastManager::Severity severity, const QString& title, const QString& message, QWidget* parent,
                bool untilRead = false);

    ToastManager::Severity severity() const { return m_severity; }
    bool untilRead() const { return m_untilRead; }
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ToastManager::Severity m_severity;
    bool m_untilRead;
};

} // namespace quorvane
