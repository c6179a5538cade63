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
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "PaintCount.h"
#include "WsGateway.h"

#include <gtest/gtest.h>

#include <functional>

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

// A new figure that differs from the caption's last text in its digits alone keeps the room the
// last one was given without the label laying it out again for its size; any other text, a new
// font, a style sheet's padding or a margin set meanwhile sizes it anew. After every step the
// caption has at least the room a label just made with its text, font and sheet asks for.
TEST(SteadyCaption, AFigureOfTheSameShapeKeepsItsRoomAndAnyOtherChangeSizesItAnew) {
    Bar b;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    const auto bigger = [&] {
        QFont f = b.label->font();
        f.setPointSize(f.pointSize() + 5);
        b.label->setFont(f);
    };
    const auto padded = [&] { b.label->setStyleSheet(QStringLiteral("QLabel { padding: 0 9px; }")); };
    const auto margined = [&] { b.label->setContentsMargins(12, 0, 4, 0); };
    const struct {
        const char* text;
        std::function<void()> before; // what changes before the text is set
        bool sameRoom;                // whether the last text's room stands for it
    } steps[] = {
        {"FEED 88us", {}, false},    {"FEED 12us", {}, true},        {"FEED 95us", {}, true},
        {"FEED 1234us", {}, false},  {"FEED 5678us", {}, true},      {"FEED 7us", {}, false},
        {"FEED 3us", bigger, false}, {"FEED 4us", {}, true},         {"FEED 6us", padded, false},
        {"FEED 2us", {}, true},      {"FEED 9us", margined, false},  {"FEED 1us", {}, true},
        {"FEED LIVE", {}, false},    {"FEED 0us", {}, false},        {"14:03:07 ET", {}, false},
        {"14:03:08 ET", {}, true},   {"<b>14:03:09</b>", {}, false}, {"<b>14:03:10</b>", {}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        if (step.before)
            step.before();
        const quint64 spared = captionHintsSpared();
        setSteadyCaption(b.label, QString::fromUtf8(step.text));
        QApplication::processEvents();
        EXPECT_EQ(b.label->text(), QString::fromUtf8(step.text));
        // The twin stands in a bar of its own, free to take any size.
        Bar other;
        QLabel& twin = *other.label;
        twin.setText(b.label->text());
        twin.setFont(b.label->font());
        twin.setStyleSheet(b.label->styleSheet());
        twin.setContentsMargins(b.label->contentsMargins());
        twin.ensurePolished();
        // At least that room: a room kept for a text it does not fit would cut the text. (A label's
        // hint never falls below its fixed size, so a caption gives back no room it once took.)
        EXPECT_GE(b.label->width(), twin.sizeHint().width()) << "the room a label of this text asks for";
        EXPECT_GE(b.label->height(), twin.sizeHint().height()) << "the room a label of this text asks for";
        EXPECT_EQ(b.label->size(), b.label->sizeHint());
        EXPECT_EQ(captionHintsSpared() - spared, step.sameRoom ? 1u : 0u)
            << (step.sameRoom ? "the last text's room stands" : "the label is sized anew");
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

    // A word set while a figure waits stays: the waiting figure is older than it. Two figures
    // offered one after the other leave the second waiting, unless the machine held the thread
    // for a whole interval between them, which shows both at once: then offer two again. They are
    // figures the run above never offered (it offered 10 to 99), so the one shown cannot read as
    // the one waiting.
    auto* pace = b.label->findChild<FrameTimer*>();
    ASSERT_NE(pace, nullptr);
    QString waiting;
    for (int tries = 0; tries < 20 && !pace->isActive(); ++tries) {
        setPacedCaption(b.label, QStringLiteral("FEED %1us").arg(200 + 2 * tries), kPaceMs);
        waiting = QStringLiteral("FEED %1us").arg(201 + 2 * tries);
        setPacedCaption(b.label, waiting, kPaceMs);
    }
    ASSERT_TRUE(pace->isActive()) << "a figure offered within the interval of the last waits";
    ASSERT_NE(b.label->text(), waiting) << "shown within the interval of the last";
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
