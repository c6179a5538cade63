// The voice display, the dock's waveform and the MIC LIVE card as a trader sees them: states,
// timers and placement, and their pictures checked by pixels (kept for a look in QUORVANE_TEST_PNG_DIR when it is set).
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "voicedesk/VoiceHud.h"
#include "voicedesk/VoiceWaveformWidget.h"
#include "voicedesk/WakeWordIndicator.h"
#include "KeptPictures.h"

using namespace quorvane;

namespace {

// Pixels near a colour (each channel within `tolerance`) inside a rectangle.
int near(const QImage& img, const QRect& r, const QColor& c, int tolerance = 40) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Counts the activations a window is given.
struct ActivationCount : QObject {
    int* n;
    explicit ActivationCount(int* c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowActivate)
            ++*n;
        return false;
    }
};

QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

} // namespace

TEST(VoiceHud, StatesTimersAndPlacement) {
    VoiceHud hud;
    hud.showResultThenClose("   ", 2000);
    EXPECT_FALSE(hud.isVisible()) << "blanks on a hidden display do nothing";
    EXPECT_FALSE(hud.ticking());
    EXPECT_FALSE(hud.closeTimerActiveForTest());
    hud.finishListening();
    EXPECT_EQ(hud.statusWord(), "Listening...") << "a hidden display does not change";

    QMainWindow anchor;
    anchor.setGeometry(100, 100, 1000, 600);
    anchor.show();
    hud.startListening(&anchor);
    EXPECT_TRUE(hud.isVisible());
    EXPECT_TRUE(hud.ticking());
    const QRect frame = anchor.frameGeometry();
    EXPECT_EQ(hud.x() + hud.width() / 2, (frame.left() + frame.right()) / 2);
    EXPECT_EQ(hud.y() + hud.height() / 2, frame.top() + int(frame.height() * 0.6));
    hud.pushLevel(-0.3f);
    EXPECT_EQ(hud.levels().target, 0.0f);
    hud.pushLevel(7);
    EXPECT_EQ(hud.levels().target, 1.0f);
    hud.finishListening();
    EXPECT_EQ(hud.statusWord(), "Transcribing...");
    EXPECT_EQ(hud.closeTimerIntervalForTest(), 20000);
    hud.showResultThenClose(" ", 0);
    EXPECT_EQ(hud.statusWord(), "No speech");
    EXPECT_EQ(hud.closeTimerIntervalForTest(), 400);
    hud.showResultThenClose("open NQ dom", 401);
    EXPECT_EQ(hud.statusWord(), "Heard");
    EXPECT_EQ(hud.textLine(), "open NQ dom");
    EXPECT_EQ(hud.closeTimerIntervalForTest(), 401);
    hud.beginThinking(QString());
    EXPECT_EQ(hud.statusWord(), "Thinking...");
    EXPECT_EQ(hud.closeTimerIntervalForTest(), 45000);
    hud.stopListening();
    EXPECT_FALSE(hud.isVisible());
    EXPECT_FALSE(hud.ticking());
    hud.showResultThenClose("pull up the dom", 1600);
    EXPECT_TRUE(hud.isVisible()) << "a result on a hidden display shows it";
    EXPECT_EQ(hud.statusWord(), "Heard");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hud.isVisible(); }, 3000)) << "and it closes itself";

    hud.startListening(nullptr);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        EXPECT_EQ(hud.x() + hud.width() / 2,
                  (screen->availableGeometry().left() + screen->availableGeometry().right()) / 2);
    hud.stopListening();
}

TEST(VoiceHud, PictureOfAListeningDisplay) {
    VoiceHud hud;
    hud.startListening(nullptr);
    hud.setPartial("open NQ dom");
    for (int i = 0; i < 30; ++i) {
        hud.pushLevel(0.3f + 0.5f * float(i % 5) / 5);
        QTest::qWait(34);
    }
    const QImage img = render(hud);
    testkit::keepPicture(img, QStringLiteral("voice-hud-listening.png"));
    hud.stopListening();
    // The card's fill, its orange border, the accent dot and bars, and the light text.
    EXPECT_GT(near(img, QRect(84, 10, 392, 48), QColor(18, 18, 22), 12), 4000) << "status strip";
    EXPECT_GT(near(img, QRect(110, 20, 300, 30), QColor(255, 170, 0), 60) +
                  near(img, QRect(110, 20, 300, 30), QColor(255, 214, 128), 60),
              150)
        << "level bars";
    EXPECT_GT(near(img, QRect(20, 72, 520, 96), QColor(238, 238, 240), 30), 40) << "the heard text";
    EXPECT_EQ(near(img, QRect(0, 0, 560, 8), QColor(18, 18, 22), 12), 0) << "transparent around the cards";
}

TEST(VoiceWaveform, BarsActiveIdleAndNarrow) {
    VoiceWaveformWidget wave;
    EXPECT_EQ(wave.sizeHint(), QSize(360, 64));
    EXPECT_EQ(wave.minimumSizeHint(), QSize(120, 36));
    wave.resize(360, 64);
    wave.show();
    wave.setActive(true);
    EXPECT_TRUE(wave.ticking()) << "animates while a capture is open";
    for (int i = 0; i < 60; ++i) {
        wave.pushLevel(0.8f);
        wave.tickForTest();
    }
    QImage active = render(wave);
    testkit::keepPicture(active, QStringLiteral("voice-waveform-active.png"));
    const int orange =
        near(active, active.rect(), QColor(255, 214, 128), 50) + near(active, active.rect(), QColor(255, 170, 0), 50);
    EXPECT_GT(orange, 2000);
    // 56 bars: count the runs of lit pixels across the middle row.
    int runs = 0;
    bool lit = false;
    for (int x = 0; x < active.width(); ++x) {
        const bool on = qRed(active.pixel(x, 32)) > 100;
        runs += on && !lit;
        lit = on;
    }
    EXPECT_EQ(runs, 56);
    wave.setActive(false);
    for (int i = 0; i < 60; ++i)
        wave.tickForTest();
    const QImage idle = render(wave);
    testkit::keepPicture(idle, QStringLiteral("voice-waveform-idle.png"));
    EXPECT_EQ(near(idle, idle.rect(), QColor(255, 170, 0), 30), 0) << "dim when no capture is open";
    EXPECT_GT(near(idle, idle.rect(), QColor(150, 120, 40), 30), 56);
    wave.hide();
    EXPECT_FALSE(wave.ticking());
    wave.resize(4, 64);
    const QImage narrow = render(wave);
    EXPECT_EQ(near(narrow, narrow.rect(), QColor(0, 0, 0), 0), narrow.width() * narrow.height()) << "paints nothing";
}

// The strip is open all day on most desks: silent, it must not wake the window; a level, a
// capture or a show with a fade still running sets it going, and it stops once the fade is done.
TEST(VoiceWaveform, TicksOnlyWhileThereIsALevelToShowOrFade) {
    VoiceWaveformWidget wave;
    wave.resize(360, 64);
    wave.show();
    EXPECT_FALSE(wave.ticking()) << "a silent strip shown sits still";

    wave.pushLevel(0.0f);
    EXPECT_FALSE(wave.ticking()) << "a level of nothing wakes nothing";
    wave.pushLevel(0.6f);
    EXPECT_TRUE(wave.ticking()) << "a level from the microphone sets it going";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wave.ticking(); }, 20000)) << "stops once the level has faded";
    const QImage still = render(wave);
    EXPECT_GT(near(still, still.rect(), QColor(150, 120, 40), 30), 56) << "the idle bars stay drawn";

    wave.setActive(true);
    EXPECT_TRUE(wave.ticking()) << "an open capture animates with no level yet";
    wave.pushLevel(0.9f);
    wave.tickForTest();
    wave.setActive(false);
    EXPECT_TRUE(wave.ticking()) << "a closed capture's level fades out";
    wave.hide();
    EXPECT_FALSE(wave.ticking()) << "hidden";
    wave.show();
    EXPECT_TRUE(wave.ticking()) << "shown again while the fade has not run out";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wave.ticking(); }, 20000));
    wave.hide();
    wave.pushLevel(0.9f);
    EXPECT_FALSE(wave.ticking()) << "a hidden strip never ticks";
}

TEST(WakeWordIndicator, CardPlacementAndClicks) {
    WakeWordIndicator card;
    card.setPhrase("Hey Quorvane");
    QMainWindow anchor;
    anchor.setGeometry(50, 40, 600, 400);
    anchor.show();
    card.showOver(&anchor);
    EXPECT_TRUE(card.isVisible());
    EXPECT_TRUE(card.pulsing());
    EXPECT_EQ(card.size(), QSize(268, 34));
    const QRect ref = anchor.frameGeometry();
    EXPECT_EQ(card.x(), ref.right() - (268 - 1) - 19);
    EXPECT_EQ(card.y(), ref.top() + 18);
    anchor.move(90, 70);
    card.pulseForTest();
    EXPECT_EQ(card.x(), anchor.frameGeometry().right() - (268 - 1) - 19) << "follows the window on the next pulse";
    anchor.hide();
    card.pulseForTest();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        EXPECT_EQ(card.y(), avail.top() + 18) << "a hidden window: the primary screen's top right";
        anchor.show();
        anchor.move(avail.right() - 100, avail.top() + 40); // mostly off the screen to the right
        card.pulseForTest();
        EXPECT_LE(card.x() + card.width(), avail.right() + 1);
        EXPECT_GE(card.x(), avail.left());
    }
    QSignalSpy kills(&card, &WakeWordIndicator::killRequested);
    QTest::mouseClick(&card, Qt::RightButton);
    EXPECT_EQ(kills.size(), 0);
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(kills.size(), 1);

    const QImage img = render(card);
    testkit::keepPicture(img, QStringLiteral("wake-word-indicator.png"));
    EXPECT_GT(near(img, QRect(0, 0, 268, 2), QColor(0xef, 0x44, 0x44), 60), 250) << "the red strip under the outline";
    EXPECT_GT(near(img, QRect(10, 12, 12, 12), QColor(0xef, 0x44, 0x44), 80), 10) << "the live dot";
    EXPECT_GT(near(img, QRect(30, 3, 80, 15), QColor(230, 230, 230), 40), 10) << "MIC LIVE";
    card.hideIndicator();
    EXPECT_FALSE(card.pulsing());
    card.setPhrase(QString());
    EXPECT_TRUE(card.phrase().isEmpty());
}

// The co-pilot's answer stands on the display for its few seconds whole, the end of a long one
// too: its last word reaches the card (two sentences in German run to five lines at the text's
// size, which the card does not hold).
TEST(VoiceHud, ALongAnswerIsShownToItsLastWord) {
    const QString answer = QString::fromUtf8(
        "ES notiert bei 5300.25 und liegt 12.25 Punkte beziehungsweise 0.23 Prozent im Plus; der Kurs steht nahe "
        "dem Sitzungshoch, und im Orderflow haben die Käufer die Kontrolle. Das Volumen liegt bei rund 1.2 "
        "Millionen Kontrakten.");
    const auto shown = [](const QString& text) {
        VoiceHud hud;
        hud.showResultThenClose(text, 6500);
        QImage img = render(hud);
        hud.stopListening();
        return img;
    };
    const QImage whole = shown(answer);
    testkit::keepPicture(whole, QStringLiteral("voice-hud-long-answer.png"));
    const QImage withoutItsEnd = shown(answer.left(answer.lastIndexOf(QLatin1Char(' '))));
    EXPECT_NE(whole.copy(20, 72, 520, 96), withoutItsEnd.copy(20, 72, 520, 96)) << "the last word never shows";
    EXPECT_GT(near(whole, QRect(20, 72, 520, 96), QColor(238, 238, 240), 30), 40) << "the answer's text";
    // A text no size can hold ends in an ellipsis on the card, never cut through a line.
    QString endless;
    for (int i = 0; i < 40; ++i)
        endless += answer + QLatin1Char(' ');
    // The card's text box as the display lays it out, on the device it is painted on.
    QImage device(560, 180, QImage::Format_ARGB32_Premultiplied);
    const QRectF box(38, 84, 484, 72);
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    QFont font;
    font.setPointSizeF(13);
    EXPECT_EQ(VoiceHud::fittedText(answer, box, font, &device), answer) << "the whole answer, smaller";
    EXPECT_GE(font.pointSizeF(), 9.0);
    EXPECT_LE(QFontMetricsF(font, &device).boundingRect(box, kFlags, answer).height(), box.height());
    font.setPointSizeF(13);
    const QString held = VoiceHud::fittedText(endless, box, font, &device);
    EXPECT_TRUE(held.endsWith(QStringLiteral("\u2026"))) << held.right(40).toStdString();
    EXPECT_LE(QFontMetricsF(font, &device).boundingRect(box, kFlags, held).height(), box.height())
        << "a line cut through at the card's foot";
    const QImage cut = shown(endless);
    EXPECT_GT(near(cut, QRect(20, 72, 520, 96), QColor(238, 238, 240), 30), 40) << "the endless answer's text";
}

// Both voice overlays come up while the trader is on a ladder: the field that has the keys keeps
// them. Where the platform activates an overlay on its show all the same (the offscreen one
// does), the trader's window gets the activation back and its focus with it.
TEST(VoiceOverlays, AnOverlayShownOverTheDeskLeavesTheKeysWhereTheyWere) {
    struct Overlay {
        const char* name;
        std::function<QWidget*(QWidget* desk)> show;
    };
    VoiceHud hud;
    WakeWordIndicator card;
    const Overlay overlays[] = {
        {"listening display",
         [&hud](QWidget* desk) {
             hud.startListening(desk);
             return static_cast<QWidget*>(&hud);
         }},
        {"wake-word card",
         [&card](QWidget* desk) {
             card.showOver(desk);
             return static_cast<QWidget*>(&card);
         }},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.name);
        QMainWindow desk;
        auto* keys = new QLineEdit(&desk);
        desk.setCentralWidget(keys);
        desk.setGeometry(100, 100, 900, 600);
        desk.show();
        desk.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&desk));
        keys->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([keys] { return keys->hasFocus(); }));

        int activations = 0;
        QWidget* overlay = nullptr;
        ActivationCount count(&activations);
        hud.installEventFilter(&count);
        card.installEventFilter(&count);
        overlay = o.show(&desk);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
        if (!QTest::qWaitFor([&activations] { return activations > 0; }, 1000))
            GTEST_SKIP() << "this platform shows the overlay without activating it";
        EXPECT_TRUE(QTest::qWaitFor([&desk, keys] { return QApplication::activeWindow() == &desk && keys->hasFocus(); }))
            << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        overlay->hide();
        hud.removeEventFilter(&count);
        card.removeEventFilter(&count);
    }
}

// Shown while no window of the terminal is active (the trader in another program), an overlay
// the platform activates gives the activation to no one: the window that was active at an
// earlier show is not brought forward over what the trader is doing.
TEST(VoiceOverlays, AnOverlayShownWithNoWindowActiveBringsNoEarlierWindowForward) {
    QMainWindow desk;
    desk.setGeometry(100, 100, 900, 600);
    desk.show();
    desk.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk));
    VoiceHud hud;
    hud.startListening(&desk);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hud));
    ASSERT_TRUE(QTest::qWaitFor([&desk] { return QApplication::activeWindow() == &desk; }));
    hud.stopListening();
    hud.hide();

    // Another window takes the activation and goes: nothing of the terminal is active.
    auto* other = new QWidget;
    other->setGeometry(300, 300, 200, 100);
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    delete other;
    if (!QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 1000))
        GTEST_SKIP() << "this platform hands the activation on when a window goes";

    int activations = 0;
    ActivationCount count(&activations);
    hud.installEventFilter(&count);
    hud.startListening(&desk);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hud));
    if (!QTest::qWaitFor([&activations] { return activations > 0; }, 1000))
        GTEST_SKIP() << "this platform shows the overlay without activating it";
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::activeWindow(), &desk) << "the earlier window was brought forward";
    hud.removeEventFilter(&count);
}
