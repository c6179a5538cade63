// Arabic rows of the spoken-line, UI-string and menu-string arrays (file 1 of 1). Data only,
// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.
// clang-format off
#include "core/TranslationTables.h"
namespace quorvane {
namespace rows_ar {
constexpr TranslationRow kSpoken[] = {
{"%1 %2 %3 %4 %5", "ar", "%1 %2 %3 %4 %5"},
};
constexpr TranslationRow kUi[] = {
{"NET P&L", "ar", "الصافي"},
{"GROSS P&L", "ar", "الإجمالي"},
{"OPEN P&L", "ar", "المفتوح"},
{"BEST TRADE", "ar", "الأفضل"},
{"WORST TRADE", "ar", "الأسوأ"},
{"HOLD TIME", "ar", "مدة الاحتفاظ"},
{"CLOSE POSITION", "ar", "إغلاق"},
{"CALL-OUT LINE", "ar", "تنبيه"},
{"TRADE RATING", "ar", "التقييم"},
{"High importance", "ar", "مرتفعة"},
};
constexpr TranslationRow kMenu[] = {
{"&Trading", "ar", "التداول(&T)"},
};
} // namespace rows_ar
extern const TranslationRowSource kTranslationRows_ar;
const TranslationRowSource kTranslationRows_ar{rows_ar::kSpoken, rows_ar::kUi, rows_ar::kMenu};
} // namespace quorvane
