// Japanese rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_ja {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "ja", "%1 %4 %3 %2 %5"},
};

constexpr TranslationRow kMenu[] = {
    {"&Trading", "ja", "取引(&T)"},
};

} // namespace rows_ja

extern const TranslationRowSource kTranslationRows_ja;
const TranslationRowSource kTranslationRows_ja{rows_ja::kSpoken, {}, rows_ja::kMenu};

} // namespace quorvane
