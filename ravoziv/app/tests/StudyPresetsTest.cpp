// The Add Study submenu of a real window: the seven built-in presets in order and what each
// does to the primary chart, the catalog by category, the trader's own presets saved (named
// through the dialog, trimmed), shown again after a restart and applied back, deleted first of
// two of one name, and stored text that is no list counted as none; a preset's studies are
// saved with the desk.
#include "app/StudyPluginWiring.h"
#include "app/StudyPresets.h"
#include "chart/ChartCanvasV3.h"
#include "chart/ChartDock.h"
#include "chart/ChartWorkspaceKeys.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/menus/MenuBar.h"
#include "shell/workspace/WorkspaceSession.h"
#include "studies/StudyBench.h"
#include "studies/StudyManager.h"

#include "ModalAnswers.h"
#include "TerminalWorld.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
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
        open();
    }
    void TearDown() override { close(); }
    void open() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerChartDock(*core);
        registerChartWorkspaceKeys(*core);
        registerStudyPlugins(*core);
        window = std::make_unique<MainShellWindow>(core.get(), nullptr, true);
    }
    void close() {
        window.reset();
        core.reset();
    }
    QMenu* addStudy() const { return StudyPresetsMenu::ensure(*window).addStudyMenu(); }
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
    ChartCanvasV3* chart() const { return PrimaryChartRegistry::of(*window)->chart; }
    static QStringList typesOf(ChartCanvasV3& c) {
        QStringList types;
        for (const studies::StudyConfigItem& item : c.studyBench().config)
            types << QString::fromStdString(item.typeId);
        return types;
    }
    static void typeAndAccept(QDialog* d, const QString& text) {
        d->findChild<QLineEdit*>()->setText(text);
        d->accept();
    }

    std::unique_ptr<AppCore> core;
    std::unique_ptr<MainShellWindow> window;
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
    EXPECT_TRUE(chart()->hasStudyType(QStringLiteral("vwap")));
}

TEST_F(StudyPresetsTest, BuiltInPresetsSetTheChartsStudiesTimeframeAndOverlays) {
    ChartCanvasV3* c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    c->addStudy(QStringLiteral("bb"));
    c->setTimeframe(QStringLiteral("5m"));
    c->setVolumeProfileEnabled(false);
    c->setGexEnabled(false);
    c->setHeatmapEnabled(true);

    presetAction(QStringLiteral("Auto-TA Read"))->trigger();
    EXPECT_EQ(typesOf(*c), (QStringList{"swings", "srzones", "sessions", "vwapbands", "trendarchitect"}));
    EXPECT_EQ(c->timeframe(), QStringLiteral("5m")) << "no timeframe: the chart keeps its own";
    EXPECT_FALSE(c->isVolumeProfileEnabled());
    EXPECT_FALSE(c->isGexEnabled());
    EXPECT_TRUE(c->isHeatmapEnabled());
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Applied chart preset \"Auto-TA Read\""));

    presetAction(QStringLiteral("Macro Swing"))->trigger();
    EXPECT_EQ(typesOf(*c), (QStringList{"ema", "ema", "rsi", "macd", "volume"}));
    EXPECT_EQ(c->timeframe(), QStringLiteral("1D"));
    EXPECT_TRUE(c->isVolumeProfileEnabled());
    EXPECT_FALSE(c->isHeatmapEnabled());
    EXPECT_FALSE(c->isGexEnabled()) << "gamma left as it was";
    QList<int64_t> periods;
    for (const studies::StudyConfigItem& item : c->studyBench().config)
        if (item.typeId == "ema")
            for (const studies::InputRow& row : c->studyInputs(item.id))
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
    EXPECT_TRUE(c->isGexEnabled());
}

TEST_F(StudyPresetsTest, AUserPresetIsSavedTrimmedAndAppliedBackAfterARestart) {
    ChartCanvasV3* c = bringUpPrimaryChart(*window);
    ASSERT_NE(c, nullptr);
    c->setTimeframe(QStringLiteral("15m"));
    const uint64_t ema = c->addStudy(QStringLiteral("ema"));
    c->setStudyInput(ema, "period", studies::InputValue::ofInt(34));
    c->addStudy(QStringLiteral("rsi"));
    c->setHeatmapEnabled(false);
    c->setVolumeProfileEnabled(true);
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
    ChartCanvasV3* fresh = bringUpPrimaryChart(*window);
    ASSERT_NE(fresh, nullptr);
    fresh->addStudy(QStringLiteral("bb"));
    fresh->setTimeframe(QStringLiteral("1m"));
    fresh->setHeatmapEnabled(true);
    presetAction(QStringLiteral("Swing A"))->trigger();
    EXPECT_EQ(typesOf(*fresh), (QStringList{"ema", "rsi"}));
    EXPECT_EQ(fresh->timeframe(), QStringLiteral("15m"));
    EXPECT_FALSE(fresh->isHeatmapEnabled());
    EXPECT_TRUE(fresh->isVolumeProfileEnabled());
    int64_t period = 0;
    for (const studies::StudyConfigItem& item : fresh->studyBench().config)
        if (item.typeId == "ema")
            for (const studies::InputRow& row : fresh->studyInputs(item.id))
                if (row.spec.key == "period")
                    period = row.value.intValue;
    EXPECT_EQ(period, 34);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Applied chart preset \"Swing A\""));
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
