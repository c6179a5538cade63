// Every dialog and tool window of the terminal on the desks whose words run longest, with the
// terminal's look, at the size it opens: each label, button, check box, tab and column head shows
// its text whole. The sound lab's bottom row lost the ends of "Normalisieren" and
// "Test importieren" on a German desk, its buttons squeezed to the width their English needs.
#include "app/Subsystems.h"
#include "chart/ChartAppearanceDialog.h"
#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/OwnedChart.h"
#include "chart/StudyConfigDialog.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "film/EvalGymDialog.h"
#include "film/SimGymDialog.h"
#include "app/StudyEditorWindow.h"
#include "app/StudyPluginsDialog.h"
#include "journal/archive/JournalBackupDialog.h"
#include "journal/gallery/JournalDictationDialog.h"
#include "journal/import/AddTradeDialog.h"
#include "journal/import/CsvImportDialog.h"
#include "journal/window/TagEditorDialog.h"
#include "levels/alerts/AddAlertDialog.h"
#include "levels/alerts/BookAlertDialog.h"
#include "levels/alerts/ConditionalAlertDialog.h"
#include "services/EulaDialog.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/menus/MenuChrome.h"
#include "shell/windows/DataSourcesDialog.h"
#include "shell/windows/HotkeyCheatSheet.h"
#include "shell/windows/LoginGate.h"
#include "shell/windows/SymbolSearchDialog.h"
#include "shell/windows/SymbolSwitcherDialog.h"
#include "shell/windows/WorkspaceTemplatesDialog.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceSession.h"
#include "tools/BugReportDialog.h"
#include "trading/connections/ConnectionsWindow.h"
#include "trading/connections/ConnectionsWiring.h"
#include "trading/panels/OrderEntryWindow.h"
#include "voicedesk/SoundLabWindow.h"

#include "Deadlines.h"
#include "KeptPictures.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderLook.h"
#include "WidgetCaptionFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTest>
#include <QScrollArea>
#include <QSplitter>
#include <QScrollBar>

#include <DockWidget.h>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Every desk language: the Latin ones whose words run longest against English, and those set in
// other faces, whose lines run taller.
const char* const kLongLocales[] = {"de", "fr", "pt", "es", "it", "ja", "ko", "zh", "ar"};

struct Opened {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Each dialog a trader opens on its own, made as the terminal makes it. The chart dialogs open over
// a chart of their own with a study on it.
std::vector<Opened> everyDialog(ShellHost& window, const OwnedChart& chart, std::uint64_t study) {
    return {
        {"chart-appearance",
         [&chart] { return std::make_unique<ChartAppearanceDialog>(nullptr, chart.get(), QStringLiteral("chart-1")); }},
        {"study-config", [&chart, study] { return std::make_unique<StudyConfigDialog>(chart.get(), study); }},

        {"eula", [] { return std::unique_ptr<QWidget>(EulaDialog::build().release()); }},
        {"add-alert", [] { return std::make_unique<AddAlertDialog>(); }},
        {"conditional-alert", [] { return std::make_unique<ConditionalAlertDialog>(); }},
        {"book-alert", [] { return std::make_unique<BookAlertDialog>(nullptr, nullptr, QStringLiteral("ES")); }},
        {"sim-gym", [] { return std::make_unique<SimGymDialog>(); }},
        {"eval-gym", [] { return std::make_unique<EvalGymDialog>(); }},
        {"tag-editor", [] { return std::make_unique<TagEditorDialog>(); }},
        {"csv-import", [] { return std::make_unique<CsvImportDialog>(); }},
        {"add-trade", [] { return std::make_unique<AddTradeDialog>(); }},
        {"journal-backup", [] { return std::make_unique<JournalBackupDialog>(); }},
        {"symbol-search", [&window] { return std::make_unique<SymbolSearchDialog>(window.symbolBus()); }},
        {"hotkeys", [] { return std::make_unique<HotkeyCheatSheet>(); }},
        {"workspace-templates", [] { return std::make_unique<WorkspaceTemplatesDialog>([](auto) {}); }},
        {"data-sources", [] { return std::make_unique<DataSourcesDialog>(); }},
        {"login", [] { return std::make_unique<LoginGate>(); }},
        {"command-palette", [] { return std::make_unique<CommandPalette>(); }},
        {"connections", [&window] { return std::unique_ptr<QWidget>(makeConnectionsWindow(window).release()); }},
        {"bug-report", [] { return std::make_unique<BugReportDialog>(nullptr); }},
        {"study-plugins",
         [] { return std::make_unique<StudyPluginsDialog>(QStringList{QStringLiteral("vwap-bands.so")}); }},
        {"study-editor", [] { return std::make_unique<StudyEditorWindow>(); }},
        {"journal-dictation",
         [] {
             return std::make_unique<JournalDictationDialog>(QStringLiteral("took the long at the open"),
                                                             QStringLiteral("ES long"));
         }},
        {"symbol-switcher",
         [&window] {
             return std::make_unique<SymbolSwitcherDialog>(window.symbolBus(),
                                                           QStringList{QStringLiteral("ES"), QStringLiteral("NQ")});
         }},
    };
}

// A new trader's window, not shown, and a chart of its own with a study on it: every dialog a
// trader opens, made over them.
struct DialogsOfAWindow {
    DialogsOfAWindow(EngineHandle& engine, EventDispatcher& dispatcher)
        : core(&engine, &dispatcher), window(windowOf(core)), chart(&engine),
          study(chart->studies().addStudy(QStringLiteral("rr"))), dialogs(everyDialog(*window, chart, study)) {}
    static std::unique_ptr<ShellHost> windowOf(AppCore& core) {
        installSubsystems(core);
        return testkit::makeShellWindow(&core, nullptr, false);
    }
    AppCore core;
    std::unique_ptr<ShellHost> window;
    OwnedChart chart;
    std::uint64_t study;
    std::vector<Opened> dialogs;
};

// The tool windows a menu entry docks into the window, by their opener: the journal board opens
// under the desk, the width of the window.
struct Docked {
    const char* name;
    const char* opener;
    const char* className; // the panel's class, or the object name of the dock that holds it
};
const Docked kDocked[] = {
    {"sound-lab", "onAddSoundLabPanel", "quorvane::SoundLabWindow"},
    {"journal", "onAddJournalPanel", "quorvane::JournalWindow"},
    {"alerts", "onAddAlertsPanel", "alerts-panel"},
    {"auto-desk", "onAddAutoDeskPanel", "auto-desk-panel"},
    {"contract-specs", "onAddContractSpecsPanel", "contract-specs-panel"},
    {"notes", "onAddNotesPanel", "notes-panel"},
    {"position-calc", "onAddPositionCalcPanel", "position-calc-panel"},
    {"twap-slicer", "onAddTwapSlicerPanel", "twap-slicer-panel"},
};

class DialogTextsFitTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        setCurrentLocale(QStringLiteral("en"));
        testkit::TerminalFixture::TearDown();
    }

    // A new trader's main window of `core`, shown; empty when it never comes on screen.
    static std::unique_ptr<ShellHost> shownWindow(AppCore& core) {
        installSubsystems(core);
        std::unique_ptr<ShellHost> window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            window.reset();
        return window;
    }

    // The panel's own splitters that are hidden: its panes do not show.
    static void expectPanesShowing(const QWidget& panel) {
        // A board the trader has not turned to (a page of a stack behind the shown one) is not
        // a hidden pane.
        const auto onShownPage = [&panel](const QWidget* w) {
            for (; w && w != &panel; w = w->parentWidget())
                if (const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
                    if (stack->currentWidget() != w)
                        return false;
            return true;
        };
        for (const QSplitter* split : panel.findChildren<QSplitter*>())
            if (onShownPage(split))
                EXPECT_TRUE(split->isVisibleTo(&panel)) << "the panel's panes are hidden";
    }

    // The tool window its menu entry opens, once the desk's sizing passes have run.
    static QWidget* openAndSettle(ShellHost& window, const Docked& d) {
        if (const WorkspaceSession* session = WorkspaceSession::find(window))
            if (!QTest::qWaitFor([session] { return session->proportionPassesArmed == 0; }, testkit::kMustHappenMs))
                return nullptr;
        if (!window.openPanelByOpener(d.opener))
            return nullptr;
        QWidget* panel = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QWidget* c : window.findChildren<QWidget*>())
                    if (c->isVisible() && c->inherits(d.className))
                        panel = c;
                if (auto* dock = window.findChild<ads::CDockWidget*>(QString::fromLatin1(d.className)))
                    if (dock->widget() && dock->widget()->isVisible())
                        panel = dock->widget();
                const WorkspaceSession* session = WorkspaceSession::find(window);
                return panel && (!session || session->proportionPassesArmed == 0);
            },
            testkit::kMustHappenMs);
        if (!shown)
            return nullptr;
        // The splitters give the new column its room, and its scroll area the panel its width, in
        // layout requests the event loop runs one after another: on a busy machine the last pass
        // had run while they were still queued, and a panel was read at a width its dock had not
        // yet been given. Every geometry of the window left as it was by a whole pass of the loop.
        const auto geometries = [&window] {
            QList<QRect> out;
            for (const QWidget* c : window.findChildren<QWidget*>())
                out << c->geometry();
            return out;
        };
        const bool settled = QTest::qWaitFor(
            [&] {
                const QList<QRect> before = geometries();
                QApplication::processEvents();
                return geometries() == before;
            },
            testkit::kMustHappenMs);
        return settled ? panel : nullptr;
    }

    // Each text the window shows (its title, a label, a button, a tip) that the desk has its own
    // row for and still shows in English: built as a literal, no walk reaches a dialog opened
    // on the desk, and "Import…" stayed English beside its translated neighbours.
    static QStringList strandedEnglish(QWidget& window) {
        QStringList out;
        const auto check = [&out](const QString& shown) {
            const QString row = trProbe(shown);
            if (!shown.isEmpty() && !row.isEmpty() && row != shown)
                out << shown;
        };
        check(window.windowTitle());
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        widgets.prepend(&window);
        for (QWidget* w : widgets) {
            if (!w->isVisibleTo(&window) && w != &window)
                continue;
            check(w->toolTip());
            if (const auto* label = qobject_cast<QLabel*>(w))
                check(label->text());
            else if (const auto* button = qobject_cast<QAbstractButton*>(w))
                check(button->text());
            // A list's own rows (a library's group heads), not the data under them.
            else if (const auto* tree = qobject_cast<QTreeWidget*>(w))
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    check(tree->topLevelItem(i)->text(0));
        }
        out.removeDuplicates();
        return out;
    }

    // Every page of the window's tab widgets in turn, each kept as a picture and checked as it shows.
    static void checkEachPage(const char* code, const char* name, QWidget& window) {
        const auto check = [&](const QString& page) {
            testkit::keepPicture(
                window.grab().toImage(),
                QStringLiteral("dialog-%1-%2%3.png").arg(QLatin1String(code), QLatin1String(name), page));
            for (const QString& cut : testkit::captionsCutShort(window))
                ADD_FAILURE() << code << " " << name << page.toStdString() << ": " << cut.toStdString();
            for (const QString& english : strandedEnglish(window))
                ADD_FAILURE() << code << " " << name << page.toStdString()
                              << " shows in English: " << english.toStdString();
        };
        check(QString());
        // Each page in turn, and the page that showed back again.
        const auto turn = [&](auto* pages, const char* kind) {
            const int was = pages->currentIndex();
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                QApplication::processEvents();
                check(QStringLiteral("-%1%2").arg(QLatin1String(kind)).arg(i));
            }
            pages->setCurrentIndex(was);
        };
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
            if (tabs->isVisible())
                turn(tabs, "tab");
        // A stack turned by a list beside it (the broker pages of the connections window).
        for (QStackedWidget* stack : window.findChildren<QStackedWidget*>())
            if (stack->isVisible() && !qobject_cast<QTabWidget*>(stack->parentWidget()))
                turn(stack, "page");
    }
};

// The tool window as the menu entry opens it into a new trader's window, once the opening desk
// has settled: its contents all showing, as wide as its dock or narrower, every text whole.
TEST_F(DialogTextsFitTest, EveryDockedToolWindowShowsWholeInItsDockOnTheLongestDesks) {
    for (const char* code : kLongLocales) {
        setCurrentLocale(QString::fromLatin1(code));
        const testkit::TraderLook look;
        for (const Docked& d : kDocked) {
            SCOPED_TRACE(std::string(code) + " " + d.name);
            // A new trader's desk each time: the last window's saved layout stays behind.
            testkit::TerminalWorld fresh;
            ASSERT_TRUE(fresh.start());
            AppCore core(&fresh.engine, &fresh.dispatcher);
            const std::unique_ptr<ShellHost> windowOwner = shownWindow(core);
            ASSERT_NE(windowOwner, nullptr);
            ShellHost& window = *windowOwner;
            QWidget* panel = openAndSettle(window, d);
            ASSERT_NE(panel, nullptr);
            QApplication::processEvents();
            auto* scroll =
                qobject_cast<QScrollArea*>(panel->parentWidget() ? panel->parentWidget()->parentWidget() : nullptr);
            ASSERT_NE(scroll, nullptr) << "the docking library hosts the panel in its scroll area";
            testkit::keepPicture(window.grab().toImage(),
                                 QStringLiteral("window-%1-%2.png").arg(QLatin1String(code), QLatin1String(d.name)));
            testkit::keepPicture(scroll->grab().toImage(),
                                 QStringLiteral("docked-%1-%2.png").arg(QLatin1String(code), QLatin1String(d.name)));
            expectPanesShowing(*panel);
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
                << "the panel is " << panel->width() << " px wide (at least " << panel->minimumSizeHint().width()
                << ") in its dock's " << scroll->viewport()->width();
            for (const QString& cut : testkit::captionsCutShort(*panel))
                ADD_FAILURE() << cut.toStdString();
            // A pane of it that scrolls sideways hides the ends of its texts: the journal's trade
            // pane was given 242 px on a German desk, its replay button needing 291.
            for (const QScrollArea* pane : panel->findChildren<QScrollArea*>())
                if (pane->isVisible())
                    EXPECT_EQ(pane->horizontalScrollBar()->maximum(), 0)
                        << "a pane of " << pane->widget()->minimumSizeHint().width() << " px shown in "
                        << pane->viewport()->width();
        }
    }
}

// The sound lab in the 367 px column a busy desk left its dock: the Cue column kept a fixed
// 180 px and the Event column, its head "Ereignis", was squeezed to 23 px.
TEST_F(DialogTextsFitTest, TheSoundLabInANarrowDockKeepsItsColumnHeadsWhole) {
    for (const char* code : kLongLocales) {
        setCurrentLocale(QString::fromLatin1(code));
        const testkit::TraderLook look;
        SoundLabWindow lab;
        lab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lab));
        SCOPED_TRACE(code);
        lab.resize(367, 800);
        QApplication::processEvents();
        testkit::keepPicture(lab.grab().toImage(), QStringLiteral("soundlab-367-%1.png").arg(QLatin1String(code)));
        for (const QString& cut : testkit::captionsCutShort(lab))
            ADD_FAILURE() << cut.toStdString();
    }
}

// A desk chosen while the sound lab is open hides the columns it leaves empty, and took the lab's
// own splitter for one: the lab came back blank, its title and status line over an empty ground.
TEST_F(DialogTextsFitTest, ADeskChosenWithAToolWindowOpenLeavesItsPanesShowing) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = shownWindow(core);
    ASSERT_NE(windowOwner, nullptr);
    ShellHost& window = *windowOwner;
    for (const Docked& d : kDocked) {
        SCOPED_TRACE(d.name);
        QWidget* panel = openAndSettle(window, d);
        ASSERT_NE(panel, nullptr);
        workspace::applyPreset(window, QStringLiteral("pennystocks"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return WorkspaceSession::of(window).proportionPassesArmed == 0; },
                                    testkit::kMustHappenMs));
        panel = openAndSettle(window, d);
        ASSERT_NE(panel, nullptr);
        // A tool window without panes of its own has none to lose; the sound lab has.
        if (panel->findChildren<QSplitter*>().isEmpty()) {
            EXPECT_STRNE(d.name, "sound-lab");
            continue;
        }
        expectPanesShowing(*panel);
    }
}

// Each dialog on its own at the size it opens, every tab of it in turn.
TEST_F(DialogTextsFitTest, EveryDialogShowsItsTextsWholeOnTheLongestDesks) {
    const DialogsOfAWindow every(engine, dispatcher);
    ASSERT_NE(every.study, 0u);
    const std::vector<Opened>& opened = every.dialogs;
    for (const char* code : kLongLocales) {
        setCurrentLocale(QString::fromLatin1(code));
        const testkit::TraderLook look;
        for (const Opened& o : opened) {
            SCOPED_TRACE(std::string(code) + " " + o.name);
            const std::unique_ptr<QWidget> w = o.make();
            w->show();
            QApplication::processEvents();
            checkEachPage(code, o.name, *w);
            w->hide();
        }
    }
}

// A standard button's words ("OK", "Cancel") are the desk's own. The walk that brings a dialog into
// the desk's language read Qt's "OK" back as another desk's word for "PASS" and showed the German
// for that: the chart appearance dialog asked a German trader to confirm with "ERFÜLLT". Each
// dialog opened on each desk, and kept open across the switch to the next, reads its own words.
TEST_F(DialogTextsFitTest, EveryDialogsStandardButtonsReadTheirOwnWordsOnEveryDesk) {
    const DialogsOfAWindow every(engine, dispatcher);
    ASSERT_NE(every.study, 0u);
    const std::vector<Opened>& dialogs = every.dialogs;
    ShellHost& window = *every.window;
    // Each standard button of a dialog by its role, with the words it shows.
    const auto buttonWords = [](const QWidget& dialog) {
        std::map<int, QString> out;
        for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
            for (QAbstractButton* button : box->buttons())
                if (const int role = box->standardButton(button); role != QDialogButtonBox::NoButton)
                    out[role] = button->text();
        return out;
    };
    // Shown as the terminal shows a dialog, once the walks a show starts have run.
    const auto opened = [](const Opened& o) {
        std::unique_ptr<QWidget> w = o.make();
        w->show();
        QApplication::processEvents();
        QApplication::processEvents();
        return w;
    };
    const char* const desks[] = {"es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar", "en"};
    std::vector<std::unique_ptr<QWidget>> left;
    for (const char* code : desks) {
        menus::switchLanguage(window, QString::fromLatin1(code));
        QApplication::processEvents();
        for (size_t i = 0; i < dialogs.size(); ++i) {
            const Opened& o = dialogs[i];
            SCOPED_TRACE(std::string(code) + " " + o.name);
            std::unique_ptr<QWidget> built = o.make();
            // The words as the dialog made them: Qt's English, or a word the dialog chose on this desk.
            std::map<int, QString> want = buttonWords(*built);
            for (auto& [role, words] : want)
                if (const QString row = trProbe(words); !row.isEmpty())
                    words = row;
            const std::unique_ptr<QWidget> fresh = opened(o);
            EXPECT_EQ(buttonWords(*fresh), want) << "opened on the desk";
            if (!left.empty())
                EXPECT_EQ(buttonWords(*left[i]), want) << "open across the switch";
        }
        left.clear();
        for (const Opened& o : dialogs)
            left.push_back(opened(o));
    }
}

// The order ticket at its narrowest, on the longest-worded desks: each form label, side and
// button reads whole, so the trader knows which box is the stop and which the limit.
TEST_F(DialogTextsFitTest, TheOrderTicketReadsWholeAtItsNarrowestOnTheLongestDesks) {
    for (const char* code : kLongLocales) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        const testkit::TraderLook look;
        OrderEntryWindow ticket(&engine);
        retranslateWidgetSubtree(&ticket);
        ticket.resize(ticket.minimumSize());
        ticket.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ticket));
        QApplication::processEvents();
        testkit::keepPicture(ticket.grab().toImage(),
                             QStringLiteral("ticket-%1-narrowest.png").arg(QLatin1String(code)));
        for (const QString& cut : testkit::captionsCutShort(ticket))
            ADD_FAILURE() << cut.toStdString();
        // The button that clears the form says the verb every dialog's Cancel says, not the
        // order event's noun ("ANNULATION", "CANCELAMENTO").
        EXPECT_EQ(ticket.cancelButton()->text(), tr_("Cancel").toUpper());
    }
}

// The hotkey sheet of a new trader's window on every desk, at the size it opens. A category that
// is a menu path ("Macro > Catalysts & Securities > Penny Scanner Panels") stayed English on
// every desk and, its column as wide as that path, cut most command names to a few letters.
TEST_F(DialogTextsFitTest, TheHotkeySheetShowsItsCategoriesInTheDesksWordsAndItsCommandNamesWhole) {
    // The commands of this window only, as in a trader's process: the earlier windows' stay in
    // the process-wide registry.
    CommandRegistry::instance().clearForTest();
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> window = shownWindow(core);
    ASSERT_TRUE(window);
    for (const char* code : {"en", "es", "zh", "ko", "de", "fr", "ja", "pt", "it", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        const testkit::TraderLook look;
        HotkeyCheatSheet sheet(window.get());
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QTableWidget& table = *sheet.table();
        testkit::keepPicture(sheet.grab().toImage(), QStringLiteral("hotkeys-%1.png").arg(QLatin1String(code)));
        ASSERT_GT(table.rowCount(), 0);
        // The desks written without Latin letters show no English word in a category ("FX" is one
        // of theirs).
        const bool latinDesk = QByteArrayView("en es de fr pt it").contains(QByteArrayView(code));
        QSet<QString> english;
        int whole = 0;
        const QFontMetrics metrics(table.font());
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString category = table.item(row, 0)->text();
            if (!latinDesk && category.contains(QRegularExpression(QStringLiteral("[A-Za-z][a-z]{2}"))))
                english.insert(category);
            // A cell's text with the view's margins on either side.
            if (metrics.horizontalAdvance(table.item(row, 1)->text()) + 8 <= table.columnWidth(1))
                ++whole;
        }
        EXPECT_TRUE(english.isEmpty()) << QStringList(english.cbegin(), english.cend()).join(" | ").toStdString();
        // The palette heads its commands with the same categories, in the same words.
        window->onShowCommandPalette();
        CommandPalette* palette = window->commandPalette();
        ASSERT_NE(palette, nullptr);
        palette->queryEdit()->clear();
        // An Add Panel path ("Macro > Catalysts & Securities > …") written as the registry keeps it.
        QSet<QString> englishPaths;
        for (const Command& command : CommandRegistry::instance().all())
            if (command.category.contains(QLatin1String(" > ")))
                englishPaths.insert(command.category.toUpper());
        ASSERT_FALSE(englishPaths.isEmpty());
        QSet<QString> englishHeads;
        int heads = 0;
        for (int row = 0; row < palette->listWidget()->count(); ++row) {
            const QListWidgetItem* item = palette->listWidget()->item(row);
            if (item->flags() != Qt::NoItemFlags)
                continue;
            ++heads;
            if (!latinDesk && englishPaths.contains(item->text()))
                englishHeads.insert(item->text());
        }
        palette->hide();
        EXPECT_GT(heads, 1);
        EXPECT_TRUE(englishHeads.isEmpty())
            << QStringList(englishHeads.cbegin(), englishHeads.cend()).join(" | ").toStdString();
        // Most names whole (the panels' own long titles may end in an ellipsis): the widest path
        // left between one and ninety of some 570 whole.
        EXPECT_GE(whole * 2, table.rowCount()) << whole << " of " << table.rowCount() << " command names whole";
    }
}

} // namespace
} // namespace quorvane
