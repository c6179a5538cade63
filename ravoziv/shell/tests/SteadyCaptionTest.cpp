// A caption that changes many times a second in a bar: a new figure of the same size asks the
// bar for no layout, a text of another size (a wider figure, another language, a larger font)
// takes exactly its room, shown whole and giving back what it no longer needs; a plain label, for
// contrast, asks for a layout at each new text. A figure that comes many times a second is shown
// at a pace a trader can read, the newest last, and a word set meanwhile is not overwritten by a
// figure that was waiting.
#include "shell/SteadyCaption.h"

#include "core/FrameClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "PaintCount.h"
#include "WsGateway.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

struct Bar {
    QWidget bar;
    QLabel* label = new QLabel(QStringLiteral("FEED"), &bar);
    int layouts = 0;

    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *count += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } counter{&layouts};

    Bar() {
        auto* row = new QHBoxLayout(&bar);
        label->setContentsMargins(3, 0, 10, 0);
        row->addWidget(label);
        row->addStretch(1);
        bar.resize(400, 24);
        bar.show();
        bar.installEventFilter(&counter);
    }
};

TEST(SteadyCaption, NewFiguresAskTheBarForNoLayout) {
    Bar b;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    setSteadyCaption(b.label, QStringLiteral("FEED 88us"));
    // The figures of one digit count take one width in the caption's face.
    QStringList figures;
    for (const char* t : {"FEED 12us", "FEED 95us", "FEED 30us", "FEED 47us", "FEED 61us"})
        if (b.label->fontMetrics().horizontalAdvance(QString::fromLatin1(t)) ==
            b.label->fontMetrics().horizontalAdvance(QStringLiteral("FEED 88us")))
            figures << QString::fromLatin1(t);
    ASSERT_GE(figures.size(), 3) << "the face gives its digits one width";
    const auto steady = [&](const QString& t) { setSteadyCaption(b.label, t); };
    QApplication::processEvents();
    b.layouts = 0;
    for (const QString& f : figures) {
        steady(f);
        QApplication::processEvents();
    }
    EXPECT_EQ(b.layouts, 0);
    EXPECT_EQ(b.label->text(), figures.last());

    Bar p;
    p.label->setText(QStringLiteral("FEED 88us"));
    QApplication::processEvents();
    p.layouts = 0;
    for (const QString& f : figures) {
        p.label->setText(f);
        QApplication::processEvents();
    }
    EXPECT_GT(p.layouts, 0) << "a plain label of changing text asks its bar again and again";
}

TEST(SteadyCaption, ATextOfAnotherSizeTakesExactlyItsRoom) {
    Bar b;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    const struct {
        const char* text;
        int pointSize; // 0: as it is
    } steps[] = {{"FEED 7us", 0},      {"FEED 123456789us", 0}, {"FEED 5us", 0},
                 {"フィード 42us", 0}, {"FEED IDLE", 18},       {"FEED LIVE", 0}};
    for (const auto& s : steps) {
        if (s.pointSize > 0) {
            QFont f = b.label->font();
            f.setPointSize(s.pointSize);
            b.label->setFont(f);
        }
        setSteadyCaption(b.label, QString::fromUtf8(s.text));
        QApplication::processEvents();
        EXPECT_EQ(b.label->text(), QString::fromUtf8(s.text));
        EXPECT_EQ(b.label->size(), b.label->sizeHint()) << s.text << ": its own room, no more, no less";
    }
}

TEST(SteadyCaption, FiguresFasterThanTheirPaceShowTheNewestAtMostOncePerInterval) {
    constexpr int kPaceMs = 100;
    Bar b;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    QApplication::processEvents();
    testkit::PaintCount barPaints(&b.bar);

    // A figure every turn of the loop for three intervals: far faster than the pace.
    QElapsedTimer run;
    run.start();
    QString last;
    for (int i = 0; run.elapsed() < 3 * kPaceMs; ++i) {
        last = QStringLiteral("FEED %1us").arg(10 + i % 90);
        setPacedCaption(b.label, last, kPaceMs);
        QApplication::processEvents();
    }
    const qint64 spent = run.elapsed();
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return b.label->text() == last; }, 5000))
        << "the newest figure shows when its interval is up";
    // One figure at once, then at most one per interval begun: each a repaint of the bar behind.
    EXPECT_LE(barPaints.count(), int(spent / kPaceMs) + 2);

    // A word set while a figure waits stays: the waiting figure is older than it.
    setPacedCaption(b.label, QStringLiteral("FEED 77us"), kPaceMs);
    setPacedCaption(b.label, QStringLiteral("FEED 78us"), kPaceMs);
    ASSERT_NE(b.label->text(), QStringLiteral("FEED 78us")) << "shown within the interval of the last";
    setSteadyCaption(b.label, QStringLiteral("FEED IDLE"));
    // Timers fire in the order they are due: this one is due after the waiting figure was.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy fired(&later, &QTimer::timeout);
    later.start(2 * kPaceMs);
    ASSERT_TRUE(fired.wait(5000));
    EXPECT_EQ(b.label->text(), QStringLiteral("FEED IDLE"));
}

// A figure waiting for its interval shows on a frame that wakes the window thread anyway (the
// coalescer's drain that brings the figures runs on the frames) when one comes within a frame of
// its time, rather than in a wake of its own just before it.
TEST(SteadyCaption, AWaitingFigureShowsInAFrameTheThreadRunsAnyway) {
    constexpr int kPaceMs = 250;
    Bar b;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    FrameClock& clock = FrameClock::forThisThread();
    setPacedCaption(b.label, QStringLiteral("FEED 11us"), kPaceMs);
    setPacedCaption(b.label, QStringLiteral("FEED 12us"), kPaceMs);
    ASSERT_EQ(b.label->text(), QStringLiteral("FEED 11us")) << "the second waits for its interval";
    auto* pace = b.label->findChild<FrameTimer*>();
    ASSERT_NE(pace, nullptr);
    ASSERT_TRUE(pace->isActive());
    uint64_t shownIn = 0, frameIn = 0;
    QString shownAtFrame;
    QObject::connect(pace, &FrameTimer::timeout, [&] { shownIn = clock.turns(); });
    FrameTimer frameWork; // a frame due a frame after the figure's time
    frameWork.setSingleShot(true);
    QObject::connect(&frameWork, &FrameTimer::timeout, [&] {
        frameIn = clock.turns();
        shownAtFrame = b.label->text();
    });
    const int64_t due = pace->dueMs();
    frameWork.startAt(due + frames::kFrameMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameIn != 0; }, 5000));
    EXPECT_EQ(shownIn, frameIn) << "one wake for the frame and the figure";
    EXPECT_EQ(shownAtFrame, QStringLiteral("FEED 12us"));
}

} // namespace
} // namespace quorvane
