// Korean rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_ko {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "ko", "%1 %4 %3 %2 %5"},
};

constexpr TranslationRow kUi[] = {
    {"MMM d, yyyy", "ko", "yyyy년 M월 d일"},
};

} // namespace rows_ko

extern const TranslationRowSource kTranslationRows_ko;
const TranslationRowSource kTranslationRows_ko{rows_ko::kSpoken, rows_ko::kUi, {}};

} // namespace quorvane
