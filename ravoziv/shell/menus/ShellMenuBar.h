// The main window's menu bar. QMenuBar watches its window for the Alt key that opens it from the
// keyboard, and asks its style on every event the window receives whether the Alt key does
// that; under the terminal's style sheet that question is a rule lookup and copy. A live desk's
// window receives dozens of events a second that no Alt key rides on — the repaint requests of
// its docks' frames, queued calls and timers — so those pass the bar unasked.
#pragma once

#include <QMenuBar>

namespace quorvane::menus {

class ShellMenuBar final : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quorvane::menus
