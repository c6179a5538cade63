// The one-shot watch behind runAfterFirstFrame; see AfterFirstFrame.h.
#include "shell/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quorvane {

namespace {

// Watches the application's paints for one of the window's; a child of the window, so it goes
// with it.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work, int latestMs)
        : QObject(window), m_window(window), m_work(std::move(work)), m_latestMs(latestMs) {
        QCoreApplication::instance()->installEventFilter(this);
        // The wait counts from the next turn of the event loop: the window asks while it is still
        // being built, and a slow build would spend the whole wait before the loop could paint,
        // so the work would run ahead of the very frame it gives way to.
        QTimer::singleShot(0, this, [this] { startWaiting(); });
    }
    ~FirstPaintWatch() override {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_armed) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == m_window) {
                m_armed = true;
                // Two turns on: the paint that started here is flushed at the next, and whatever
                // that turn does for the frame (the first-frame line among it, whichever of the
                // watches saw the paint first) goes before the work.
                QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { fire(); }); });
            }
        }
        return false;
    }

private:
    void startWaiting() {
        QTimer::singleShot(m_latestMs, this, [this] { fire(); });
    }

    void fire() {
        if (m_done)
            return;
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> work = std::move(m_work);
        deleteLater();
        if (work)
            work();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_work;
    int m_latestMs;
    bool m_armed = false;
    bool m_done = false;
};

} // namespace

void runAfterFirstFrame(QWidget* window, std::function<void()> work, int latestMs) {
    if (!window || !work)
        return;
    new FirstPaintWatch(window, std::move(work), latestMs);
}

} // namespace quorvane
