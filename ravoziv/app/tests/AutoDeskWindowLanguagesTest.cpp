// The Auto Desk panel as a trader opens it from the menu into a new trader's window, on a
// trading morning, in every language of the desk: its status, figures, record, open trade and
// levels read whole and right at the size it opens.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBrowser>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include "Deadlines.h"
#include "KeptPictures.h"
#include "ProcessJournal.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "WidgetCaptionFit.h"
#include "trading/autodesk/tests/DeskTapeFixture.h"
#include "app/Subsystems.h"
#include "core/Translation.h"
#include "data/FeedReceivers.h"
#include "data/TradeTick.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "trading/autodesk/AutoDesk.h"
#include "trading/autodesk/AutoDeskWindow.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

const char* const kDeskLanguages[] = {"en", "es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"};

// The pinned morning and the day's walls of the desk's tape tests. The desk's book journals its
// round trips into the process journal, emptied for the tests after this one.
class AutoDeskWindowLanguagesTest : public autodesktest::DeskTapeFixture {
protected:
    void TearDown() override {
        testkit::emptyProcessJournal();
        setCurrentLocale(QStringLiteral("en"));
        DeskTapeFixture::TearDown();
    }
};

TEST_F(AutoDeskWindowLanguagesTest, TheMorningReadsWholeInEveryLanguage) {
    const int64_t morning = fixedNowMsRef();
    for (const char* code : kDeskLanguages) {
        SCOPED_TRACE(code);
        fixedNowMsRef() = morning;
        setCurrentLocale(QString::fromLatin1(code));
        const testkit::TraderLook look;
        testkit::TerminalWorld fresh;
        ASSERT_TRUE(fresh.start());
        AppCore core(&fresh.engine, &fresh.dispatcher);
        installSubsystems(core);
        // The day's walls as the gamma feed left them this morning, in place of the feed's.
        seedWalls();
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.openPanelByOpener("onAddAutoDeskPanel"));
        AutoDeskWindow* view = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                view = window.findChild<AutoDeskWindow*>();
                return view && view->isVisible();
            },
            testkit::kMustHappenMs));
        AutoDesk* desk = autoDeskOf(window);
        ASSERT_NE(desk, nullptr);
        auto* arm = view->findChild<QPushButton*>(QStringLiteral("auto-desk-arm"));
        ASSERT_NE(arm, nullptr);
        QTest::mouseClick(arm, Qt::LeftButton);
        ASSERT_TRUE(desk->core.armed);
        desk->tick();
        const auto tape = [&](double px) {
            TradeTickList batch;
            batch.append(TradeTick{QStringLiteral("ES"), px, 1, false, 0});
            core.receivers().trades.call(batch);
        };
        tape(6520);
        tape(6501);
        fixedNowMsRef() += 120000;
        tape(6507);
        tape(6520);
        tape(6501);
        QApplication::processEvents();
        testkit::keepPicture(window.grab().toImage(), QStringLiteral("autodesk-window-%1.png").arg(QLatin1String(code)));
        testkit::keepPicture(view->grab().toImage(), QStringLiteral("autodesk-panel-%1.png").arg(QLatin1String(code)));
        for (const QString& cut : testkit::captionsCutShort(*view))
            ADD_FAILURE() << cut.toStdString();
        // The morning's one round trip, +6 points on one contract of ES, in the three figures.
        QStringList figures;
        for (const QLabel* l : view->findChildren<QLabel*>())
            if (l->font().pointSizeF() > view->font().pointSizeF() + 6)
                figures << l->text();
        EXPECT_EQ(figures, (QStringList{QStringLiteral("+6.00"), QStringLiteral("1 · 0"), QStringLiteral("$300")}));
        // Each level reads in the trader's language, as its state beside it does.
        auto* levels = view->findChild<QLabel*>(QStringLiteral("auto-desk-levels"));
        ASSERT_NE(levels, nullptr);
        const QString shown = levels->text();
        EXPECT_TRUE(shown.contains(tr_("the put wall") + QStringLiteral(" 6500.00 · 1/2 · "))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(tr_("the call wall") + QStringLiteral(" 6540.00 · 0/2 · ") + tr_("resting")))
            << shown.toStdString();
        if (qstrcmp(code, "en") != 0)
            EXPECT_FALSE(shown.contains(QStringLiteral("wall"))) << shown.toStdString();
    }
}

} // namespace
