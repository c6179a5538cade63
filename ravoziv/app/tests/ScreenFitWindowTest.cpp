// The real window on a trader's screen: a first start opens at 1400 × 900 where the screen
// holds it and fits a smaller one (a laptop's 1280 × 720, a 1024 × 640 panel), and the default
// desk goes down to 1024 × 640 with every control it shows whole on the screen: the panels give
// way (narrow, tab, scroll inside themselves), never the window. The status bar's chips set the
// window's floor at 1291 px, so VIX, %Chg, the theme switch and the ladder's BUY/SELL strip were
// off a 1280 px screen.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

#include "Deadlines.h"
#include "KeptScreen.h"
#include "ShellWindows.h"

#include <cstdlib>
#include <memory>

#include "TerminalWorld.h"
#include "TraderLook.h"
#include "app/Subsystems.h"
#include "desk/IndexMarqueeWidget.h"
#include "journal/TradeStore.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"
#include "trading/risk/CockpitVitalsWatch.h"

namespace quorvane {
namespace {

class ScreenFitWindowTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        window.reset();
        core.reset();
    }
    // A new trader's first start, up to the opening desk's last layout pass.
    void start() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const WorkspaceSession* session = WorkspaceSession::find(*window);
                return !session || session->proportionPassesArmed == 0;
            },
            10000));
        QApplication::processEvents();
    }
    // The faces and style a trader's terminal starts with.
    testkit::TraderLook look;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

// The part of a widget the trader sees, in the window's coordinates: its rectangle cut by the
// window, by the panel (dock area) it stands in and by every scrolled view it sits in.
QRect seenPart(const QWidget* w, const QWidget* window) {
    QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const bool viewport = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) &&
                              static_cast<const QAbstractScrollArea*>(p->parentWidget())->viewport() == p;
        if (viewport || p->inherits("ads::CDockAreaWidget"))
            seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return seen & window->rect();
}

// Every control the desk shows (buttons, fields) and every strip of the window's chrome that is
// on screen at all, cut short by the window's edge or by the panel it sits in.
QStringList cutControls(ShellHost& window) {
    QStringList cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w);
        const bool chrome = w->parentWidget() == window.statusBar() || qobject_cast<QToolBar*>(w->parentWidget()) ||
                            w == window.menuBar()->cornerWidget(Qt::TopRightCorner);
        if (!(control || chrome) || !w->isVisibleTo(&window) || w->window() != &window || w->size().isEmpty())
            continue;
        const QRect seen = seenPart(w, &window);
        if (seen.isEmpty() && !chrome)
            continue; // scrolled away inside a panel or behind another tab
        // The docking library's tab close buttons stand a pixel over their tab's edges at every
        // size; a cut is more than that.
        if (seen.width() < w->width() - 2 || seen.height() < w->height() - 2)
            cut << QStringLiteral("%1 '%2' %3 seen %4x%5 of %6x%7")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                            qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text() : QString())
                       .arg(seen.width())
                       .arg(seen.height())
                       .arg(w->width())
                       .arg(w->height());
    }
    return cut;
}

// The ladder's order strip (BUY, SELL, Flatten) is whole inside its dock.
void expectLadderStripShown(ShellHost& window) {
    LadderWidget* ladder = window.findChild<LadderWidget*>();
    ASSERT_NE(ladder, nullptr) << "the opening desk holds a ladder";
    int strip = 0;
    for (QAbstractButton* b : ladder->findChildren<QAbstractButton*>()) {
        if (b->text() != QLatin1String("BUY") && b->text() != QLatin1String("SELL"))
            continue;
        ++strip;
        EXPECT_TRUE(b->isVisibleTo(&window)) << b->text().toStdString();
        EXPECT_EQ(seenPart(b, &window).size(), b->size()) << b->text().toStdString() << " cut or scrolled away";
    }
    EXPECT_EQ(strip, 2);
}

// Every cell of the index strip, its last name (VIX) too, whole inside the window.
void expectMarqueeWhole(ShellHost& window) {
    auto* marquee = window.findChild<IndexMarqueeWidget*>();
    ASSERT_NE(marquee, nullptr);
    ASSERT_TRUE(marquee->symbols().contains(QStringLiteral("VIX")));
    const int cells = int(marquee->symbols().size());
    EXPECT_GE(marquee->width(), marquee->cellWidth() * cells) << "every cell painted in the strip's width";
    EXPECT_EQ(seenPart(marquee, &window).size(), marquee->size()) << "the strip whole in the window";
}

// The status bar's widgets that show, by class and name.
QStringList shownInBar(const QStatusBar& bar) {
    QStringList names;
    for (QWidget* w : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            names << QString::fromLatin1(w->metaObject()->className()) + u':' + w->objectName();
    return names;
}

void keepPicture(QWidget& window, const char* name) {
    if (const char* dir = std::getenv("QUORVANE_TEST_PNG_DIR"))
        window.grab().save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(dir), QString::fromLatin1(name)));
}

TEST_F(ScreenFitWindowTest, AFirstStartFitsAScreenSmallerThanItsSize) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    if (room.width() >= 1400 && room.height() >= 900)
        GTEST_SKIP() << "runs on the small screens its own CTest cases give it";
    start();
    EXPECT_TRUE(room.contains(window->frameGeometry())) << "the whole window on the screen";
    EXPECT_TRUE(window->isMaximized());
    const QStringList cut = cutControls(*window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    expectLadderStripShown(*window);
    expectMarqueeWhole(*window);
    keepPicture(*window, "screen-fit-first-start");
}

TEST_F(ScreenFitWindowTest, TheDefaultDeskGoesDownTo1024x640) {
    start();
    if (QGuiApplication::primaryScreen()->availableGeometry().width() >= 1400)
        EXPECT_EQ(window->size(), QSize(1400, 900)) << "a screen that holds it opens it at its size";
    window->showNormal();
    window->resize(1024, 640);
    settle();
    EXPECT_EQ(window->size(), QSize(1024, 640)) << "the window goes down to 1024 x 640; its panels give way";
    const QStringList cut = cutControls(*window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    expectLadderStripShown(*window);
    expectMarqueeWhole(*window);
    keepPicture(*window, "screen-fit-1024x640");
}

// The journal's warning chip is one more widget in the status bar: it shows whole and never
// widens the window (it took a 1400 px window to 1464 px, and the window stayed wide), even at
// the smallest size the desk goes to; the bar's chips that give way step aside for it and come
// back when it goes.
TEST_F(ScreenFitWindowTest, TheJournalWarningChipNeverWidensTheWindow) {
    start();
    window->showNormal();
    window->resize(1024, 640);
    settle();
    const QSize size(1024, 640);
    ASSERT_EQ(window->size(), size);
    QStatusBar* bar = window->statusBar();
    // The clock's first tick turns its placeholder into the time, a wider text the bar lays its
    // chips out for once more: the chips are counted after it, or a loaded machine's late tick
    // takes the room of chips that gave way for the warning and they cannot come back.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QLabel*> labels = bar->findChildren<QLabel*>();
            return std::none_of(labels.begin(), labels.end(),
                                [](const QLabel* l) { return l->text() == QLatin1String("--:--:--"); });
        },
        quorvane::testkit::kMustHappenMs));
    testkit::landPaints(*window);
    const auto shownChips = [&] { return shownInBar(*bar); };
    const QStringList before = shownChips();
    emit TradeStore::instance().journalSavingChanged(false, QStringLiteral("the disk is full"));
    QPushButton* chip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (chip = bar->findChild<QPushButton*>(QStringLiteral("journal-saving-chip"))) && chip->isVisible();
        },
        5000));
    QApplication::processEvents();
    EXPECT_EQ(window->size(), size) << "the window keeps its width";
    EXPECT_EQ(seenPart(chip, window.get()).size(), chip->size()) << "the chip shows whole";
    const QStringList cut = cutControls(*window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    // What gave way for the chip: shown before it, hidden while it shows.
    QStringList gaveWay;
    for (const QString& name : before)
        if (!shownChips().contains(name))
            gaveWay << name;
    emit TradeStore::instance().journalSavingChanged(true, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chip->isHidden(); }, 5000));
    // The bar lays its chips out again on its next turn, later on a loaded machine.
    const auto allBack = [&] {
        const QStringList now = shownChips();
        return std::all_of(gaveWay.begin(), gaveWay.end(), [&](const QString& n) { return now.contains(n); });
    };
    EXPECT_TRUE(QTest::qWaitFor(allBack, quorvane::testkit::kMustHappenMs))
        << "what gave way for the chip is back: " << gaveWay.join(u' ').toStdString() << " of "
        << shownChips().join(u' ').toStdString();
    EXPECT_EQ(window->size(), size);
}

// The vitals chip states what it measured ("4 entries in 2 min · your median gap 30 min   |   ES
// size 2 right after a loss · ..."), some 800 px of text: it took a 1400 px window to 1556 px
// and held it there. At the size the window opens and at the smallest the desk goes to, the
// window keeps its width, the chip shows as a whole chip with the lamps' words and the money
// beside it whole, the chips that give way step aside for it, its tool tip holds the facts it
// cannot show, and a click on it brings them back.
TEST_F(ScreenFitWindowTest, TheVitalsChipNeverWidensTheWindow) {
    start();
    const QList<QString> facts{QStringLiteral("4 entries in 2 min · your median gap 30 min"),
                               QStringLiteral("ES size 2 right after a loss · your median after a loss 1")};
    QStatusBar* bar = window->statusBar();
    const auto shown = [&] { return shownInBar(*bar); };
    const QSize sizes[] = {window->size(), QSize(1024, 640)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        window->showNormal();
        window->resize(size);
        settle();
        ASSERT_EQ(window->size(), size);
        testkit::landPaints(*window);
        const QStringList before = shown();
        CockpitVitalsWatch::ensure(*window).showCockpitVitals(facts);
        QPushButton* chip = CockpitVitalsWatch::ensure(*window).chip();
        ASSERT_NE(chip, nullptr);
        testkit::landPaints(*window);
        EXPECT_EQ(window->size(), size) << "the window keeps its width";
        EXPECT_TRUE(chip->isVisible());
        EXPECT_EQ(seenPart(chip, window.get()).size(), chip->size()) << "the chip shows whole";
        const QStringList cut = cutControls(*window);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (l->isVisible() && QStringList{"FEED", "OPT", "ROUTE", "ENGINE", "Pos 0", "DD $0.00"}.contains(l->text()))
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString() << " is cut";
        if (chip->width() < chip->sizeHint().width())
            for (const QString& fact : facts)
                EXPECT_TRUE(chip->toolTip().contains(fact)) << "the tool tip says what the chip cuts";
        chip->click();
        const auto allBack = [&] {
            const QStringList now = shown();
            return std::all_of(before.begin(), before.end(), [&](const QString& n) { return now.contains(n); });
        };
        EXPECT_TRUE(QTest::qWaitFor(allBack, quorvane::testkit::kMustHappenMs))
            << "before: " << before.join(u' ').toStdString() << "\nnow: " << shown().join(u' ').toStdString();
        EXPECT_EQ(window->size(), size);
    }
}

} // namespace
} // namespace quorvane
