// Portuguese rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_pt {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "pt", "%1 %2 %4 %3 %5"},
};

} // namespace rows_pt

extern const TranslationRowSource kTranslationRows_pt;
const TranslationRowSource kTranslationRows_pt{rows_pt::kSpoken, {}, {}};

} // namespace quorvane
