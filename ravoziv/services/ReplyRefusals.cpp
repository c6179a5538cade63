// The refusal notices of the reply reader; see ReplyRefusals.h.
#include "services/ReplyRefusals.h"

namespace quorvane {

ReplyRefusals& ReplyRefusals::instance() {
    static ReplyRefusals refusals;
    return refusals;
}

} // namespace quorvane
