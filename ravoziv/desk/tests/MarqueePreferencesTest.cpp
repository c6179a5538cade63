// The index marquee in a real window after the preferences are applied: it shows the stored
// symbols again and the loopback gateway is asked for the new ones at once.
#include <QSettings>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "desk/DeskPanels.h"
#include "desk/IndexMarqueeWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

class MarqueeInWindow : public testkit::TerminalFixture {
protected:
    // The window over a core with the desk's panels, its tape read from the stored symbols.
    ShellHost& openWindow() {
        registerDeskPanels(core);
        owned = testkit::makeShellWindow(&core, nullptr, false);
        return *owned;
    }
    void TearDown() override { owned.reset(); }
    AppCore core{&engine, &dispatcher};
    std::unique_ptr<ShellHost> owned;
};

TEST_F(MarqueeInWindow, AppliedPreferencesBringTheStoredSymbols) {
    QSettings().setValue(QStringLiteral("prefs/marquee_symbols"), QStringLiteral("ES,NQ"));
    ShellHost& window = openWindow();
    auto* marquee = window.findChild<IndexMarqueeWidget*>();
    ASSERT_NE(marquee, nullptr);
    EXPECT_EQ(marquee->symbols(), (QStringList{QStringLiteral("ES"), QStringLiteral("NQ")}));
    ASSERT_TRUE(gateway.waitForConnections(1));

    // Stored without the dialog's opener, nothing moves: the symbols are read when applied.
    QSettings().setValue(QStringLiteral("prefs/marquee_symbols"), QStringLiteral(" CL , GC,,ZN "));
    EXPECT_EQ(marquee->symbols().size(), 2);
    core.tables().preferencesApplied.call(window);
    EXPECT_EQ(marquee->symbols(), (QStringList{QStringLiteral("CL"), QStringLiteral("GC"), QStringLiteral("ZN")}));
    EXPECT_TRUE(WsGateway::waitFor(
        [&] {
            const QString frames = gateway.frameTexts().join(QLatin1Char(' '));
            return frames.contains(QLatin1String("CL")) && frames.contains(QLatin1String("GC")) &&
                   frames.contains(QLatin1String("ZN"));
        },
        5000))
        << gateway.frameTexts().join(QLatin1Char('\n')).toStdString();
}

// A tape an earlier Welcome stored with a currency pair in a quote page's form ("EURUSD=X"): the
// strip shows, asks the gateway for and puts on the desk the pair the feed prints, EURUSD, and
// leaves every other name as stored. It used to keep a cell for "EURUSD=X", which no print ever
// reached, and a click on it set a symbol the command line refused.
TEST_F(MarqueeInWindow, APairStoredInAQuotePagesFormIsThePairTheFeedPrints) {
    QSettings().setValue(QStringLiteral("prefs/marquee_symbols"), QStringLiteral("EURUSD=X,BTC,ES"));
    ShellHost& window = openWindow();
    auto* marquee = window.findChild<IndexMarqueeWidget*>();
    ASSERT_NE(marquee, nullptr);
    EXPECT_EQ(marquee->symbols(), (QStringList{QStringLiteral("EURUSD"), QStringLiteral("BTC"), QStringLiteral("ES")}));
    ASSERT_TRUE(gateway.waitForConnections(1));
    EXPECT_TRUE(WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String("trades:EURUSD\"")); }, 5000))
        << gateway.frameTexts().join(QLatin1Char('\n')).toStdString();

    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(core.symbolBus(), nullptr);
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    QTest::mouseClick(marquee, Qt::LeftButton, Qt::NoModifier, QPoint(marquee->cellWidth() / 2, marquee->height() / 2));
    EXPECT_EQ(core.symbolBus()->symbol(), QStringLiteral("EURUSD"));
}

} // namespace
