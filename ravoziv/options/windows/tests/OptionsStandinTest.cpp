// The options windows against the local stand-in: its chain, around the simulated market's
// live price, fills the chain window and prices the builder live; its surface fills the grid.
#include "options/windows/OptionsChainWindow.h"
#include "options/windows/OptionsChainModel.h"
#include "options/windows/OptionsGreeksWindow.h"
#include "options/windows/StrategyBuilderWindow.h"
#include "options/windows/VolSurfaceWindow.h"

#include "OptionsWindowsTestKit.h"
#include "data/SnapshotStore.h"
#include "render/tests/TextRecorder.h"
#include "services/AuthToken.h"
#include "shell/SymbolBus.h"

#include "Sandbox.h"
#include "StandinServer.h"

#include <QDoubleSpinBox>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;

TEST(OptionsStandin, ChainAndSurfaceComeFromTheStandinsLivePrice) {
    testkit::Sandbox sandbox;
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
        sandbox.setEnv(name, {});
    setCurrentAuthToken({});
    SnapshotStore::instance().clear();

    OptionsChainWindow chain(nullptr);
    chain.setSymbol("SPY");
    chain.resize(960, 500);
    chain.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.model()->rowCount() > 0; }, 8000));
    EXPECT_EQ(chain.model()->rowCount(), 41);
    EXPECT_EQ(chain.expiries().size(), 4);
    const double spot = chain.spotText().toDouble();
    EXPECT_GT(spot, 100);
    const int atm = chain.model()->atmRow();
    ASSERT_GE(atm, 0);
    const double atmStrike = chain.model()->data(chain.model()->index(atm, 9), OptionsChainModel::RawValueRole).toDouble();
    EXPECT_NEAR(atmStrike, spot, 3) << "the chain sits around the live price";

    // A later Friday: the stand-in answers that expiry and the window shows it.
    const QString later = chain.expiries().at(2);
    chain.chooseExpiry(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.selectedExpiry() == later && chain.model()->rowCount() > 0; }, 8000));

    SymbolBus bus;
    bus.setSymbol(QStringLiteral("SPY"));
    StrategyBuilderWindow builder(nullptr, &bus);
    builder.findChild<QDoubleSpinBox*>("centerStrike")->setValue(std::round(spot));
    builder.findChild<QDoubleSpinBox*>("width")->setValue(5);
    builder.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder.livePricing(); }, 8000)) << "the builder prices from the chain";
    EXPECT_FALSE(builder.strikeCollision());

    // The greeks panel at its smallest, as a dock first opens it: the 41 strikes do not fit, and
    // the ones it shows are those about the money, the at-the-money row among them.
    OptionsGreeksWindow greeks(nullptr, &bus);
    greeks.resize(greeks.minimumSize());
    greeks.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return greeks.rows().size() == 41; }, 8000));
    {
        testing_support::TextRecorder recorder(greeks.width(), greeks.height());
        QPainter p(&recorder);
        greeks.render(&p);
        p.end();
        EXPECT_TRUE(recorder.snapshot().says(QString::fromUtf8("\u2605 "))) << "the at-the-money row is on screen";
    }

    bus.setSymbol(QStringLiteral("ES"));
    VolSurfaceWindow surface(nullptr, &bus);
    surface.resize(760, 420);
    surface.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !surface.strikes().isEmpty(); }, 8000));
    EXPECT_EQ(surface.chainSymbol(), "SPY");
    EXPECT_EQ(surface.dtes().size(), 6);
    EXPECT_EQ(surface.ivGrid().size(), 6);
    EXPECT_GT(surface.spot(), 100);
    surface.ensureContentCache(1.0);
    surface.contentCache().toImage().save(optwintest::shotPath("vol_surface_standin.png"));
    SnapshotStore::instance().clear();
}
