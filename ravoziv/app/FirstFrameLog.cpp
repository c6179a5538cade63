#include "app/FirstFrameLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <ctime>
#include <unistd.h>

#include "core/Logging.h"

namespace quorvane {

namespace {

// The process's start in the kernel's boot clock, read from /proc/self/stat (field 22, in clock
// ticks); negative when it cannot be read.
double processStartBootMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name is in parentheses and may hold blanks; the fields after it are plain.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 3 (the state) is the first after the name, so field 22 is at index 19.
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qulonglong ticks = fields[19].toULongLong(&ok);
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return -1;
    return double(ticks) * 1000.0 / double(perSecond);
}

double bootClockMs() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, double builtMs)
        : QObject(QCoreApplication::instance()), m_window(window), m_builtMs(builtMs) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_seen || !m_window)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        m_seen = true;
        // Logged once the paint that started here has been flushed, at the next turn.
        QTimer::singleShot(0, this, [this] {
            logFormatted(LogLevel::Info,
                         "Startup: first frame painted {:.0f}ms after launch (window built in {:.0f}ms)",
                         msSinceLaunch(), m_builtMs);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
    double m_builtMs;
    bool m_seen = false;
};

} // namespace

double msSinceLaunch() {
    static const double start = processStartBootMs();
    static const auto firstCall = std::chrono::steady_clock::now();
    const double now = bootClockMs();
    if (start >= 0 && now >= start)
        return now - start;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstCall).count();
}

void logFirstFrame(QWidget* window, double windowBuiltMs) {
    if (!window || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new FirstFrameWatch(window, windowBuiltMs));
}

} // namespace quorvane
