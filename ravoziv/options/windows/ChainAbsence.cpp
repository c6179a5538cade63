// The sentences of a missing chain; see ChainAbsence.h.
#include "options/windows/ChainAbsence.h"

#include "core/Translation.h"

namespace quorvane {

// Turns the reason for a missing chain into a translated title and body, naming the symbol and,
// for a failed request or an unreadable chain, the detail. Unknown leaves the switch and returns
// two empty strings; OptionsChainWindow::showOverlay tests the empty title and puts its own broker
// message there instead.
ChainAbsenceText chainAbsenceText(ChainAbsence why, const QString& symbol, const QString& detail) {
    switch (why) {
    case ChainAbsence::Unreachable:
        return {
            tr_("Options chain unavailable"),
            tr_("The options service gave no chain for %1 (%2). It is asked again every 30 s.").arg(symbol, detail)};
    case ChainAbsence::NoneListed:
        return {tr_("No options chain for %1").arg(symbol),
                tr_("The options service lists no chain for %1: the symbol is not covered, or its chain is still "
                    "warming up.")
                    .arg(symbol)};
    case ChainAbsence::Unreadable:
        return {tr_("Chain could not be read"),
                tr_("The chain the options service sent for %1 could not be read: %2").arg(symbol, detail)};
    case ChainAbsence::Unknown:
        break;
    }
    return {};
}

} // namespace quorvane
