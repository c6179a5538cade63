// Portuguese rows of the spoken-line, UI-string and menu-string arrays (file 1 of 1). Data only,
// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.
// clang-format off
#include "core/TranslationTables.h"
namespace quorvane {
namespace rows_pt {
constexpr TranslationRow kSpoken[] = {
{"%1 %2 %3 %4 %5", "pt", "%1 %2 %4 %3 %5"},
};
constexpr TranslationRow kUi[] = {
{"NET P&L", "pt", "LÍQUIDO"},
{"GROSS P&L", "pt", "BRUTO"},
{"OPEN P&L", "pt", "ABERTO"},
{"BEST TRADE", "pt", "MELHOR"},
{"WORST TRADE", "pt", "PIOR"},
{"HOLD TIME", "pt", "DURAÇÃO"},
{"CLOSE POSITION", "pt", "FECHAR"},
{"CALL-OUT LINE", "pt", "Chamada"},
{"TRADE RATING", "pt", "AVALIAÇÃO"},
{"High importance", "pt", "Alta"},
};
} // namespace rows_pt
extern const TranslationRowSource kTranslationRows_pt;
const TranslationRowSource kTranslationRows_pt{rows_pt::kSpoken, rows_pt::kUi, {}};
} // namespace quorvane
