// The application object: a QApplication that, when asked to, times every event delivery and
// logs the ones slow enough to freeze the interface.
#pragma once

#include <QApplication>
#include <QString>

#include <string>

#include <optional>

namespace quorvane {

class TimedApplication : public QApplication {
public:
    TimedApplication(int& argc, char** argv);
    ~TimedApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Written once by the entry before any other thread exists; read on every delivery.
    static void setEventTimingEnabled(bool enabled);
    static bool eventTimingEnabled();

    // The warning for one delivery, or nothing when it took 300 ms or less.
    static std::optional<std::string> slowEventLine(qint64 elapsedMs, const QObject* receiver, int eventType);
};

} // namespace quorvane
