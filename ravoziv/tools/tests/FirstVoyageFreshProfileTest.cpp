// A new trader's first start, without a screen as every test runs: the tour greets as on a
// screen. In a process of its own, since the tour's forced and harness answers are kept per
// process.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <DockManager.h>
#include <DockWidget.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "LocaleScope.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "core/LiveSettings.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuChrome.h"
#include "shell/SymbolBus.h"
#include "tools/FirstVoyage.h"
#include "tools/MnemonicBar.h"
#include "tools/OnboardingPicks.h"
#include "tools/WelcomeChooser.h"

using namespace quorvane;

namespace {

// A left click at the centre of one of the chooser's targets, as a trader's hand gives it.
void clickOn(WelcomeChooser* chooser, WelcomeChooser::Target target) {
    const QRect r = chooser->targetRect(target);
    ASSERT_FALSE(r.isEmpty()) << int(target);
    QTest::mouseClick(chooser, Qt::LeftButton, Qt::NoModifier, r.center());
}

// A new trader's walk from the splash to the review page: the market, its first instrument, the
// extras as offered.
void pickToTheReview(WelcomeChooser* chooser, const QString& market) {
    if (chooser->page() == WelcomeChooser::Page::Splash)
        clickOn(chooser, WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Markets);
    const int m = int(WelcomeChooser::marketKeys().indexOf(market));
    ASSERT_GE(m, 0);
    clickOn(chooser, WelcomeChooser::Target(WelcomeChooser::TargetChoice0 + m));
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Instruments);
    clickOn(chooser, WelcomeChooser::TargetChoice0);
    while (chooser->page() != WelcomeChooser::Page::Review) {
        const WelcomeChooser::Page page = chooser->page();
        clickOn(chooser, WelcomeChooser::TargetContinue);
        ASSERT_NE(chooser->page(), page) << "continue moves on";
    }
}

// FOREX and its first pair, EUR/USD.
void pickForexToTheReview(WelcomeChooser* chooser) {
    ASSERT_EQ(WelcomeChooser::firstList(int(WelcomeChooser::marketKeys().indexOf(QStringLiteral("forex")))).value(0),
              QStringLiteral("EUR/USD"));
    pickToTheReview(chooser, QStringLiteral("forex"));
}

class FirstVoyageFreshProfile : public testkit::TerminalFixture {
protected:
    // The terminal's window shown on a first launch, which greets the new trader.
    ShellHost& greet() {
        installSubsystems(core);
        window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
        window->maybeGreetOnFirstLaunch();
        return *window;
    }
    // The chooser the tour's first poll opens over the window, once it shows.
    WelcomeChooser* shownChooser() {
        WelcomeChooser* chooser = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                chooser = window->findChild<WelcomeChooser*>();
                return chooser && chooser->isVisible();
            },
            30000);
        return shown ? chooser : nullptr;
    }
    // The first start answered with the market and its first instrument, and the tour that
    // follows read with NEXT to its end.
    void readTheTourToItsEnd(const QString& market) {
        ShellHost& w = greet();
        WelcomeChooser* chooser = shownChooser();
        ASSERT_NE(chooser, nullptr);
        ASSERT_NO_FATAL_FAILURE(pickToTheReview(chooser, market));
        clickOn(chooser, WelcomeChooser::TargetContinue);
        QPointer<FirstVoyage> tour = w.findChild<FirstVoyage*>();
        ASSERT_NE(tour, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tour->card() && tour->card()->isVisible(); }, 10000));
        for (int step = 0; tour && step < 8; ++step)
            QMetaObject::invokeMethod(tour->card()->nextButton(), "click");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(tour.isNull()) << "the tour ended";
        w.grab().save(sandbox.path(QStringLiteral("after-the-tour-%1.png").arg(market)));
    }
    // The window's dock of that object name while it is open; null when closed or never made.
    ads::CDockWidget* openDock(const char* objectName) const {
        ads::CDockWidget* d = window->dockManager()->findDockWidget(QString::fromLatin1(objectName));
        return d && !d->isClosed() ? d : nullptr;
    }
    void TearDown() override { window.reset(); }
    AppCore core{&engine, &dispatcher};
    std::unique_ptr<ShellHost> window;
};

// The tour takes the window and offers the welcome chooser over the desk, and the profile
// remembers that the tour is under way.
TEST_F(FirstVoyageFreshProfile, TheTourOffersItselfAsOnAScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    ShellHost& w = greet();
    ASSERT_NE(w.findChild<FirstVoyage*>(), nullptr) << "the tour for this launch";
    EXPECT_EQ(QSettings().value(QLatin1String(FirstVoyage::kSentinelKey)).toString(),
              QLatin1String(FirstVoyage::kPending));
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr) << "the tour's first poll opens the chooser";
    EXPECT_FALSE(chooser->isWindow()) << "inside the terminal's window";
    EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(chooser->geometry()));
}

// A new trader walks the chooser to its last page and picks German there: the desk behind it
// switches with it, as the corner's own menu switches it. The corner label read "EN ▾" and the
// menus stayed English while the chooser and the panels opened after it spoke German.
TEST_F(FirstVoyageFreshProfile, ALanguagePickedOnTheWelcomeSwitchesTheDeskBehindIt) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    ShellHost& w = greet();
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    QLabel* corner = menus::langLabel(w);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->text(), QStringLiteral("EN ▾"));
    QMenu* file = nullptr;
    for (QAction* top : w.menuBar()->actions())
        if (top->property("i18nEnglish").toString() == QStringLiteral("&File"))
            file = top->menu();
    ASSERT_NE(file, nullptr);

    // The way a trader gets there: past the splash, futures, its first contract, the extras.
    const auto click = [&](WelcomeChooser::Target target) { clickOn(chooser, target); };
    if (chooser->page() == WelcomeChooser::Page::Splash)
        click(WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Markets);
    click(WelcomeChooser::TargetChoice0);
    click(WelcomeChooser::TargetChoice0);
    click(WelcomeChooser::TargetContinue);
    click(WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Review);

    int german = -1;
    for (int k = 0; k < kLocaleCount; ++k)
        if (QLatin1String(kLocales[k].code) == QLatin1String("de"))
            german = k;
    ASSERT_GE(german, 0);
    click(WelcomeChooser::Target(WelcomeChooser::TargetLanguage0 + german));
    ASSERT_EQ(currentLocale(), QStringLiteral("de"));
    EXPECT_EQ(corner->text(), QStringLiteral("Deutsch ▾"));
    EXPECT_EQ(file->title().toStdString(), tr_("&File").toStdString());
    EXPECT_NE(file->title(), QStringLiteral("&File")) << "the menus follow the pick";
    EXPECT_EQ(livesettings::value(QStringLiteral("prefs/language")).toString(), QStringLiteral("de"))
        << "a new start opens in German";
}

// WCAG's contrast ratio of two colours.
double wcagContrast(const QColor& a, const QColor& b) {
    const auto lum = [](const QColor& c) {
        const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The best contrast any pixel of `area` makes with the card's fill (its most common colour):
// that is the ink of the words drawn there, whatever the anti-aliasing around it.
struct CardInk {
    QColor fill;
    double number = 0, words = 0, blurb = 0;
};
CardInk inkOfCard(const QImage& shot, const QRect& card) {
    QHash<QRgb, int> counts;
    const QRect inside = card.adjusted(2, 2, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb fill = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), fill = it.key();
    const auto best = [&](const QRect& area) {
        double b = 1;
        const QRect a = area.intersected(inside);
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                b = std::max(b, wcagContrast(QColor(shot.pixel(x, y)), QColor(fill)));
        return b;
    };
    CardInk ink;
    ink.fill = QColor(fill);
    const int mid = card.center().y();
    ink.number = best(QRect(card.left() + 2, card.top() + 2, 16, 13));
    ink.words = best(QRect(QPoint(card.left() + 20, card.top() + 2), QPoint(card.right() - 2, mid)));
    ink.blurb = best(QRect(QPoint(card.left() + 20, mid + 3), QPoint(card.right() - 2, card.bottom() - 2)));
    return ink;
}

// A picked card is filled with the accent: its number, name and line under it were drawn in the
// accent and the dimmed grey the unpicked cards use, so on the extras page the picked VEYLOR
// card's "4" and "says what is moving your market" all but vanished (contrast 1.1 and 1.3 in
// the dark theme), and in the light theme the picked cards' names were near black on dark
// brown. Every word on a picked card stands out from its fill (3:1, the floor for large and
// bold text), in both themes, walked the way a new trader walks the chooser.
TEST_F(FirstVoyageFreshProfile, APickedCardsWordsStandOutFromItsFillInBothThemes) {
    struct ThemeBack {
        ~ThemeBack() { applyTheme(Theme::Dark); }
    } themeBack;
    greet();
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    const auto click = [&](WelcomeChooser::Target target) { clickOn(chooser, target); };
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return chooser->entryProgress() >= 1.0 && chooser->staggerProgress() >= 1.0; },
                               testkit::kMustHappenMs);
    };
    // The card's words against its fill, with the blurb only where the card has one.
    const auto expectLegible = [&](WelcomeChooser::Target target, bool numbered, bool blurb, const char* what) {
        ASSERT_TRUE(settled()) << what;
        const QImage shot = chooser->grab().toImage();
        const CardInk ink = inkOfCard(shot, chooser->targetRect(target));
        if (numbered)
            EXPECT_GE(ink.number, 3.0) << what << ": its number on " << ink.fill.name().toStdString();
        EXPECT_GE(ink.words, 3.0) << what << ": its name on " << ink.fill.name().toStdString();
        if (blurb)
            EXPECT_GE(ink.blurb, 3.0) << what << ": the line under its name on " << ink.fill.name().toStdString();
    };
    const auto choice = [](int i) { return WelcomeChooser::Target(WelcomeChooser::TargetChoice0 + i); };

    if (chooser->page() == WelcomeChooser::Page::Splash)
        click(WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Markets);
    click(choice(0)); // futures
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Instruments);
    click(choice(0)); // its first contract
    expectLegible(choice(0), true, false, "dark, the picked contract");
    click(WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Extras);
    ASSERT_TRUE(chooser->extrasPicks().contains(WelcomeChooser::kVeylorExtra)) << "picked for a new trader";
    expectLegible(choice(WelcomeChooser::kVeylorExtra), true, true, "dark, the picked VEYLOR card");
    click(WelcomeChooser::TargetContinue);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Review);
    click(WelcomeChooser::TargetLight);
    ASSERT_EQ(kBg, QColor(0xfaf8f5)) << "the review page's LIGHT switches the desk's theme";
    expectLegible(WelcomeChooser::TargetLight, false, false, "light, the picked LIGHT chip");
    click(WelcomeChooser::TargetBack);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Extras);
    expectLegible(choice(WelcomeChooser::kVeylorExtra), true, true, "light, the picked VEYLOR card");
    click(WelcomeChooser::TargetBack);
    ASSERT_EQ(chooser->page(), WelcomeChooser::Page::Instruments);
    expectLegible(choice(0), true, false, "light, the picked contract");
}

// A new trader's first launch ended mid-way through the chooser (the terminal quit with the tour
// under way). The next start opened the one-time extras question at once and, when the tour's
// first poll came, the tour's own chooser over it: two choosers, and the one under it came back
// after the trader skipped the top one. The next start shows one chooser, the tour's, and the
// menu's Welcome raises it rather than opening another.
TEST_F(FirstVoyageFreshProfile, AStartAfterAFirstLaunchEndedMidChooserShowsOneChooser) {
    greet();
    WelcomeChooser* first = shownChooser();
    ASSERT_NE(first, nullptr);
    if (first->page() == WelcomeChooser::Page::Splash)
        first->clickTarget(WelcomeChooser::TargetContinue);
    first->clickTarget(WelcomeChooser::TargetChoice0); // futures
    ASSERT_EQ(first->page(), WelcomeChooser::Page::Instruments);
    window.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(QSettings().value(QLatin1String(FirstVoyage::kSentinelKey)).toString(),
              QLatin1String(FirstVoyage::kPending))
        << "the tour is still under way";

    ShellHost& w = greet();
    const auto shown = [&] {
        QList<WelcomeChooser*> open;
        for (WelcomeChooser* c : w.findChildren<WelcomeChooser*>())
            if (c->isVisible() && !c->finished())
                open.append(c);
        return open;
    };
    // The tour's chooser is the whole one, markets first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (WelcomeChooser* c : shown())
                if (!c->extrasOnly())
                    return true;
            return false;
        },
        30000));
    ASSERT_EQ(shown().size(), 1) << "one chooser over the desk, not the extras question under the tour's";
    WelcomeChooser* tour = shown().first();
    EXPECT_EQ(FirstVoyage::sharedChooser(), tour);
    QAction* welcome = menus::findEntry(w.menuBar(), QStringLiteral("&Welcome — choose your desk…"));
    ASSERT_NE(welcome, nullptr);
    welcome->trigger();
    EXPECT_EQ(shown().size(), 1) << "the menu's Welcome raises the tour's chooser";
    QToolButton* skip = nullptr;
    for (QToolButton* b : tour->findChildren<QToolButton*>())
        if (b->text() == tr_("SKIP"))
            skip = b;
    ASSERT_NE(skip, nullptr);
    QTest::mouseClick(skip, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown().isEmpty()) << "skipped: nothing left over the desk";
    EXPECT_EQ(FirstVoyage::sharedChooser(), nullptr);
}

// A new trader picks forex and EUR/USD: the desk opens on the pair in the form the chart, the
// watchlist, the feed and the command line know it by, and the same pair typed on the command
// line, as the desk writes it or as a quote page does, is taken. The Welcome used to open the
// desk on "EURUSD=X", which the command line then refused as no symbol.
TEST_F(FirstVoyageFreshProfile, AForexPickOpensTheDeskOnThePairTheCommandLineTakes) {
    ShellHost& w = greet();
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_NO_FATAL_FAILURE(pickForexToTheReview(chooser));
    EXPECT_EQ(onboarding::openingSymbolFor(chooser->collect().instruments), QStringLiteral("EURUSD"))
        << "the review page's OPENS ON";
    clickOn(chooser, WelcomeChooser::TargetContinue);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.symbolBus()->symbol() == QStringLiteral("EURUSD"); }, testkit::kMustHappenMs))
        << "the desk opened on " << w.symbolBus()->symbol().toStdString();
    EXPECT_EQ(QSettings().value(QStringLiteral("prefs/marquee_symbols")).toString(), QStringLiteral("EURUSD"))
        << "the tape shows the pair the desk is on";

    // The trader skips the tour the Welcome led into, and types on the command line.
    QPointer<FirstVoyage> tour(w.findChild<FirstVoyage*>());
    if (tour)
        tour->finish();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* bar = w.findChild<MnemonicBar*>(QStringLiteral("mnemonicBar"));
    ASSERT_NE(bar, nullptr);
    struct Line {
        const char* typed;
        const char* symbol;
    };
    for (const Line& l :
         {Line{"EURUSD", "EURUSD"}, Line{"eurusd=x", "EURUSD"}, Line{"usd/jpy", "USDJPY"}, Line{"EUR.USD", "EURUSD"}}) {
        SCOPED_TRACE(l.typed);
        w.symbolBus()->setSymbol(QStringLiteral("NQ"));
        testkit::typeAndRun(bar, QString::fromLatin1(l.typed));
        EXPECT_TRUE(bar->text().isEmpty()) << "the line was refused: " << bar->text().toStdString();
        EXPECT_EQ(w.symbolBus()->symbol(), QString::fromLatin1(l.symbol));
    }
}

// A new trader answers the last page with Return and, the desk still busy laying out the picked
// desk, an Escape follows before the chooser has gone: both keys reach it in one pass of the
// event loop. The Escape used to answer it a second time, as skipped, wiping the picks just
// stored (no markets, no symbols, the voice off) and handing the tour an empty choice.
TEST_F(FirstVoyageFreshProfile, AKeyAfterTheAnswerDoesNotAnswerTheWelcomeAgain) {
    ShellHost& w = greet();
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_NO_FATAL_FAILURE(pickForexToTheReview(chooser));
    int answers = 0;
    QObject::connect(w.symbolBus(), &SymbolBus::symbolChanged, [&answers] { ++answers; });
    QTest::keyClick(chooser, Qt::Key_Return);
    QTest::keyClick(chooser, Qt::Key_Escape);
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("prefs/trader_markets")).toString(), QStringLiteral("forex"));
    EXPECT_EQ(settings.value(QStringLiteral("prefs/trader_symbols")).toString(), QStringLiteral("EUR/USD"));
    EXPECT_TRUE(settings.value(QStringLiteral("squawk/shipwatch_enabled")).toBool()) << "the voice picked for them";
    EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("EURUSD"));
    EXPECT_EQ(answers, 1) << "the desk was set up once";
}

} // namespace

// A new trader skips the Welcome and reads the tour at the size the window opens, then again on
// a laptop's smaller window: each step's ring frames what its panel shows, never past the
// panel's dock or the window's edge, and the card beside it leaves that part open. The gamma
// walls' panel is taller than its dock and sits in a scroller there: the ring framed the whole
// panel, reaching down over the morning packet under the dock.
TEST_F(FirstVoyageFreshProfile, EachStepsRingFramesWhatItsPanelShowsAndTheCardLeavesItOpen) {
    ShellHost& w = greet();
    WelcomeChooser* chooser = shownChooser();
    ASSERT_NE(chooser, nullptr);
    QTest::keyClick(chooser, Qt::Key_Escape);
    FirstVoyage* tour = w.findChild<FirstVoyage*>();
    ASSERT_NE(tour, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tour->card() && tour->card()->isVisible(); }, 10000));
    QPointer<FirstVoyage> guard(tour);
    const QList<VoyageStep> steps = FirstVoyage::planFor();
    for (const QSize size : {w.size(), QSize(1280, 720)}) {
        w.resize(size);
        QApplication::processEvents();
        tour->showStep(0);
        int framed = 0;
        while (guard && tour->stepIndex() < steps.size() - 1) {
            const QString key = steps.at(tour->stepIndex()).panelKey;
            SCOPED_TRACE(QStringLiteral("%1 in %2x%3").arg(key).arg(w.width()).arg(w.height()).toStdString());
            ads::CDockWidget* dock = w.dockForKey(key);
            ASSERT_NE(dock, nullptr);
            const QRect shown =
                QRect(w.mapFromGlobal(dock->mapToGlobal(QPoint(0, 0))), dock->size()) & QRect(QPoint(0, 0), w.size());
            VoyageRing* ring = tour->ring();
            ASSERT_TRUE(ring && ring->isVisible());
            const QRect hole = ring->hole().translated(ring->pos());
            EXPECT_FALSE(hole.isEmpty());
            EXPECT_TRUE(shown.contains(hole))
                << "hole " << hole.x() << "," << hole.y() << " " << hole.width() << "x" << hole.height()
                << " in the dock's " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
            EXPECT_FALSE(tour->card()->geometry().intersects(hole)) << "the card covers what the ring points at";
            w.grab().save(sandbox.path(QStringLiteral("tour-%1-%2.png").arg(w.width()).arg(key)));
            ++framed;
            QMetaObject::invokeMethod(tour->card()->nextButton(), "click");
        }
        EXPECT_EQ(framed, 3) << "the chart, the ladder and the gamma walls are on the opening desk";
    }
}

// A new trader answers the Welcome and reads the tour to its end: the desk the review page
// promised is the desk left behind. The tour opens or brings forward each panel it points at, and
// they all stayed: on the FX desk a chart, a ladder and a gamma panel the desk does not carry; on
// the crypto desk a gamma panel over the chart, which then sat behind a tab reading "AWAITING
// GAMMA" on a coin.
TEST_F(FirstVoyageFreshProfile, TheTourLeavesTheFxDeskThatWasChosen) {
    readTheTourToItsEnd(QStringLiteral("forex"));
    for (const char* dock : {"chartCanvasV3", "dom-v2-panel", "gex-profile-panel"})
        EXPECT_FALSE(openDock(dock)) << dock << " is left open on a desk that does not carry it";
}

TEST_F(FirstVoyageFreshProfile, TheTourLeavesTheCryptoDeskThatWasChosen) {
    readTheTourToItsEnd(QStringLiteral("crypto"));
    EXPECT_FALSE(openDock("gex-profile-panel")) << "left open on a desk that does not carry it";
    const ads::CDockWidget* chart = openDock("chartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isCurrentTab()) << "in front of its area again";
    EXPECT_TRUE(chart->widget()->isVisible());
}

// A new trader answers the Welcome, quits on the tour's second step and starts again: the tour
// is read again on the desk that was chosen, without asking the Welcome again. It
// asked again, and the Escape that waves off a question already answered stored its cancel over
// the answer: the markets and pairs picked on the first start, and the voice, were wiped.
TEST_F(FirstVoyageFreshProfile, ATourLeftHalfWayGoesOnAfterARestartWithoutAskingAgain) {
    {
        ShellHost& w = greet();
        WelcomeChooser* chooser = shownChooser();
        ASSERT_NE(chooser, nullptr);
        ASSERT_NO_FATAL_FAILURE(pickForexToTheReview(chooser));
        clickOn(chooser, WelcomeChooser::TargetContinue);
        FirstVoyage* tour = w.findChild<FirstVoyage*>();
        ASSERT_NE(tour, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tour->card() && tour->card()->isVisible(); }, 10000));
        QMetaObject::invokeMethod(tour->card()->nextButton(), "click");
        window.reset(); // the quit, half-way through the tour
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(QSettings().value(QLatin1String(FirstVoyage::kSentinelKey)).toString(),
              QLatin1String(FirstVoyage::kPending))
        << "the tour is still under way";
    const QVariant markets = QSettings().value(QStringLiteral("prefs/trader_markets"));
    const QVariant pairs = QSettings().value(QStringLiteral("prefs/trader_symbols"));
    ASSERT_FALSE(markets.toString().isEmpty() && markets.toStringList().isEmpty());

    ShellHost& w = greet();
    FirstVoyage* tour = w.findChild<FirstVoyage*>();
    ASSERT_NE(tour, nullptr) << "the tour goes on";
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tour->card() && tour->card()->isVisible()) || tour->chooser(); }, 30000));
    EXPECT_EQ(tour->chooser(), nullptr) << "the Welcome answered on the first start is not asked again";
    for (WelcomeChooser* c : w.findChildren<WelcomeChooser*>())
        EXPECT_FALSE(c->isVisible()) << "no Welcome over the desk";
    ASSERT_NE(tour->card(), nullptr);
    EXPECT_TRUE(tour->card()->isVisible()) << "the tour's card";
    EXPECT_EQ(QSettings().value(QStringLiteral("prefs/trader_markets")), markets) << "the answer is kept";
    EXPECT_EQ(QSettings().value(QStringLiteral("prefs/trader_symbols")), pairs);
    EXPECT_EQ(w.symbolBus()->symbol(), QStringLiteral("EURUSD")) << "the desk follows the pair picked";
}
