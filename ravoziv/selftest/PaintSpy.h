// Notes that a widget it watches painted: the measuring self-tests clear the flag, cause a
// change and pump events until the flag is set again. It never consumes an event.
#pragma once

#include <QEvent>
#include <QObject>

namespace quorvane {

class PaintSpy : public QObject {
public:
    using QObject::QObject;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace quorvane
