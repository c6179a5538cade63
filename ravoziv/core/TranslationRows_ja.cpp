// Japanese rows of the spoken-line, UI-string and menu-string arrays (file 1 of 1). Data only,
// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.
// clang-format off
#include "core/TranslationTables.h"
namespace quorvane {
namespace rows_ja {
constexpr TranslationRow kSpoken[] = {
{"%1 %2 %3 %4 %5", "ja", "%1 %4 %3 %2 %5"},
};
constexpr TranslationRow kUi[] = {
{"NET P&L", "ja", "純"},
{"GROSS P&L", "ja", "総"},
{"OPEN P&L", "ja", "含み"},
{"BEST TRADE", "ja", "最良"},
{"WORST TRADE", "ja", "最悪"},
{"HOLD TIME", "ja", "保有"},
{"CLOSE POSITION", "ja", "決済"},
{"CALL-OUT LINE", "ja", "コール"},
{"TRADE RATING", "ja", "評価"},
{"High importance", "ja", "高"},
};
constexpr TranslationRow kMenu[] = {
{"&Trading", "ja", "取引(&T)"},
};
} // namespace rows_ja
extern const TranslationRowSource kTranslationRows_ja;
const TranslationRowSource kTranslationRows_ja{rows_ja::kSpoken, rows_ja::kUi, rows_ja::kMenu};
} // namespace quorvane
