// A ladder turned to another instrument in the full window, the trader's way: what the trader
// armed for one symbol never carries over to the next.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <functional>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;

namespace {

class LadderSymbolTurnTest : public testkit::TerminalFixture {
protected:
    // The ladder in `dock`, once the dock has laid it out where the window shows it.
    static LadderWidget* shownLadder(ads::CDockWidget* dock) {
        if (!dock)
            return nullptr;
        dock->toggleView(true);
        dock->raise();
        auto* dom = qobject_cast<LadderWidget*>(dock->widget());
        if (!dom || !QTest::qWaitFor([&] { return dom->isVisible() && dom->resizeSettled(); }, 10000))
            return nullptr;
        return dom;
    }
    // Arms the ladder by its own chip, as the trader clicks it, once the ladder has taken the
    // size its dock now gives it (a dock opened beside it shares the area).
    static bool armByChip(LadderWidget* dom) {
        if (!dom->armed() && QTest::qWaitFor([&] { return dom->resizeSettled(); }, 10000) && dom->renderRasterFrame())
            QTest::mouseClick(dom, Qt::LeftButton, {}, dom->hitRect(DomLadderTypes::Hit::Arm).center().toPoint());
        return dom->armed();
    }
};

} // namespace

// Armed on ES, the ladder is turned by something else: a watchlist pick on the symbol bus, a
// panel of the Amber group publishing CL, a pick for a second ladder. Each turn drops it to safe,
// so the next key on the new instrument sends nothing until the trader arms it for that one; the
// bus choosing the symbol the ladder already shows is no turn.
TEST_F(LadderSymbolTurnTest, ALadderTurnedToAnotherSymbolIsNoLongerArmed) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    QApplication::processEvents();
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    LadderWidget* primary = shownLadder(window.openPanel(QStringLiteral("domV2")));
    ASSERT_NE(primary, nullptr);
    // Add another DOM: it opens as a narrow column beside the desk, too narrow for its header's
    // chips, so the trader floats it out and gives it room.
    ads::CDockWidget* extraDock = addExtraDomV2(window, false);
    ASSERT_NE(extraDock, nullptr);
    extraDock->setFloating();
    ASSERT_NE(extraDock->window(), &window);
    extraDock->window()->resize(620, 820);
    LadderWidget* extra = shownLadder(extraDock);
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(primary->symbol(), QStringLiteral("ES"));
    PaperDesk* desk = PaperDesk::of(window);
    ASSERT_NE(desk, nullptr);
    PaperTradingEngine& book = desk->ensurePaperEngine();

    struct Turn {
        const char* how;
        LadderWidget* dom;
        std::function<void()> turn;
        const char* to;
    };
    const Turn turns[] = {
        {"the symbol bus", primary, [&] { core.symbolBus()->setSymbol(QStringLiteral("NQ")); }, "NQ"},
        {"the Amber link group", primary, [&] { core.linkGroups()->publish(1, QStringLiteral(" cl ")); }, "CL"},
        {"a pick for a second ladder", extra, [&] { repointExtraDom(window, extra, QStringLiteral("ym")); }, "YM"},
    };
    for (const Turn& t : turns) {
        ASSERT_TRUE(armByChip(t.dom)) << t.how;
        QSignalSpy armed(t.dom, &LadderWidget::armedChanged);
        t.turn();
        ASSERT_EQ(t.dom->symbol(), QString::fromLatin1(t.to)) << t.how;
        EXPECT_FALSE(t.dom->armed()) << t.how;
        ASSERT_EQ(armed.count(), 1) << t.how;
        EXPECT_FALSE(armed.front().front().toBool()) << t.how;
        EXPECT_FALSE(t.dom->kbMarket(true)) << t.how << ": the key is refused on the new symbol";
        EXPECT_TRUE(book.ordersFor(QString::fromLatin1(t.to)).isEmpty()) << t.how;
        EXPECT_EQ(book.positionFor(QString::fromLatin1(t.to)).quantity, 0) << t.how;
    }
    // Armed again on CL, the bus choosing CL once more leaves it armed, and the key trades CL.
    ASSERT_TRUE(armByChip(primary));
    core.symbolBus()->setSymbol(QStringLiteral("CL"));
    EXPECT_TRUE(primary->armed());
    EXPECT_TRUE(primary->kbMarket(true));
    EXPECT_EQ(book.ordersFor(QStringLiteral("CL")).size(), 1);
}
