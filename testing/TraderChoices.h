// Choices a trader makes through the terminal's own dialogs, for the tests that need a desk other
// than a new trader's: never a preference seeded behind the terminal's back.
#pragma once

class QWidget;

namespace quorvane::testkit {

// Preferences ▸ General ▸ Opening layout: "Restore my last layout", then OK. From the next start
// on the terminal restores the desk it last left instead of the opening one.
void chooseRestoreLastLayout(QWidget* window);

} // namespace quorvane::testkit
