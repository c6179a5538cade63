// The desk widgets' render switches; see DeskShotSwitches.h.
#include "app/switches/DeskShotSwitches.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QCoreApplication>

#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "desk/AliveLayerWidget.h"
#include "desk/IndexMarqueeWidget.h"
#include "desk/PnlStripWindow.h"
#include "desk/WallBoardWindow.h"

namespace quorvane::switches {

// Feeds the gauge fixed readings, so no live session is needed, and paints it without showing it.
// Exit code 1 means the image could not be saved.
int runAliveLayerShot(const SelfTestRun& run) {
    AliveLayerWidget gauge;
    gauge.setFeedRate(420);
    gauge.setRtt(24);
    gauge.setSessionPhase(QStringLiteral("RTH AM"));
    // Let the gauge ease for 900 ms of its own ticks before the heartbeat that lights the LED.
    QElapsedTimer settle;
    settle.start();
    // The gauge's timers fire only while events are processed, so one plain 900 ms sleep would
    // leave it unsettled. Each pass handles events for up to about 20 ms, then sleeps 5 ms to
    // spare the processor.
    while (settle.elapsed() < 900) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    gauge.noteHeartbeat();
    // The extra 16x12 pixels match the (8, 6) offset used in render, leaving 8 pixels at each side
    // and 6 above and below: a 200x24 gauge gives a 216x36 image.
    const QSize size = gauge.size() + QSize(16, 12);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 10, 12));
    // DrawChildren without DrawWindowBackground keeps the filled dark colour as the backdrop.
    gauge.render(&image, QPoint(8, 6), QRegion(), QWidget::DrawChildren);
    const bool saved = image.save(run.value);
    std::fprintf(stderr, "alivelayershot -> %s (%dx%d) ok=%d\n", run.value.toUtf8().constData(), size.width(),
                 size.height(), saved ? 1 : 0);
    std::fflush(stderr);
    return saved ? 0 : 1;
}

// The strip is given no data, so the picture shows its initial state. Widget and image sizes must
// stay equal, or the strip is cropped or leaves bare background.
int runPnlShot(const SelfTestRun& run) {
    PnlStripWindow strip;
    strip.resize(980, 120);
    QImage image(980, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x0a, 0x0a, 0x0c));
    strip.render(&image);
    const bool saved = image.save(run.value);
    std::fprintf(stderr, "pnlshot -> %s ok=%d\n", run.value.toUtf8().constData(), saved ? 1 : 0);
    std::fflush(stderr);
    return saved ? 0 : 1;
}

int runMarqueeShot(const SelfTestRun& run) {
    applyTheme(Theme::Dark);
    IndexMarqueeWidget marquee(nullptr);
    // Width follows the symbol count at 132 pixels each: 5 symbols ask for 660x32.
    marquee.resize(int(marquee.symbols().size()) * 132, 32);
    // The first capture lays the widget out; the second is the picture.
    marquee.grab();
    if (!marquee.grab().save(run.value)) {
        std::fprintf(stderr, "MARQUEESHOT: FAIL could not write %s\n", run.value.toUtf8().constData());
        std::fflush(stderr);
        return 1;
    }
    std::fprintf(stderr, "MARQUEESHOT: wrote %s (%dx%d)\n", run.value.toUtf8().constData(), marquee.width(),
                 marquee.height());
    std::fflush(stderr);
    return 0;
}

// The theme is set before the board is built, so construction already sees the dark palette.
int runWallBoardShot(const SelfTestRun& run) {
    applyTheme(Theme::Dark);
    WallBoardWindow board;
    board.resize(1920, 1080);
    board.setSymbols({QStringLiteral("ES"), QStringLiteral("NQ"), QStringLiteral("CL"), QStringLiteral("GC"),
                      QStringLiteral("BTC-PERP")});
    board.setConnected(true);
    // Connected but not flowing is the state pictured here.
    board.setFlowing(false);
    board.setAlertsWired(true);
    // Never shown: the capture paints it off screen.
    if (!board.grab().save(run.value)) {
        std::fprintf(stderr, "WALLBOARDSHOT: FAIL could not write %s\n", run.value.toUtf8().constData());
        std::fflush(stderr);
        return 1;
    }
    std::fprintf(stderr, "WALLBOARDSHOT: wrote %s\n", run.value.toUtf8().constData());
    std::fflush(stderr);
    return 0;
}

} // namespace quorvane::switches
