#include "voicedesk/OverlayActivation.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorvane {

namespace {

class ActivationHandBack : public QObject {
public:
    explicit ActivationHandBack(QWidget* overlay) : QObject(overlay), m_overlay(overlay) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_overlay)
            return false;
        if (event->type() == QEvent::Show) {
            // The platform activates a shown window after its show, so the trader's window is
            // still the active one here. With none active (the terminal behind another program)
            // there is none to give back: an earlier show's window is not brought forward.
            QWidget* active = QApplication::activeWindow();
            m_before = active != m_overlay ? active : nullptr;
        } else if (event->type() == QEvent::WindowActivate) {
            if (m_before && m_before->isVisible() && !m_before->isMinimized())
                m_before->activateWindow();
        }
        return false;
    }

private:
    QWidget* m_overlay;
    QPointer<QWidget> m_before;
};

} // namespace

void handActivationBack(QWidget* overlay) {
    if (overlay)
        overlay->installEventFilter(new ActivationHandBack(overlay));
}

} // namespace quorvane
