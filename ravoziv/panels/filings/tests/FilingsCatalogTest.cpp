// The catalog's thirteen filings tapes, seven awards tapes and two filings sheets, built through
// the catalog as the terminal builds them: each is its real class (never the placeholder), asks
// its own service paths and goes live against an in-process stand-in.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "StandinServer.h"
#include "TerminalWorld.h"
#include "core/Translation.h"
#include "panels/CatalogEntries.h"
#include "panels/CatalogRegistration.h"
#include "panels/filings/AwardTapeWindow.h"
#include "panels/filings/EdgarSheetWindow.h"
#include "panels/filings/EdgarTapeWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"

using namespace quorvane;

namespace {

class FilingsCatalog : public testkit::TerminalFixture {};

// Tapes are matched through their shared base, so Edgar and award tapes take the same branch. A
// widget of another class gives false, which makes the wait below run out instead of passing.
bool live(QWidget* panel) {
    if (auto* tape = qobject_cast<HeroTapePanel*>(panel))
        return tape->statusText() == QLatin1String("LIVE");
    if (auto* sheet = qobject_cast<EdgarSheetWindow*>(panel))
        return sheet->statusForTest() == QLatin1String("LIVE");
    return false;
}

TEST_F(FilingsCatalog, EveryTapeAndSheetEntryBuildsItsPanelAndGoesLive) {
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_SHOT_NO_NET", "QUORVANE_DIALOGSHOT"})
        sandbox.setEnv(name, {});
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);

    int tapes = 0, awards = 0, sheets = 0;
    std::vector<std::unique_ptr<QWidget>> panels;
    for (const CatalogEntryTexts& e : catalogEntries()) {
        // The two sheets are known by their bespoke kind and not by their registrar, so the filter
        // needs this flag beside the two registrar checks.
        const bool sheet = e.bespoke == BespokePanel::FilingsSheet || e.bespoke == BespokePanel::DealsSheet;
        if (e.registrar != CatalogRegistrar::Edgar && e.registrar != CatalogRegistrar::Award && !sheet)
            continue;
        SCOPED_TRACE(e.key.toStdString());
        const PanelRow* row = core.panels().find(e.key);
        ASSERT_NE(row, nullptr);
        // No parent is passed, so the unique_ptr is the panel's owner.
        std::unique_ptr<QWidget> panel(row->factory(core, nullptr));
        ASSERT_NE(panel, nullptr);
        if (e.registrar == CatalogRegistrar::Edgar) {
            auto* tape = qobject_cast<EdgarTapeWindow*>(panel.get());
            ASSERT_NE(tape, nullptr) << panel->metaObject()->className();
            EXPECT_EQ(tape->path(), e.endpoint);
            EXPECT_EQ(tape->title(), e.heading);
            ++tapes;
        } else if (e.registrar == CatalogRegistrar::Award) {
            auto* tape = qobject_cast<AwardTapeWindow*>(panel.get());
            ASSERT_NE(tape, nullptr) << panel->metaObject()->className();
            EXPECT_EQ(tape->path(), e.endpoint);
            EXPECT_EQ(tape->title(), e.heading);
            ++awards;
        } else {
            auto* s = qobject_cast<EdgarSheetWindow*>(panel.get());
            ASSERT_NE(s, nullptr) << panel->metaObject()->className();
            // Sheets have no single endpoint to compare. Their sources are compared by number,
            // their views in full.
            const EdgarSheetTexts texts = edgarSheetFor(e.bespoke);
            EXPECT_EQ(s->title(), texts.title);
            EXPECT_EQ(s->sources().size(), texts.sources.size());
            EXPECT_EQ(s->views(), texts.views);
            ++sheets;
        }
        // Panels stay alive here so they can load side by side. The vector is declared after the
        // core and the server, so it is destroyed before them.
        panels.push_back(std::move(panel));
    }
    // The loop skips what it doesn't recognise, so an entry that vanished or changed registrar
    // would go unnoticed without these totals.
    EXPECT_EQ(tapes, 13);
    EXPECT_EQ(awards, 7);
    EXPECT_EQ(sheets, 2);
    for (const auto& panel : panels) {
        // qWaitFor runs the event loop, which lets the replies arrive, for up to 10 seconds per
        // panel. A failed expectation doesn't stop the checks of the others.
        EXPECT_TRUE(QTest::qWaitFor([&] { return live(panel.get()); }, 10000))
            << panel->metaObject()->className() << " never went live";
        EXPECT_TRUE(paneltest::paints(panel.get(), QStringLiteral("LIVE")));
    }
}

TEST_F(FilingsCatalog, ATapesHeadingTranslatesThroughItsCatalogTitle) {
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    sandbox.setEnv("QUORVANE_LOCALE", {});
    // The table holds the title in mixed case, while the checks below expect its translation in
    // capitals.
    i18n_testing::overrideTables(
        {{QStringLiteral("es"), {{QStringLiteral("Buyback Tape"), QStringLiteral("Cinta de recompras")}}}});
    setCurrentLocale(QStringLiteral("es"));
    const PanelRow* row = core.panels().find(QStringLiteral("buybackFilings"));
    ASSERT_NE(row, nullptr);
    std::unique_ptr<QWidget> panel(row->factory(core, nullptr));
    auto* tape = qobject_cast<EdgarTapeWindow*>(panel.get());
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(tr_(tape->title()), QStringLiteral("CINTA DE RECOMPRAS"));
    EXPECT_TRUE(paneltest::paints(tape, QStringLiteral("CINTA DE RECOMPRAS")));
    // Locale and tables outlast this panel, so they are put back for tests that run later in the
    // process.
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();
}

} // namespace
