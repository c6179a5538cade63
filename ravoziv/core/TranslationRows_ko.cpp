// Korean rows of the spoken-line, UI-string and menu-string arrays (file 1 of 1). Data only,
// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.
// clang-format off
#include "core/TranslationTables.h"
namespace quorvane {
namespace rows_ko {
constexpr TranslationRow kSpoken[] = {
{"%1 %2 %3 %4 %5", "ko", "%1 %4 %3 %2 %5"},
};
constexpr TranslationRow kUi[] = {
{"MMM d, yyyy", "ko", "yyyy년 M월 d일"},
{"NET P&L", "ko", "순"},
{"GROSS P&L", "ko", "총"},
{"OPEN P&L", "ko", "미실현"},
{"BEST TRADE", "ko", "최고"},
{"WORST TRADE", "ko", "최악"},
{"HOLD TIME", "ko", "보유"},
{"CLOSE POSITION", "ko", "청산"},
{"CALL-OUT LINE", "ko", "콜아웃"},
{"TRADE RATING", "ko", "평점"},
{"High importance", "ko", "높음"},
};
} // namespace rows_ko
extern const TranslationRowSource kTranslationRows_ko;
const TranslationRowSource kTranslationRows_ko{rows_ko::kSpoken, rows_ko::kUi, {}};
} // namespace quorvane
