// "Configure Study..." in the window's Custom Studies menu: with no studies it says how to add
// one; otherwise the trader picks a study of the primary chart by name and its settings dialog
// edits that study, and a cancelled pick opens nothing.
#include "app/StudyPresets.h"
#include "app/StudyPluginWiring.h"
#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "chart/StudyConfigDialog.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"
#include "studies/StudyManager.h"

#include "ModalAnswers.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TrendArchitectOff.h"

#include <QSettings>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane {
namespace {

using ModalAnswers = apptest::ModalAnswers;

// Drives the menu entry end to end: each case triggers the real action in a shell window and
// answers the dialogs that follow through ModalAnswers, then checks the dialog titles and the
// chart's study inputs. SetUp opens the terminal twice, so the cases run on a window restarted
// after Trend Architect was removed. The window is built on a raw pointer to the core, so it has
// to be destroyed first wherever the two are torn down.
class ConfigureStudyMenu : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // Set before any menu is built, because entry() finds the action by its English text.
        setCurrentLocale(QStringLiteral("en"));
        // A trader who took Trend Architect off its chart and started again: the chart holds only
        // what the cases put on it.
        open();
        apptest::takeTrendArchitectOff(*window);
        window.reset();
        core.reset();
        open();
    }
    // Call it only with window and core both reset: assigning a new core destroys the old one,
    // which a window still open would go on pointing to. The registrations come before the window
    // that is built from that core.
    void open() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerChartDock(*core);
        registerStudyPlugins(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, true);
    }
    void TearDown() override {
        window.reset();
        core.reset();
    }
    QAction* entry() const { return menus::findEntry(window->menuBar(), QStringLiteral("&Configure Study...")); }
    // Reads the value back from the chart's study rather than from a dialog; -1 means the study
    // has no input keyed "period".
    static int64_t period(ChartParts& chart, uint64_t id) {
        for (const studies::InputRow& row : chart.studies().studyInputs(id))
            if (row.spec.key == "period")
                return row.value.intValue;
        return -1;
    }

    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

TEST_F(ConfigureStudyMenu, WithoutStudiesItSaysHowToAddOne) {
    QAction* configure = entry();
    ASSERT_NE(configure, nullptr) << "no Configure Study entry in the menu bar";
    EXPECT_TRUE(configure->isEnabled());
    QString text;
    // The answer is set up before the trigger because the dialog is handled while trigger() runs.
    // The labels are read before accept() closes it.
    ModalAnswers answers({[&](QDialog* d) {
        for (QLabel* label : d->findChildren<QLabel*>())
            text += label->text();
        d->accept();
    }});
    configure->trigger();
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Custom Studies")});
    EXPECT_TRUE(text.contains(QStringLiteral("No active studies. Add one from Custom Studies \u203a Add Study.")))
        << text.toStdString();
}

TEST_F(ConfigureStudyMenu, ThePickedStudyIsEditedOnThePrimaryChart) {
    ChartParts* chart = bringUpPrimaryChart(*window);
    ASSERT_NE(chart, nullptr);
    const uint64_t sma = chart->studies().addStudy(QStringLiteral("sma"));
    const uint64_t ema = chart->studies().addStudy(QStringLiteral("ema"));
    ASSERT_NE(sma, 0u);
    ASSERT_NE(ema, 0u);
    const QList<QPair<QString, quint64>> studies = chart->studies().activeStudies();
    ASSERT_EQ(studies.size(), 2);
    // Both periods are taken before any dialog opens, as the baseline for the checks at the end.
    const int64_t smaPeriod = period(*chart, sma);
    const int64_t emaPeriod = period(*chart, ema);
    ASSERT_GT(emaPeriod, 0);

    // Cancelled: nothing opens.
    {
        ModalAnswers answers({[](QDialog* d) { d->reject(); }});
        entry()->trigger();
        // A single title shows that the settings dialog did not follow the cancelled pick.
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Configure Study")});
    }

    // The second study picked by name; its period edited in the dialog reaches the chart at once.
    QStringList offered;
    ModalAnswers answers({[&](QDialog* d) {
                              QComboBox* combo = d->findChild<QComboBox*>();
                              ASSERT_NE(combo, nullptr);
                              for (int i = 0; i < combo->count(); ++i)
                                  offered << combo->itemText(i);
                              // Index 1 is the second name offered, which the comparison with
                              // studies[1] below ties to the chart's own order.
                              combo->setCurrentIndex(1);
                              d->accept();
                          },
                          [&](QDialog* d) {
                              // Both dialogs carry the same title, so only the cast tells the
                              // settings dialog from the picker.
                              EXPECT_NE(qobject_cast<StudyConfigDialog*>(d), nullptr);
                              QSpinBox* spin = d->findChild<QSpinBox*>();
                              ASSERT_NE(spin, nullptr);
                              // Relies on the first spin box found being the period, and on the
                              // raised value lying within its range, since QSpinBox clamps. A
                              // period of 20 would become 27.
                              spin->setValue(int(emaPeriod) + 7);
                              d->accept();
                          }});
    entry()->trigger();
    // The outer parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(answers.titles, (QStringList{QStringLiteral("Configure Study"), QStringLiteral("Configure Study")}));
    EXPECT_EQ(offered, (QStringList{studies[0].first, studies[1].first}));
    EXPECT_EQ(period(*chart, ema), emaPeriod + 7);
    EXPECT_EQ(period(*chart, sma), smaPeriod) << "the other study is untouched";
}

} // namespace
} // namespace quorvane
