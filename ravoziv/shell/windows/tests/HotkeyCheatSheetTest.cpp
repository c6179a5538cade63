// The cheat sheet over a registry of test commands: columns and colours, the typed filter,
// placeholders, Return and double click running commands, an empty set and a stored override.
#include <QLineEdit>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "core/Translation.h"
#include "WindowPictures.h"
#include "render/mnemonics.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/windows/HotkeyCheatSheet.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

// Foregrounds expected in the code and key columns: grey for the placeholder dash, orange for a
// real code or key.
const QColor kDimGrey(85, 90, 96);
const QColor kKeyOrange(255, 107, 53);

// Fills the command registry with five commands whose handlers only note their id in `ran`, so a
// test can tell what the sheet ran and in which order. The registry is one shared instance, hence
// the clearing both before and after each test.
class HotkeyCheatSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        CommandRegistry::instance().clearForTest();
        // Borrowed from the mnemonics table, so this one command is sure to have a code. The table
        // must not be empty.
        codedId = QString::fromLatin1(mnemonics::table().front().commandId);
        const auto add = [this](const QString& id, const QString& title, const QString& category,
                                const QString& shortcut) {
            // The handler keeps a copy of the id but points at the fixture, so it must not stay
            // registered after the fixture is gone; TearDown sees to that.
            CommandRegistry::instance().registerCommand({id, title, category, shortcut, [this, id] { ran << id; }});
        };
        // The set is chosen for the filter and placeholder tests: Beta has no key, Gamma has
        // "Ctrl" in its title but not in its key, and the four test ids have no code.
        add("test.alpha", "Chart: Alpha", "Charts", "Ctrl+Shift+A");
        add("test.beta", "Chart: Beta", "Charts", "");
        add("test.gamma", "Ctrl Room: Gamma", "Trading", "F5");
        add("test.delta", "Alert: Delta", "Alerts", "Alt+D");
        add(codedId, "Panel: Coded", "Panels", "F9");
    }
    void TearDown() override { CommandRegistry::instance().clearForTest(); }

    // Finds the row by the id stored in its first cell, because the sheet sorts and the
    // registration order says nothing about rows. Hidden rows count too; -1 means the id is not
    // listed.
    static int rowOf(const HotkeyCheatSheet& s, const QString& id) {
        for (int r = 0; r < s.table()->rowCount(); ++r)
            if (s.table()->item(r, 0)->data(Qt::UserRole).toString() == id)
                return r;
        return -1;
    }
    // Shortcuts of a dialog answer only while its window is the active one.
    static void open(HotkeyCheatSheet& s) {
        s.show();
        s.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    }
    // Ids of the rows the filter left visible, from top to bottom, so a comparison checks the
    // order as well.
    static QStringList shownIds(const HotkeyCheatSheet& s) {
        QStringList out;
        for (int r = 0; r < s.table()->rowCount(); ++r)
            if (!s.table()->isRowHidden(r))
                out << s.table()->item(r, 0)->data(Qt::UserRole).toString();
        return out;
    }

    Sandbox sandbox;
    QString codedId;
    QStringList ran;
};

} // namespace

TEST_F(HotkeyCheatSheetTest, ListsEveryCommandSortedWithColoursPlaceholdersAndTheEffectiveKey) {
    // Stored before the sheet is built, so the override is already there when the rows are filled.
    QSettings().setValue("hotkeys/test.delta", "Ctrl+9");
    HotkeyCheatSheet sheet;
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Hotkey Cheat Sheet"));
    QTableWidget* t = sheet.table();
    ASSERT_EQ(t->rowCount(), 5);
    ASSERT_EQ(t->columnCount(), 4);
    EXPECT_EQ(t->horizontalHeaderItem(2)->text(), QStringLiteral("Code"));
    // Sorted by category, then title.
    EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("Alert: Delta"));
    EXPECT_EQ(t->item(1, 1)->text(), QStringLiteral("Chart: Alpha"));
    // The sheet opens with its first row current and selected, ready for Return.
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_TRUE(t->item(0, 0)->isSelected());

    const int delta = rowOf(sheet, "test.delta");
    EXPECT_EQ(t->item(delta, 3)->text(), QStringLiteral("Ctrl+9")); // the override, not Alt+D
    const int beta = rowOf(sheet, "test.beta");
    EXPECT_EQ(t->item(beta, 3)->text(), QStringLiteral("—"));
    EXPECT_EQ(t->item(beta, 3)->foreground().color(), kDimGrey);
    EXPECT_EQ(t->item(beta, 2)->text(), QStringLiteral("—"));
    EXPECT_EQ(t->item(beta, 0)->foreground().color(), QColor(224, 71, 158));
    const int alpha = rowOf(sheet, "test.alpha");
    EXPECT_EQ(t->item(alpha, 3)->foreground().color(), kKeyOrange);
    const int coded = rowOf(sheet, codedId);
    EXPECT_EQ(t->item(coded, 2)->text(), mnemonics::codeFor(codedId.toStdString()));
    EXPECT_EQ(t->item(coded, 2)->foreground().color(), kKeyOrange);
    // Every cell of a row carries the id, so the command can be read from whichever column is at
    // hand.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(t->item(coded, c)->data(Qt::UserRole).toString(), codedId);
    EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    windowtest::grab(sheet, "hotkey_cheat_sheet");
}

TEST_F(HotkeyCheatSheetTest, TypingFiltersAcrossColumnsAndANonMatchKeepsTheSelection) {
    HotkeyCheatSheet sheet;
    open(sheet);
    QTest::keyClicks(sheet.filterField(), "ctrl");
    // "Ctrl+Shift+A" by shortcut, "Ctrl Room" by title, in any letter case.
    EXPECT_EQ(shownIds(sheet), (QStringList{"test.alpha", "test.gamma"}));
    // The current row moves to the first match, here from Delta, which the filter has hidden.
    EXPECT_EQ(sheet.table()->currentRow(), rowOf(sheet, "test.alpha"));

    sheet.filterField()->clear();
    // Spaces around the text and its letter case are ignored; this matches Gamma by its category.
    QTest::keyClicks(sheet.filterField(), "  TRADING ");
    EXPECT_EQ(shownIds(sheet), QStringList{"test.gamma"});
    const int selected = sheet.table()->currentRow();
    // These keys are added to the text already there, so the filter now reads "TRADING xyz" and
    // hides all rows, while the current row stays where it was.
    QTest::keyClicks(sheet.filterField(), "xyz");
    EXPECT_TRUE(shownIds(sheet).isEmpty());
    EXPECT_EQ(sheet.table()->currentRow(), selected);

    // The placeholder is searchable: rows missing a code or a key.
    sheet.filterField()->setText(QStringLiteral("—"));
    // Delta and the other keyed commands match through the dash in the code column, Beta through
    // both columns.
    EXPECT_EQ(shownIds(sheet).size(), 4); // every test command lacks a code; the coded one has both
    EXPECT_FALSE(shownIds(sheet).contains(codedId));
}

// Categories and titles are shown translated; the filter finds a command by what is shown and
// by its English, so a trader who learnt the English names still finds them.
TEST_F(HotkeyCheatSheetTest, TranslatedCellsFilterByTheShownTextAndByTheEnglish) {
    // Only three texts get a German form. "Handel" occurs in no English text of the set, so a hit
    // on it can only come from the translated cell.
    i18n_testing::overrideTables({{QStringLiteral("de"),
                                   {{QStringLiteral("Trading"), QStringLiteral("Handel")},
                                    {QStringLiteral("Category"), QStringLiteral("Kategorie")},
                                    {QStringLiteral("Ctrl Room: Gamma"), QStringLiteral("Leitstand: Gamma")}}}});
    setCurrentLocale(QStringLiteral("de"));
    // Results are copied out here and checked at the end, after the language has been put back, so
    // the checks run with no test translation in force.
    QStringList byShown;
    QStringList byEnglish;
    QString header;
    QString category;
    QString title;
    {
        // The locale is set before this sheet is built, and the sheet is gone before the tables
        // are reset.
        HotkeyCheatSheet sheet;
        const int gamma = rowOf(sheet, "test.gamma");
        header = sheet.table()->horizontalHeaderItem(0)->text();
        category = sheet.table()->item(gamma, 0)->text();
        title = sheet.table()->item(gamma, 1)->text();
        sheet.filterField()->setText(QStringLiteral("handel"));
        byShown = shownIds(sheet);
        sheet.filterField()->setText(QStringLiteral("trading"));
        byEnglish = shownIds(sheet);
    }
    // The stored language goes as well as the tables and the process state, so later tests do not
    // start in German.
    QSettings().remove(QStringLiteral("prefs/language"));
    i18n_testing::overrideTables({});
    i18n_testing::resetProcessState();

    EXPECT_EQ(header, QStringLiteral("Kategorie"));
    EXPECT_EQ(category, QStringLiteral("Handel"));
    EXPECT_EQ(title, QStringLiteral("Leitstand: Gamma"));
    EXPECT_EQ(byShown, QStringList{"test.gamma"});
    EXPECT_EQ(byEnglish, QStringList{"test.gamma"});
}

TEST_F(HotkeyCheatSheetTest, ReturnRunsTheCurrentRowOrRowZeroAndDoubleClickRunsItsRow) {
    {
        HotkeyCheatSheet sheet;
        open(sheet);
        // Opening makes row 0 current, so the current cell is cleared to reach the case where
        // Return has no row to go by.
        sheet.table()->setCurrentCell(-1, -1);
        ASSERT_EQ(sheet.table()->currentRow(), -1);
        QTest::keyClick(sheet.filterField(), Qt::Key_Return);
        EXPECT_EQ(ran, QStringList{"test.delta"}); // row 0
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    {
        HotkeyCheatSheet sheet;
        open(sheet);
        QTest::keyClicks(sheet.filterField(), "gamma");
        // Return is sent to the table this time, not to the filter field; it must run the row the
        // filter made current. `value` gives an empty string if nothing ran, so the check fails
        // cleanly instead of reading past the list.
        QTest::keyClick(sheet.table(), Qt::Key_Return);
        EXPECT_EQ(ran.value(ran.size() - 1), QStringLiteral("test.gamma"));
    }
    {
        HotkeyCheatSheet sheet;
        // The signal is emitted directly, so this sheet need not be shown. Column 2 stands for a
        // click away from the title.
        emit sheet.table()->cellDoubleClicked(rowOf(sheet, "test.beta"), 2);
        EXPECT_EQ(ran.value(ran.size() - 1), QStringLiteral("test.beta"));
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
}

// With no rows, the fallback to row 0 finds nothing to run, and the sheet must stay open.
TEST_F(HotkeyCheatSheetTest, AnEmptyCommandSetGivesAnEmptyTableAndReturnDoesNothing) {
    // SetUp has already registered its five commands, so they are removed before the sheet is
    // built.
    CommandRegistry::instance().clearForTest();
    HotkeyCheatSheet sheet;
    open(sheet);
    EXPECT_EQ(sheet.table()->rowCount(), 0);
    QTest::keyClick(sheet.filterField(), Qt::Key_Return);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(sheet.isVisible());
}
