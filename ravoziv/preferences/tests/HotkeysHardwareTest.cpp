// The Hotkeys tab (typed shortcuts normalised or refused, only changed rows written, a cleared
// row stored empty) and the Hardware tab over the MIDI deck without devices (learning refused
// while nothing listens, a knob refused as the dead-man, the mappings and the hold ceiling).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "KeptPictures.h"
#include "LocaleScope.h"
#include "PrefsTestKit.h"
#include "core/Translation.h"
#include "core/Theme.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

// Builds a real SettingsDialog inside a PrefsWorld, finds its widgets by object name through
// child<>, and checks what they show, what OK writes to QSettings and what the MidiDeck singleton
// then holds. The hotkey tests type into column 2 of hotkeysTable and read back the cell, the
// hotkeyClashes label and the stored hotkeys/ keys. The hardware tests emit MidiDeck::learned by
// hand in place of a real pad. Settings, CommandRegistry and MidiDeck are shared state, so
// overrides and extra commands are put in before the dialog that must show them is built. rowOf
// matches the id in column 0's user data and gives -1 when none fits.
int rowOf(QTableWidget* t, const char* id) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->data(Qt::UserRole).toString() == QLatin1String(id))
            return r;
    return -1;
}

TEST(HotkeysTab, RowsFollowTheRegistryAndShowTheStoredOverride) {
    PrefsWorld world;
    Commands commands;
    // Stored ahead of the dialog: the row must then show Alt+R instead of this command's default,
    // which the tests below give as Ctrl+R.
    QSettings().setValue(QStringLiteral("hotkeys/chart.reset"), QStringLiteral("Alt+R"));
    SettingsDialog dialog;
    auto* t = child<QTableWidget>(dialog, "hotkeysTable");
    // Tied to the commands registered at this point: one more in that set changes this count, and
    // possibly the filter count further down.
    ASSERT_EQ(t->rowCount(), 5);
    EXPECT_EQ(t->item(0, 1)->text(), "App");
    EXPECT_EQ(t->item(rowOf(t, "chart.reset"), 2)->text(), "Alt+R");
    EXPECT_EQ(t->item(rowOf(t, "app.palette"), 2)->text(), "Ctrl+P");
    // With neither a default nor a stored key the cell is empty, so an empty text is a normal
    // state of a row and not an error.
    EXPECT_TRUE(t->item(rowOf(t, "chart.snap"), 2)->text().isEmpty());
    EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(t->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Of the three columns just the shortcut takes typing. The name and the group are read-only,
    // and column 0 also carries the id that rowOf searches.
    EXPECT_TRUE(t->item(0, 2)->flags() & Qt::ItemIsEditable);
}

TEST(HotkeysTab, TypedTextIsNormalisedRefusedOrCleared) {
    PrefsWorld world;
    Commands commands;
    SettingsDialog dialog;
    auto* t = child<QTableWidget>(dialog, "hotkeysTable");
    // One item pointer serves the whole loop. The table corrects the text inside setText, before
    // the call returns, so reading the same cell straight afterwards gives the final result.
    QTableWidgetItem* cell = t->item(rowOf(t, "chart.snap"), 2);
    // The order of the rows matters, because refused input leaves what the cell held before. "not
    // a key at all" and "Ctrl+Banana" both show Alt+F4 from the row ahead of them, while
    // "junk-junk" shows nothing because the blank row has just cleared the cell. A sequence is
    // judged as a whole: "F12, Ctrl+Banana" is refused although its first key reads.
    const struct {
        const char* typed;
        const char* shown;
    } rows[] = {
        {"ctrl+shift+x", "Ctrl+Shift+X"}, {"  alt+f4 ", "Alt+F4"},   {"not a key at all", "Alt+F4"},
        {"Ctrl+Banana", "Alt+F4"},        {"F12", "F12"},             {"   ", ""},
        {"junk-junk", ""}, {"Ctrl+K, Ctrl+Banana", ""}, {"F12, Ctrl+Banana", ""},
    };
    for (const auto& row : rows) {
        cell->setText(QString::fromLatin1(row.typed));
        EXPECT_EQ(cell->text(), row.shown) << row.typed;
    }
}

TEST(HotkeysTab, OkWritesOnlyChangedRowsAndAClearedRowStaysUnbound) {
    PrefsWorld world;
    Commands commands;
    QSettings().setValue(QStringLiteral("hotkeys/chart.reset"), QStringLiteral("Alt+R"));
    {
        SettingsDialog dialog;
        auto* t = child<QTableWidget>(dialog, "hotkeysTable");
        t->item(rowOf(t, "app.palette"), 2)->setText(QString());
        t->item(rowOf(t, "chart.snap"), 2)->setText(QStringLiteral("ctrl+shift+s"));
        // Edited and put back as it was: unchanged.
        t->item(rowOf(t, "chart.reset"), 2)->setText(QStringLiteral("F5"));
        // Typed in lower case on purpose: it is normalised to Alt+R first, and that is the text
        // the row opened with.
        t->item(rowOf(t, "chart.reset"), 2)->setText(QStringLiteral("alt+r"));
        // Called directly, so the save runs without an event loop. The result is checked next
        // because a refused OK would make the settings checks below meaningless.
        dialog.onAccept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    QSettings s;
    // Presence is checked apart from the value, since a missing key also reads as an empty string.
    // The two differ: a missing key means the default Ctrl+P runs, a stored empty one means that
    // no key does.
    EXPECT_TRUE(s.contains(QStringLiteral("hotkeys/app.palette")));
    EXPECT_EQ(s.value(QStringLiteral("hotkeys/app.palette")).toString(), "");
    EXPECT_EQ(s.value(QStringLiteral("hotkeys/chart.snap")).toString(), "Ctrl+Shift+S");
    EXPECT_EQ(s.value(QStringLiteral("hotkeys/chart.reset")).toString(), "Alt+R");
    // Untouched defaults are not frozen into overrides.
    EXPECT_FALSE(s.contains(QStringLiteral("hotkeys/trade.buyMarket")));
    EXPECT_FALSE(s.contains(QStringLiteral("hotkeys/trade.armLadder")));
    // Built by hand with its default Ctrl+P, so an empty answer can come from the stored empty
    // override alone and not from a command that had no key to begin with.
    const Command palette{QStringLiteral("app.palette"), {}, {}, QStringLiteral("Ctrl+P"), {}};
    EXPECT_TRUE(CommandRegistry::effectiveShortcut(palette).isEmpty()) << "the cleared command has no shortcut";
    // The next opening shows the unbound row empty.
    SettingsDialog again;
    auto* t = child<QTableWidget>(again, "hotkeysTable");
    EXPECT_TRUE(t->item(rowOf(t, "app.palette"), 2)->text().isEmpty());
}

// A key the trader gives a command that another command already runs on would never run the
// later one of the two (the first in the list keeps the key): the tab says so on both rows and
// below the table, and stops saying it once the clash is gone. Defaults that share a key, and
// a panel's own key beside a window-wide one, are no clash.
// A key the desktop takes before the terminal (the window switcher, a window's close) or that the
// focus moves on never runs the command bound to it: the row says so, and the key is still kept.
// A command shipped with such a key (a Linux desktop's Ctrl+Alt+T is the TPO panel's default)
// is not the trader's to change, and is not said: the tab opened with two warnings on every desk.
TEST(HotkeysTab, AKeyTheSystemTakesIsSaidOnItsRow) {
    PrefsWorld world;
    Commands commands;
#if defined(Q_OS_MACOS)
    // Qt by default calls the Command key Ctrl on macOS, so this is Command+Space on the keyboard.
    const QString taken = QStringLiteral("Ctrl+Space");
#else
    const QString taken = QStringLiteral("Alt+Tab");
#endif
    // Registered before the dialog is built so that it gets a row, with the taken key as its
    // shipped default and nothing stored for it.
    CommandRegistry::instance().registerCommand(
        {QStringLiteral("view.panel.tpoV2"), QStringLiteral("View: Toggle TPO"), QStringLiteral("View"), taken, {}});
    SettingsDialog dialog;
    auto* t = child<QTableWidget>(dialog, "hotkeysTable");
    auto* note = child<QLabel>(dialog, "hotkeyClashes");
    QTableWidgetItem* shipped = t->item(rowOf(t, "view.panel.tpoV2"), 2);
    ASSERT_EQ(shipped->text(), taken);
    EXPECT_NE(shipped->foreground().color(), kWarning) << "a shipped default is not the trader's to change";
    EXPECT_TRUE(note->isHidden()) << note->text().toStdString();
    QTableWidgetItem* buy = t->item(rowOf(t, "trade.buyMarket"), 2);
    QTableWidgetItem* snap = t->item(rowOf(t, "chart.snap"), 2);
    // The three edits add up, they are not independent. The buy row keeps the taken key to the
    // end, while the snapshot row first gets Tab and then F12, which must clear its own warning
    // and leave the other in place.
    const struct {
        QTableWidgetItem* cell;
        QString typed;
        bool said;
    } rows[] = {{buy, taken.toLower(), true}, {snap, QStringLiteral("tab"), true}, {snap, QStringLiteral("F12"), false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        r.cell->setText(r.typed);
        // Read back after the edit, because the warning quotes the normalised key: "tab" was
        // typed, but the line has to carry the text the cell now shows.
        const QString shown = r.cell->text();
        const QString line = QStringLiteral("%1 is taken by the system before the terminal sees it: \u201c%2\u201d never "
                                            "runs on it. Choose another key.")
                                 .arg(shown, t->item(r.cell->row(), 0)->text());
        // The tooltip must equal the line exactly, even for the buy row, which now shares its key
        // with the shipped command. The label is searched with contains instead, since it can hold
        // the lines of several rows at once.
        EXPECT_EQ(r.cell->toolTip() == line, r.said) << r.cell->toolTip().toStdString();
        EXPECT_EQ(r.cell->foreground().color() == kWarning, r.said);
        EXPECT_EQ(note->text().contains(line), r.said) << note->text().toStdString();
    }
    EXPECT_FALSE(note->isHidden()) << "the buy's key is still one the system takes";
    // Index 5 is the Hotkeys tab, as the filter test's tab title confirms. It is brought to the
    // front so that the picture shows the table.
    dialog.tabs()->setCurrentIndex(5);
    dialog.resize(900, 560);
    testkit::keepPicture(dialog.grab().toImage(), QStringLiteral("hotkeys-system-key.png"));
    dialog.onAccept();
    // The stored value is the normalised spelling, although the key was typed in lower case.
    EXPECT_EQ(QSettings().value(QStringLiteral("hotkeys/trade.buyMarket")).toString(), taken)
        << "said, not refused: the trader's key is kept";
}

TEST(HotkeysTab, AKeyGivenToASecondCommandIsSaidOnBothRows) {
    PrefsWorld world;
    Commands commands;
    {
        SettingsDialog dialog;
        auto* t = child<QTableWidget>(dialog, "hotkeysTable");
        auto* note = child<QLabel>(dialog, "hotkeyClashes");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isHidden());
        QTableWidgetItem* palette = t->item(rowOf(t, "app.palette"), 2);
        QTableWidgetItem* snap = t->item(rowOf(t, "chart.snap"), 2);
        snap->setText(QStringLiteral("ctrl+p"));
        EXPECT_FALSE(note->isHidden());
        // Kept in a variable so that both tooltips can be compared with the very same text the
        // label shows.
        const QString said = note->text();
        EXPECT_TRUE(said.startsWith(QStringLiteral("Ctrl+P is bound to more than one command: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(t->item(rowOf(t, "app.palette"), 0)->text()));
        EXPECT_TRUE(said.contains(t->item(rowOf(t, "chart.snap"), 0)->text()));
        // The palette is named as the one that runs although the snapshot was given the key later:
        // the place in the list decides, not the order of the edits.
        EXPECT_TRUE(said.endsWith(QStringLiteral("Only \u201c%1\u201d runs on it.")
                                      .arg(t->item(rowOf(t, "app.palette"), 0)->text())))
            << said.toStdString();
        for (QTableWidgetItem* cell : {palette, snap}) {
            EXPECT_EQ(cell->foreground().color(), kWarning);
            EXPECT_EQ(cell->toolTip(), said);
        }
        // A row outside the clash stays unmarked, so the warning does not spread over the table.
        EXPECT_TRUE(t->item(rowOf(t, "chart.reset"), 2)->toolTip().isEmpty());
        dialog.tabs()->setCurrentIndex(5);
        dialog.resize(900, 560);
        testkit::keepPicture(dialog.grab().toImage(), QStringLiteral("hotkeys-clash.png"));
        // Just the palette cell is edited, yet the snapshot's tooltip and colour must go too. An
        // edit therefore has to re-mark the other rows that shared the key, not the edited one
        // alone.
        palette->setText(QString());
        EXPECT_TRUE(note->isHidden()) << "the palette's key cleared: Ctrl+P is the snapshot's alone";
        EXPECT_TRUE(snap->toolTip().isEmpty());
        EXPECT_NE(snap->foreground().color(), kWarning);
    }
    // The first dialog was never accepted, so its edits were not stored. The second half starts
    // from the defaults plus what is added here.
    CommandRegistry& r = CommandRegistry::instance();
    // Ships with Ctrl+R, the same default as chart.reset: two defaults on one key, neither of them
    // chosen by the trader.
    r.registerCommand({QStringLiteral("chart.resetAll"), QStringLiteral("Chart: Reset Everything"),
                       QStringLiteral("Chart"), QStringLiteral("Ctrl+R"), {}});
    r.registerCommand({QStringLiteral("panel.tpo.toggleGex"), QStringLiteral("TPO: Toggle gamma"),
                       QStringLiteral("Panel"), QStringLiteral("G"), {}});
    // Here the trader did choose the key, and G is also the default of the TPO panel's command.
    // That one belongs to a panel and this one to the window, so it must stay quiet as well.
    QSettings().setValue(QStringLiteral("hotkeys/trade.armLadder"), QStringLiteral("G"));
    SettingsDialog dialog;
    EXPECT_TRUE(child<QLabel>(dialog, "hotkeyClashes")->isHidden())
        << child<QLabel>(dialog, "hotkeyClashes")->text().toStdString();
}

// A stored key that names no key (a typo made in the file) is ignored where keys are bound, so
// the command keeps its default: the tab shows that default and checks clashes against it.
TEST(HotkeysTab, AStoredTextThatIsNoKeyShowsAndClashChecksTheDefaultThatRuns) {
    PrefsWorld world;
    Commands commands;
    QSettings().setValue(QStringLiteral("hotkeys/chart.reset"), QStringLiteral("Ctrl+Shfit+B"));
    const Command reset{QStringLiteral("chart.reset"), {}, {}, QStringLiteral("Ctrl+R"), {}};
    // Asks the registry first which key really runs, so the table is then held to the key in force
    // and not merely to a literal.
    ASSERT_EQ(CommandRegistry::effectiveShortcut(reset), QStringLiteral("Ctrl+R"));
    {
        SettingsDialog dialog;
        auto* t = child<QTableWidget>(dialog, "hotkeysTable");
        auto* note = child<QLabel>(dialog, "hotkeyClashes");
        EXPECT_EQ(t->item(rowOf(t, "chart.reset"), 2)->text(), QStringLiteral("Ctrl+R"));
        EXPECT_TRUE(note->isHidden()) << note->text().toStdString();
        // Clashes with the default Ctrl+R. Had the tab compared against the unreadable stored
        // text, this edit would pass without a word.
        t->item(rowOf(t, "chart.snap"), 2)->setText(QStringLiteral("ctrl+r"));
        EXPECT_TRUE(note->text().startsWith(QStringLiteral("Ctrl+R is bound to more than one command: ")))
            << note->text().toStdString();
        // Puts the snapshot row back to the empty text it opened with, so that OK has no changed
        // row to write.
        t->item(rowOf(t, "chart.snap"), 2)->setText(QString());
        dialog.onAccept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The untouched row is not rewritten.
    EXPECT_EQ(QSettings().value(QStringLiteral("hotkeys/chart.reset")).toString(), QStringLiteral("Ctrl+Shfit+B"));
}

TEST(HotkeysTab, AnUntouchedOkFreezesNoDefaultIntoAnOverride) {
    PrefsWorld world;
    Commands commands;
    SettingsDialog dialog;
    dialog.onAccept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    QSettings s;
    // Lists the whole group instead of asking for known ids, so an override written for any
    // command at all would show up here, and the failure message names it.
    s.beginGroup(QStringLiteral("hotkeys"));
    EXPECT_TRUE(s.childKeys().isEmpty()) << s.childKeys().join(QLatin1Char(' ')).toStdString();
}

TEST(HotkeysTab, TheFilterKeepsRowsWithAMatchingCell) {
    PrefsWorld world;
    Commands commands;
    SettingsDialog dialog;
    auto* t = child<QTableWidget>(dialog, "hotkeysTable");
    // Typed in lower case while the cells read Ctrl+P and Ctrl+R, so the match ignores case. Those
    // two rows, app.palette and chart.reset, make up the count of 2 below.
    child<QLineEdit>(dialog, "prefsFilter")->setText(QStringLiteral("ctrl"));
    int shown = 0;
    for (int r = 0; r < t->rowCount(); ++r)
        shown += t->isRowHidden(r) ? 0 : 1;
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(t->isRowHidden(rowOf(t, "chart.reset")));
    EXPECT_TRUE(t->isRowHidden(rowOf(t, "chart.snap")));
    // The tab title carries the number of matching rows while a filter is set.
    EXPECT_EQ(dialog.tabs()->tabText(5), "Hotkeys (2)");
}

TEST(HardwareTab, WithoutDevicesTheDeckStillSwitchesAndSaysWhy) {
    PrefsWorld world;
    Commands commands;
    SettingsDialog dialog;
    auto* device = child<QComboBox>(dialog, "midiDevice");
    EXPECT_FALSE(device->isEnabled());
    EXPECT_EQ(device->currentText(), "No MIDI input devices detected");
    auto* status = child<QLabel>(dialog, "midiStatus");
    // Two statements joined: why the deck is not listening, then the state of the dead-man pad.
    // The checks below see the first part change on its own.
    EXPECT_EQ(status->text(),
              "Not listening \u2014 MIDI input is off.  No dead-man pad mapped \u2014 order pads stay inert until one is.");
    child<QCheckBox>(dialog, "midiEnabled")->setChecked(true);
    // The box acts on the deck at once, without OK. With input on, the reason given moves from
    // "off" to the missing device.
    EXPECT_TRUE(MidiDeck::instance().isEnabled());
    EXPECT_TRUE(status->text().startsWith("Not listening \u2014 no device selected.")) << status->text().toStdString();
    // No arming command is ever offered.
    auto* action = child<QComboBox>(dialog, "midiAction");
    // The empty id stands for the dead-man choice: the next test selects entry 0 and the learned
    // pad is mapped as DEAD-MAN.
    EXPECT_EQ(action->itemData(0).toString(), "");
    // findData gives -1 for a missing entry. The command does have a row on the Hotkeys tab, so it
    // is left out of this list on purpose and not because it is unknown.
    EXPECT_EQ(action->findData(QStringLiteral("trade.armLadder")), -1);
    EXPECT_GE(action->findData(QStringLiteral("trade.buyMarket")), 0);
    // Learning needs a device that listens: only the status line changes.
    auto* learn = child<QPushButton>(dialog, "midiLearn");
    learn->click();
    EXPECT_FALSE(MidiDeck::instance().isLearning());
    EXPECT_EQ(learn->text(), "Learn pad\u2026");
    // An exact match this time: after the refused learn the line holds the reason alone, without
    // the dead-man sentence.
    EXPECT_EQ(status->text(), "Not listening \u2014 no device selected.");
}

TEST(HardwareTab, LearnedControlsAreMappedOrRefusedAsTheDeckRules) {
    PrefsWorld world;
    Commands commands;
    SettingsDialog dialog;
    MidiDeck& deck = MidiDeck::instance();
    auto* action = child<QComboBox>(dialog, "midiAction");
    auto* status = child<QLabel>(dialog, "midiStatus");
    auto* bindings = child<QTableWidget>(dialog, "midiBindings");

    // A learned control goes to whatever this box shows when the signal arrives, so the choice has
    // to be made before each emit.
    action->setCurrentIndex(0);
    // Emitted straight from the deck, so neither a device nor a running learn is needed. The token
    // counts channels from 1 while MidiSignal counts from 0: "cc:1:7" is the signal
    // {ControlChange, 0, 7} used below.
    emit deck.learned(QStringLiteral("cc:1:7"), QStringLiteral("CC 7 \u00B7 CH 1"));
    QString why;
    // Called for its explanation, the return value is not used. The status line is compared with
    // the deck's own wording, so rewording it there does not break this check.
    MidiDeck::canBeDeadMan(MidiSignal{MidiMsgKind::ControlChange, 0, 7}, &why);
    EXPECT_EQ(status->text(), why);
    EXPECT_TRUE(deck.bindings().isEmpty());

    emit deck.learned(QStringLiteral("note:1:44"), QStringLiteral("NOTE 44 \u00B7 CH 1"));
    ASSERT_EQ(bindings->rowCount(), 1);
    EXPECT_EQ(bindings->item(0, 1)->text(), "DEAD-MAN");
    EXPECT_EQ(bindings->item(0, 1)->foreground().color(), kAccent);
    EXPECT_EQ(status->text(), "Mapped NOTE 44 \u00B7 CH 1.");
    child<QPushButton>(dialog, "midiRescan")->click();
    // A rescan replaces the "Mapped" message with the standing status, which now names the pad. It
    // reads as released because no press has arrived.
    EXPECT_TRUE(status->text().endsWith("Dead-man: NOTE 44 \u00B7 CH 1 \u2014 released.")) << status->text().toStdString();

    action->setCurrentIndex(action->findData(QStringLiteral("trade.buyMarket")));
    emit deck.learned(QStringLiteral("note:1:36"), QStringLiteral("NOTE 36 \u00B7 CH 1"));
    action->setCurrentIndex(action->findData(QStringLiteral("chart.reset")));
    emit deck.learned(QStringLiteral("note:1:37"), QStringLiteral("NOTE 37 \u00B7 CH 1"));
    // The dead-man is a row like the others and comes first; the buy pad is row 1 and the chart
    // pad row 2.
    ASSERT_EQ(bindings->rowCount(), 3);
    EXPECT_EQ(bindings->item(1, 2)->text(), "Trade: Buy Market");
    EXPECT_EQ(bindings->item(1, 2)->foreground().color(), kWarning);
    EXPECT_FALSE(bindings->item(1, 2)->toolTip().isEmpty());
    // The same pad learned again for another command: still one row for it.
    emit deck.learned(QStringLiteral("note:1:37"), QStringLiteral("NOTE 37 \u00B7 CH 1"));
    // The pad was just learned again for the command it already had, and now gets another one.
    // Both times the binding is replaced instead of added, so row 2 turns into the snapshot.
    action->setCurrentIndex(action->findData(QStringLiteral("chart.snap")));
    emit deck.learned(QStringLiteral("note:1:37"), QStringLiteral("NOTE 37 \u00B7 CH 1"));
    ASSERT_EQ(bindings->rowCount(), 3);
    EXPECT_EQ(bindings->item(2, 2)->text(), "Chart: Copy Snapshot");
    // A token that does not read binds nothing.
    emit deck.learned(QStringLiteral("cc:99:200"), QStringLiteral("?"));
    // MIDI has 16 channels and controller numbers up to 127, so channel 99 with number 200 is out
    // of range twice over.
    EXPECT_EQ(bindings->rowCount(), 3);

    // A command this build no longer has.
    deck.bind(MidiSignal{MidiMsgKind::Note, 0, 50}, QStringLiteral("gone.command"));
    // The binding above was made on the deck directly, past the dialog, so the table is rebuilt by
    // hand before it is read.
    dialog.refreshMidiBindings();
    // A binding whose command is gone stays listed under its raw id, which leaves the trader a row
    // to select and unmap.
    EXPECT_EQ(bindings->item(3, 2)->text(), "gone.command  \u2014 not a command in this build");

    // Unmap works on the current row, so the selection has to come first.
    bindings->setCurrentCell(3, 0);
    child<QPushButton>(dialog, "midiUnmap")->click();
    EXPECT_EQ(bindings->rowCount(), 3);

    // Set up before the click, because the click itself brings up the question that needs an
    // answer.
    declineNext();
    child<QPushButton>(dialog, "midiClearAll")->click();
    // The three left are the dead-man and two command pads: declining touches none of them, while
    // accepting below removes the dead-man too.
    EXPECT_EQ(deck.bindings().size(), 3);
    acceptNext(QStringLiteral("CLEAR"));
    child<QPushButton>(dialog, "midiClearAll")->click();
    EXPECT_TRUE(deck.bindings().isEmpty());
    EXPECT_EQ(bindings->rowCount(), 0);
    EXPECT_TRUE(status->text().endsWith("No dead-man pad mapped \u2014 order pads stay inert until one is."));
}

TEST(HardwareTab, TheHoldCeilingIsWholeSecondsWithinItsBounds) {
    PrefsWorld world;
    SettingsDialog dialog;
    auto* hold = child<QSpinBox>(dialog, "midiHold");
    EXPECT_EQ(hold->value(), 30);
    hold->setValue(45);
    // The box counts seconds and the deck milliseconds: 45 becomes 45000, and it does so on the
    // change, without OK.
    EXPECT_EQ(MidiDeck::instance().holdCeilingMs(), 45000);
    // QSpinBox pulls a value into its range instead of refusing it, so 1 becomes 2 and 999 becomes
    // 300, and the deck receives the bounded figure.
    hold->setValue(1);
    EXPECT_EQ(hold->value(), 2);
    hold->setValue(999);
    EXPECT_EQ(hold->value(), 300);
    EXPECT_EQ(MidiDeck::instance().holdCeilingMs(), 300000);
    // The deck outlives the dialog and took the change at once, so the 30 seconds this test began
    // with are put back by hand.
    MidiDeck::instance().setHoldCeilingMs(30000);
}

TEST(HardwareTab, ClosingTheDialogEitherWayEndsALearn) {
    PrefsWorld world;
    for (bool ok : {true, false}) {
        SettingsDialog dialog;
        // Started on the deck itself, since the Learn button refuses while no device is listening.
        MidiDeck::instance().beginLearn();
        ASSERT_TRUE(MidiDeck::instance().isLearning());
        ok ? dialog.onAccept() : dialog.reject();
        EXPECT_FALSE(MidiDeck::instance().isLearning()) << ok;
    }
}

} // namespace

// Clearing every MIDI mapping asks first, in the trader's language.
TEST(HardwareTab, ClearingTheMappingsAsksInTheTradersLanguage) {
    // Declared first, so it is destroyed last, after the world and the dialogs, even when a failed
    // check leaves the test early.
    const i18n_testing::EnglishAfterScope english;
    const struct {
        const char* locale;
        const char* title;
        const char* question;
    } cases[] = {
        {"de", "MIDI-Zuordnungen löschen", "Alle Pad-Zuordnungen entfernen, auch das Totmann-Pad?"},
        {"ja", "MIDI の割り当てを消去", "デッドマン パッドも含め、すべてのパッドの割り当てを削除しますか？"},
        {"ar", "مسح تعيينات MIDI", "إزالة كل تعيينات اللوحات، بما فيها لوحة الأمان؟"},
    };
    PrefsWorld world;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the dialog is built, so that its texts and the question it asks are made in
        // this language.
        setCurrentLocale(QString::fromLatin1(c.locale));
        SettingsDialog dialog;
        QString seen;
        QString title;
        answerNextDialog(
            [&title](QDialog* d) {
                title = d->windowTitle();
                // Declined: the test is about the wording, and the title has been copied by then.
                d->reject();
            },
            &seen);
        child<QPushButton>(dialog, "midiClearAll")->click();
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        // Searched with contains, because the collected text may hold more than the question.
        EXPECT_TRUE(seen.contains(QString::fromUtf8(c.question))) << seen.toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}
