/*
 * Shows the splash of the child process and decides when it ends. The constructor loads the frames
 * and starts two timers: one advances the animation, the other polls for a reason to close. Once
 * poll has found one, m_closing stays set and the same timer fades the window out, closes it and
 * quits the event loop that runSplashProcess is waiting in. Painting reads the current frame and
 * the elapsed time and changes no state.
 */
#include "SplashVideoWindow.h"

#include "core/UiPreferences.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

#include "core/Logging.h"
#include "ui/SplashCard.h"
#include "core/Translation.h"
#include "core/Theme.h"

namespace quorvane {

namespace {

constexpr int kVideoW = 720;
constexpr int kVideoH = 405;

QFont childLadderFont(int pointSize) { return ladderFont(pointSize, QFont::Normal); }

// Spacing here is in pixels, not in percent as on the painted card.
QFont videoCinzel(int pointSize, bool bold, double spacingPx) {
    ensureSplashDisplayFont();
    QFont f(QStringLiteral("Cinzel"));
    f.setPointSize(pointSize);
    f.setBold(bold);
    quorvane::setTracking(f, QFont::AbsoluteSpacing, spacingPx);
    return f;
}

} // namespace

SplashVideoWindow::SplashVideoWindow(const QString& version, const QString& sentinelPath, qint64 parentPid,
                                     QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_version(version),
      m_sentinelPath(sentinelPath), m_parentPid(parentPid) {
    setFixedSize(kVideoW, kVideoH);
    // The offset is half of 720 x 405, so it has to change together with the window size.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(360, 202));

    const QDir dir(appResourceDir() + QStringLiteral("/splash_frames"));
    // The frames play in name order, so their numbers need leading zeros: f10 sorts before f2.
    // Files that cannot be read as pictures are left out, and with no frames at all the window
    // paints a plain background.
    const QStringList names = dir.entryList({QStringLiteral("f*.jpg")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QPixmap pm(dir.filePath(name));
        if (!pm.isNull())
            m_frames.append(pm);
    }

    m_elapsed.start();
    auto* frameTimer = new QTimer(this);
    connect(frameTimer, &QTimer::timeout, this, &SplashVideoWindow::advanceFrame);
    // About twelve frames a second.
    frameTimer->start(83);
    auto* pollTimer = new QTimer(this);
    connect(pollTimer, &QTimer::timeout, this, &SplashVideoWindow::poll);
    pollTimer->start(60);
}

// Unknown counts as alive: an id of zero or less, a signal refused for lack of permission or an
// unreadable stat file all return true, so that the splash is not closed on a mere doubt.
bool SplashVideoWindow::processAlive(qint64 pid) {
    if (pid <= 0)
        return true;
    // Signal 0 delivers nothing and only checks that the process exists.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A parent that died but has not been reaped yet is still listed; it is gone all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The state letter follows the process name, which stands in parentheses and may itself
        // contain spaces and brackets, so the search is for the last one. In "4711 (a) b) Z" it is
        // at index 10 and the state at 12.
        const int close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size()) {
            const char state = line.at(close + 2);
            if (state == 'Z' || state == 'X')
                return false;
        }
    }
    return true;
}

void SplashVideoWindow::advanceFrame() {
    if (!m_frames.isEmpty())
        m_frameIndex = (m_frameIndex + 1) % static_cast<int>(m_frames.size());
    // Repaints even without frames, because the moving bar segment depends on the elapsed time.
    update();
}

void SplashVideoWindow::poll() {
    if (m_closing) {
        // Starting from 1.0, the ninth tick brings the opacity below zero, so the fade takes about
        // 540 ms at 60 ms a tick.
        m_opacity -= 0.12;
        if (m_opacity <= 0) {
            close();
            QCoreApplication::quit();
        } else {
            setWindowOpacity(m_opacity);
        }
        return;
    }
    const bool sentinel = !m_sentinelPath.isEmpty() && QFile::exists(m_sentinelPath);
    // A splash whose parent has gone would otherwise sit on top of everything for 30 s.
    const bool orphaned = m_parentPid > 0 && !processAlive(m_parentPid);
    if (sentinel || orphaned || m_elapsed.elapsed() > 30000) {
        if (orphaned && !sentinel)
            logFormatted(LogLevel::Info, "Splash: parent {} gone, closing", m_parentPid);
        m_closing = true;
    }
}

void SplashVideoWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect r = rect();
    const int w = kVideoW;
    const int h = kVideoH;

    if (!m_frames.isEmpty()) {
        // Scaled to cover the window, with the overhang cut equally on both sides.
        const QPixmap cover =
            m_frames.at(m_frameIndex).scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(0, 0, cover, (cover.width() - w) / 2, (cover.height() - h) / 2, w, h);
    } else {
        p.fillRect(r, QColor(0x08, 0x09, 0x0c));
    }

    // Darkens the picture, most of all at the bottom, so that the texts stay readable on any
    // frame.
    QLinearGradient overlay(0, 0, 0, h);
    overlay.setColorAt(0, QColor(6, 8, 12, 120));
    overlay.setColorAt(0.5, QColor(6, 8, 12, 95));
    overlay.setColorAt(1, QColor(4, 6, 10, 225));
    p.fillRect(r, overlay);

    const QPixmap logo(QStringLiteral(":/pro/logo.png"));
    if (!logo.isNull())
        p.drawPixmap((w - 1 - 65) / 2, h / 2 - 92, logo.scaled(66, 66, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    p.setFont(videoCinzel(30, true, 10));
    p.setPen(QColor(0xee, 0xf0, 0xf5));
    // A QRect made from two points includes both, hence w - 1: this one covers 720 columns and the
    // rows 190 to 237. For the same reason r.bottom() is 404, not 405.
    p.drawText(QRect(QPoint(0, h / 2 - 12), QPoint(w - 1, h / 2 + 35)), Qt::AlignCenter, QStringLiteral("QUORVANE"));

    p.setFont(videoCinzel(13, false, 12));
    p.setPen(QColor(0xff, 0xaa, 0x00));
    p.drawText(QRect(QPoint(0, h / 2 + 36), QPoint(w - 1, h / 2 + 59)), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("D E S K T O P"));

    p.setFont(childLadderFont(8));
    p.setPen(QColor(0x96, 0x9e, 0xaa));
    p.drawText(QRect(QPoint(0, r.bottom() - 55), QPoint(w - 1, r.bottom() - 38)), Qt::AlignHCenter | Qt::AlignTop,
               splashVersionLine(m_version));

    const int x0 = (w - 1 - 279) / 2;
    p.fillRect(QRect(QPoint(x0, r.bottom() - 31), QPoint(x0 + 279, r.bottom() - 30)), QColor(255, 255, 255, 28));
    // The segment shows activity, not progress: it crosses the track every 1500 ms and starts
    // over. The track covers columns 220 to 499; the offset reaches 207 at most, so the 72 pixel
    // segment ends at 498 and stays inside.
    const int seg = x0 + static_cast<int>((m_elapsed.elapsed() % 1500) / 1500.0 * 208);
    p.fillRect(QRect(seg, r.bottom() - 31, 72, 2), QColor(255, 170, 0, 225));

    QFont small = childLadderFont(7);
    quorvane::setTracking(small, QFont::AbsoluteSpacing, 2);
    p.setFont(small);
    p.setPen(QColor(0x78, 0x80, 0x8e));
    p.drawText(QRect(QPoint(0, r.bottom() - 21), QPoint(w - 1, r.bottom() - 6)), Qt::AlignHCenter | Qt::AlignTop,
               tr_("LOADING WORKSPACE"));
}

int runSplashProcess(const QString& version, const QString& sentinelPath, qint64 parentPid) {
    // The window lives on the stack, so it must not be set to delete itself on close.
    SplashVideoWindow window(version, sentinelPath, parentPid);
    const QString shot = qEnvironmentVariable("QUORVANE_SPLASH_SHOT");
    if (!shot.isEmpty()) {
        // The event loop has not run yet, so no timer has fired and the picture shows the first
        // frame.
        const QPixmap picture = window.grab();
        if (!picture.save(shot)) {
            // A harness must not mistake a missing picture for a rendered one.
            logFormatted(LogLevel::Error, "Splash: could not write shot {}", shot.toStdString());
            return 1;
        }
        return 0;
    }
    window.show();
    return QCoreApplication::instance() ? QCoreApplication::exec() : 0;
}

} // namespace quorvane
