// Choices a trader makes through the terminal's own dialogs, for the tests that need a desk other
// than a new trader's: never a preference seeded behind the terminal's back.
#pragma once

class QString;
class QWidget;

namespace quorvane {
class ChartCanvasV3;
}

namespace quorvane::testkit {

// Preferences ▸ General ▸ Opening layout: "Restore my last layout", then OK. From the next start
// on the terminal restores the desk it last left instead of the opening one.
void chooseRestoreLastLayout(QWidget* window);

// The chart's study of this type taken off with the × of its legend row: the pointer goes down
// the rows over the plot until that row shows its buttons, then clicks the cross. The chart needs
// bars (the legend reads its values at the bar under the pointer). False when no row offered it.
bool removeStudyWithItsLegendCross(ChartCanvasV3& chart, const QString& typeId);

} // namespace quorvane::testkit
