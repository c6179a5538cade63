// Counts the paint events a widget receives, for tests of what a change repaints and what it
// leaves alone.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quorvane::testkit {

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_count += event->type() == QEvent::Paint;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace quorvane::testkit
