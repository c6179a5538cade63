// The study editor's two hand-offs to the window: a loaded build brings up the primary chart
// and re-creates that type's studies on it keeping their inputs (or adds one), and a wind-tunnel
// request aims at the chart's first study of the type (adding one when there is none). The
// editor opened from the Custom Studies menu is connected to both.
#include "app/StudyPresets.h"
#include "app/StudyEditorWindow.h"
#include "app/StudyPluginWiring.h"
#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "core/Translation.h"
#include "panels/CatalogRegistration.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"
#include "studies/CodeEditor.h"
#include "studies/StudyCompiler.h"
#include "studies/StudyManager.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TrendArchitectOff.h"

#include <QSettings>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

class StudyEditorHandoffTest : public testkit::TerminalFixture {
protected:
    // The window of a trader who took Trend Architect off its chart and started again: the chart
    // holds only what the cases put on it.
    std::unique_ptr<ShellHost> window() {
        setCurrentLocale(QStringLiteral("en"));
        {
            std::unique_ptr<ShellHost> before = open();
            apptest::takeTrendArchitectOff(*before);
        }
        return open();
    }
    std::unique_ptr<ShellHost> open() {
        core.reset();
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        buildPanelCatalog(*core);
        menus::registerMenus(*core);
        registerChartDock(*core);
        registerStudyPlugins(*core);
        return testkit::makeShellWindow(core.get(), nullptr, true);
    }
    static int64_t period(ChartParts& chart, uint64_t id) {
        for (const studies::InputRow& row : chart.studies().studyInputs(id))
            if (row.spec.key == "period")
                return row.value.intValue;
        return -1;
    }
    static QAction* editorEntry(ShellHost& w) {
        for (QAction* top : w.menuBar()->actions())
            if (QMenu* menu = top->menu())
                for (QAction* a : menu->actions())
                    if (a->property("i18nEnglish").toString() == QLatin1String("Study &Editor..."))
                        return a;
        return nullptr;
    }
    std::unique_ptr<AppCore> core;
};

TEST_F(StudyEditorHandoffTest, ALoadedBuildReplacesItsStudiesOnTheChartKeepingTheirInputs) {
    auto w = window();
    ASSERT_EQ(partsOf(PrimaryChartRegistry::of(*w)->primary()), nullptr) << "no chart before the hand-off";

    // No chart yet: it is brought up and one study of the type is added.
    const uint64_t first = onStudyEditorLoaded(*w, QStringLiteral("sma"));
    ChartParts* chart = partsOf(PrimaryChartRegistry::of(*w)->primary());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(chart->studies().studyCount(), 1);
    chart->studies().setStudyInput(first, "period", studies::InputValue::ofInt(33));
    chart->studies().addStudy(QStringLiteral("ema"));

    // A second build of the same type re-creates that study with its inputs; others stay.
    const uint64_t second = onStudyEditorLoaded(*w, QStringLiteral("sma"));
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first) << "the study was re-created from the new build";
    EXPECT_EQ(chart->studies().studyCount(), 2);
    EXPECT_EQ(period(*chart, second), 33);
    EXPECT_TRUE(chart->studies().hasStudyType(QStringLiteral("ema")));

    // A type the registry does not know adds nothing.
    EXPECT_EQ(onStudyEditorLoaded(*w, QStringLiteral("no.such.study")), 0u);
    EXPECT_EQ(chart->studies().studyCount(), 2);
}

TEST_F(StudyEditorHandoffTest, AWindTunnelRequestAimsAtTheFirstStudyOfItsTypeOrAddsOne) {
    auto w = window();
    const uint64_t sma = onStudyEditorLoaded(*w, QStringLiteral("sma"));
    ChartParts* chart = partsOf(PrimaryChartRegistry::of(*w)->primary());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(onStudyEditorWindTunnel(*w, QStringLiteral("sma")), sma);
    EXPECT_EQ(chart->studies().studyCount(), 1);
    const uint64_t rsi = onStudyEditorWindTunnel(*w, QStringLiteral("rsi"));
    EXPECT_NE(rsi, 0u);
    EXPECT_EQ(chart->studies().studyCount(), 2);
    EXPECT_EQ(onStudyEditorWindTunnel(*w, QStringLiteral("no.such.study")), 0u);
}

TEST_F(StudyEditorHandoffTest, TheEditorFromTheMenuHandsItsLoadedStudyToTheChart) {
    auto w = window();
    QAction* entry = editorEntry(*w);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    auto* editor = w->findChild<StudyEditorWindow*>();
    ASSERT_NE(editor, nullptr);
    emit editor->studyLoaded(QStringLiteral("sma"));
    ChartParts* chart = partsOf(PrimaryChartRegistry::of(*w)->primary());
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->studies().hasStudyType(QStringLiteral("sma")));
    // Reopening finds the same editor: closing only hid it.
    editor->close();
    entry->trigger();
    EXPECT_EQ(w->findChild<StudyEditorWindow*>(), editor);
    EXPECT_TRUE(editor->isVisible());
}

// What the trader typed in the editor, a long source with letters outside ASCII among it, is
// there again after a quit and a new start, with the study's name; a draft this build cannot
// read is kept aside, named in the log, and the template stands in for it.
TEST_F(StudyEditorHandoffTest, TheEditorsDraftOutlivesAQuitAndADamagedOneIsKeptAside) {
    QString typed;
    {
        auto w = window();
        editorEntry(*w)->trigger();
        auto* editor = w->findChild<StudyEditorWindow*>();
        ASSERT_NE(editor, nullptr);
        editor->nameField()->selectAll();
        QTest::keyClicks(editor->nameField(), QStringLiteral("delta_band"));
        editor->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->editor(), QStringLiteral("// "));
        // Letters outside ASCII arrive as an input method commits them.
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\u0394 \u00fcber"));
        QCoreApplication::sendEvent(editor->editor(), &commit);
        QTest::keyClicks(editor->editor(), QStringLiteral(" den Schlusskurs"));
        QString pasted;
        for (int i = 0; i < 5000; ++i)
            pasted += QStringLiteral("// row %1 of a long study\n").arg(i);
        editor->editor()->insertPlainText(pasted);
        typed = editor->editor()->toPlainText();
        ASSERT_TRUE(typed.contains(QString::fromUtf8("\u0394 \u00fcber")));
    } // the terminal quits with the editor open, before the draft's own timer ran
    {
        auto w = open();
        editorEntry(*w)->trigger();
        auto* editor = w->findChild<StudyEditorWindow*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->nameField()->text(), QStringLiteral("delta_band"));
        EXPECT_TRUE(editor->editor()->toPlainText() == typed) << "the source came back as it was typed";
    }

    const QString draft = StudyEditorWindow::draftPath();
    const QByteArray torn = QByteArrayLiteral("{\"name\": \"delta_band\", \"source\": \"// half a wr");
    {
        QFile file(draft);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(torn);
    }
    auto w = open();
    editorEntry(*w)->trigger();
    auto* editor = w->findChild<StudyEditorWindow*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editor()->toPlainText(), studies::StudyCompiler::templateSource());
    const QString log = editor->logView()->toPlainText();
    EXPECT_TRUE(log.contains(QString::fromUtf8("\u2717 The saved draft couldn't be read (")) &&
                log.contains(draft + QStringLiteral(".unreadable")))
        << log.toStdString();
    QTest::keyClicks(editor->editor(), QStringLiteral("// new"));
    editor->close(); // hiding keeps the draft
    QFile kept(draft + QStringLiteral(".unreadable"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), torn) << "the next save must not write over the damaged draft";
    QFile saved(draft);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("// new"));
    saved.close();

    // Torn again at a later start: this draft goes beside the one kept before, which stays.
    w.reset();
    {
        QFile file(draft);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"source\": ");
    }
    auto again = open();
    editorEntry(*again)->trigger();
    ASSERT_NE(again->findChild<StudyEditorWindow*>(), nullptr);
    kept.close();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), torn) << "the first damaged draft is still kept";
    QFile second(draft + QStringLiteral(".unreadable-2"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), QByteArray("{\"source\": "));
}

} // namespace
} // namespace quorvane
