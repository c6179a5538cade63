// French rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_fr {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "fr", "%1 %2 %4 %3 %5"},
};

} // namespace rows_fr

extern const TranslationRowSource kTranslationRows_fr;
const TranslationRowSource kTranslationRows_fr{rows_fr::kSpoken, {}, {}};

} // namespace quorvane
