// Choices a trader makes through the terminal's own dialogs and controls, for the tests that need a
// desk other than a new trader's: never a preference seeded behind the terminal's back.
#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

class QLineEdit;
class QWidget;

namespace quorvane {
class ChartParts;
}

namespace quorvane::testkit {

// Preferences ▸ the tab ▸ the control of that object name set to the value, then OK, through the
// window's own Preferences command where it has one: a check box takes a bool, a spin box a
// number, a combo box the item whose data (else whose text) is the value, a line edit the text.
// False when the tab holds no such control or no such item (nothing is then changed).
bool choosePreference(QWidget* window, const QString& tab, const char* control, const QVariant& value);
// Several controls of one tab set before the one OK (a choice that needs another beside it).
struct PreferenceChoice {
    const char* control;
    QVariant value;
};
bool choosePreferences(QWidget* window, const QString& tab, std::initializer_list<PreferenceChoice> choices);

// Preferences ▸ General ▸ Opening layout: "Restore my last layout", then OK. From the next start
// on the terminal restores the desk it last left instead of the opening one.
void chooseRestoreLastLayout(QWidget* window);

// A new trader's first start, put away to arrange a desk of their own: a weekday's morning packet
// and the voice dock's introduction closed, and their own desk chosen back at each start.
void putAwayTheGreetingsAndKeepMyDesk(QWidget* window);

// The chart's study of this type taken off with the × of its legend row: the pointer goes down
// the rows over the plot until that row shows its buttons, then clicks the cross. The chart needs
// bars (the legend reads its values at the bar under the pointer). False when no row offered it.
bool removeStudyWithItsLegendCross(ChartParts& chart, const QString& typeId);

// A line typed into a command field from empty and run: the keys, Escape for a suggestions list
// that dropped down over it, then Return.
void typeAndRun(QLineEdit* field, const QString& line);

} // namespace quorvane::testkit
