// Why a voice service cannot run, as the trader reads it: the reasons stay English where they
// are made (the log keeps them so) and are read in the desk's language where they are shown.
#pragma once

#include <QString>

#include <span>

namespace quorvane {

// The reason through the row of the pattern it was made from (each a QT_TR_NOOP text with at
// most one placeholder), its variable part (a path, an exit code) kept as it came; a reason of no
// pattern is read as any shown text is.
QString shownReason(const QString& reason, std::span<const char* const> patterns);

} // namespace quorvane
