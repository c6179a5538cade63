// Toasts: logging, stacking at most five, expiry by severity, click to dismiss.
#include "shell/ToastManager.h"

#include "Deadlines.h"
#include "Sandbox.h"
#include "core/MessageLog.h"
#include "core/Translation.h"
#include "shell/ToastWidget.h"
#include "voice/SoundEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;

namespace {

// Runs for at least `ms`, and always makes one pass, even with 0, because the condition is checked
// at the end. processEvents does not deliver deferred deletes, so they are sent by hand; without
// that, dismissed cards would remain children of the anchor.
void toastPump(int ms = 10) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
}

// Each test gets a fresh anchor and leaves the process-wide manager as it found it.
class Toasts : public ::testing::Test {
protected:
    void SetUp() override {
        anchor = std::make_unique<QWidget>();
        // The positions expected in the tests follow from this size: a lone card sits at x = 1000
        // - 336 = 664 and y = 700 - 80 = 620.
        anchor->resize(1000, 700);
        QPalette palette = anchor->palette();
        // StackRendersWithSeverityKeys reads this colour back from a spot no card covers.
        palette.setColor(QPalette::Window, QColor("#020202"));
        anchor->setPalette(palette);
        anchor->setAutoFillBackground(true);
        anchor->show();
        ToastManager::instance().setAnchor(anchor.get());
        // The log is shared by the whole process, so tests that count entries need it empty at the
        // start.
        MessageLog::instance().clear();
    }
    // The order matters. The manager drops the anchor before it is destroyed, the pump then
    // carries out pending deletions, and the relayout comes last, when the old cards are gone. The
    // lifetimes are put back because a test may have shortened them.
    void TearDown() override {
        ToastManager::instance().setAnchor(nullptr);
        ToastManager::instance().setLifetimes(ToastManager::kShortLifetimeMs, ToastManager::kLongLifetimeMs);
        anchor.reset();
        toastPump(0);
        ToastManager::instance().relayout();
    }
    std::unique_ptr<QWidget> anchor;
};

} // namespace

TEST_F(Toasts, DefaultLifetimesBySeverity) {
    struct Row {
        ToastManager::Severity severity;
        int ms;
    };
    const Row rows[] = {{ToastManager::Info, 4000},
                        {ToastManager::Fill, 4000},
                        {ToastManager::Warn, 7000},
                        {ToastManager::Error, 7000}};
    for (const Row& r : rows)
        EXPECT_EQ(ToastManager::instance().lifetimeMs(r.severity), r.ms) << int(r.severity);
}

TEST_F(Toasts, SixPushesLeaveFiveStackedNewestAtTheBottom) {
    auto& toasts = ToastManager::instance();
    // One push more than the stack holds, so exactly one card has to go.
    for (int i = 0; i < 6; ++i)
        toasts.push(ToastManager::Info, QStringLiteral("Toast %1").arg(i), "message");
    toastPump();
    const QList<ToastWidget*> cards = toasts.cards();
    ASSERT_EQ(cards.size(), 5);
    // A card taken off the list stays a child of the anchor until its deferred delete runs, so
    // this count is right only after the pump above.
    const auto children = anchor->findChildren<ToastWidget*>();
    EXPECT_EQ(children.size(), 5) << "the evicted card is deleted";
    for (int i = 0; i < 5; ++i) {
        // 336 is the 320 width plus a 16 margin, 80 the 64 height plus 16, and 72 one card plus a
        // gap of 8. The newest, i = 4, is at y = 620; the oldest, i = 0, at 620 - 288 = 332.
        EXPECT_EQ(cards[i]->pos(), QPoint(1000 - 336, 700 - 80 - 72 * (4 - i))) << i;
        EXPECT_EQ(cards[i]->size(), QSize(320, 64));
    }
}

TEST_F(Toasts, ExpireAfterTheirSeveritysTime) {
    auto& toasts = ToastManager::instance();
    // The short time goes to the Fill card and the long one to the Warn card, in milliseconds.
    toasts.setLifetimes(60, 300);
    toasts.push(ToastManager::Fill, "Filled", "2 ES @ 5000");
    toasts.push(ToastManager::Warn, "Slow feed", "");
    // Each card goes on its own timer, hidden and restacked in the same call; the timers fire in
    // the order they fall due, so the first change seen is the shorter-lived card going alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts.cards().size() < 2; }, testkit::kMustHappenMs));
    ASSERT_EQ(toasts.cards().size(), 1);
    EXPECT_EQ(toasts.cards().front()->severity(), ToastManager::Warn);
    EXPECT_EQ(toasts.cards().front()->pos(), QPoint(664, 620)) << "the survivor restacks at the bottom";
    EXPECT_TRUE(QTest::qWaitFor([&] { return toasts.cards().isEmpty(); }, testkit::kMustHappenMs));
}

TEST_F(Toasts, ClickingTheMiddleCardClosesTheGap) {
    auto& toasts = ToastManager::instance();
    for (const char* t : {"one", "two", "three"})
        toasts.push(ToastManager::Info, t, "x");
    // Fetched before the click. The pump below deletes this card, so the pointer must not be used
    // after it.
    ToastWidget* middle = toasts.cards().at(1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), middle->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(middle, &press);
    toastPump();
    const QList<ToastWidget*> cards = toasts.cards();
    ASSERT_EQ(cards.size(), 2);
    // The last card keeps the bottom place and the first moves down from 476 to 620 - 72 = 548,
    // into the place the middle one left.
    EXPECT_EQ(cards[1]->pos(), QPoint(664, 620));
    EXPECT_EQ(cards[0]->pos(), QPoint(664, 548));
}

TEST_F(Toasts, ResizingTheAnchorWaitsForTheNextPush) {
    auto& toasts = ToastManager::instance();
    toasts.push(ToastManager::Info, "a", "b");
    anchor->resize(800, 500);
    toastPump();
    // With only passing cards on screen a resize moves nothing, so the card is still where the
    // 1000 by 700 window put it.
    EXPECT_EQ(toasts.cards().front()->pos(), QPoint(664, 620));
    toasts.push(ToastManager::Info, "c", "d");
    // The push lays out the whole stack for 800 by 500: x = 800 - 336 = 464, and the older of two
    // cards is at y = 500 - 80 - 72 = 348.
    EXPECT_EQ(toasts.cards().front()->pos(), QPoint(464, 348));
}

// A card that waits to be read has no timer: when the window takes another size after it came
// (a smaller window, the saved size restored at start-up), it follows the corner and stays in
// sight, and the passing card beside it restacks with it.
TEST_F(Toasts, ACardWaitingToBeReadFollowsTheWindowsCorner) {
    struct Row {
        const char* what;
        QSize size;
    };
    const Row rows[] = {{"smaller", QSize(800, 500)}, {"larger", QSize(1600, 1000)}, {"back", QSize(1000, 700)}};
    auto& toasts = ToastManager::instance();
    // Pushed first, so the passing card sits above the waiting one and is cards[0] below.
    toasts.push(ToastManager::Info, "Saved", "layout");
    toasts.pushUntilRead(ToastManager::Warn, "Panels kept for another version", "flowRadar");
    for (const Row& r : rows) {
        anchor->resize(r.size);
        toastPump();
        const QList<ToastWidget*> cards = toasts.cards();
        ASSERT_EQ(cards.size(), 2) << r.what;
        const ToastWidget* waiting = cards[1];
        ASSERT_TRUE(waiting->untilRead());
        // QRect's bottomRight lies one pixel inside the true edge, hence the added point. At 800
        // by 500 the card's edge must be at (784, 484), 16 from both sides.
        EXPECT_EQ(waiting->geometry().bottomRight() + QPoint(1, 1), QPoint(r.size.width() - 16, r.size.height() - 16))
            << r.what;
        EXPECT_TRUE(anchor->rect().contains(cards[0]->geometry())) << r.what;
        // The passing card's lower edge plus the gap of 8 meets the top of the waiting card.
        EXPECT_EQ(cards[0]->geometry().bottom() + 1 + 8, waiting->y()) << r.what;
    }
}

// A burst makes room by the oldest passing card: a notice that waits to be read stays through a
// run of fills, and goes (oldest first) only when every card on screen is one.
TEST_F(Toasts, ABurstOfFillsKeepsTheNoticeThatWaitsToBeRead) {
    auto& toasts = ToastManager::instance();
    // Reads the titles from the cards themselves, oldest first. It relies on the label's object
    // name being "title"; findChild returns null for another name.
    const auto titles = [&] {
        QStringList out;
        for (ToastWidget* card : toasts.cards())
            out << card->findChild<QLabel*>(QStringLiteral("title"))->text();
        return out.join(QLatin1Char(','));
    };
    toasts.push(ToastManager::Info, "i0", "");
    toasts.pushUntilRead(ToastManager::Warn, "unsaved", "The settings file could not be written");
    // i0, unsaved, f1, f2 and f3 fill the stack. f4 then pushes out i0, f5 pushes out f1 and f6
    // pushes out f2; the notice is older than f1 and f2 but is passed over.
    for (int i = 1; i <= 6; ++i)
        toasts.push(ToastManager::Fill, QStringLiteral("f%1").arg(i), "BUY 1 ES");
    toastPump();
    EXPECT_EQ(titles(), QStringLiteral("unsaved,f3,f4,f5,f6"));
    EXPECT_EQ(anchor->findChildren<ToastWidget*>().size(), 5) << "the evicted cards are deleted";
    EXPECT_EQ(toasts.cards().front()->pos(), QPoint(664, 700 - 80 - 4 * 72)) << "the notice tops the stack";

    // n1 to n4 replace the four fills. When n5 comes, every card is one that waits, so the oldest
    // of them, "unsaved", goes.
    for (int i = 1; i <= 5; ++i)
        toasts.pushUntilRead(ToastManager::Warn, QStringLiteral("n%1").arg(i), "kept");
    toastPump();
    EXPECT_EQ(titles(), QStringLiteral("n1,n2,n3,n4,n5"));
    // No timer would ever remove these cards, so the test dismisses them before it ends.
    for (ToastWidget* card : toasts.cards())
        card->dismiss();
    toastPump();
}

TEST_F(Toasts, LoggedAlsoWithoutAnAnchor) {
    auto& toasts = ToastManager::instance();
    toasts.setAnchor(nullptr);
    // The sound engine is shared by the process, so the check below compares with this count
    // rather than with zero. Only the Error toast among the four may raise it, and the request
    // counts even though no sound can start.
    const int before = SoundEngine::instance().requestCount(SoundEngine::Error);
    toasts.push(ToastManager::Error, "Order rejected", "Insufficient margin");
    toasts.push(ToastManager::Fill, "Filled", "");
    toasts.push(ToastManager::Warn, "Feed", "lagging");
    toasts.push(ToastManager::Info, "Saved", "layout");
    EXPECT_EQ(SoundEngine::instance().requestCount(SoundEngine::Error), before + 1);
    EXPECT_FALSE(SoundEngine::instance().play(SoundEngine::Error)) << "no audio device: nothing starts";
    EXPECT_TRUE(toasts.cards().isEmpty());
    EXPECT_TRUE(anchor->findChildren<ToastWidget*>().isEmpty());
    const QList<MessageLog::Entry> log = MessageLog::instance().entries();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].kind, MessageLog::Kind::Error);
    // Title and message are joined by a dash; an empty message leaves the title alone, as in the
    // Fill entry below.
    EXPECT_EQ(log[0].text, QString::fromUtf8("Order rejected — Insufficient margin"));
    EXPECT_EQ(log[1].kind, MessageLog::Kind::Fill);
    EXPECT_EQ(log[1].text, "Filled");
    EXPECT_EQ(log[2].kind, MessageLog::Kind::Warn);
    EXPECT_EQ(log[3].kind, MessageLog::Kind::Info);
}

TEST_F(Toasts, StackRendersWithSeverityKeys) {
    auto& toasts = ToastManager::instance();
    toasts.push(ToastManager::Info, "Layout saved", "Workspace \"Scalping\" written");
    toasts.push(ToastManager::Fill, "Filled", "BUY 2 ES @ 5,010.25");
    toasts.push(ToastManager::Warn, "Feed lagging", "Depth stream 1.8 s behind");
    toasts.push(ToastManager::Error, "Order rejected", "Insufficient margin for 5 NQ");
    toastPump(50);
    const QImage shot = anchor->grab().toImage();
    // The picture is written only when the variable names a folder; the checks below work on the
    // image in memory either way.
    if (const QByteArray dir = qgetenv("QUORVANE_TEST_SHOTS"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/toasts.png");
    // In the order of the pushes above: Info, Fill, Warn, Error.
    const char* keys[] = {"#a0a5aa", "#3b82f6", "#ff6b35", "#ef4444"};
    const QList<ToastWidget*> cards = toasts.cards();
    ASSERT_EQ(cards.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // A point near the card's top left corner carries the severity colour; the one near the
        // bottom right corner shows the common body colour.
        const QPoint key = cards[i]->pos() + QPoint(4, 4);
        EXPECT_EQ(shot.pixelColor(key).name(), keys[i]) << i;
        const QPoint body = cards[i]->pos() + QPoint(300, 58);
        EXPECT_EQ(shot.pixelColor(body).name(), "#0a0a0c") << i;
    }
    EXPECT_EQ(shot.pixelColor(20, 20).name(), "#020202");
}

// Callers hand over English titles and messages as often as translated ones: the card shows
// both in the trader's language, and the message log keeps what was handed over.
TEST_F(Toasts, EnglishTitlesAndMessagesAreShownTranslated) {
    // In place before the language is changed and the settings are touched.
    testkit::Sandbox sandbox;
    // The second entry is a pattern: the 3 in "Desk 3 is empty" is matched by %1 and carried over
    // into the German text.
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Wall layout"), QStringLiteral("Wandlayout")},
                                    {QStringLiteral("Desk %1 is empty"), QStringLiteral("Desk %1 ist leer")}}}});
    setCurrentLocale(QStringLiteral("de"));
    ToastManager::instance().push(ToastManager::Warn, QStringLiteral("Wall layout"), QStringLiteral("Desk 3 is empty"));
    // The texts are collected first and checked only after the language and the tables are reset,
    // so a failed assertion cannot leave later tests running in German.
    QStringList shown;
    for (ToastWidget* card : ToastManager::instance().cards())
        for (QLabel* label : card->findChildren<QLabel*>())
            shown << label->text();
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    EXPECT_TRUE(shown.contains(QStringLiteral("Wandlayout"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Desk 3 ist leer"))) << shown.join('|').toStdString();
    ASSERT_FALSE(MessageLog::instance().entries().isEmpty());
    EXPECT_EQ(MessageLog::instance().entries().last().text, QStringLiteral("Wall layout — Desk 3 is empty"));
}
