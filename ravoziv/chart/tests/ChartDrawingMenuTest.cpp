// The menu of one drawing: the group mode of a selection, the right extension, width and dash
// sent as one batch, style presets replaced ignoring case, the style of new drawings, deletion.
#include "chart/ChartEvents.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "ChartMenusFixture.h"
#include "chart/menus/ChartContextMenu.h"
#include "chart/menus/DrawingContextMenu.h"
#include "levels/DrawingStylePresets.h"
#include "ChartMenuAccess.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>

#include <algorithm>

using namespace quorvane;
using namespace quorvane::charttest;

namespace {

// These tests run a drawing's menu without showing it and check what it asks for. A case hands
// LevelObjects to a chart, builds the menu for one of them, triggers entries by their
// slash-separated label path, and reads the outcome from the ChartEvents signals and the stored
// presets. The signals are requests: the levels held by the test keep their old values afterwards,
// so expectations compare against them directly. A spy or connection has to exist before the
// trigger it observes, and a menu is built again once presets or the active style have changed.
LevelObject dmLevel(qint64 id, LevelKind kind, double p1, double p2 = 0) {
    LevelObject o;
    o.id = id;
    o.symbol = "ES";
    o.kind = kind;
    o.price1 = p1;
    o.price2 = p2;
    return o;
}

class ChartDrawingMenuTest : public ChartMenusTestBase {
protected:
    void SetUp() override {
        ChartMenusTestBase::SetUp();
        // Presets and the active style are kept in settings. The cases count on starting with no
        // preset and with House Default active, so values stored by an earlier case must go.
        QSettings().remove("chart/drawing_style_presets");
        QSettings().remove("chart/drawing_active_style");
    }
};

} // namespace

TEST_F(ChartDrawingMenuTest, AMutedZoneInASelectionOfThreeActsOnTheGroup) {
    auto chart = chartOn();
    LevelObject zone = dmLevel(2, LevelKind::Zone, 4998, 5002);
    zone.muted = true;
    const QList<LevelObject> levels{dmLevel(1, LevelKind::Horizontal, 5005), zone,
                                    dmLevel(3, LevelKind::Horizontal, 4990), dmLevel(4, LevelKind::Horizontal, 4980)};
    chart->drawings().setLevels(levels);
    chart->drawings().selectOnly(1);
    // The selection is made in the order 1, 3, 2 and leaves out level 4, so the checks below can
    // tell the chart's order from the selection order and the selected drawings from the rest.
    chart->drawings().toggleSelect(3);
    chart->drawings().toggleSelect(2); // the lead
    auto menu = DrawingContextMenu::build(*chart, zone);
    EXPECT_EQ(menuEntries(*menu),
              QStringList({"Unmute Alert", "Edit Price\u2026", "-", "Style", "-", "Delete 3 Drawings"}));
    // The count marks entries that act on the whole selection. Saving a preset and setting the
    // default carry none.
    const QStringList style = menuEntries(*menuEntry(*menu, "Style")->menu());
    EXPECT_EQ(style, QStringList({"Line Width (3)", "Line Style (3)", "-", "Save Style as Preset\u2026",
                                  "Apply Preset (3)", "Default for New Drawings"}));
    // With no preset stored there is nothing to apply, so the entry is listed but disabled.
    EXPECT_FALSE(menuEntry(*menu, "Style/Apply Preset (3)")->isEnabled());

    QSignalSpy mutes(&chart->events(), &ChartEvents::levelMuteToggleRequested);
    menuEntry(*menu, "Unmute Alert")->trigger();
    ASSERT_EQ(mutes.count(), 1);
    // Muting stays with the drawing the menu was built for, even in a group: one request for id 2,
    // carrying the new state false because the zone was muted.
    EXPECT_EQ(mutes.at(0).at(0).toLongLong(), 2);
    EXPECT_FALSE(mutes.at(0).at(1).toBool());

    QSignalSpy batches(&chart->events(), &ChartEvents::levelEditBatchRequested);
    menuEntry(*menu, "Style/Line Width (3)/2 px")->trigger();
    ASSERT_EQ(batches.count(), 1);
    const auto before = batches.at(0).at(0).value<QList<LevelObject>>();
    const auto after = batches.at(0).at(1).value<QList<LevelObject>>();
    ASSERT_EQ(before.size(), 3);
    ASSERT_EQ(after.size(), 3);
    // The selected ids 1, 2 and 3 are the first three entries of levels, so one index fits all
    // three lists.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(before[i], levels[i]); // in the chart's order, untouched
        EXPECT_EQ(after[i].id, levels[i].id);
        EXPECT_EQ(after[i].lineWidth, 2);
    }

    QSignalSpy deletes(&chart->events(), &ChartEvents::levelDeleteBatchRequested);
    menuEntry(*menu, "Delete 3 Drawings")->trigger();
    ASSERT_EQ(deletes.count(), 1);
    auto ids = deletes.at(0).at(0).value<QList<qint64>>();
    // The selected ids are held as a set, which has no fixed order, so they are sorted before the
    // comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<qint64>({1, 2, 3}));
    EXPECT_TRUE(chart->drawings().selectedIds().isEmpty());
}

TEST_F(ChartDrawingMenuTest, ExtendRightFlipsExtAndKeepsOtherKeys) {
    auto chart = chartOn();
    struct ExtCase {
        const char* params;
        LevelKind kind;
        bool checked;
        // The value of ext expected in the request, whereas checked is the entry's state before it
        // is triggered.
        int sent;
    };
    // Only the first row starts checked, so its trigger turns ext from 1 to 0. A fraction such as
    // 0.5 does not count as on, and an array has no keys to read; both start unchecked and end as
    // an object with ext 1.
    const ExtCase cases[] = {
        {"{\"ext\":1,\"label\":\"a\"}", LevelKind::Trendline, true, 0},
        {"", LevelKind::Trendline, false, 1},
        {"{\"ext\":0.5}", LevelKind::Arrow, false, 1},
        {"[1,2]", LevelKind::Arrow, false, 1},
    };
    for (const ExtCase& c : cases) {
        LevelObject line = dmLevel(7, c.kind, 5000, 5004);
        line.paramsJson = QString::fromLatin1(c.params);
        chart->drawings().setLevels({line});
        auto menu = DrawingContextMenu::build(*chart, line);
        QAction* ext = menuEntry(*menu, "Extend Right (ray)");
        ASSERT_NE(ext, nullptr) << c.params;
        EXPECT_EQ(ext->isChecked(), c.checked) << c.params;
        // A new spy for each row keeps the expected count at one.
        QSignalSpy edits(&chart->events(), &ChartEvents::levelEditRequested);
        ext->trigger();
        ASSERT_EQ(edits.count(), 1);
        const QJsonObject sent =
            QJsonDocument::fromJson(edits.at(0).at(0).value<LevelObject>().paramsJson.toUtf8()).object();
        // The fallback of -1 makes a missing or non-integer ext fail, since it equals neither 0
        // nor 1.
        EXPECT_EQ(sent.value("ext").toInt(-1), c.sent) << c.params;
        if (QString::fromLatin1(c.params).contains("label")) {
            EXPECT_EQ(sent.value("label").toString(), "a");
        }
    }
    LevelObject horizontal = dmLevel(8, LevelKind::Horizontal, 5000);
    // menuEntry gives null for a path the menu lacks, which is how the absence of the ray entry is
    // shown for a horizontal level.
    EXPECT_EQ(menuEntry(*DrawingContextMenu::build(*chart, horizontal), "Extend Right (ray)"), nullptr);
    EXPECT_NE(
        menuEntry(*DrawingContextMenu::build(*chart, dmLevel(9, LevelKind::Fib, 5000, 5010)), "Edit Fib Ratios\u2026"),
        nullptr);
    EXPECT_NE(menuEntry(*DrawingContextMenu::build(*chart, dmLevel(10, LevelKind::Text, 5000)), "Edit Text\u2026"),
              nullptr);
}

TEST_F(ChartDrawingMenuTest, PresetsReplaceIgnoringCaseAndStyleNewDrawings) {
    auto chart = chartOn();
    chart->setEditsLevels(true);
    // The fields are name, colour, width and dash. They differ from the level's 5, 3 and 2, so a
    // replacement can be told from a preset left as it was.
    DrawingStylePresets::addOrReplace({"thin", 2, 1, 0});
    LevelObject level = dmLevel(3, LevelKind::Horizontal, 5000);
    level.colorIndex = 5;
    level.lineWidth = 3;
    level.lineStyle = 2;
    chart->drawings().setLevels({level});

    ChartDrawingTools::PromptSeam seam;
    seam.getText = [](const QString& title, const QString& label, const QString&, bool* ok) {
        EXPECT_EQ(title, "Save Style Preset");
        EXPECT_EQ(label, "Preset name:");
        *ok = true;
        // The outer spaces are trimmed, and the remaining Thin matches the stored thin when case
        // is ignored. The result is one preset with the new spelling and values, not two.
        return QStringLiteral("  Thin ");
    };
    ChartDrawingTools::setPromptSeamForTest(&seam);
    // This spy covers the rest of the test: it stays at zero through saving and choosing a
    // default, so its first entry is the edit made by applying the preset to plain.
    QSignalSpy edits(&chart->events(), &ChartEvents::levelEditRequested);
    auto menu = DrawingContextMenu::build(*chart, level);
    EXPECT_TRUE(menuEntry(*menu, "Style/Default for New Drawings/House Default")->isChecked());
    menuEntry(*menu, "Style/Save Style as Preset\u2026")->trigger();
    const QList<DrawingStylePreset> presets = DrawingStylePresets::all();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets[0], (DrawingStylePreset{"Thin", 5, 3, 2}));
    EXPECT_EQ(edits.count(), 0); // the drawing itself is not changed

    // Choosing the preset for new drawings changes no existing drawing; the next one wears it.
    auto again = DrawingContextMenu::build(*chart, level);
    // Entries are found by their text, and the first menu was built while the preset was still
    // called thin.
    menuEntry(*again, "Style/Default for New Drawings/Thin")->trigger();
    EXPECT_EQ(DrawingStylePresets::activeName(), "Thin");
    EXPECT_EQ(edits.count(), 0);
    EXPECT_TRUE(menuEntry(*DrawingContextMenu::build(*chart, level), "Style/Default for New Drawings/Thin")->isChecked());

    QSignalSpy created(&chart->events(), &ChartEvents::levelCreateRequested);
    const QPoint mid(int(chart->view().layout().plotLeft + 200), int(chart->view().layout().plotTop + 40));
    auto chartMenu = ChartContextMenu::build(*chart, ChartContextMenu::measure(*chart, mid, mid));
    // A zigzag is requested by the trigger alone, with no clicks on the plot, which makes it a
    // short way to see the style a new drawing gets.
    menuEntry(*chartMenu, "Drawings/Add ZigZag")->trigger();
    ASSERT_EQ(created.count(), 1);
    const auto zig = created.at(0).at(0).value<LevelObject>();
    EXPECT_EQ(zig.colorIndex, 5);
    EXPECT_EQ(zig.lineWidth, 3);
    EXPECT_EQ(zig.lineStyle, 2);

    // Applying the preset to a single drawing sends one edit with its values.
    LevelObject plain = dmLevel(4, LevelKind::Horizontal, 5001);
    // This level was never given to the chart, so the edit has to come from the object passed to
    // build.
    menuEntry(*DrawingContextMenu::build(*chart, plain), "Style/Apply Preset/Thin")->trigger();
    ASSERT_EQ(edits.count(), 1);
    const auto styled = edits.at(0).at(0).value<LevelObject>();
    EXPECT_EQ(styled.id, 4);
    EXPECT_EQ(styled.lineWidth, 3);
    EXPECT_EQ(styled.colorIndex, 5);

    // A cancelled or blank name saves nothing.
    seam.getText = [](const QString&, const QString&, const QString&, bool* ok) {
        *ok = true;
        // The prompt is accepted here, so it is the name that stops the save: nothing is left of
        // it after trimming.
        return QStringLiteral("   ");
    };
    menuEntry(*DrawingContextMenu::build(*chart, level), "Style/Save Style as Preset\u2026")->trigger();
    EXPECT_EQ(DrawingStylePresets::all().size(), 1);
}

TEST_F(ChartDrawingMenuTest, DeletingThePrimarySingleDrawingClearsTheSelectionFirst) {
    auto chart = chartOn();
    const LevelObject level = dmLevel(6, LevelKind::Horizontal, 5000);
    chart->drawings().setLevels({level});
    chart->drawings().selectOnly(6);
    // The selection is read inside the signal handler because a check after the trigger could not
    // tell which came first. Starting from false also fails the test if no request arrives.
    bool selectionEmptyAtRequest = false;
    QObject::connect(&chart->events(), &ChartEvents::levelDeleteRequested, chart.widget(), [&](qint64 id) {
        selectionEmptyAtRequest = id == 6 && chart->drawings().selectedIds().isEmpty();
    });
    auto menu = DrawingContextMenu::build(*chart, level);
    EXPECT_EQ(menuEntries(*menu).last(), "Delete Level");
    // With one drawing selected the labels carry no count.
    EXPECT_EQ(menuEntries(*menuEntry(*menu, "Style")->menu()).first(), "Line Width");
    menuEntry(*menu, "Delete Level")->trigger();
    EXPECT_TRUE(selectionEmptyAtRequest);
}

// A double click on a drawing without a direct editor opens the drawing's menu.
TEST_F(ChartDrawingMenuTest, DoubleClickOnAZoneOpensItsMenu) {
    auto chart = chartOn();
    chart->setEditsLevels(true);
    chart->drawings().setLevels({dmLevel(21, LevelKind::Zone, 4996, 5004)});
    // Drawing the scene sets the layout and leaves the hit records by which the double click finds
    // the zone.
    chart->scene().renderSceneToImage();
    QStringList seen;
    // The hook stands in for running the menu, which would wait for input. It copies the labels
    // and returns null, as when a menu is closed without a choice.
    ChartContextMenu::setExecHookForTest([&](QMenu& m) {
        seen = menuEntries(m);
        return static_cast<QAction*>(nullptr);
    });
    const CoordinateMapper m = chart->view().mapperFor(
        chart->view().layout().viewport, chart->view().layout().shownPriceLo, chart->view().layout().shownPriceHi);
    // 5000 is the middle of the zone from 4996 to 5004, so the point lies in its body, away from
    // both edges.
    const QPointF at(chart->view().layout().plotLeft + chart->view().layout().plotWidth / 2, m.priceToY(5000));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, chart.widget()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(chart.widget(), &dbl);
    // The hook refers to the local list seen, so it is removed before an assertion can leave the
    // test early.
    ChartContextMenu::setExecHookForTest(nullptr);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), "Mute Alert");
    EXPECT_EQ(seen.last(), "Delete Level");
    // The double click also selects the drawing whose menu it opens.
    EXPECT_EQ(chart->drawings().primarySelectedId(), 21);
}
