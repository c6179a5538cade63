// The panel catalog: the table's integrity (order, keys, categories, endpoints), opening
// entries by key and from the "&Add Panel" submenus in a skeleton window with a real dock
// manager, and the placeholder that stands in for panels whose window is not built yet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QSet>

#include <DockManager.h>
#include <DockWidget.h>

#include <array>
#include <map>
#include <memory>

#include "HttpService.h"
#include "PostedAfter.h"
#include "RequestsOut.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "services/SharedNetworkAccess.h"
#include "panels/CatalogEntries.h"
#include "panels/CatalogRegistration.h"
#include "ui/PendingPanelWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

// Checks the catalog in two stages: first the static entries as plain data, then the same entries
// registered in an AppCore and opened through the docks of a shell window. The window tests share
// one fixture, which builds the core, fills its registry, adds a probe entry that counts its
// factory runs, and only then creates the window whose PanelDocks they drive. From there a key or
// a menu action leads to a registry row, its factory, a widget and a dock, and the tests look at
// each of those stages. Comparisons against the table depend on registration order, so entries
// added by the fixture have to come after the real ones.
const char* registrarName(CatalogRegistrar r) {
    switch (r) {
    case CatalogRegistrar::Bespoke:
        return "bespoke";
    case CatalogRegistrar::Fred:
        return "fred";
    case CatalogRegistrar::Edgar:
        return "edgar";
    case CatalogRegistrar::Award:
        return "award";
    }
    return "?";
}

// Works on the table alone, with no core or window, so a failure here points at the entries
// themselves. Adding, moving or removing an entry means changing the block sizes, the total and
// the category counts together.
TEST(CatalogTable, BlocksKeysCategoriesAndEndpoints) {
    const std::vector<CatalogEntryTexts>& entries = catalogEntries();

    // Runs of one registrar, in block order, with the first key of each block.
    struct Block {
        CatalogRegistrar registrar;
        size_t size;
        const char* firstKey;
    };
    // Bespoke and Fred occur in more than one run, so a block is identified by its position and
    // not by its registrar. The sizes add up to the total checked below: 34 + 34 + 13 + 2 + 62 + 7
    // + 96 = 248.
    const Block blocks[] = {
        {CatalogRegistrar::Bespoke, 34, "calloutLog"}, {CatalogRegistrar::Fred, 34, "heavyTruck"},
        {CatalogRegistrar::Edgar, 13, "goingPrivate"}, {CatalogRegistrar::Bespoke, 2, "filingsSheet"},
        {CatalogRegistrar::Fred, 62, "sovDebtUs"},     {CatalogRegistrar::Award, 7, "federalContracts"},
        {CatalogRegistrar::Fred, 96, "electricityGen"}};
    // Runs on across the blocks and is never reset, so each block starts where the previous one
    // ended: sovDebtUs is expected at 34 + 34 + 13 + 2 = 83, federalContracts at 145 and
    // electricityGen at 152.
    size_t at = 0;
    for (const Block& b : blocks) {
        // A fatal check, because the next line indexes the vector; a table that is too short ends
        // the test here instead of reading past the end.
        ASSERT_LT(at, entries.size());
        EXPECT_EQ(entries[at].key, QLatin1String(b.firstKey));
        for (size_t i = 0; i < b.size; ++i, ++at) {
            ASSERT_LT(at, entries.size());
            EXPECT_EQ(entries[at].registrar, b.registrar) << entries[at].key.toStdString();
        }
    }
    // Catches entries appended after the last block, which the loop above would never visit.
    EXPECT_EQ(at, entries.size());
    EXPECT_EQ(entries.size(), 248u);
    EXPECT_EQ(entries.back().key, QStringLiteral("copperPpi"));

    QSet<QString> keys;
    for (const CatalogEntryTexts& e : entries) {
        EXPECT_FALSE(keys.contains(e.key)) << "key twice: " << e.key.toStdString();
        keys.insert(e.key);
    }

    // Per category: bespoke, fred, edgar, award.
    std::map<QString, std::array<int, 4>> counts;
    // The registrar's enum value is the array index, so the enumerators must stay numbered 0 to 3
    // in the order bespoke, fred, edgar, award; a fifth one would write outside the array. A
    // category seen for the first time starts from zeros, as the map value-initialises its arrays.
    for (const CatalogEntryTexts& e : entries)
        ++counts[e.category][static_cast<int>(e.registrar)];
    // The maps are compared whole, so a misspelt category fails as an extra key even when the
    // totals still agree. Each column adds up to its registrar's blocks: the fred figures give 20
    // + 6 + 32 + 19 + 4 + 110 + 1 = 192, which is 34 + 62 + 96. The empty category holds three
    // bespoke entries.
    const std::map<QString, std::array<int, 4>> expected = {
        {QStringLiteral("Rates"), {3, 20, 0, 0}},
        {QStringLiteral("Liquidity"), {3, 6, 0, 0}},
        {QStringLiteral("Growth"), {4, 32, 0, 0}},
        {QStringLiteral("Credit"), {0, 19, 0, 0}},
        {QStringLiteral("Fiscal"), {0, 4, 0, 7}},
        {QStringLiteral("Global"), {14, 110, 0, 0}},
        {QStringLiteral("Equities"), {0, 1, 0, 0}},
        {QStringLiteral("Positioning"), {2, 0, 1, 0}},
        {QStringLiteral("Catalysts"), {2, 0, 8, 0}},
        {QStringLiteral("Workflow"), {1, 0, 0, 0}},
        {QStringLiteral("Options"), {3, 0, 0, 0}},
        {QStringLiteral("Distress"), {1, 0, 4, 0}},
        {QString(), {3, 0, 0, 0}},
    };
    EXPECT_EQ(counts, expected);

    // Matches a key with a digit or two capitals in a row: cpRateFinancial1m by its 1, caBalUK by
    // its UK, while durableGoods does not match.
    const QRegularExpression needsOverride(QStringLiteral("[0-9]|[A-Z]{2}"));
    for (const CatalogEntryTexts& e : entries) {
        const std::string key = e.key.toStdString();
        EXPECT_FALSE(e.menuText.isEmpty()) << key;
        EXPECT_FALSE(e.heading.isEmpty()) << key;
        // Bespoke endpoints are exempt from the slug rules; pinRisk, for one, carries a query
        // string that the slug pattern would reject.
        if (e.registrar == CatalogRegistrar::Bespoke)
            continue;
        ASSERT_TRUE(e.endpoint.startsWith(QStringLiteral("/api/panels/"))) << key;
        // 12 is the length of "/api/panels/", whose presence the line above has just asserted; a
        // different prefix needs a different number here.
        const QString slug = e.endpoint.mid(12);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$")).match(slug).hasMatch()) << key;
        if (!e.slugOverridden)
            EXPECT_EQ(slug, hyphenSlug(e.key)) << key;
        // The rule runs one way only: a matching key must be overridden, but a key that does not
        // match may be too. electricityPrice has neither a digit nor a capital pair, yet its slug
        // is electricity-retail-price.
        if (needsOverride.match(e.key).hasMatch())
            EXPECT_TRUE(e.slugOverridden) << key << " would read badly with hyphens";
        // At most one mnemonic: "&" not doubled.
        QString singles = e.menuText;
        // "&&" is how Qt menus write a literal ampersand, so those pairs are taken out before
        // counting. "Rates && Cur&ve (table)" keeps a single "&" and passes.
        singles.remove(QStringLiteral("&&"));
        EXPECT_LE(singles.count(QLatin1Char('&')), 1) << key;
    }

    // Rows the table spells out, and the defaults around them.
    struct Spot {
        const char* key;
        const char* endpoint;
        const char* menuText;
        const char* heading;
    };
    const Spot spots[] = {
        {"durableGoods", "/api/panels/durable-goods", "&Durable Goods Orders", "DURABLE GOODS ORDERS"},
        {"tradeActions", "/api/panels/tariff-tape", "&Trade Actions (Tariffs)", "TRADE ACTIONS & TARIFFS"},
        {"electricityPrice", "/api/panels/electricity-retail-price", "&Electricity Retail Price",
         "ELECTRICITY RETAIL PRICE"},
        {"dollarIndexAff", "/api/panels/dollar-index-aff", "&Dollar (Advanced)", "DOLLAR vs ADVANCED ECONOMIES"},
        {"sovDebtJapan", "/api/panels/sovereign-debt-japan", "&Japan Debt/GDP", "JAPAN DEBT / GDP"},
        {"caBalUK", "/api/panels/current-account-uk", "&UK Curr Acct", "UK CURRENT ACCT"},
        {"fxEurJpy", "/api/panels/eur-jpy", "&EUR/JPY", "EUR / JPY"},
        {"chinaRate", "/api/panels/china-rate", "C&hina Policy Rate", "CHINA POLICY RATE"},
        {"southAfricaRate", "/api/panels/south-africa-rate", "South &Africa Rate", "SOUTH AFRICA POLICY RATE"},
        {"dePpi", "/api/panels/de-ppi", "DE Producer Prices", "GERMANY PPI"},
        {"frHicp", "/api/panels/fr-hicp", "FR &Inflation (HICP)", "FRANCE HICP (YoY)"},
        {"eaHicp", "/api/panels/ea-hicp", "EA &Inflation (HICP)", "EURO-AREA HICP (YoY)"},
        {"cpRateFinancial1m", "/api/panels/cp-rate-financial-1m", "&30-Day Financial Commercial Paper Rate",
         "30-DAY FINANCIAL COMMERCIAL PAPER RATE"},
        {"pinRisk", "/api/panels/pin-risk-table?symbol=SPY", "&Pin Risk Calendar (table)", "PIN RISK CALENDAR - SPY"},
    };
    for (const Spot& s : spots) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const CatalogEntryTexts& e) { return e.key == QLatin1String(s.key); });
        // Has to be fatal, since the iterator is dereferenced in the lines that follow.
        ASSERT_NE(it, entries.end()) << s.key;
        EXPECT_EQ(it->endpoint, QString::fromUtf8(s.endpoint)) << s.key;
        EXPECT_EQ(it->menuText, QString::fromUtf8(s.menuText)) << s.key;
        EXPECT_EQ(it->heading, QString::fromUtf8(s.heading)) << s.key << " (" << registrarName(it->registrar) << ")";
    }
    // Built with fromUtf8 because the title holds an em dash outside Latin-1; the comparison is
    // exact, dash included.
    EXPECT_EQ(bulkSheetFor(QStringLiteral("marketBoard")).sheetTitle, QString::fromUtf8("EURO AREA — MEMBER STATES"));
    EXPECT_EQ(edgarSheetFor(BespokePanel::FilingsSheet).sources.size(), 7);
    EXPECT_EQ(edgarSheetFor(BespokePanel::DealsSheet).sources.last().view, 2);
}

// The catalog registered in a core, under a skeleton window with a real dock manager.
class CatalogWindowTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // The core takes the fixture's engine and dispatcher by pointer, so the base SetUp has to
        // run before this line.
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        // The real entries go in before the probe. The registry test compares rows with the table
        // index by index from 0, and a probe registered first would shift every one of them.
        buildPanelCatalog(*core);
        // A counting entry beside the real ones, registered the way every entry is.
        registerPanel(*core, QStringLiteral("countedProbe"), QStringLiteral("Counted Probe"),
                      QStringLiteral("&Counted Probe"), QStringLiteral("Workflow"), [this](AppCore&, QWidget* dock) {
                          // Each call means one widget was built, which is how the opening test
                          // tells a reused dock from a rebuilt one. The lambda captures the
                          // fixture, so the core holding it must not run it after the fixture is
                          // gone.
                          ++factoryRuns;
                          return new PendingPanelWidget(QStringLiteral("Counted Probe"), QString(), dock);
                      });
        window = testkit::makeShellWindow(core.get(), nullptr, true);
        window->show();
        // Borrowed from the window, not owned: the pointer is dead once TearDown resets the
        // window.
        docks = window->panelDocks();
    }
    void TearDown() override {
        // The window was given a raw pointer to the core, so it has to go first; the other order
        // would leave its docks and panels pointing at a destroyed core.
        window.reset();
        core.reset();
    }

    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    PanelDocks* docks = nullptr;
    int factoryRuns = 0;
};

TEST_F(CatalogWindowTest, RegistryHoldsTheTableInOrderWithItsDockNames) {
    std::vector<QString> registered;
    for (const PanelRow& row : core->panels().rows())
        if (row.place == PanelPlace::OnDemand) {
            registered.push_back(row.key);
            EXPECT_EQ(row.objectName, row.key + QStringLiteral("-panel"));
        }
    // One more than the table, for the fixture's probe. The size is asserted before the loop below
    // indexes the vector.
    ASSERT_EQ(registered.size(), catalogEntries().size() + 1);
    for (size_t i = 0; i < catalogEntries().size(); ++i)
        EXPECT_EQ(registered[i], catalogEntries()[i].key);
    // A table-driven heading is shown as the upper-cased translation of the title.
    sandbox.setEnv("QUORVANE_LOCALE", {});
    // Only the mixed-case title is in the override table. The lookup of "HEAVY TRUCK SALES"
    // therefore has to find it regardless of case and give back "Ventas de camiones" in capitals.
    i18n_testing::overrideTables(
        {{QStringLiteral("es"), {{QStringLiteral("Heavy Truck Sales"), QStringLiteral("Ventas de camiones")}}}});
    setCurrentLocale(QStringLiteral("es"));
    EXPECT_EQ(tr_(QStringLiteral("HEAVY TRUCK SALES")), QStringLiteral("VENTAS DE CAMIONES"));
    // The locale and the tables are process-wide, so they are put back here; otherwise later tests
    // in the same binary would read Spanish texts.
    setCurrentLocale(QStringLiteral("en"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    // A second registration under a taken key returns false and changes nothing: the title read
    // back below is still the first one.
    EXPECT_FALSE(registerPanel(*core, QStringLiteral("pinRisk"), QStringLiteral("Other"), QString(), QString(),
                               [](AppCore&, QWidget*) { return new QWidget; }))
        << "the first registration keeps its key";
    EXPECT_EQ(core->panels().find(QStringLiteral("pinRisk"))->title, QStringLiteral("Pin Risk Calendar"));
}

TEST_F(CatalogWindowTest, OpeningByKeyMakesOneDockOnceAndKeepsItsWidget) {
    ads::CDockWidget* first = docks->openCatalogPanel(QStringLiteral("countedProbe"));
    ASSERT_NE(first, nullptr);
    QWidget* widget = first->widget();
    // Goes through the window instead of the docks, to show that both ways in reach the same dock
    // for a key.
    ads::CDockWidget* second = window->openPanel(QStringLiteral("countedProbe"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(factoryRuns, 1);
    EXPECT_EQ(docks->floatCascadeIndex(), 1) << "only the first open places the dock";

    // Closing only hides the dock. Reopening must bring back the same dock and widget without
    // another factory run, so whatever state a panel holds survives being closed.
    first->toggleView(false);
    ASSERT_TRUE(first->isClosed());
    EXPECT_EQ(docks->openCatalogPanel(QStringLiteral("countedProbe")), first);
    EXPECT_FALSE(first->isClosed());
    EXPECT_EQ(first->widget(), widget);
    EXPECT_EQ(factoryRuns, 1);

    // Both sizes are taken before the unknown key is tried, to show that a failed lookup leaves no
    // empty dock or null entry behind in either table.
    const auto docksBefore = window->dockManager()->dockWidgetsMap().size();
    const auto tableBefore = docks->catalogDocks().size();
    EXPECT_EQ(docks->openCatalogPanel(QStringLiteral("noSuchPanel")), nullptr);
    EXPECT_EQ(docks->catalogDock(QStringLiteral("noSuchPanel")), nullptr);
    EXPECT_EQ(window->dockManager()->dockWidgetsMap().size(), docksBefore);
    EXPECT_EQ(docks->catalogDocks().size(), tableBefore);

    ads::CDockWidget* pin = docks->openCatalogPanel(QStringLiteral("hedgeTape"));
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->windowTitle(), QStringLiteral("Hedge Tape"));
    EXPECT_EQ(pin->objectName(), QStringLiteral("hedgeTape-panel"));
    // With this flag set, closing would destroy the dock, and the close and reopen sequence above
    // could not return the same pointer.
    EXPECT_FALSE(pin->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    EXPECT_EQ(window->dockManager()->findDockWidget(QStringLiteral("hedgeTape-panel")), pin);
    auto* placeholder = qobject_cast<PendingPanelWidget*>(pin->widget());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->heading(), QStringLiteral("HEDGE TAPE"));

    // catalogDock builds and records the dock but leaves it outside the dock manager;
    // openCatalogPanel is the step that places and shows it.
    ads::CDockWidget* lazy = docks->catalogDock(QStringLiteral("ratesBoard"));
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->dockManager(), nullptr) << "catalogDock alone does not place";
    EXPECT_FALSE(lazy->isVisible());
    EXPECT_EQ(docks->catalogDocks().value(QStringLiteral("ratesBoard")), lazy);
    EXPECT_EQ(docks->openCatalogPanel(QStringLiteral("ratesBoard")), lazy);
    EXPECT_EQ(lazy->dockManager(), window->dockManager()) << "an unplaced dock is placed when opened";
    EXPECT_TRUE(lazy->isVisible());
    // One step each for countedProbe, hedgeTape and ratesBoard. Repeated opens, the failed lookup
    // and the bare catalogDock call do not advance it.
    EXPECT_EQ(docks->floatCascadeIndex(), 3);
}

TEST_F(CatalogWindowTest, SubmenusListCatalogItemsFirstAndInCatalogOrder) {
    const std::pair<const char*, const char*> macro[] = {
        {"Rates", "&Rates && Curve"},
        {"Liquidity", "&Liquidity && Central Banks"},
        {"Growth", "&Growth && Inflation"},
        {"Credit", "&Credit && Stress"},
        {"Fiscal", "&Fiscal && Government"},
        {"Global", "Global && F&X"},
        {"Equities", "&Equities && Breadth"},
        {"Positioning", "&Positioning && Options"},
        {"Catalysts", "Ca&talysts && Securities"},
        {"Crypto", "Crypto && Energ&y"},
    };
    QMenu addPanel(QStringLiteral("&Add Panel"));
    QMenu* macroMenu = addPanel.addMenu(QStringLiteral("&Macro"));
    QHash<QString, QMenu*> first;
    // The hash is keyed by the catalog's category name, not by the menu's text;
    // populateCatalogMenu uses that key to decide where an entry goes, and a category without a
    // key is left out.
    for (const auto& [category, text] : macro)
        first.insert(QLatin1String(category), macroMenu->addMenu(QLatin1String(text)));
    docks->populateCatalogMenu(first);
    // Added after the catalog items on purpose: the check below expects it last in the Rates menu.
    first.value(QStringLiteral("Rates"))->addAction(QStringLiteral("Yield &Curve"));
    QHash<QString, QMenu*> second{{QStringLiteral("Workflow"), addPanel.addMenu(QStringLiteral("&Workflow"))}};
    docks->populateCatalogMenu(second);

    QHash<QString, QStringList> expected;
    // Built by walking the table, so each list is in table order and the comparison below checks
    // order as well as content.
    for (const CatalogEntryTexts& e : catalogEntries())
        if (first.contains(e.category) || second.contains(e.category))
            expected[e.category] << e.menuText;
    expected[QStringLiteral("Workflow")] << QStringLiteral("&Counted Probe");

    QStringList allTexts;
    for (const auto& [category, text] : macro) {
        QStringList shown;
        for (QAction* a : first.value(QLatin1String(category))->actions())
            shown << a->text();
        // Copied before the menu's own item is taken off, so this list holds everything the macro
        // menus show.
        allTexts += shown;
        if (QLatin1String(category) == QLatin1String("Rates")) {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.takeLast(), QStringLiteral("Yield &Curve")) << "the menu's own items follow the catalog's";
        }
        // Crypto has no catalog entries; the hash then gives an empty list, which must equal its
        // empty menu.
        EXPECT_EQ(shown, expected.value(QLatin1String(category))) << category;
    }
    EXPECT_TRUE(first.value(QStringLiteral("Crypto"))->actions().isEmpty());
    EXPECT_EQ(allTexts.count(QStringLiteral("Rates && Cur&ve (table)")), 1);
    EXPECT_FALSE(allTexts.contains(QStringLiteral("&Pin Risk Calendar (table)"))) << "Options are listed nowhere";
    EXPECT_FALSE(allTexts.contains(QStringLiteral("&Bankruptcy (Ch.11)"))) << "Distress is listed nowhere";

    // An item opens its panel.
    QAction* ratesTable = nullptr;
    for (QAction* a : first.value(QStringLiteral("Rates"))->actions())
        if (a->text() == QStringLiteral("Rates && Cur&ve (table)"))
            ratesTable = a;
    ASSERT_NE(ratesTable, nullptr);
    // Fires the same signal as a click. Only ratesTable may gain a dock; ratesBoard is still
    // absent until it is opened by key.
    ratesTable->trigger();
    EXPECT_NE(docks->catalogDocks().value(QStringLiteral("ratesTable")), nullptr);
    EXPECT_EQ(docks->catalogDocks().value(QStringLiteral("ratesBoard")), nullptr);
    ASSERT_NE(docks->openCatalogPanel(QStringLiteral("ratesBoard")), nullptr) << "reached by key only";
}

TEST_F(CatalogWindowTest, EveryFactoryBuildsAUsableWidgetWithoutADock) {
    for (const PanelRow& row : core->panels().rows()) {
        if (row.place != PanelPlace::OnDemand)
            continue;
        // With a null dock the widget has no parent, so the unique_ptr is its sole owner and frees
        // it before the next row is built. A factory must therefore cope with a null parent.
        std::unique_ptr<QWidget> widget(row.factory(*core, nullptr));
        ASSERT_NE(widget, nullptr) << row.key.toStdString();
        widget->resize(320, 200);
        // grab() paints the widget without showing it, so each panel's paint code runs at this
        // small size even with no data loaded.
        const QImage shot = widget->grab().toImage();
        EXPECT_FALSE(shot.isNull()) << row.key.toStdString();
    }
}

// Whether a band of the image holds at least `minimum` pixels near the colour.
int pixelsNear(const QImage& image, const QRect& band, const QColor& colour, int tolerance) {
    // The result is the count itself; the callers set their own thresholds.
    int n = 0;
    // QRect's bottom and right are the last lines inside, hence "<=": QRect(0, 90, 480, 60) covers
    // rows 90 to 149. The band should lie within the image.
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            // Each channel is compared on its own and the limit is inclusive, so antialiased glyph
            // edges count only when red, green and blue are all near enough.
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

TEST_F(CatalogWindowTest, PlaceholderShowsItsTitleInDarkAndLightWithoutAnyRequest) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());

    // The theme is process-wide; this copy lets the test put it back after the loop. The loop uses
    // only non-fatal checks, so a failed one still reaches that restore.
    const Theme before = currentThemeRef();
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        // Applied before the panel is built, and the k colours are read after it, so panel and
        // expectation use the same palette.
        applyTheme(theme);
        PendingPanelWidget panel(QStringLiteral("Pin Risk Calendar"), QStringLiteral("PIN RISK CALENDAR - SPY"));
        panel.resize(480, 300);
        QImage image(panel.size(), QImage::Format_ARGB32);
        // A colour the panel does not use: if it failed to paint its whole background, the corner
        // pixels below would still be magenta.
        image.fill(Qt::magenta);
        panel.render(&image);
        if (const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR"); !dir.isEmpty())
            image.save(dir + QStringLiteral("/pending-%1.png").arg(theme == Theme::Light ? "light" : "dark"));

        const std::string name = theme == Theme::Light ? "light" : "dark";
        EXPECT_EQ(image.pixelColor(2, 2), kBg) << name;
        EXPECT_EQ(image.pixelColor(470, 290), kBg) << name;
        // The title is drawn in the primary text colour across the middle of the panel, the
        // note in the muted colour below it, the heading in the accent above.
        const int title = pixelsNear(image, QRect(0, 90, 480, 60), kTextPrimary, 40);
        EXPECT_GT(title, 150) << name;
        // The bands overlap (title rows 90 to 149, note 120 to 219, heading 50 to 109), which
        // leaves room for font differences. The tests tell the texts apart by colour more than by
        // exact position.
        EXPECT_GT(pixelsNear(image, QRect(0, 120, 480, 100), kTextMuted, 40), 40) << name;
        EXPECT_GT(pixelsNear(image, QRect(0, 50, 480, 60), kAccent, 40), 30) << name;
        EXPECT_EQ(pixelsNear(image, QRect(0, 0, 480, 40), kTextPrimary, 40), 0) << name;
    }
    applyTheme(before);
    EXPECT_EQ(PendingPanelWidget::unavailableLine(), tr_("This panel is not available yet."));

    // A placeholder in its dock neither fetches nor ticks.
    ads::CDockWidget* dock = docks->openCatalogPanel(QStringLiteral("hedgeTape"));
    ASSERT_NE(dock, nullptr);
    QWidget* placeholder = dock->widget();
    ASSERT_NE(qobject_cast<PendingPanelWidget*>(placeholder), nullptr);
    EXPECT_TRUE(placeholder->findChildren<QTimer*>().isEmpty());
    // findChildren searches recursively, so this rules out helpers at any depth; the timer check
    // before it just names the likelier culprit.
    EXPECT_TRUE(placeholder->findChildren<QObject*>().isEmpty());
    // A request leaves through a reply its sender holds from the call that sent it; with what
    // the opening posted run, none is out under the window or on the shared manager.
    ASSERT_TRUE(testkit::ranPostedAfter(window.get()));
    EXPECT_EQ(testkit::requestsOut(*window), 0);
    EXPECT_EQ(testkit::requestsOut(*sharedNetworkAccess()), 0);
    // Counts from the start of the service, so it covers the two panels rendered in the loop as
    // well as the docked one.
    EXPECT_EQ(service.requestCount(), 0);
}

} // namespace
