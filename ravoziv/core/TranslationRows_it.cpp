// Italian rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_it {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "it", "%1 %2 %4 %3 %5"},
};

} // namespace rows_it

extern const TranslationRowSource kTranslationRows_it;
const TranslationRowSource kTranslationRows_it{rows_it::kSpoken, {}, {}};

} // namespace quorvane
