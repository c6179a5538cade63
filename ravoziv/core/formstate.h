// What a form holds, reduced to one digest, so a window can tell whether the trader changed
// anything since it was opened or saved without keeping a second copy of what was typed
// (a copy of a typed secret would be one more place it lives).
#pragma once

#include <QByteArray>

class QWidget;

namespace quorvane::formstate {

// The property that marks a control whose state is a way of looking, not a value (a "Show
// password" box): it takes no part in the digest.
inline constexpr const char* kNotAValue = "formstateNotAValue";

// A digest of every value the form's fields hold: texts, ticks, picks, numbers and times.
QByteArray digest(const QWidget* form);

} // namespace quorvane::formstate
