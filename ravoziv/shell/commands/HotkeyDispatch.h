// The application-wide key dispatch of one main window: a key press that the window's key map
// binds to a command runs that command (a "trade.dom." command only while a depth ladder is in
// the focus chain), unless a text field has the focus, a modal window is up or the key repeats.
#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;

namespace quorvane {

class MainShellWindow;

class HotkeyDispatch : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; a child of the window.
    explicit HotkeyDispatch(MainShellWindow& window);
    ~HotkeyDispatch() override;

    static HotkeyDispatch* of(const MainShellWindow& window);
    // The command a press would run now, or empty when the press goes on unfiltered.
    QString commandFor(QKeyEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainShellWindow& m_window;
};

} // namespace quorvane
