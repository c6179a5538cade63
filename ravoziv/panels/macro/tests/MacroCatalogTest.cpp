// The macro builders behind the catalog: every indicator entry and every sheet entry, built
// through its catalog factory, reaches a live reading from a real stand-in on loopback; the
// stand-in's own lists of indicator slugs and tables are the catalog's; and in a real window a
// click on an oil-desk row opens that series' own panel.
#include <gtest/gtest.h>

#include <QSet>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include <memory>

#include "ShellWindows.h"
#include "StandinDocuments.h"
#include "StandinService.h"
#include "TerminalWorld.h"
#include "panels/CatalogEntries.h"
#include "panels/CatalogRegistration.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

QString pathOf(const QString& endpoint) { return QUrl(endpoint).path(); }

class MacroCatalog : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        server = standin::startStandinService(sandbox, {"QUORVANE_DIALOGSHOT", "QUORVANE_MACROSHEETSHOT"});
        ASSERT_TRUE(server);
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
    }
    void TearDown() override {
        core.reset();
        server.reset();
    }

    // An unknown key and a row without a factory both give nullptr, so the caller asserts before
    // use. The panel is built with nullptr as the factory's second argument, and the caller keeps
    // it in a unique_ptr.
    QWidget* build(const QString& key) {
        const PanelRow* row = core->panels().find(key);
        return row && row->factory ? row->factory(*core, nullptr) : nullptr;
    }

    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<AppCore> core;
};

} // namespace

TEST(MacroStandinLists, TheStandinsSlugsAndTablesAreTheCatalogs) {
    QSet<QString> indicators, tables;
    for (const CatalogEntryTexts& e : catalogEntries()) {
        // sizeof counts the literal's closing null, hence the minus one: 12 characters are cut,
        // and "/api/panels/natgas-price" leaves "natgas-price".
        if (e.registrar == CatalogRegistrar::Fred)
            indicators.insert(e.endpoint.mid(int(sizeof("/api/panels/")) - 1));
        if (e.bespoke == BespokePanel::BulkSheet)
            tables.insert(pathOf(e.endpoint));
    }
    for (const QList<MacroSheetWindow::SeriesDef>& sheet :
         {MacroSheetWindow::oilDesk(), MacroSheetWindow::fxCrossBoard()})
        for (const MacroSheetWindow::SeriesDef& d : sheet)
            EXPECT_TRUE(indicators.contains(d.path.mid(int(sizeof("/api/panels/")) - 1))) << d.path.toStdString();
    const QStringList slugs = standin::macroIndicatorSlugs();
    EXPECT_EQ(QSet<QString>(slugs.begin(), slugs.end()), indicators);
    // Turning the list into a set hides repeats. The list's own length is what shows a slug
    // entered twice.
    EXPECT_EQ(slugs.size(), 192);
    const QStringList paths = standin::macroBulkTablePaths();
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()), tables);
    EXPECT_EQ(bulkSheetFor(QStringLiteral("pinRisk")).endpoint,
              QStringLiteral("/api/panels/pin-risk-table?symbol=SPY"));
    // Any other path is not the macro desk's.
    EXPECT_FALSE(standin::macroDocumentFor(QStringLiteral("/api/panels/no-such-series"), {}));
    // The prefix matters as well as the last part: the path above fails on its slug, this one lies
    // outside "/api/panels/".
    EXPECT_FALSE(standin::macroDocumentFor(QStringLiteral("/api/other/unemployment-rate"), {}));
}

// Every indicator entry asks at construction; every sheet asks once shown and walks its rows.
TEST_F(MacroCatalog, EveryIndicatorAndSheetEntryReachesALiveReadingFromTheStandin) {
    // The panels live together until the test body ends, so one wait covers them and they are gone
    // before TearDown drops the core.
    std::vector<std::unique_ptr<QWidget>> panels;
    QStringList charts, sheets;
    for (const CatalogEntryTexts& e : catalogEntries()) {
        const bool chart = e.registrar == CatalogRegistrar::Fred;
        const bool sheet = e.bespoke == BespokePanel::BulkSheet || e.bespoke == BespokePanel::FxCrossSheet ||
                           e.bespoke == BespokePanel::OilSheet;
        if (!chart && !sheet)
            continue;
        QWidget* panel = build(e.key);
        ASSERT_NE(panel, nullptr) << e.key.toStdString();
        if (chart) {
            auto* c = qobject_cast<FredIndicatorWindow*>(panel);
            ASSERT_NE(c, nullptr) << e.key.toStdString();
            EXPECT_EQ(c->endpoint(), e.endpoint);
            EXPECT_EQ(c->title(), e.heading);
            charts << e.key;
        } else {
            auto* s = qobject_cast<MacroSheetWindow*>(panel);
            ASSERT_NE(s, nullptr) << e.key.toStdString();
            EXPECT_EQ(s->title(), e.heading);
            panel->resize(600, 300);
            panel->show();
            sheets << e.key;
        }
        panels.emplace_back(panel);
    }
    // Entries of other kinds are skipped above, so without these counts an entry that lost its
    // kind would go untested and unnoticed.
    EXPECT_EQ(charts.size(), 192);
    EXPECT_EQ(sheets.size(), 29);
    // A chart counts as done once its text is no longer "Loading…", even if it failed; the "LIVE"
    // check below then names its endpoint instead of the wait timing out.
    const auto done = [&] {
        for (const auto& p : panels) {
            if (auto* c = qobject_cast<FredIndicatorWindow*>(p.get());
                c && c->statusText() == QStringLiteral("Loading\u2026"))
                return false;
            if (auto* s = qobject_cast<MacroSheetWindow*>(p.get()); s && (s->fetchedAtMs() == 0 || s->rows().isEmpty()))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(done, 60000));
    for (const auto& p : panels) {
        if (auto* c = qobject_cast<FredIndicatorWindow*>(p.get())) {
            EXPECT_EQ(c->statusText(), QStringLiteral("LIVE")) << c->endpoint().toStdString();
            EXPECT_GE(c->spark().size(), 24) << c->endpoint().toStdString();
        } else if (auto* s = qobject_cast<MacroSheetWindow*>(p.get())) {
            // The wait asks a sheet for just a fetch time and one row. Here every row must hold
            // data, so 9 loaded rows out of 10 fail.
            int loaded = 0;
            for (const MacroSheetWindow::Row& r : s->rows())
                loaded += r.hasData ? 1 : 0;
            EXPECT_EQ(loaded, s->rows().size()) << s->title().toStdString();
            EXPECT_EQ(s->failedCount(), 0) << s->title().toStdString();
            EXPECT_TRUE(paneltest::paintedTexts(s).join(' ').contains(QStringLiteral("LATEST")))
                << s->title().toStdString();
        }
    }
}

// The oil desk's rows open their own panels through the window's catalog.
TEST_F(MacroCatalog, AnOilDeskRowClickOpensItsSeriesPanel) {
    // A local owner, so the window is destroyed before TearDown resets the core it points to.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(core.get(), nullptr, true);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    ads::CDockWidget* dock = window.panelDocks()->openCatalogPanel(QStringLiteral("oilSheet"));
    ASSERT_NE(dock, nullptr);
    auto* sheet = qobject_cast<MacroSheetWindow*>(dock->widget());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->fetchedAtMs() > 0; }, 20000));
    sheet->resize(900, 500);
    // The row rectangles are read after the resize and this picture, so the click below aims at
    // the layout of the new size.
    paneltest::picture(sheet);
    // The index is zero-based, so this is the ninth row. value() returns a null rectangle when
    // there are fewer, and the assert stops the test before rows()[8] is read.
    const QRect henryHub = sheet->rowRects().value(8);
    ASSERT_FALSE(henryHub.isNull());
    EXPECT_EQ(sheet->rows()[8].label, QStringLiteral("Henry Hub gas"));
    QTest::mouseClick(sheet, Qt::LeftButton, {}, henryHub.center());
    // mouseClick delivers its events before returning, so the dock is looked up with no wait;
    // opening it later from the event loop would fail here. A closed dock can still be found by
    // name, hence the isClosed check.
    ads::CDockWidget* opened = window.dockManager()->findDockWidget(QStringLiteral("natgasPrice-panel"));
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->isClosed());
    auto* chart = qobject_cast<FredIndicatorWindow*>(opened->widget());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->endpoint(), QStringLiteral("/api/panels/natgas-price"));
}
