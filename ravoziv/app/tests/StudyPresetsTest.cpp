// The Add Study submenu of a real window: the seven built-in presets in order and what each
// does to the primary chart, the catalog by category, the trader's own presets saved (named
// through the dialog, trimmed), shown again after a restart and applied back, deleted first of
// two of one name, and stored text that is no list counted as none; a preset's studies are
// saved with the desk.
#include "app/StudyPluginWiring.h"
#include "app/StudyPresets.h"
#include "chart/ChartParts.h"
#include "chart/ChartGexData.h"
#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "chart/ExtraCharts.h"
#include "chart/ChartWorkspaceKeys.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/LazySubMenu.h"
#include "shell/menus/MenuBar.h"
#include "shell/windows/SignInGateWiring.h"
#include "shell/workspace/WorkspaceSession.h"
#include "studies/StudyBench.h"
#include "studies/BuiltinStudies.h"
#include "studies/Study.h"
#include "tools/FirstVoyage.h"
#include "tools/WelcomeChooser.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"

#include "ModalAnswers.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "ToastCards.h"
#include "TrendArchitectOff.h"

#include <QAction>

#include <DockWidget.h>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane {
namespace {

using PresetDialogAnswers = apptest::ModalAnswers;

class StudyPresetsTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        setCurrentLocale(QStringLiteral("en"));
        QSettings().clear();
        // The preset cases start from a trader who took Trend Architect off its chart and started
        // the terminal again; its seeding has cases of its own below.
        open();
        apptest::takeTrendArchitectOff(*window);
        restart();
    }
    void TearDown() override {
        close();
        FirstVoyage::setHarnessSessionForTesting(std::nullopt);
    }
    void open() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerChartDock(*core);
        registerChartWorkspaceKeys(*core);
        registerStudyPlugins(*core);
        registerExtraCharts(*core);
        if (signIn) {
            SignInService& service = SignInService::of(*core);
            service.isSignedIn = [this] { return signedIn; };
        }
        window = testkit::makeShellWindow(core.get(), nullptr, true);
    }
    // A restart of the terminal on the same settings.
    void restart() {
        close();
        open();
    }
    void reportSignIn(bool in) {
        signedIn = in;
        emit SignInService::of(*core).signedInChanged();
    }
    static uint64_t studyIdOf(ChartParts& c, const char* typeId) {
        for (const studies::StudyConfigItem& item : c.studies().studyBench().config)
            if (item.typeId == typeId)
                return item.id;
        return 0;
    }
    QAction* catalogEntry(const QString& typeId) const {
        for (QAction* a : addStudy()->actions())
            if (a->menu())
                for (QAction* t : a->menu()->actions())
                    if (t->data().toString() == typeId)
                        return t;
        return nullptr;
    }
    bool signIn = false;
    bool signedIn = false;
    void close() {
        window.reset();
        core.reset();
    }
    // Add Study opened and closed, as the trader glances at it: its sub-menus are made as it
    // shows.
    QMenu* addStudy() const {
        QMenu* menu = StudyPresetsMenu::ensure(*window).addStudyMenu();
        if (menu) {
            menu->popup(QPoint(0, 0));
            menu->hide();
        }
        return menu;
    }
    QMenu* presets() const {
        for (QAction* a : addStudy()->actions())
            if (a->menu() && a->property("i18nEnglish").toString() == QLatin1String("Chart &Presets"))
                return a->menu();
        return nullptr;
    }
    QStringList presetTexts() const {
        QStringList texts;
        for (QAction* a : presets()->actions())
            texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return texts;
    }
    QAction* presetAction(const QString& text) const {
        for (QAction* a : presets()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    ChartParts* chart() const { return partsOf(PrimaryChartRegistry::of(*window)->primary()); }
    static QStringList typesOf(ChartParts& c) {
        QStringList types;
        for (const studies::StudyConfigItem& item : c.studies().studyBench().config)
            types << QString::fromStdString(item.typeId);
        return types;
    }
    static void typeAndAccept(QDialog* d, const QString& text) {
        d->findChild<QLineEdit*>()->setText(text);
        d->accept();
    }

    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

const QStringList kBuiltIn = {"1-Min Scalp",    "Order Flow Micro", "Macro Swing", "Auto-TA Read",
                              "Mean Reversion", "Trend Day",        "Gamma Lens"};

TEST_F(StudyPresetsTest, TheSubmenuOffersTheBuiltInPresetsThenTheCatalogByCategory) {
    QAction* entry = menus::findEntry(window->menuBar(), QStringLiteral("&Add Study"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    ASSERT_NE(presets(), nullptr);
    EXPECT_EQ(presetTexts(), (kBuiltIn + QStringList{"--", "&Save Current Chart as Preset…", "&Manage Presets…"}));
    ASSERT_EQ(builtinStudyPresets().size(), 7);
    EXPECT_STREQ(builtinStudyPresets().at(2).id, "macro-swing");

    // Categories in the order of their first type; each type's entry carries its id.
    QStringList categories;
    QHash<QString, QStringList> byCategory;
    for (QAction* a : addStudy()->actions())
        if (a->menu() && a->menu() != presets()) {
            categories << a->text();
            for (QAction* t : a->menu()->actions())
                byCategory[a->text()] << t->data().toString();
        }
    EXPECT_TRUE(categories.contains(QStringLiteral("Trend")));
    EXPECT_TRUE(byCategory.value(QStringLiteral("Auto TA")).contains(QStringLiteral("srzones")));
    EXPECT_EQ(categories.removeDuplicates(), 0) << "one submenu per category";

    // A study from the catalog lands on the primary chart, made for it.
    QAction* vwap = nullptr;
    for (QAction* a : addStudy()->actions())
        if (a->menu())
            for (QAction* t : a->menu()->actions())
                if (t->data().toString() == QLatin1String("vwap"))
                    vwap = t;
    ASSERT_NE(vwap, nullptr);
    vwap->trigger();
    ASSERT_NE(chart(), nullptr);
    EXPECT_TRUE(chart()->studies().hasStudyType(QStringLiteral("vwap")));
}

// Add Study's sub-menus are made when it first opens, so a desk that never adds a study holds
// none of them; opened, each shows the entries it waited with, and a study entry not opened yet
// already adds its study.
TEST_F(StudyPresetsTest, TheSubmenusAreMadeWhenAddStudyFirstOpensWithTheEntriesTheyWaitedWith) {
    QMenu* menu = StudyPresetsMenu::ensure(*window).addStudyMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->findChildren<QMenu*>().isEmpty()) << "no sub-menu made before Add Study opens";
    QHash<QString, QStringList> waiting;
    int subMenus = 0;
    for (QAction* a : menu->actions())
        if (menus::opensSubMenu(a)) {
            ++subMenus;
            for (QAction* t : menus::subMenuEntries(a))
                waiting[a->text()] << (t->isSeparator() ? QStringLiteral("--")
                                                        : t->text() + "|" + t->data().toString());
        }
    EXPECT_GE(subMenus, 8) << "the presets and the catalog's categories";
    ASSERT_TRUE(waiting.contains(QStringLiteral("Trend")));

    QAction* unopened = nullptr;
    for (QAction* a : menu->actions())
        for (QAction* t : menus::subMenuEntries(a))
            if (t->data().toString() == QLatin1String("vwap"))
                unopened = t;
    ASSERT_NE(unopened, nullptr);
    unopened->trigger();
    ASSERT_NE(chart(), nullptr);
    EXPECT_TRUE(chart()->studies().hasStudyType(QStringLiteral("vwap")));
    EXPECT_TRUE(menu->findChildren<QMenu*>().isEmpty()) << "adding a study opens no menu";

    QHash<QString, QStringList> shown;
    for (QAction* a : addStudy()->actions())
        if (a->menu())
            for (QAction* t : a->menu()->actions())
                shown[a->text()] << (t->isSeparator() ? QStringLiteral("--") : t->text() + "|" + t->data().toString());
    EXPECT_EQ(shown, waiting);
}

TEST_F(StudyPresetsTest, BuiltInPresetsSetTheChartsStudiesTimeframeAndOverlays) {
    ChartParts* c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    c->studies().addStudy(QStringLiteral("bb"));
    c->setTimeframe(QStringLiteral("5m"));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    c->layers().get<ChartGexData>().setLevelsEnabled(false);
    c->layers().get<DepthHeatLayer>().setEnabled(true);

    presetAction(QStringLiteral("Auto-TA Read"))->trigger();
    EXPECT_EQ(typesOf(*c), (QStringList{"swings", "srzones", "sessions", "vwapbands", "trendarchitect"}));
    EXPECT_EQ(c->timeframe(), QStringLiteral("5m")) << "no timeframe: the chart keeps its own";
    EXPECT_FALSE(c->layers().get<VolumeProfileLayer>().visibleEnabled());
    EXPECT_FALSE(c->layers().get<ChartGexData>().levelsEnabled());
    EXPECT_TRUE(c->layers().get<DepthHeatLayer>().enabled());
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Applied chart preset \"Auto-TA Read\""));

    presetAction(QStringLiteral("Macro Swing"))->trigger();
    EXPECT_EQ(typesOf(*c), (QStringList{"ema", "ema", "rsi", "macd", "volume"}));
    EXPECT_EQ(c->timeframe(), QStringLiteral("1D"));
    EXPECT_TRUE(c->layers().get<VolumeProfileLayer>().visibleEnabled());
    EXPECT_FALSE(c->layers().get<DepthHeatLayer>().enabled());
    EXPECT_FALSE(c->layers().get<ChartGexData>().levelsEnabled()) << "gamma left as it was";
    QList<int64_t> periods;
    for (const studies::StudyConfigItem& item : c->studies().studyBench().config)
        if (item.typeId == "ema")
            for (const studies::InputRow& row : c->studies().studyInputs(item.id))
                if (row.spec.key == "period")
                    periods << row.value.intValue;
    EXPECT_EQ(periods, (QList<int64_t>{50, 200}));
    EXPECT_FALSE(window->isBulkDockChange()) << "the dock sounds come back after the preset";

    // The preset's studies are the chart's: saved with the desk, the next start has them.
    QSettings().setValue(QStringLiteral("studies/chartV3"),
                         workspace::buildWorkspaceMap(*window).value("studies/chartV3"));
    close();
    open();
    c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(typesOf(*c), (QStringList{"ema", "ema", "rsi", "macd", "volume"}));

    presetAction(QStringLiteral("1-Min Scalp"))->trigger();
    EXPECT_EQ(typesOf(*c), QStringList{"vwap"});
    EXPECT_EQ(c->timeframe(), QStringLiteral("1m"));
    EXPECT_TRUE(c->layers().get<ChartGexData>().levelsEnabled());
}

TEST_F(StudyPresetsTest, AUserPresetIsSavedTrimmedAndAppliedBackAfterARestart) {
    ChartParts* c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    c->setTimeframe(QStringLiteral("15m"));
    const uint64_t ema = c->studies().addStudy(QStringLiteral("ema"));
    c->studies().setStudyInput(ema, "period", studies::InputValue::ofInt(34));
    c->studies().addStudy(QStringLiteral("rsi"));
    c->layers().get<DepthHeatLayer>().setEnabled(false);
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(true);
    {
        PresetDialogAnswers answers({[](QDialog* d) { typeAndAccept(d, QStringLiteral("  Swing A  ")); }});
        presetAction(QStringLiteral("&Save Current Chart as Preset…"))->trigger();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Save Chart Preset")});
    }
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Saved chart preset \"Swing A\""));
    const QJsonArray stored =
        QJsonDocument::fromJson(QSettings().value(QLatin1String(kUserStudyPresetsKey)).toByteArray()).array();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).toObject().value("label").toString(), QStringLiteral("Swing A"));
    EXPECT_EQ(stored.at(0).toObject().value("timeframe").toString(), QStringLiteral("15m"));
    // A cancelled or blank name saves nothing.
    for (const QString& text : {QStringLiteral("   "), QStringLiteral("ignored")}) {
        PresetDialogAnswers answers({[text](QDialog* d) {
            d->findChild<QLineEdit*>()->setText(text);
            text.trimmed().isEmpty() ? d->accept() : d->reject();
        }});
        presetAction(QStringLiteral("&Save Current Chart as Preset…"))->trigger();
    }
    EXPECT_EQ(
        QJsonDocument::fromJson(QSettings().value(QLatin1String(kUserStudyPresetsKey)).toByteArray()).array().size(),
        1);

    // The restart: a new window reads the presets from settings and offers the saved one.
    close();
    open();
    EXPECT_EQ(presetTexts(),
              (kBuiltIn + QStringList{"--", "Swing A", "--", "&Save Current Chart as Preset…", "&Manage Presets…"}));
    ChartParts* fresh = bringUpPrimaryChart(*window);
    ASSERT_NE(fresh, nullptr);
    fresh->studies().addStudy(QStringLiteral("bb"));
    fresh->setTimeframe(QStringLiteral("1m"));
    fresh->layers().get<DepthHeatLayer>().setEnabled(true);
    presetAction(QStringLiteral("Swing A"))->trigger();
    EXPECT_EQ(typesOf(*fresh), (QStringList{"ema", "rsi"}));
    EXPECT_EQ(fresh->timeframe(), QStringLiteral("15m"));
    EXPECT_FALSE(fresh->layers().get<DepthHeatLayer>().enabled());
    EXPECT_TRUE(fresh->layers().get<VolumeProfileLayer>().visibleEnabled());
    int64_t period = 0;
    for (const studies::StudyConfigItem& item : fresh->studies().studyBench().config)
        if (item.typeId == "ema")
            for (const studies::InputRow& row : fresh->studies().studyInputs(item.id))
                if (row.spec.key == "period")
                    period = row.value.intValue;
    EXPECT_EQ(period, 34);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Applied chart preset \"Swing A\""));
}

// Presets another version stored in a shape this build cannot read: saving a new one keeps them
// unchanged beside the data and says where, instead of writing the one preset over them.
TEST_F(StudyPresetsTest, SavingOverStoredPresetsThisBuildCannotReadKeepsThemAside) {
    const QByteArray foreign = R"({"version":2,"presets":[{"label":"Swing B"}]})";
    QSettings().setValue(QLatin1String(kUserStudyPresetsKey), foreign);
    StudyPresetsMenu& menu = StudyPresetsMenu::ensure(*window);
    menu.loadUserStudyPresets();
    ASSERT_NE(bringUpPrimaryChart(*window), nullptr);
    const QList<ToastWidget*> before = ToastManager::instance().cards();
    {
        PresetDialogAnswers answers({[](QDialog* d) { typeAndAccept(d, QStringLiteral("Swing A")); }});
        presetAction(QStringLiteral("&Save Current Chart as Preset…"))->trigger();
    }
    const QJsonArray stored =
        QJsonDocument::fromJson(QSettings().value(QLatin1String(kUserStudyPresetsKey)).toByteArray()).array();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).toObject().value("label").toString(), QStringLiteral("Swing A"));
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QStringList kept = data.entryList({QStringLiteral("chart-presets.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(testkit::Sandbox::readFile(data.filePath(kept.first())), foreign);
    EXPECT_TRUE(testkit::newCardTexts(before).join(u' ').contains(QDir::toNativeSeparators(data.filePath(kept.first()))))
        << testkit::newCardTexts(before).join(u'|').toStdString();
}

TEST_F(StudyPresetsTest, DeletingTakesTheFirstOfANameAndAnUnreadableStoreIsNoPresets) {
    const QJsonObject a{{"label", "Twin"}, {"timeframe", "5m"}};
    const QJsonObject b{{"label", "Twin"}, {"timeframe", "1D"}};
    QSettings().setValue(QLatin1String(kUserStudyPresetsKey),
                         QJsonDocument(QJsonArray{a, 7, b}).toJson(QJsonDocument::Compact));
    StudyPresetsMenu& menu = StudyPresetsMenu::ensure(*window);
    menu.loadUserStudyPresets();
    menu.rebuildStudiesMenu();
    EXPECT_EQ(presetTexts(), (kBuiltIn + QStringList{"--", "Twin", "Twin", "--", "&Save Current Chart as Preset…",
                                                     "&Manage Presets…"}))
        << "the element that is not an object has no entry";
    QStringList offered;
    {
        PresetDialogAnswers answers({[&](QDialog* d) {
            QComboBox* combo = d->findChild<QComboBox*>();
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
            combo->setCurrentIndex(2);
            d->accept();
        }});
        presetAction(QStringLiteral("&Manage Presets…"))->trigger();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Delete Chart Preset")});
    }
    EXPECT_EQ(offered, (QStringList{"Twin", "", "Twin"}));
    const QJsonArray left =
        QJsonDocument::fromJson(QSettings().value(QLatin1String(kUserStudyPresetsKey)).toByteArray()).array();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.at(1).toObject().value("timeframe").toString(), QStringLiteral("1D")) << "the earlier Twin went";
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Deleted chart preset \"Twin\""));

    // The empty line of the non-object deletes nothing.
    {
        PresetDialogAnswers answers({[](QDialog* d) {
            d->findChild<QComboBox*>()->setCurrentIndex(0);
            d->accept();
        }});
        presetAction(QStringLiteral("&Manage Presets…"))->trigger();
    }
    EXPECT_EQ(
        QJsonDocument::fromJson(QSettings().value(QLatin1String(kUserStudyPresetsKey)).toByteArray()).array().size(),
        2);

    // Stored text that is no list: no presets, and Manage says so.
    QSettings().setValue(QLatin1String(kUserStudyPresetsKey), QByteArray("{not json"));
    menu.loadUserStudyPresets();
    menu.rebuildStudiesMenu();
    EXPECT_EQ(presetTexts(), (kBuiltIn + QStringList{"--", "&Save Current Chart as Preset…", "&Manage Presets…"}));
    QString said;
    PresetDialogAnswers answers({[&](QDialog* d) {
        for (QLabel* label : d->findChildren<QLabel*>())
            said += label->text();
        d->accept();
    }});
    presetAction(QStringLiteral("&Manage Presets…"))->trigger();
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Manage Chart Presets")});
    EXPECT_TRUE(said.contains(QStringLiteral("No saved chart presets yet."))) << said.toStdString();
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// A study type under the first-run chooser's TPO name, drawing nothing, so the welcome seeding
// has something to add in this build.
class WelcomeTpoStandIn : public studies::Study {
public:
    const char* typeId() const override { return "tpo"; }
    const char* displayName() const override { return "TPO"; }
    int defaultTarget() const override { return 0; }
    std::vector<studies::InputSpec> inputs() const override { return {}; }
    void compute(const studies::BarSeries&, size_t, studies::StudyOutput&) override {}
};

void registerWelcomeTpoStandIn() {
    studies::StudyRegistry::instance().registerStudy(
        {"tpo", "TPO", "Profile", [] { return std::make_unique<WelcomeTpoStandIn>(); }, false}, false);
}

// Trend Architect joins every new chart until the trader removes it from one; the removal holds
// through a restart, for the primary chart and the extra charts alike, and adding it back from
// the Add Study submenu starts the seeding again.
TEST_F(StudyPresetsTest, TrendArchitectIsSeededUntilTheTraderRemovesIt) {
    QSettings().clear(); // a new trader's profile
    restart();
    ChartParts* c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(typesOf(*c), QStringList{"trendarchitect"});
    ads::CDockWidget* extra = makeChartV3Instance(*window, QStringLiteral("NQ"), QString());
    ASSERT_NE(extra, nullptr);
    auto* second = dynamic_cast<ChartParts*>(extra->widget());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(typesOf(*second), QStringList{"trendarchitect"});

    // Another study's removal changes nothing; Trend Architect's, from an extra chart, does.
    c->studies().removeStudy(c->studies().addStudy(QStringLiteral("rsi")));
    EXPECT_FALSE(QSettings().value(QLatin1String(kTrendArchitectDismissedKey), false).toBool());
    second->studies().removeStudy(studyIdOf(*second, "trendarchitect"));
    EXPECT_TRUE(QSettings().value(QLatin1String(kTrendArchitectDismissedKey), false).toBool());

    restart();
    ChartParts* after = bringUpPrimaryChart(*window);
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(after->studies().hasStudyType(QStringLiteral("trendarchitect"))) << "dismissed through the restart";

    // Back from the menu: this chart takes it, and the next window's charts get it again.
    QAction* entry = catalogEntry(QStringLiteral("trendarchitect"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_TRUE(after->studies().hasStudyType(QStringLiteral("trendarchitect")));
    EXPECT_FALSE(QSettings().value(QLatin1String(kTrendArchitectDismissedKey), true).toBool());
    restart();
    ChartParts* again = bringUpPrimaryChart(*window);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->studies().studyCount(), 1) << "one Trend Architect, never two";
    EXPECT_TRUE(again->studies().hasStudyType(QStringLiteral("trendarchitect")));
}

// The first sign-in report of a signed-in trader seeds the open charts once per settings store:
// Trend Architect, then the studies the welcome chooser's extras asked for. A signed-out
// report, a second sign-in and the next run seed nothing more.
TEST_F(StudyPresetsTest, TheFirstSignInSeedsTheChartsOnce) {
    FirstVoyage::setHarnessSessionForTesting(false);
    // A study type named as the chooser's extra, so the seeding has something to add here.
    registerWelcomeTpoStandIn();
    QSettings settings;
    settings.setValue(QStringLiteral("prefs/extras_asked"), true);
    settings.setValue(QStringLiteral("prefs/want_tpo"), true);
    settings.setValue(QStringLiteral("prefs/want_gamma"), false);
    signIn = true;
    restart();
    ChartParts* c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(typesOf(*c), QStringList{}) << "dismissed: the chart factory added nothing";

    reportSignIn(false);
    EXPECT_FALSE(c->studies().hasStudyType(QStringLiteral("tpo")));
    EXPECT_FALSE(QSettings().value(QLatin1String(kTrendArchitectSeededKey), false).toBool());

    // Dismissed Trend Architect stays away; the welcome study comes.
    reportSignIn(true);
    EXPECT_EQ(typesOf(*c), QStringList{"tpo"});
    EXPECT_TRUE(QSettings().value(QLatin1String(kTrendArchitectSeededKey), false).toBool());
    c->studies().removeStudy(studyIdOf(*c, "tpo"));
    reportSignIn(true);
    EXPECT_FALSE(c->studies().hasStudyType(QStringLiteral("tpo"))) << "once per settings store";

    restart();
    ChartParts* next = bringUpPrimaryChart(*window);
    ASSERT_NE(next, nullptr);
    reportSignIn(true);
    EXPECT_FALSE(next->studies().hasStudyType(QStringLiteral("tpo"))) << "nor after a restart";
}

// The chooser never asked: its want flags alone add nothing.
TEST_F(StudyPresetsTest, WelcomeStudiesNeedTheChooserToHaveAskedAndNoHarness) {
    FirstVoyage::setHarnessSessionForTesting(false);
    registerWelcomeTpoStandIn();
    QSettings().setValue(QStringLiteral("prefs/want_tpo"), true);
    ChartParts* c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    StudyPresetsMenu::ensure(*window).seedWelcomeStudies(c);
    EXPECT_FALSE(c->studies().hasStudyType(QStringLiteral("tpo")));
    QSettings().setValue(QStringLiteral("prefs/extras_asked"), true);
    FirstVoyage::setHarnessSessionForTesting(true);
    StudyPresetsMenu::ensure(*window).seedWelcomeStudies(c);
    EXPECT_FALSE(c->studies().hasStudyType(QStringLiteral("tpo"))) << "a harness run keeps its charts as built";
    FirstVoyage::setHarnessSessionForTesting(false);
    StudyPresetsMenu::ensure(*window).seedWelcomeStudies(c);
    StudyPresetsMenu::ensure(*window).seedWelcomeStudies(c);
    EXPECT_EQ(typesOf(*c), QStringList{"tpo"}) << "added once";
}

} // namespace
} // namespace quorvane
