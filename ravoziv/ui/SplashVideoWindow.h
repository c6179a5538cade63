// The splash child's window: an animated frame sequence with the brand texts, shown by a
// second copy of the executable until the parent signals readiness, goes away, or 30 s pass.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QWidget>

namespace quorvane {

class SplashVideoWindow : public QWidget {
    Q_OBJECT
public:
    SplashVideoWindow(const QString& version, const QString& sentinelPath, qint64 parentPid, QWidget* parent = nullptr);

    bool isClosing() const { return m_closing; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }

    // Whether a process of that id still runs (a zombie counts as gone).
    static bool processAlive(qint64 pid);

public slots:
    void advanceFrame();
    void poll();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPixmap> m_frames;
    int m_frameIndex = 0;
    QString m_version;
    QString m_sentinelPath;
    qint64 m_parentPid = 0;
    QElapsedTimer m_elapsed;
    bool m_closing = false;
    double m_opacity = 1.0;
};

// The body of the splash child; returns its exit code. With QUORVANE_SPLASH_SHOT set it
// renders the window into that file instead of showing it.
int runSplashProcess(const QString& version, const QString& sentinelPath, qint64 parentPid);

} // namespace quorvane
