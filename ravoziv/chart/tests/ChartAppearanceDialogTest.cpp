// A chart's own appearance dialog, run as the chart's menu runs it: each edit shown on the chart,
// OK storing the override, Cancel putting colours and override back, an untouched OK writing
// nothing, and a chart closed while the dialog is open.
#include <QApplication>
#include <QDialog>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include "chart/OwnedChart.h"
#include "Sandbox.h"
#include "chart/ChartAppearanceDialog.h"
#include "chart/ChartThemeEditor.h"
#include "chart/ChartThemeSettings.h"

using namespace quorvane;

namespace {

// Drives the appearance dialog mostly through its modal run and then checks the chart's colours,
// its override name and the stored overrides. Since customizeChartTheme returns only once the
// dialog is closed, a test arms onDialog first; its timer finds the open dialog, edits through the
// editor and closes it. The tests share this one storage key, and each opens a Sandbox before it
// touches a chart.
const QString kKey = QStringLiteral("chartV3extra#7");

// Acts on the next modal dialog with its editor, then closes it with that result.
void onDialog(std::function<void(ChartThemeEditor*)> act, bool accept) {
    // The dialog does not exist yet when a test calls this, hence the polling. The timer has no
    // parent, so it has to delete itself.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before acting, so one dialog is handled once even if the action runs events. The
        // deletion is deferred because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        if (act)
            act(dialog->findChild<ChartThemeEditor*>());
        accept ? dialog->accept() : dialog->reject();
    });
    poll->start();
}

// Answers a swatch click with a fixed red instead of waiting for a choice. The chooser is static,
// so the destructor clears it to keep it out of later tests.
struct RedChooser {
    RedChooser() {
        ChartThemeEditor::setColourChooser(
            [](QWidget*, const QColor&, const QString&, bool) { return std::optional<QColor>(QColor(200, 0, 0)); });
    }
    ~RedChooser() { ChartThemeEditor::setColourChooser({}); }
};

TEST(ChartAppearanceDialog, EditsShowLiveAndOkStoresTheOverride) {
    testkit::Sandbox sandbox;
    RedChooser red;
    const OwnedChart owned;
    ChartParts& chart = *owned;
    chart.setSymbol(QStringLiteral("NQ"));
    uint32_t seenLive = 0;
    onDialog(
        [&](ChartThemeEditor* editor) {
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->window()->windowTitle(), "Chart Appearance \u2014 NQ");
            editor->onSwatchClicked(0);
            seenLive = chart.chartTheme().bg;
        },
        true);
    customizeChartTheme(nullptr, &chart, kKey);
    // The chooser's QColor(200, 0, 0) as ARGB: alpha 255 is FF and red 200 is C8.
    EXPECT_EQ(seenLive, 0xFFC80000u) << "the chart showed the edit while the dialog was open";
    EXPECT_EQ(chart.chartTheme().bg, 0xFFC80000u);
    EXPECT_EQ(chart.themeOverrideName(), "custom");
    const QJsonObject stored = readChartThemeOverrides();
    ASSERT_TRUE(stored.value(kKey).isObject());
    EXPECT_EQ(stored.value(kKey).toObject().value("bg").toString(), "#FFC80000");
}

TEST(ChartAppearanceDialog, CancelPutsTheColoursAndTheOverrideBack) {
    testkit::Sandbox sandbox;
    RedChooser red;
    const OwnedChart owned;
    ChartParts& chart = *owned;
    chart.setChartTheme(*ChartTheme::preset(QStringLiteral("crt")));
    chart.setThemeOverrideName(QStringLiteral("crt"));
    const uint64_t before = chart.chartTheme().signature();
    onDialog([](ChartThemeEditor* editor) { editor->onSwatchClicked(3); }, false);
    customizeChartTheme(nullptr, &chart, kKey);
    EXPECT_EQ(chart.chartTheme().signature(), before);
    EXPECT_EQ(chart.themeOverrideName(), "crt");
    EXPECT_TRUE(readChartThemeOverrides().isEmpty());
}

TEST(ChartAppearanceDialog, AnUntouchedOkWritesNothingForAFollowerAndThePresetForAnOverride) {
    testkit::Sandbox sandbox;
    const OwnedChart followerChart;
    ChartParts& follower = *followerChart;
    onDialog({}, true);
    customizeChartTheme(nullptr, &follower, kKey);
    EXPECT_TRUE(follower.themeOverrideName().isEmpty());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("chartV3/themeOverrides")));

    const OwnedChart classicChart;
    ChartParts& classic = *classicChart;
    classic.setChartTheme(*ChartTheme::preset(QStringLiteral("classic")));
    classic.setThemeOverrideName(QStringLiteral("classic"));
    onDialog({}, true);
    customizeChartTheme(nullptr, &classic, kKey);
    // An untouched preset is stored as its bare name, a string, whereas an edited theme is stored
    // as an object of colours.
    EXPECT_EQ(readChartThemeOverrides().value(kKey).toString(), "classic");
    EXPECT_EQ(classic.themeOverrideName(), "classic");
}

TEST(ChartAppearanceDialog, AChartClosedWhileTheDialogIsOpenIsLeftAlone) {
    testkit::Sandbox sandbox;
    RedChooser red;
    ChartParts* chart = partsOf(makeChart(nullptr));
    // Built directly rather than through customizeChartTheme, so the chart can be destroyed
    // between the edit and settle.
    ChartAppearanceDialog dialog(nullptr, chart, kKey);
    dialog.editor()->onSwatchClicked(0);
    // The raw chart pointer dangles from here on, so the test must not use it again.
    delete chart->widget();
    dialog.settle(true);
    EXPECT_TRUE(readChartThemeOverrides().isEmpty());
}

} // namespace
