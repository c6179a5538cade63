// Captions of a window's own widgets that do not show whole at the size the window has: a label
// that does not wrap and is narrower than its text, a button or check box narrower than it asks
// to be, a tab the bar elided, a column head narrower than its text and the style's margins, a
// list of rows that scrolls sideways.
// Visible widgets only, in any language; rich text and wrapping labels are left out (they fold
// their text). The painted captions of a panel are PaintedCaptionFit.h's.
#pragma once

#include <QStringList>

class QWidget;

namespace quorvane::testkit {

// One line per caption cut short: its kind, its text, and the width it needs against the width
// it has. Empty when everything shows whole.
QStringList captionsCutShort(const QWidget& root);

} // namespace quorvane::testkit
