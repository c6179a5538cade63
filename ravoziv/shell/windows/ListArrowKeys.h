// Up and Down move a pick list's current row while the typing field keeps the focus.
#pragma once

class QListWidget;
class QWidget;

namespace quorvane {

// Shortcuts on `dialog`: Down and Up step the current row of `list`, stopping at its ends; with
// no current row either one takes the first.
void bindListArrowKeys(QWidget* dialog, QListWidget* list);

} // namespace quorvane
