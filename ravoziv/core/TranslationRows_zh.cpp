// Chinese (Simplified) rows of the spoken-line, UI-string and menu-string arrays. Data only:
// a row is English, locale code, translation; add rows anywhere in the matching array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace rows_zh {

constexpr TranslationRow kSpoken[] = {
    {"%1 %2 %3 %4 %5", "zh", "%1 %4 %2 %3 %5"},
    {"%1 through %2.", "zh", "%1 突破 %2。"},
};

constexpr TranslationRow kUi[] = {
    {"MMM d", "zh", "M月d日"},
    {"down/short", "zh", "跌／空"},
};

} // namespace rows_zh

extern const TranslationRowSource kTranslationRows_zh;
const TranslationRowSource kTranslationRows_zh{rows_zh::kSpoken, rows_zh::kUi, {}};

} // namespace quorvane
