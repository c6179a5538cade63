// Work put off until a window's first frame: it runs after that frame however long the window
// took to build, and still runs for a window that never shows.
#include "shell/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

// Counts the paints of one window, as the work sees them when it runs.
struct PaintSeen : QObject {
    QWidget* window;
    int paints = 0;
    explicit PaintSeen(QWidget* w) : window(w) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintSeen() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == window)
            ++paints;
        return false;
    }
};

// Keeps the thread busy for `ms`, as a window's constructor does while it builds the desk.
void buildFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() <= ms) {
    }
}

// Turns the event loop until `done` holds, for ten seconds at most.
template <typename F>
bool turnUntil(F done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(AfterFirstFrame, TheWorkComesAfterTheFirstFrameHoweverLongTheWindowTookToBuild) {
    struct Case {
        const char* name;
        int buildMs; // what the build takes after asking
    };
    const Case cases[] = {{"a quick build", 0}, {"a build longer than the longest wait", 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(320, 200);
        PaintSeen seen(&window);
        int paintsWhenRun = -1;
        // Asked while the window is built, before it shows, as the window's own steps ask.
        runAfterFirstFrame(
            &window, [&] { paintsWhenRun = seen.paints; }, 40);
        buildFor(c.buildMs);
        window.show();
        ASSERT_TRUE(turnUntil([&] { return paintsWhenRun >= 0; })) << "the work never ran";
        EXPECT_GT(paintsWhenRun, 0) << "the work ran before the window's first frame";
    }
}

TEST(AfterFirstFrame, AWindowThatNeverShowsStillGetsItsWork) {
    QWidget hidden;
    bool ran = false;
    runAfterFirstFrame(
        &hidden, [&] { ran = true; }, 30);
    EXPECT_TRUE(turnUntil([&] { return ran; })) << "a hidden window's work waits for a frame that never comes";
}

} // namespace
} // namespace quorvane
