// Arabic rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_ar {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "ar", "%1 %2 %3 %4 %5"},
};

constexpr TranslationRow kMenu[] = {
    {"&Trading", "ar", "التداول(&T)"},
};

} // namespace rows_ar

extern const TranslationRowSource kTranslationRows_ar;
const TranslationRowSource kTranslationRows_ar{rows_ar::kSpoken, {}, rows_ar::kMenu};

} // namespace quorvane
