// What start-up needs from an in-process splash: status, progress, and a hand-over to the
// main window.
#pragma once

class QString;
class QWidget;

namespace quorvane {

class ISplash {
public:
    virtual ~ISplash() = default;
    virtual void step(const QString& status) = 0;
    virtual void setProgress(double fraction) = 0;
    virtual void finishInto(QWidget* mainWindow) = 0;
    virtual QWidget* asWidget() = 0;
};

} // namespace quorvane
