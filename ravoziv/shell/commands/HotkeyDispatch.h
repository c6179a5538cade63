// The application-wide key dispatch of one main window: a key press that the focused widget and
// every widget above it left unused runs the command the window's key map binds to it, the one
// of the panel in the focus chain where several share the key (a "trade.dom." command only while
// a depth ladder is in the focus chain), unless a text field has the focus, a modal window is up
// or the key repeats. The focused panel always sees its keys first. Quit runs from a modal dialog
// too.
#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;

namespace quorvane {

class ShellHost;

class HotkeyDispatch : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; a child of the window.
    explicit HotkeyDispatch(ShellHost& window);
    ~HotkeyDispatch() override;

    static HotkeyDispatch* of(const ShellHost& window);
    // The command a press that no widget took would run now, or empty when it runs none.
    QString commandFor(QKeyEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShellHost& m_window;
};

} // namespace quorvane
